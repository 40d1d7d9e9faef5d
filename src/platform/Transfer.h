#pragma once
// Network transfer seams: HTTP(S) PUT and POST, FTP upload and download, each with progress and
// a cancel that stops it at once; and the transfer monitor, the small dialog that shows one
// transfer while it runs.
//
// A transfer runs on whichever thread calls it; TransferControl is what the watching thread
// shares with it (a cancel flag it may set at any time, status and progress it is told of).
// Credentials travel in the request, never in a URL, and nothing here writes them anywhere:
// an outcome's error text is safe to trace.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tolvar {

// Shared between a transfer and the one watching it. Cancel may be called from any thread;
// the callbacks are called on the transfer's thread and must be set before it starts.
class TransferControl {
public:
    void Cancel() { cancelled_.store(true); }
    bool Cancelled() const { return cancelled_.load(); }

    void SetStatus(const std::string& text) const {
        if (onStatus) onStatus(text);
    }
    // Percent done, 0 to 100.
    void SetProgress(int percent) const {
        if (onProgress) onProgress(percent);
    }

    std::function<void(const std::string&)> onStatus;
    std::function<void(int)> onProgress;

private:
    std::atomic<bool> cancelled_{false};
};

struct TransferOutcome {
    enum class Result { Done, Failed, Cancelled };
    Result result = Result::Failed;
    long status = 0;    // the HTTP status, or the server's last FTP reply code
    std::string error;  // what went wrong, in words; never holds a credential
    std::string body;   // the reply's body (HTTP), at most kMaxReplyBytes of it
    bool Ok() const { return result == Result::Done; }
    static constexpr size_t kMaxReplyBytes = 16u << 20;
};

// What every connection shares.
struct TransferOptions {
    // A PEM file of certificates trusted besides the system's; empty: the system's alone.
    std::string extraCAFile;
    int connectTimeoutSeconds = 30;
    // A transfer that moves no byte for this long fails.
    int stallSeconds = 60;
    std::string userAgent = "Tolvar2003";
};

struct HttpRequest {
    std::string url;  // "https://host:port/path"; only http and https are taken
    std::string user;  // empty: no authentication
    std::string password;
    std::string contentType;           // of the body; empty: none sent
    std::vector<std::string> headers;  // "Name: value"
    // The body: a file when bodyFile is set, else the bytes of body.
    std::string bodyFile;
    std::string body;
    // Set while the body goes out, once its first byte is sent; empty: the status stays.
    std::string sendingStatus;
    // Progress follows the reply's bytes against its length instead of the body's.
    bool progressOfReply = false;
    TransferOptions options;
};

class Http {
public:
    virtual ~Http() = default;
    // Succeeds on 200 and 201 only; any other status is a failure with the status kept.
    virtual TransferOutcome Put(const HttpRequest& request, TransferControl& control) = 0;
    // Succeeds on any 2xx status; the reply body comes back in the outcome.
    virtual TransferOutcome Post(const HttpRequest& request, TransferControl& control) = 0;
};

struct FtpRequest {
    std::string host;
    int port = 21;
    std::string directory;   // entered from "/"; empty: "/" itself
    std::string remoteName;  // the file on the server
    std::string localPath;
    std::string user;
    std::string password;
    // Explicit TLS (AUTH TLS) on the control and the data connection; without it the login
    // and the file would cross the network in the clear.
    bool requireTls = true;
    std::string sendingStatus;  // as for HttpRequest
    TransferOptions options;
};

class Ftp {
public:
    virtual ~Ftp() = default;
    // Succeeds when every byte of a non-empty local file reached the server.
    virtual TransferOutcome Upload(const FtpRequest& request, TransferControl& control) = 0;
    // Succeeds when a non-empty remote file arrived whole; the local file is replaced only then.
    virtual TransferOutcome Download(const FtpRequest& request, TransferControl& control) = 0;
};

// libcurl underneath; certificates and host names are always checked. libcurl is loaded by the
// first transfer; library names another file of it to load (empty: the one the program was
// built against). When it cannot be loaded, every transfer fails with a message naming it.
class CurlHttp final : public Http {
public:
    explicit CurlHttp(std::string library = {}) : library_(std::move(library)) {}
    TransferOutcome Put(const HttpRequest& request, TransferControl& control) override;
    TransferOutcome Post(const HttpRequest& request, TransferControl& control) override;

private:
    std::string library_;
};

class CurlFtp final : public Ftp {
public:
    explicit CurlFtp(std::string library = {}) : library_(std::move(library)) {}
    TransferOutcome Upload(const FtpRequest& request, TransferControl& control) override;
    TransferOutcome Download(const FtpRequest& request, TransferControl& control) override;

private:
    std::string library_;
};

// Percent of done in total, rounded; 0 when total is 0, never above 100.
int TransferPercent(uint64_t done, uint64_t total);

// The transfer dialog: a status text, a progress bar, Transfer and Cancel. The job starts after
// startDelayMs (or at once from Transfer); Cancel stops it at once, and a job cancelled before
// it started never runs. Run returns when the job has ended.
class TransferMonitor {
public:
    struct Job {
        std::string caption;
        std::string initialStatus;
        int startDelayMs = 2000;
        std::function<TransferOutcome(TransferControl&)> run;
    };
    virtual ~TransferMonitor() = default;
    virtual TransferOutcome Run(const Job& job) = 0;
};

// Runs the job at once on the calling thread, without a window. Every status text goes to
// onStatus; cancelAtPercent (tests) cancels once the progress reaches it.
class DirectTransferMonitor final : public TransferMonitor {
public:
    TransferOutcome Run(const Job& job) override;

    std::function<void(const std::string&)> onStatus;
    int cancelAtPercent = -1;
    std::vector<std::string> statuses;  // every status shown, in order
};

}  // namespace tolvar
