/*
 * Picks upload targets for an e-file from the SSN and the "Online" settings, and sends the e-file
 * through CEFileSender. The SSN's digits choose one of twelve ranges. The range names the server
 * directory and picks host 1 or host 2. Each Submit round tries HTTPS, then plain HTTP if the
 * setting allows it, then FTP with TLS. Each attempt is run by monitor_ and reported to onAttempt.
 * Rounds repeat while the user answers Yes to trying again.
 */
#include "efile/EFileTransmit.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "efile/EFileSettings.h"
#include "platform/DebugTrace.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

// Upper bounds of ranges 1 to 11 (range 12 has none); a lower bound is the row before's upper.
constexpr std::array<std::string_view, 11> kUpperBounds = {
    "080000000", "164000000", "229000000", "265000000", "320000000", "385000000",
    "432000000", "463000000", "502000000", "543000000", "576000000"};

// Only separators are dropped. Any other character stays and takes part in the string compare.
std::string Digits(std::string_view ssn) {
    std::string out;
    for (char c : ssn)
        if (c != '-' && c != '/' && c != ' ') out += c;
    return out;
}

}  // namespace

std::string EFileKey(const Settings& settings) {
    return settings.GetString(efilekeys::kSection, efilekeys::kEFileKey, efiledefaults::kEFileKey);
}

std::string UploadPassword(const Settings& settings) {
    return settings.GetString(efilekeys::kSection, efilekeys::kUploadPassword, efiledefaults::kUploadPassword);
}

int UploadRange(std::string_view ssn) {
    const std::string key = Digits(ssn);
    // The compare is by string, not by number. "123-45-6789" gives "123456789", which is below
    // "164000000", so it falls in range 2. An empty SSN falls in range 1.
    for (size_t i = 0; i < kUpperBounds.size(); ++i)
        if (key < kUpperBounds[i]) return static_cast<int>(i) + 1;
    return 12;
}

UploadServers SelectUploadServers(std::string_view ssn, const Settings& settings) {
    using namespace efilekeys;
    UploadServers servers;
    servers.range = UploadRange(ssn);
    // Ranges 1 to 6 go to host 1 and ranges 7 to 12 to host 2.
    const bool first = servers.range <= 6;
    char directory[32];
    // For range 2 the directory is "03_SSNRANGE02_FNL".
    std::snprintf(directory, sizeof directory, "03_SSNRANGE%02d_FNL", servers.range);
    for (UploadTarget* target : {&servers.ftp, &servers.http}) {
        target->directory = directory;
        target->user = efiledefaults::kUploadUser;
        target->password = UploadPassword(settings);
    }
    servers.ftp.host = first ? settings.GetString(kSection, kFtpUploadHost1, efiledefaults::kFtpUploadHost1)
                             : settings.GetString(kSection, kFtpUploadHost2, efiledefaults::kFtpUploadHost2);
    servers.http.host = first ? settings.GetString(kSection, kHttpUploadHost1, efiledefaults::kHttpUploadHost1)
                              : settings.GetString(kSection, kHttpUploadHost2, efiledefaults::kHttpUploadHost2);
    return servers;
}

const char* CEFileSender::AttemptName(Attempt attempt) {
    switch (attempt) {
        case Attempt::SecureHttp: return "HTTPS upload";
        case Attempt::PlainHttp: return "HTTP upload";
        case Attempt::Ftp: return "FTP upload (TLS)";
    }
    return "";
}

TransferOptions CEFileSender::Options() const {
    TransferOptions options;
    options.extraCAFile = settings_.GetString(efilekeys::kSection, efilekeys::kExtraCAFile, "");
    const int timeout = settings_.GetInt(efilekeys::kSection, efilekeys::kTransferTimeout,
                                         efiledefaults::kTransferTimeout);
    // A zero or negative setting falls back to the default of 60 seconds. The same value also
    // bounds a stalled transfer.
    options.connectTimeoutSeconds = timeout > 0 ? timeout : efiledefaults::kTransferTimeout;
    options.stallSeconds = options.connectTimeoutSeconds;
    options.userAgent = "HttpUploadFile";
    return options;
}

