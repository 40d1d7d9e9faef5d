#pragma once
// The e-file: the open return file without its two interview history records, compressed and
// enciphered (EFileCoder.h), named after the taxpayer's SSN, in the data folder's "EFiles/".
// Creating one also stamps the return with what it holds (MODEFILE_ records), the machine's
// address (IP_ADDRESS) and each module's filing instructions (EF_ records), and saves it.
//
// The filing step's commands (send now, send later from "SEND/", the web upload page) run here
// and say whether the interview goes on.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/AppPaths.h"

namespace tolvar {

class CEFileSender;
class Clock;
class CTaxDoc;
class FormMgr;
class HostInfo;
class ModuleSet;
class Settings;
class Ui;

struct EFileServices {
    ModuleSet* modules = nullptr;
    CTaxDoc* doc = nullptr;
    Settings* settings = nullptr;
    Ui* ui = nullptr;
    AppPaths paths;
    const HostInfo* host = nullptr;    // null: the machine's own
    const Clock* clock = nullptr;      // null: the default clock
    CEFileSender* sender = nullptr;    // null: sending now fails as a network failure would
    // Expands a filing instructions page's template tags against the return; empty: the page
    // is stored as it stands.
    std::function<std::string(FormMgr& module, const std::string& page)> expandTemplate;
};

class CEFile {
public:
    static constexpr const char* kCaption = "Tolvar 2003";
    static constexpr const char* kCreateFailed =
        "Unable to create electronic return file.\r\n\r\n"
        "Note: In order to create and submit an electronic return file, Tolvar 2003 must be able to "
        "write to its data folder (EFiles and SEND), and sending it needs a working Internet "
        "connection with secure connections (TLS) allowed. Please check that your data folder is "
        "writable and has room, and that your network connection works.";
    static constexpr const char* kSendDirFailed =
        "Unable to create Send directory.\nPlease verify you have room on your drive.";
    static constexpr const char* kSendCopied =
        "E-file(s) successfully created and ready to submit."
        "To submit the e-file(s), just select the Preparer Menu, then choose Submit E-files.";
    static constexpr const char* kSendCopyFailed = "Unable to copy electronic return file to the 'Send' directory.";

    // The two records that stay out of the e-file.
    static constexpr const char* kHistoryPointers = "AppF03PtrArray";
    static constexpr const char* kHistory = "AppFinal03History";

    explicit CEFile(EFileServices services);

    // "12345678.9ef": from "TPSSN" as "###-##-####", with the state suffix of the e-file
    // worksheet. Empty when there is no federal module.
    std::string EFileName() const;
    std::filesystem::path EFileDir() const { return services_.paths.InDataDir("EFiles"); }
    std::filesystem::path SendDir() const { return services_.paths.InDataDir("SEND"); }

    // Writes "MODEFILE_" records for what the worksheet says is filed. False without the
    // worksheet (nothing is written).
    bool StampEFileKinds();
    void StoreFilingInstructions();
    bool RecordIPAddress();
    bool WasEFiled(const std::string& moduleName) const;

    // Saves the return and writes the e-file; its path comes back in path. The work files
    // are gone afterwards whatever happened.
    bool Create(std::string& path, std::string* error = nullptr);

    // The filing step's commands. True when the interview is to go on.
    bool SubmitNow();
    bool SubmitLater();
    // The web upload page's address, with "&path=" and the e-file's path when the SSN is known.
    std::string WebUploadAddress() const;

private:
    FormMgr* Federal() const;
    bool SetFederalFlag(const char* name, int value);
    bool AlertsBlock();
    void WriteRecord(const std::string& key, const std::string& bytes);
    std::string StateSuffix(FormMgr& federal) const;
    bool SaveReturn();

    EFileServices services_;
};

// Reads an e-file back into the return file it was made from (without the history records).
bool OpenEFile(const std::string& efilePath, const std::string& key, const std::string& outPath, std::string& error);

}  // namespace tolvar
