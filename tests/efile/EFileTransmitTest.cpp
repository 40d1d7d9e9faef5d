// Sending e-files to real servers on 127.0.0.1: HTTPS with a certificate made here, plain
// HTTP, FTP over TLS. Each row breaks one server in one way and checks which attempts ran,
// what they answered and where the file landed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "UploadServer.h"
#include "efile/EFileTransmit.h"
#include "platform/Settings.h"
#include "platform/Transfer.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;
using test::UploadServer;

constexpr const char* kDir = "03_SSNRANGE02_FNL";  // of 123-45-6789

// One certificate the tests trust and one they do not, for the whole program.
struct Certificates {
    // Members initialize in declaration order, so dir is created before either certificate is
    // written into its path.
    test::TempDir dir;
    test::Certificate trusted = test::MakeCertificate(dir.Path(), "trusted");
    test::Certificate stranger = test::MakeCertificate(dir.Path(), "stranger");
};
const Certificates& Certs() {
    // A function-local static makes both certificates once, on first use, and shares them with
    // every test in the program; the directory holding them lives until the program exits.
    static const Certificates certs;
    return certs;
}

// Cancels the first job once its first bytes went out; later jobs run untouched.
class CancellingMonitor final : public TransferMonitor {
public:
    // Each job gets its own TransferControl, and the progress lambda holds it by reference. That
    // is sound only because job.run finishes before control goes out of scope.
    TransferOutcome Run(const Job& job) override {
        TransferControl control;
        // The post-increment makes only the first call see 0, so only that job gets a callback
        // that cancels. Every later job's callback does nothing.
        const bool cancel = jobs_++ == 0;
        control.onProgress = [&control, cancel](int) {
            if (cancel) control.Cancel();
        };
        return job.run(control);
    }

private:
    int jobs_ = 0;
};

class EFileTransmitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file name is the one Landed looks for under each server root.
        file_ = temp_.File("12345678.9ef");
        std::vector<uint8_t> bytes(150000);
        // Bytes follow i*7 plus a step every 512 bytes, so blocks differ. For example, byte 512 is
        // (3584 + 1) & 0xFF = 1, where byte 0 is 0. A lost or shifted block then fails Landed's
        // byte compare.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
        test::WriteBytes(file_, bytes);
        // Every server root gets the range directory up front. The missing-directory rows delete
        // it and put it back themselves.
        for (const char* root : {"https", "http", "ftp"}) fs::create_directories(temp_.Path() / root / kDir);
        settings_.WriteString("Online", "HttpUploadHost1", "127.0.0.1");
        settings_.WriteString("Online", "FtpUploadHost1", "127.0.0.1");
        // Trusting only the "trusted" certificate lets the row that serves the "stranger"
        // certificate fail verification.
        settings_.WriteString("Online", "ExtraCAFile", Certs().trusted.cert);
        // The short timeout is what lets the stalled-server rows finish within the time bounds the
        // tests check.
        settings_.WriteInt("Online", "TransferTimeout", 2);
        // All three ports start on a port with no listener, so a protocol whose server a test does
        // not start fails to connect. PlainHttpOnlyWhenAllowed starts no HTTPS server, for
        // example, so its HTTPS attempt fails.
        settings_.WriteInt("Online", "HttpsPort", test::ClosedPort());
        settings_.WriteInt("Online", "HttpPort", test::ClosedPort());
        settings_.WriteInt("Online", "FtpPort", test::ClosedPort());
    }

    // This starts the "http" kind with certificate arguments rooted at "https", then writes its
    // port into settings so the next Submit reaches it. The returned pointer owns the process,
    // which is killed when it is destroyed.
    std::unique_ptr<UploadServer> Https(std::vector<std::string> extra, const test::Certificate* cert = nullptr) {
        cert = cert ? cert : &Certs().trusted;
        extra.insert(extra.end(), {"--cert", cert->cert, "--key", cert->key});
        auto server = std::make_unique<UploadServer>("http", temp_.Path() / "https", extra);
        settings_.WriteInt("Online", "HttpsPort", server->Port());
        return server;
    }
    // This is the same server without certificate arguments; uploads land under the "http" root.
    std::unique_ptr<UploadServer> Plain(std::vector<std::string> extra) {
        auto server = std::make_unique<UploadServer>("http", temp_.Path() / "http", extra);
        settings_.WriteInt("Online", "HttpPort", server->Port());
        return server;
    }
    // The FTPS server always presents the trusted certificate, so its failures come only from the
    // script arguments or a missing directory.
    std::unique_ptr<UploadServer> Ftps(std::vector<std::string> extra) {
        extra.insert(extra.end(), {"--cert", Certs().trusted.cert, "--key", Certs().trusted.key});
        auto server = std::make_unique<UploadServer>("ftps", temp_.Path() / "ftp", extra);
        settings_.WriteInt("Online", "FtpPort", server->Port());
        return server;
    }

    // Submits once (answering No to trying again); the attempts as "name:result".
    std::vector<std::string> Submit(TransferMonitor& monitor, bool* sent = nullptr) {
        // Each call builds fresh transfer objects and a fresh sender, so attempts never carry
        // state from one Submit to the next.
        std::vector<std::string> attempts;
        CurlHttp http;
        CurlFtp ftp;
        // The queued No answers the try-again question that follows a final failed attempt.
        ui_.QueueAnswer(MsgAnswer::No);
        CEFileSender sender(http, ftp, monitor, ui_, settings_);
        // A skipped attempt is reported as "skipped" whatever its outcome holds. Otherwise Ok
        // wins, then Cancelled, and anything else counts as "failed".
        sender.onAttempt = [&](CEFileSender::Attempt attempt, bool skipped, const TransferOutcome& outcome) {
            std::string result = skipped ? "skipped"
                                 : outcome.Ok() ? "ok"
                                 : outcome.result == TransferOutcome::Result::Cancelled ? "cancelled"
                                                                                        : "failed";
            attempts.push_back(std::string(CEFileSender::AttemptName(attempt)) + ":" + result);
        };
        // The servers are chosen from the same settings the server helpers just wrote ports into.
        const bool ok = sender.Submit(file_, SelectUploadServers("123-45-6789", settings_));
        if (sent) *sent = ok;
        return attempts;
    }
    std::vector<std::string> Submit() {
        // Its statuses are discarded here; only the first test reads them.
        DirectTransferMonitor monitor;
        return Submit(monitor);
    }

    // The path is temp/<root>/kDir/12345678.9ef. A missing file returns false without failing the
    // test.
    bool Landed(const char* root) const {
        const fs::path landed = temp_.Path() / root / kDir / "12345678.9ef";
        std::error_code ec;
        if (!fs::exists(landed, ec)) return false;
        // Sizes are compared first so that a truncated upload is reported with its root name; the
        // full byte compare follows.
        EXPECT_EQ(fs::file_size(landed, ec), fs::file_size(file_, ec)) << root;
        return test::ReadBytes(landed.string()) == test::ReadBytes(file_);
    }

    // This owns every file and server root; it is declared first, so it is destroyed after the
    // other members.
    test::TempDir temp_;
    std::string file_;
    MemSettings settings_;
    ScriptedUi ui_;
};

