#pragma once
// Sending an e-file to the filing service: the upload server and directory chosen by the
// taxpayer's SSN, and the submission, which tries a secure HTTP upload, then a plain HTTP
// upload (only when the settings allow it), then an FTP upload over TLS, each in its own
// transfer dialog, and asks whether to try again when all of them failed.

#include <functional>
#include <string>
#include <string_view>

#include "platform/Transfer.h"

namespace tolvar {

class Settings;
class Ui;

struct UploadTarget {
    std::string host;
    std::string directory;  // "03_SSNRANGE01_FNL" ... "03_SSNRANGE12_FNL"
    std::string user;
    std::string password;
};

struct UploadServers {
    int range = 0;  // 1 to 12
    UploadTarget ftp;
    UploadTarget http;
};

// The SSN without "-", "/" and blanks, compared as text with the table's bounds.
int UploadRange(std::string_view ssn);
UploadServers SelectUploadServers(std::string_view ssn, const Settings& settings);

class CEFileSender {
public:
    static constexpr const char* kCaption = "Tolvar 2003";
    static constexpr const char* kSubmitted =
        "The submission of the return(s) is complete. You will receive E-mail notifications "
        "over the next 24-48 hours, confirming the status of the return(s).";
    static constexpr const char* kTryAgain =
        "Unable to submit e-file(s).\r\n\r\nNote: If an Internet connection has not yet been established, "
        "you may want to establish an Internet connection prior to submitting e-file(s). Also, if you are "
        "running any sort of 'personal firewall' applications, you may want to disable them prior to "
        "submitting e-file(s).\r\n\r\nWould you like to try submitting e-file(s) again?";

    enum class Attempt { SecureHttp, PlainHttp, Ftp };
    static const char* AttemptName(Attempt attempt);  // "HTTPS upload", ...

    CEFileSender(Http& http, Ftp& ftp, TransferMonitor& monitor, Ui& ui, const Settings& settings)
        : http_(http), ftp_(ftp), monitor_(monitor), ui_(ui), settings_(settings) {}

    // The whole submission, with its messages and the question to try again. True when an
    // attempt succeeded.
    bool Submit(const std::string& efilePath, const UploadServers& servers);

    // One round of the three attempts, without messages.
    bool TryOnce(const std::string& efilePath, const UploadServers& servers);

    // Told of every attempt's end; skipped is true for an attempt the settings leave out.
    std::function<void(Attempt attempt, bool skipped, const TransferOutcome& outcome)> onAttempt;

private:
    TransferOutcome HttpUpload(const std::string& efilePath, const UploadTarget& target, bool secure);
    TransferOutcome FtpUpload(const std::string& efilePath, const UploadTarget& target);
    TransferOptions Options() const;

    Http& http_;
    Ftp& ftp_;
    TransferMonitor& monitor_;
    Ui& ui_;
    const Settings& settings_;
};

}  // namespace tolvar