TransferOutcome CEFileSender::HttpUpload(const std::string& efilePath, const UploadTarget& target, bool secure) {
    using namespace efilekeys;
    const std::string number = secure ? "1" : "2";
    const int port = secure ? settings_.GetInt(kSection, kHttpsPort, efiledefaults::kHttpsPort)
                            : settings_.GetInt(kSection, kHttpPort, efiledefaults::kHttpPort);
    HttpRequest request;
    request.url = std::string(secure ? "https://" : "http://") + target.host + ":" + std::to_string(port) + "/" +
                  target.directory + "/" + std::filesystem::path(efilePath).filename().string();
    request.user = target.user;
    request.password = target.password;
    request.bodyFile = efilePath;
    request.contentType = "application/octet-stream";
    request.sendingStatus = "Uploading File via Secure Connection " + number + "...";
    request.options = Options();

    TransferMonitor::Job job;
    job.caption = "Submitting E-file";
    job.initialStatus = "Initializing Secure Connection " + number + "...";
    job.startDelayMs = settings_.GetInt(kSection, kUploadStartDelay, efiledefaults::kUploadStartDelay);
    job.run = [this, &request](TransferControl& control) { return http_.Put(request, control); };
    return monitor_.Run(job);
}

TransferOutcome CEFileSender::FtpUpload(const std::string& efilePath, const UploadTarget& target) {
    using namespace efilekeys;
    FtpRequest request;
    request.host = target.host;
    request.port = settings_.GetInt(kSection, kFtpPort, efiledefaults::kFtpPort);
    request.directory = target.directory;
    request.remoteName = std::filesystem::path(efilePath).filename().string();
    request.localPath = efilePath;
    request.user = target.user;
    request.password = target.password;
    request.requireTls = true;
    request.sendingStatus = "Uploading File via Secure Connection 3...";
    request.options = Options();
    request.options.userAgent = "FTPTransferClient";

    TransferMonitor::Job job;
    job.caption = "Submitting E-file";
    job.initialStatus = "Initializing Secure Connection 3...";
    job.startDelayMs = settings_.GetInt(kSection, kUploadStartDelay, efiledefaults::kUploadStartDelay);
    job.run = [this, &request](TransferControl& control) { return ftp_.Upload(request, control); };
    return monitor_.Run(job);
}

bool CEFileSender::TryOnce(const std::string& efilePath, const UploadServers& servers) {
    auto told = [this](Attempt attempt, bool skipped, const TransferOutcome& outcome) {
        // A skipped attempt is reported to onAttempt but not traced as a failure.
        if (!skipped && !outcome.Ok())
            DebugTrace(std::string("e-file: ") + AttemptName(attempt) + " failed: " + outcome.error);
        if (onAttempt) onAttempt(attempt, skipped, outcome);
        return outcome.Ok();
    };
    if (told(Attempt::SecureHttp, false, HttpUpload(efilePath, servers.http, true))) return true;
    // Only the exact value 1 enables plain HTTP. Otherwise the attempt is reported as skipped,
    // with the reason in its error.
    if (settings_.GetInt(efilekeys::kSection, efilekeys::kAllowPlainUpload, 0) == 1) {
        if (told(Attempt::PlainHttp, false, HttpUpload(efilePath, servers.http, false))) return true;
    } else {
        TransferOutcome skipped;
        skipped.error = "plain HTTP is not allowed (Online/AllowPlainUpload)";
        told(Attempt::PlainHttp, true, skipped);
    }
    // FTP is tried last, and only after both HTTP attempts fail or the plain one is skipped.
    return told(Attempt::Ftp, false, FtpUpload(efilePath, servers.ftp));
}

bool CEFileSender::Submit(const std::string& efilePath, const UploadServers& servers) {
    for (;;) {
        if (TryOnce(efilePath, servers)) {
            ui_.MessageBox(kSubmitted, kCaption, MsgButtons::Ok, MsgIcon::Information);
            return true;
        }
        // Any answer other than Yes ends the submission with false.
        if (ui_.MessageBox(kTryAgain, kCaption, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes) return false;
    }
}

}  // namespace tolvar