using Attempts = std::vector<std::string>;
// The expected "name:result" strings match what onAttempt builds from AttemptName.
const std::string kHttpsOk = "HTTPS upload:ok";
const std::string kHttpsFailed = "HTTPS upload:failed";
// Plain HTTP appears as skipped in every run unless AllowPlainUpload is set.
const std::string kPlainSkipped = "HTTP upload:skipped";
const std::string kFtpOk = "FTP upload (TLS):ok";
const std::string kFtpFailed = "FTP upload (TLS):failed";

TEST_F(EFileTransmitTest, HttpsUploadLandsWholeInTheRangeDirectory) {
    auto https = Https({});
    DirectTransferMonitor monitor;
    bool sent = false;
    // A successful first attempt ends the submission, so no later attempt is reported.
    EXPECT_EQ(Submit(monitor, &sent), Attempts{kHttpsOk});
    EXPECT_TRUE(sent);
    EXPECT_TRUE(Landed("https"));
    // The status texts number the secure connection 1 for both the first and last status.
    EXPECT_EQ(monitor.statuses.front(), "Initializing Secure Connection 1...");
    EXPECT_EQ(monitor.statuses.back(), "Uploading File via Secure Connection 1...");
    ASSERT_EQ(ui_.Messages().size(), 1u);
    // Success shows exactly one message, the submitted notice.
    EXPECT_EQ(ui_.Messages()[0], CEFileSender::kSubmitted);
}

