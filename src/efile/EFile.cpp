#include "efile/EFile.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "efile/EFileCoder.h"
#include "efile/EFileSettings.h"
#include "efile/EFileTransmit.h"
#include "engine/FormMgr.h"
#include "file/TaxModule.h"
#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "file/ReturnRecords.h"
#include "file/TaxDoc.h"
#include "platform/Clock.h"
#include "platform/DebugTrace.h"
#include "platform/HostInfo.h"
#include "platform/PosixFile.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace fs = std::filesystem;

namespace {

// The states whose suffix fields are tested, in this order.
constexpr std::array<const char*, 43> kStates = {
    "AL", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "GA", "HI", "ID", "IL", "IN", "IA", "KS",
    "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NH", "NJ", "NM", "NY",
    "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "UT", "VT", "VA", "WV", "WI"};

bool ReadFileBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A check box of copy 1 of the e-file worksheet.
class Worksheet {
public:
    explicit Worksheet(FormMgr* federal) : federal_(federal) {
        if (!federal_) return;
        form_ = federal_->FindForm("USWEFWksht");
        if (form_ <= 0) form_ = federal_->FindForm("USWEFWKSHT");
        copy_ = form_ > 0 ? federal_->GetForm(form_, 1) : nullptr;
    }
    bool Exists() const { return copy_ != nullptr; }
    bool IsSet(const std::string& name) const {
        if (!copy_) return false;
        int number = federal_->FindField(form_, name, 0);
        if (number <= 0) number = federal_->FindField(form_, ToUpper1252(name), 0);
        Field* field = number > 0 ? copy_->GetField(number) : nullptr;
        return field != nullptr && field->IsSet() && field->GetInt() != 0;
    }

private:
    FormMgr* federal_;
    int form_ = 0;
    FormCopy* copy_ = nullptr;
};

// Removes the work files when creation ends, however it ends.
struct WorkFiles {
    fs::path first;
    fs::path second;
    ~WorkFiles() {
        std::error_code ec;
        fs::remove(first, ec);
        fs::remove(second, ec);
    }
};

std::string PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

CEFile::CEFile(EFileServices services) : services_(std::move(services)) {}

FormMgr* CEFile::Federal() const { return services_.modules ? services_.modules->GetFederalFormMgr() : nullptr; }

bool CEFile::SetFederalFlag(const char* name, int value) {
    FormMgr* federal = Federal();
    Field* field = federal ? federal->GetNamedField(name) : nullptr;
    if (field == nullptr) {
        DebugTrace(std::string("e-file: no named value ") + name);
        return false;
    }
    if (!field->SetInt(value)) {
        DebugTrace(std::string("e-file: named value ") + name + " refused " + std::to_string(value));
        return false;
    }
    field->Commit();
    if (services_.doc) services_.doc->SetModified(true);
    return true;
}

std::string CEFile::StateSuffix(FormMgr& federal) const {
    if (federal.GetNamedInt("StateEFOnly") == 0) return "ef";
    const Worksheet sheet(&federal);
    for (const char* code : kStates) {
        const std::string xx = ToLower1252(code);
        if (sheet.IsSet("SO" + xx) || sheet.IsSet("Only" + xx)) return xx;
        if (sheet.IsSet("Only" + xx + "p") || sheet.IsSet("Only" + xx + xx + "p")) return xx.substr(0, 1) + "p";
        if (sheet.IsSet("SO" + xx + "X")) return xx.substr(0, 1) + "x";
    }
    return "ef";
}

std::string CEFile::EFileName() const {
    FormMgr* federal = Federal();
    if (!federal) return {};
    const std::string ssn = federal->GetNamedText("TPSSN");
    auto part = [&](size_t at, size_t count) { return at < ssn.size() ? ssn.substr(at, count) : std::string(); };
    std::string base = part(0, 3) + part(4, 2) + part(7, 3);
    std::string name = base + "." + part(10, 1) + StateSuffix(*federal);
    if (base.empty()) return {};
    // The SSN is typed by the user: nothing in it may reach outside the folder.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    return name;
}

void CEFile::WriteRecord(const std::string& key, const std::string& bytes) {
    if (!services_.doc) return;
    services_.doc->GetReturnFile().WriteRecord(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
    services_.doc->SetModified(true);
}

bool CEFile::StampEFileKinds() {
    FormMgr* federal = Federal();
    const Worksheet sheet(federal);
    if (!sheet.Exists() || !services_.modules) return false;
    bool federalIn = false;
    std::string stateIn;
    for (TaxModule* module : services_.modules->GetActiveModules()) {
        bool found = false;
        if (module->IsFederal()) {
            if (sheet.IsSet("FEDONLY")) federalIn = found = true;
        } else {
            const std::string xx = ToUpper1252(module->GetName());
            struct Kind {
                std::string field;
                bool withFederal;
            };
            std::vector<Kind> kinds = {{"PIGGYBACK" + xx, true}, {"SO" + xx, false},
                                       {"COMBO" + xx, true},     {"ONLY" + xx, false}};
            if (xx == "MN") {
                kinds.push_back({"COMBO" + xx + "MNP", true});
                kinds.push_back({"ONLY" + xx + "MNP", false});
            }
            for (const Kind& kind : kinds) {
                if (!sheet.IsSet(kind.field)) continue;
                federalIn = kind.withFederal;
                stateIn = xx;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    const LocalDateTime now = (services_.clock ? *services_.clock : DefaultClock()).Now();
    char when[40];
    const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
    std::snprintf(when, sizeof when, "%02d/%02d/%04d %02d:%02d %s", now.month, now.day, now.year, hour12,
                  now.minute, now.hour < 12 ? "AM" : "PM");
    const std::string stamp(when, std::strlen(when) + 1);  // with its zero byte
    if (federalIn && federal) WriteRecord("MODEFILE_" + federal->GetModuleName(), stamp);
    if (!stateIn.empty()) WriteRecord("MODEFILE_" + stateIn, stamp);
    return true;
}

void CEFile::StoreFilingInstructions() {
    if (!services_.modules) return;
    for (TaxModule* module : services_.modules->GetActiveModules()) {
        FormMgr* formMgr = module->GetFormMgr();
        if (!formMgr) continue;
        const std::string code = module->IsFederal() ? "US" : ToUpper1252(module->GetName());
        const std::string file = module->IsFederal() ? "TAX GUIDE.DAT" : code + " INSTRUCTIONS.DAT";
        const std::string page = code + "WEFFILINGINST";
        CDataFile data;
        if (data.Open(services_.paths.InProgramDir(file).string()) != CDataFile::kOpened) continue;
        std::vector<uint8_t> bytes;
        if (!data.ReadRecordBytes("FILE_" + page, bytes)) continue;
        std::string text(bytes.begin(), bytes.end());
        if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
        if (services_.expandTemplate) text = services_.expandTemplate(*formMgr, text);
        WriteRecord("EF_" + page, text);
    }
}

bool CEFile::RecordIPAddress() {
    PosixHostInfo machine;
    const HostInfo& host = services_.host ? *services_.host : machine;
    const std::string address = host.FirstIPv4Address();
    if (address.empty()) return false;
    WriteRecord("IP_ADDRESS", address);
    return true;
}

bool CEFile::WasEFiled(const std::string& moduleName) const {
    if (!services_.doc) return false;
    return services_.doc->GetReturnFile().GetRecordSize("MODEFILE_" + moduleName) > 0;
}

bool CEFile::SaveReturn() { return services_.doc != nullptr && services_.doc->FileSave(); }

bool CEFile::Create(std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        DebugTrace("e-file: " + why);
        if (error) *error = why;
        return false;
    };
    path.clear();
    const std::string name = EFileName();
    if (name.empty()) return fail("the return has no taxpayer SSN");
    std::error_code ec;
    const fs::path dir = EFileDir();
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return fail("cannot make " + dir.string());

    StampEFileKinds();
    if (!SaveReturn()) return fail("the return was not saved");

    const fs::path target = dir / name;
    WorkFiles work{dir / "temp1.fil", dir / "temp2.fil"};
    fs::remove(target, ec);
    fs::copy_file(services_.doc->GetPathName(), work.first, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("cannot copy the return: " + ec.message());

    {
        CMemDataFile copy;
        if (copy.Open(work.first.string()) != CDataFile::kOpened) return fail("cannot open the copy of the return");
        copy.DeleteRecord(kHistoryPointers);
        copy.DeleteRecord(kHistory);
        const int saved = copy.Save();
        copy.Close(true);
        if (saved != 1) return fail("cannot write the copy of the return");
    }

    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(work.first, bytes)) return fail("cannot read the copy of the return");
    std::vector<uint8_t> packed = LzssCompress(bytes);
    if (!AtomicReplaceFile(work.second.string(), packed.data(), packed.size()))
        return fail("cannot write the compressed return");
    if (!ReadFileBytes(work.second, packed)) return fail("cannot read the compressed return");
    Pc1Cipher(EFileKey(*services_.settings)).Encrypt(packed);
    if (!AtomicReplaceFile(target.string(), packed.data(), packed.size())) return fail("cannot write the e-file");
    path = target.string();
    return true;
}

bool CEFile::AlertsBlock() {
    FormMgr* federal = Federal();
    if (federal && federal->GetNamedInt("EFAlerted") != 0 && federal->GetNamedInt("EFByPass") == 0) {
        SetFederalFlag("Otherma", 1);
        return true;
    }
    return false;
}

bool CEFile::SubmitNow() {
    Ui& ui = *services_.ui;
    // Busy while the e-file is made; not over the transfer dialogs, whose Cancel must look
    // as live as it is.
    auto wait = std::make_unique<WaitCursor>(ui);
    if (AlertsBlock()) return true;
    FormMgr* federal = Federal();
    const std::string ssn = federal ? federal->GetNamedText("TPSSN") : std::string();
    const UploadServers servers = SelectUploadServers(ssn, *services_.settings);
    RecordIPAddress();
    StoreFilingInstructions();

    std::string path;
    const bool created = Create(path);
    wait.reset();
    if (!created) {
        ui.MessageBox(kCreateFailed, kCaption, MsgButtons::Ok, MsgIcon::Warning);
        SetFederalFlag("EFileFTPOK", 0);
        SaveReturn();
        return false;
    }
    const bool sent = services_.sender != nullptr && services_.sender->Submit(path, servers);
    SetFederalFlag("EFileFTPOK", sent ? 1 : 0);
    SaveReturn();
    return true;
}

bool CEFile::SubmitLater() {
    Ui& ui = *services_.ui;
    WaitCursor wait(ui);
    if (AlertsBlock()) return true;
    RecordIPAddress();
    StoreFilingInstructions();

    std::string path;
    if (!Create(path)) {
        ui.MessageBox(kCreateFailed, kCaption, MsgButtons::Ok, MsgIcon::Warning);
        SetFederalFlag("EFileFTPOK", 0);
        SaveReturn();
        return false;
    }
    std::error_code ec;
    const fs::path send = SendDir();
    fs::create_directories(send, ec);
    if (!fs::is_directory(send, ec)) {
        ui.MessageBox(kSendDirFailed, kCaption, MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    fs::copy_file(path, send / fs::path(path).filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        ui.MessageBox(kSendCopyFailed, kCaption, MsgButtons::Ok, MsgIcon::Warning);
        SetFederalFlag("EFileFTPOK", 0);
        return false;
    }
    ui.MessageBox(kSendCopied, kCaption, MsgButtons::Ok, MsgIcon::Information);
    SetFederalFlag("EFileFTPOK", 1);
    return true;
}

std::string CEFile::WebUploadAddress() const {
    std::string address = services_.settings->GetString(efilekeys::kSection, efilekeys::kWebUploadPage,
                                                        efiledefaults::kWebUploadPage);
    FormMgr* federal = Federal();
    if (federal && !federal->GetNamedText("TPSSN").empty()) {
        const std::string name = EFileName();
        if (!name.empty()) address += "&path=" + PercentEncode((EFileDir() / name).string());
    }
    return address;
}

bool OpenEFile(const std::string& efilePath, const std::string& key, const std::string& outPath, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(efilePath, bytes)) {
        error = "cannot read " + efilePath;
        return false;
    }
    std::vector<uint8_t> plain;
    if (!DecodeEFile(bytes, key, plain, error)) return false;
    if (!AtomicReplaceFile(outPath, plain.data(), plain.size())) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}

}  // namespace tolvar