// Every way the secure upload can fail lets the FTP upload run, which then delivers.
TEST_F(EFileTransmitTest, AFailedHttpsAttemptRunsTheNextOne) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        bool strangerCertificate;
        bool removeDirectory;
    };
    const Row rows[] = {
        {"204 is not success", {"--status", "204"}, false, false},
        {"refused login", {"--mode", "refuse"}, false, false},
        {"missing directory", {}, false, true},
        {"reset connection", {"--mode", "reset"}, false, false},
        {"stalled server", {"--mode", "stall"}, false, false},
        {"untrusted certificate", {}, true, false},
    };
    // One FTPS server serves every row; only the HTTPS server changes.
    auto ftps = Ftps({});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::error_code ec;
        // Removing the previous row's delivery makes Landed prove this row's own upload.
        fs::remove(temp_.Path() / "ftp" / kDir / "12345678.9ef", ec);
        // The HTTPS range directory is deleted only for its row and recreated at the end of the
        // loop body.
        if (row.removeDirectory) fs::remove_all(temp_.Path() / "https" / kDir, ec);
        // Each row gets a new server on a new port; the old one is killed when https leaves scope.
        auto https = Https(row.args, row.strangerCertificate ? &Certs().stranger : nullptr);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Submit(), (Attempts{kHttpsFailed, kPlainSkipped, kFtpOk}));
        // The 20-second bound covers the stall and reset rows, which must end by timeout or error
        // rather than hang.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_TRUE(Landed("ftp"));
        fs::create_directories(temp_.Path() / "https" / kDir, ec);
    }
}

TEST_F(EFileTransmitTest, Status201CountsAsSuccess) {
    auto https = Https({"--status", "201"});
    EXPECT_EQ(Submit(), Attempts{kHttpsOk});
    // The 200 server starts and its port is written before the assignment destroys the 201 server.
    https = Https({"--status", "200"});
    EXPECT_EQ(Submit(), Attempts{kHttpsOk});
}

// The plain attempt runs only when the settings allow it, and then before FTP.
TEST_F(EFileTransmitTest, PlainHttpOnlyWhenAllowed) {
    // There is no HTTPS server, so the secure attempt fails against the closed port.
    auto plain = Plain({});
    auto ftps = Ftps({});
    EXPECT_EQ(Submit(), (Attempts{kHttpsFailed, kPlainSkipped, kFtpOk}));
    EXPECT_FALSE(Landed("http"));
    settings_.WriteInt("Online", "AllowPlainUpload", 1);
    // Once plain HTTP succeeds, the submission stops, so FTP is not attempted.
    EXPECT_EQ(Submit(), (Attempts{kHttpsFailed, "HTTP upload:ok"}));
    EXPECT_TRUE(Landed("http"));
}

TEST_F(EFileTransmitTest, CancelDuringHttpsStartsTheNextAttempt) {
    // Slow mode keeps the upload running long enough for a progress callback to cancel it.
    auto https = Https({"--mode", "slow"});
    auto ftps = Ftps({});
    CancellingMonitor monitor;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Submit(monitor), (Attempts{"HTTPS upload:cancelled", kPlainSkipped, kFtpOk}));
    // The 3-second bound shows cancelling ended the HTTPS attempt at once instead of waiting for
    // the slow server.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(Landed("ftp"));
}

// The last attempt failing leaves the question to try again; No ends the submission.
TEST_F(EFileTransmitTest, AFailedFtpAttemptAsksToTryAgain) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        bool removeDirectory;
    };
    // No certificate row appears because Ftps always uses the trusted certificate.
    const Row rows[] = {
        {"refused login", {"--mode", "refuse"}, false},
        {"missing directory", {}, true},
        {"reset connection", {"--mode", "reset"}, false},
        {"stalled server", {"--mode", "stall"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::error_code ec;
        if (row.removeDirectory) fs::remove_all(temp_.Path() / "ftp" / kDir, ec);
        auto ftps = Ftps(row.args);
        // Clearing the UI leaves only this row's messages to count.
        ui_.Clear();
        // Starting at true makes the EXPECT_FALSE prove Submit reported failure.
        bool sent = true;
        DirectTransferMonitor monitor;
        EXPECT_EQ(Submit(monitor, &sent), (Attempts{kHttpsFailed, kPlainSkipped, kFtpFailed}));
        EXPECT_FALSE(sent);
        EXPECT_FALSE(Landed("ftp"));
        ASSERT_EQ(ui_.Messages().size(), 1u);
        // The only message is the try-again question, answered by the queued No.
        EXPECT_EQ(ui_.Messages()[0], CEFileSender::kTryAgain);
        fs::create_directories(temp_.Path() / "ftp" / kDir, ec);
    }
}

// The same layer serves other transfers: a POST with its reply, an FTP download.
TEST_F(EFileTransmitTest, PostAndDownloadThroughTheSameLayer) {
    auto https = Https({});
    CurlHttp http;
    TransferControl control;
    HttpRequest post;
    // The URL uses the port Https just wrote into settings.
    post.url = "https://127.0.0.1:" + std::to_string(settings_.GetInt("Online", "HttpsPort", 0)) + "/ofx";
    post.contentType = "application/x-ofx";
    post.body = "OFXHEADER:100\r\nDATA:OFXSGML\r\n";
    // The request carries the CA file itself because nothing here reads the settings.
    post.options.extraCAFile = Certs().trusted.cert;
    const TransferOutcome posted = http.Post(post, control);
    ASSERT_TRUE(posted.Ok()) << posted.error;
    EXPECT_EQ(posted.status, 200);
    // The server sends the posted body back unchanged.
    EXPECT_EQ(posted.body, post.body);

    auto ftps = Ftps({});
    // The file to download is planted straight into the FTP server's range directory.
    fs::copy_file(file_, temp_.Path() / "ftp" / kDir / "back.bin");
    CurlFtp ftp;
    FtpRequest get;
    get.host = "127.0.0.1";
    get.port = settings_.GetInt("Online", "FtpPort", 0);
    get.directory = kDir;
    get.remoteName = "back.bin";
    get.localPath = temp_.File("downloaded.bin");
    // These are the same user and password that SelectUploadServers supplies.
    get.user = "EFFTPUPLOADER";
    get.password = "MAPLEHARBOURS";
    get.options.extraCAFile = Certs().trusted.cert;
    const TransferOutcome got = ftp.Download(get, control);
    ASSERT_TRUE(got.Ok()) << got.error;
    EXPECT_EQ(test::ReadBytes(get.localPath), test::ReadBytes(file_));
    // A missing file leaves nothing behind.
    get.remoteName = "missing.bin";
    get.localPath = temp_.File("missing.bin");
    EXPECT_FALSE(ftp.Download(get, control).Ok());
    EXPECT_FALSE(fs::exists(get.localPath));
    // No ".part" file remains either, so a failed download cleans up its partial file.
    EXPECT_FALSE(fs::exists(get.localPath + ".part"));
}

// Plain FTP is never used: a server that does not speak TLS gets nothing.
TEST_F(EFileTransmitTest, FtpWithoutTlsIsRefused) {
    CurlFtp ftp;
    TransferControl control;
    FtpRequest request;
    request.host = "127.0.0.1";
    auto plain = Plain({});  // an HTTP server answers nothing an FTP client wants
    // An HTTP server on this port never completes the TLS handshake an FTP client needs.
    request.port = plain->Port();
    request.remoteName = "x";
    request.localPath = file_;
    // Two-second limits make the failed handshake end quickly.
    request.options.stallSeconds = 2;
    request.options.connectTimeoutSeconds = 2;
    EXPECT_FALSE(ftp.Upload(request, control).Ok());
}

TEST(UploadServers, RangeBySsnText) {
    struct Row {
        const char* ssn;
        int range;
    };
    // The rows cover the 079/080 edge (1 to 2) and the 575/576 edge (11 to 12). Digits typed with
    // dashes, spaces, slashes or no separators give the same range. Empty text gives 1; "ABC"
    // gives 12.
    const Row rows[] = {{"079-99-9999", 1}, {"080-00-0000", 2}, {"080000000", 2},  {"080 00 0000", 2},
                        {"080/00/0000", 2}, {"163-99-9999", 2}, {"432-00-0000", 8}, {"575-99-9999", 11},
                        {"576-00-0000", 12}, {"999-99-9999", 12}, {"", 1},         {"ABC", 12}};
    MemSettings settings;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ssn);
        const UploadServers servers = SelectUploadServers(row.ssn, settings);
        EXPECT_EQ(servers.range, row.range);
        char directory[32];
        // Range 2, for example, formats as "03_SSNRANGE02_FNL", the kDir the upload tests use.
        std::snprintf(directory, sizeof directory, "03_SSNRANGE%02d_FNL", row.range);
        EXPECT_EQ(servers.http.directory, directory);
        EXPECT_EQ(servers.ftp.directory, directory);
        // Ranges 1 to 6 use the first host pair and 7 to 12 the second.
        EXPECT_EQ(servers.http.host, row.range <= 6 ? "efile1.harrowbrook.example" : "efile2.harrowbrook.example");
        EXPECT_EQ(servers.ftp.host, row.range <= 6 ? "ftp1.harrowbrook.example" : "ftp2.harrowbrook.example");
        EXPECT_EQ(servers.http.user, "EFFTPUPLOADER");
        EXPECT_EQ(servers.http.password, "MAPLEHARBOURS");
    }
    // Settings override the built-in password and the second HTTP host.
    settings.WriteString("Online", "UploadPassword", "other");
    settings.WriteString("Online", "HttpUploadHost2", "b.example");
    // "600-00-0000" is above 576, so it falls in range 12 and takes HttpUploadHost2.
    const UploadServers servers = SelectUploadServers("600-00-0000", settings);
    EXPECT_EQ(servers.http.password, "other");
    EXPECT_EQ(servers.http.host, "b.example");
}

}  // namespace
}  // namespace tolvar
