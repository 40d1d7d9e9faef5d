// HTTP and FTP transfers over libcurl.
//
// Every transfer is one easy handle run to its end on the calling thread. The progress
// callback is where a cancel takes effect: libcurl calls it many times a second while bytes
// move, and at least once a second while it waits, and a non-zero answer ends the transfer.
// libcurl itself is loaded by the first transfer (CurlLibrary); when it cannot be, every
// transfer fails with a message that names it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/CurlLibrary.h"
#include "platform/Transfer.h"

namespace tolvar {

namespace {

// Cleans up through the function taken from the loaded library, since libcurl's symbols are not
// linked in; each handle is given that pointer when it is made.
struct EasyDeleter {
    decltype(&curl_easy_cleanup) cleanup;
    void operator()(CURL* curl) const { cleanup(curl); }
};
struct ListDeleter {
    decltype(&curl_slist_free_all) freeAll;
    void operator()(curl_slist* list) const { freeAll(list); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads path as raw bytes into bytes; false when it cannot be opened or a read fails. An empty
// file gives true with empty bytes, so callers check for that themselves.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return !in.bad();
}

// What one transfer keeps while it runs; the callbacks get it as their user pointer.
struct Run {
    // Where cancel is polled and status and progress are sent; it is set before any callback can
    // run.
    TransferControl* control = nullptr;
    std::string sendingStatus;
    bool statusSent = false;
    int lastPercent = -1;
    // Picks whether libcurl's download or upload counters drive the progress.
    bool download = false;
    std::FILE* source = nullptr;  // the body of an upload
    std::FILE* sink = nullptr;    // a download's file
    std::string reply;            // an HTTP reply body
    // Set when KeepReply refuses bytes, so Perform can name the cause instead of libcurl's generic
    // write error.
    bool replyTooLong = false;
    bool sinkFailed = false;
    // libcurl writes its detailed message here; it starts zeroed, so an empty first byte means no
    // message was written.
    char errors[CURL_ERROR_SIZE] = {};
};

// Feeds the upload from source. No source sends an empty body, and a read error with no bytes
// aborts the transfer rather than ending the body early.
size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* run = static_cast<Run*>(user);
    if (run->source == nullptr) return 0;
    const size_t got = std::fread(buffer, size, count, run->source);
    if (got == 0 && std::ferror(run->source)) return CURL_READFUNC_ABORT;
    return got;
}

// Moves the body file when libcurl must send it again; libcurl's origin is the same SEEK_SET,
// SEEK_CUR or SEEK_END that fseeko takes.
int SeekBody(void* user, curl_off_t offset, int origin) {
    auto* run = static_cast<Run*>(user);
    return fseeko(run->source, static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

// Takes each received chunk: into the download file when there is one, else into reply. Returning
// 0 for a chunk of any size makes libcurl end the transfer with a write error.
size_t KeepReply(char* data, size_t size, size_t count, void* user) {
    auto* run = static_cast<Run*>(user);
    const size_t bytes = size * count;
    if (run->sink) {
        if (std::fwrite(data, 1, bytes, run->sink) != bytes) {
            run->sinkFailed = true;
            return 0;
        }
        return bytes;
    }
    // The check comes before appending, so reply never grows past kMaxReplyBytes; the chunk that
    // would cross the limit is dropped whole.
    if (run->reply.size() + bytes > TransferOutcome::kMaxReplyBytes) {
        run->replyTooLong = true;
        return 0;
    }
    run->reply.append(data, bytes);
    return bytes;
}

// Polls for cancel first, so a cancel takes effect even while nothing moves. After that it sends
// the status line once bytes start to move, and a percent whenever it changes.
int Progress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto* run = static_cast<Run*>(user);
    if (run->control->Cancelled()) return 1;
    const curl_off_t now = run->download ? downNow : upNow;
    const curl_off_t total = run->download ? downTotal : upTotal;
    // The first byte moved, not the start of the call, sends the sending status and 0%, so
    // connecting and authenticating are not shown as sending.
    if (now > 0 && !run->statusSent) {
        run->statusSent = true;
        if (!run->sendingStatus.empty()) run->control->SetStatus(run->sendingStatus);
        run->lastPercent = 0;
        run->control->SetProgress(0);
    }
    // A total of 0 means libcurl does not know the size yet, so no percent is worked out.
    if (now > 0 && total > 0) {
        const int percent = TransferPercent(static_cast<uint64_t>(now), static_cast<uint64_t>(total));
        if (percent != run->lastPercent) {
            run->lastPercent = percent;
            run->control->SetProgress(percent);
        }
    }
    return 0;
}

// The system's trusted certificates plus the extra file, as one bundle: libcurl takes either a
// bundle file or a bundle in memory, not both, so the two are joined here.
bool TrustExtraCertificates(const CurlLibrary& api, CURL* curl, const std::string& extraFile, std::string& bundle, std::string& error) {
    // With no extra file, libcurl's own certificate setup is left as it is.
    if (extraFile.empty()) return true;
    std::string extra;
    // An empty extra file fails too, because it would add no certificates.
    if (!ReadWholeFile(extraFile, extra) || extra.empty()) {
        error = "cannot read the extra certificate file " + extraFile;
        return false;
    }
    char* systemFile = nullptr;
    std::string system;
    // This is the default bundle path libcurl was built with; when that path is missing or cannot
    // be read, only the extra certificates are trusted.
    if (api.easy_getinfo(curl, CURLINFO_CAINFO, &systemFile) == CURLE_OK && systemFile != nullptr)
        ReadWholeFile(systemFile, system);
    bundle = system + "\n" + extra + "\n";
    // CURL_BLOB_NOCOPY makes libcurl read bundle in place, so the caller's bundle must outlive the
    // transfer, which is why it is an out-parameter declared before Perform.
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_NOCOPY};
    api.easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    return true;
}

// The options every transfer takes, with the handle's callbacks pointed at run.
void CommonOptions(const CurlLibrary& api, CURL* curl, Run& run, const TransferOptions& options) {
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, run.errors);
    // Both the peer's certificate and the host name are checked; 2 is the value that checks the
    // name.
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Redirects are not followed, so a 3xx reply ends the transfer with its own status, which
    // HttpTransfer then rejects.
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api.easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));
    // Less than 1 byte per second for stallSeconds counts as a stall and ends the transfer.
    api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stallSeconds));
    // Progress callbacks are off unless this is set, and without them a cancel cannot take effect.
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    api.easy_setopt(curl, CURLOPT_XFERINFODATA, &run);
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepReply);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &run);
}

// The body goes out through run's source, which libcurl may rewind to send it again.
void ReadBodyFrom(const CurlLibrary& api, CURL* curl, Run& run) {
    api.easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
    api.easy_setopt(curl, CURLOPT_READDATA, &run);
    api.easy_setopt(curl, CURLOPT_SEEKFUNCTION, SeekBody);
    api.easy_setopt(curl, CURLOPT_SEEKDATA, &run);
}

TransferOutcome Failure(std::string error, TransferOutcome::Result result = TransferOutcome::Result::Failed) {
    TransferOutcome outcome;
    outcome.result = result;
    outcome.error = std::move(error);
    return outcome;
}

// Runs the handle and turns libcurl's answer into an outcome.
TransferOutcome Perform(const CurlLibrary& api, CURL* curl, Run& run) {
    const CURLcode code = api.easy_perform(curl);
    TransferOutcome outcome;
    // The response code is read even when the transfer fails.
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.body = std::move(run.reply);
    if (code == CURLE_OK) {
        outcome.result = TransferOutcome::Result::Done;
        return outcome;
    }
    // A cancel that libcurl reports as another error, such as a timeout at the same moment, still
    // counts as cancelled.
    if (code == CURLE_ABORTED_BY_CALLBACK || run.control->Cancelled()) {
        outcome.result = TransferOutcome::Result::Cancelled;
        outcome.error = "cancelled";
        return outcome;
    }
    outcome.result = TransferOutcome::Result::Failed;
    // Causes known from the callbacks come first, since libcurl reports them only as a write
    // error; otherwise libcurl's detailed message is used, or the generic text for the code when
    // it left none.
    if (run.replyTooLong) outcome.error = "the reply is too long";
    else if (run.sinkFailed) outcome.error = "cannot write the downloaded file";
    else outcome.error = run.errors[0] != '\0' ? std::string(run.errors) : api.easy_strerror(code);
    return outcome;
}

TransferOutcome HttpTransfer(const std::string& library, const HttpRequest& request, TransferControl& control,
                             bool put) {
    if (control.Cancelled()) return Failure("cancelled", TransferOutcome::Result::Cancelled);
    const CurlLibrary& api = CurlLibrary::Get(library);
    if (!api.Usable()) return Failure(api.Error());
    Easy curl(api.easy_init(), {api.easy_cleanup});
    if (!curl) return Failure("cannot start a transfer");
    Run run;
    run.control = &control;
    run.sendingStatus = request.sendingStatus;
    // progressOfReply makes the percent follow the reply rather than the body sent.
    run.download = request.progressOfReply;
    CommonOptions(api, curl.get(), run, request.options);
    api.easy_setopt(curl.get(), CURLOPT_URL, request.url.c_str());
    // Only http and https are allowed, whatever scheme url names.
    api.easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");

    std::string bundle;
    std::string error;
    if (!TrustExtraCertificates(api, curl.get(), request.options.extraCAFile, bundle, error)) return Failure(error);

    if (!request.user.empty()) {
        // Offered both ways, libcurl first asks without a body and answers the server's
        // challenge, so the file goes out once, with the credentials.
        api.easy_setopt(curl.get(), CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        api.easy_setopt(curl.get(), CURLOPT_USERNAME, request.user.c_str());
        api.easy_setopt(curl.get(), CURLOPT_PASSWORD, request.password.c_str());
    }

    curl_slist* raw = nullptr;
    // No "Expect: 100-continue" wait: the body follows the request at once.
    raw = api.slist_append(raw, "Expect:");
    if (!request.contentType.empty()) raw = api.slist_append(raw, ("Content-Type: " + request.contentType).c_str());
    for (const std::string& header : request.headers) raw = api.slist_append(raw, header.c_str());
    // The list is wrapped after all the appends and lives until the function returns, past
    // Perform.
    HeaderList headers(raw, {api.slist_free_all});
    api.easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());

    File source;
    uint64_t length = 0;
    if (!request.bodyFile.empty()) {
        std::error_code ec;
        // The size is read before the file is opened and is given to libcurl up front as the body
        // length.
        length = std::filesystem::file_size(request.bodyFile, ec);
        if (!ec) source.reset(std::fopen(request.bodyFile.c_str(), "rb"));
        if (ec || !source) return Failure("cannot read " + request.bodyFile);
        run.source = source.get();
    }

    // PUT sends the body as an upload of a fixed size; POST below sends the same sources as a post
    // body.
    if (put) {
        api.easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
        if (source) {
            ReadBodyFrom(api, curl.get(), run);
            api.easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length));
        } else {
            // The bytes of the request, read through a memory stream.
            source.reset(fmemopen(const_cast<char*>(request.body.data()), request.body.size(), "rb"));
            // fmemopen may fail on an empty body; that is allowed, and ReadBody then sends
            // nothing.
            if (!source && !request.body.empty()) return Failure("cannot read the request body");
            run.source = source.get();
            ReadBodyFrom(api, curl.get(), run);
            api.easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
    } else {
        api.easy_setopt(curl.get(), CURLOPT_POST, 1L);
        if (source) {
            ReadBodyFrom(api, curl.get(), run);
            api.easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        } else {
            api.easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // POSTFIELDS points at request.body without copying it, so the body must stay alive
            // until Perform ends.
            api.easy_setopt(curl.get(), CURLOPT_POSTFIELDS, request.body.data());
        }
    }

    TransferOutcome outcome = Perform(api, curl.get(), run);
    // Cancelled and failed transfers keep Perform's error; only a finished exchange has its status
    // checked.
    if (!outcome.Ok()) return outcome;
    // A PUT is accepted only with 200 or 201, a POST with any 2xx, so 204 passes a POST but fails
    // a PUT.
    const bool accepted = put ? (outcome.status == 200 || outcome.status == 201)
                              : (outcome.status >= 200 && outcome.status < 300);
    if (!accepted) {
        outcome.result = TransferOutcome::Result::Failed;
        outcome.error = "the server answered " + std::to_string(outcome.status);
    } else {
        // Set here because Progress may never reach 100, and a refused reply must not show it.
        control.SetProgress(100);
    }
    return outcome;
}

// "ftp://host:port/%2F/dir/name": libcurl enters "/" first, then the directory, one CWD each,
// so a missing directory fails the transfer rather than dropping the file elsewhere.
std::string FtpUrl(const CurlLibrary& api, const FtpRequest& request) {
    std::string url = "ftp://" + request.host + ":" + std::to_string(request.port) + "/%2F/";
    CURL* escaper = api.easy_init();
    auto escape = [&](const std::string& part) {
        std::string out;
        if (char* text = api.easy_escape(escaper, part.c_str(), static_cast<int>(part.size()))) {
            out = text;
            api.free(text);
        }
        return out;
    };
    std::string directory = request.directory;
    size_t start = 0;
    while (start < directory.size()) {
        size_t end = directory.find('/', start);
        if (end == std::string::npos) end = directory.size();
        if (end > start) url += escape(directory.substr(start, end - start)) + "/";
        // start steps past the slash; after the last piece it passes the size and the loop ends.
        start = end + 1;
    }
    url += escape(request.remoteName);
    api.easy_cleanup(escaper);
    return url;
}

TransferOutcome FtpTransfer(const std::string& library, const FtpRequest& request, TransferControl& control,
                            bool upload) {
    if (control.Cancelled()) return Failure("cancelled", TransferOutcome::Result::Cancelled);
    // An empty name would end the URL at the directory, so it is refused before libcurl is even
    // loaded.
    if (request.remoteName.empty()) return Failure("no remote file name");
    const CurlLibrary& api = CurlLibrary::Get(library);
    if (!api.Usable()) return Failure(api.Error());
    Easy curl(api.easy_init(), {api.easy_cleanup});
    if (!curl) return Failure("cannot start a transfer");
    Run run;
    run.control = &control;
    run.sendingStatus = request.sendingStatus;
    run.download = !upload;
    CommonOptions(api, curl.get(), run, request.options);
    const std::string url = FtpUrl(api, request);
    api.easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    api.easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "ftp");
    // MULTICWD gives the one CWD per directory that the URL relies on.
    api.easy_setopt(curl.get(), CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    api.easy_setopt(curl.get(), CURLOPT_FTP_RESPONSE_TIMEOUT, static_cast<long>(request.options.stallSeconds));
    // requireTls demands TLS on both the control and data connections and fails rather than
    // falling back; otherwise TLS is not tried.
    api.easy_setopt(curl.get(), CURLOPT_USE_SSL,
                     static_cast<long>(request.requireTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    api.easy_setopt(curl.get(), CURLOPT_USERNAME, request.user.c_str());
    api.easy_setopt(curl.get(), CURLOPT_PASSWORD, request.password.c_str());
    std::string bundle;
    std::string error;
    if (!TrustExtraCertificates(api, curl.get(), request.options.extraCAFile, bundle, error)) return Failure(error);

    File file;
    uint64_t length = 0;
    // Downloads go to NAME.part and are renamed over localPath only once complete, so a failed
    // download never leaves a partial file at localPath.
    const std::string partPath = request.localPath + ".part";
    if (upload) {
        std::error_code ec;
        length = std::filesystem::file_size(request.localPath, ec);
        if (!ec) file.reset(std::fopen(request.localPath.c_str(), "rb"));
        if (ec || !file) return Failure("cannot read " + request.localPath);
        // An empty local file is refused, just as an empty file on the server is refused on
        // download.
        if (length == 0) return Failure("the file to send is empty");
        run.source = file.get();
        api.easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
        ReadBodyFrom(api, curl.get(), run);
        api.easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length));
    } else {
        file.reset(std::fopen(partPath.c_str(), "wb"));
        if (!file) return Failure("cannot write " + partPath);
        run.sink = file.get();
    }

    TransferOutcome outcome = Perform(api, curl.get(), run);
    if (upload) {
        curl_off_t sent = 0;
        api.easy_getinfo(curl.get(), CURLINFO_SIZE_UPLOAD_T, &sent);
        // An upload that libcurl finished but that sent fewer bytes than announced still fails.
        if (outcome.Ok() && static_cast<uint64_t>(sent) != length) {
            outcome.result = TransferOutcome::Result::Failed;
            outcome.error = "only part of the file was sent";
        }
        if (outcome.Ok()) control.SetProgress(100);
        return outcome;
    }

    curl_off_t got = 0;
    curl_off_t expected = -1;
    api.easy_getinfo(curl.get(), CURLINFO_SIZE_DOWNLOAD_T, &got);
    // expected stays -1 when the server gave no size, and then the length check below is skipped.
    api.easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    // The file is flushed and closed before the checks and the rename, so every byte buffered by
    // stdio reaches the part file; a flush error means the file is short.
    const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    file.reset();
    std::error_code ec;
    // Checks run in order: empty, then short, then not written. A file of 0 bytes fails as empty
    // even when its size was given as 0.
    if (outcome.Ok() && got == 0) {
        outcome.result = TransferOutcome::Result::Failed;
        outcome.error = "the file on the server is empty";
    } else if (outcome.Ok() && expected >= 0 && got != expected) {
        outcome.result = TransferOutcome::Result::Failed;
        outcome.error = "only part of the file arrived";
    } else if (outcome.Ok() && !flushed) {
        outcome.result = TransferOutcome::Result::Failed;
        outcome.error = "cannot write " + request.localPath;
    }
    if (outcome.Ok()) {
        // rename replaces an existing localPath in one step.
        std::filesystem::rename(partPath, request.localPath, ec);
        if (ec) {
            outcome.result = TransferOutcome::Result::Failed;
            outcome.error = "cannot write " + request.localPath;
        } else {
            control.SetProgress(100);
        }
    }
    // Any failure, a cancel included, removes the part file; any error from the removal is
    // ignored.
    if (!outcome.Ok()) std::filesystem::remove(partPath, ec);
    return outcome;
}

}  // namespace

// Rounds to the nearest percent. 1 of 3 gives (100+1)/3 = 33 and 2 of 3 gives (200+1)/3 = 67. done
// at or past total gives 100, and a total of 0 gives 0.
int TransferPercent(uint64_t done, uint64_t total) {
    if (total == 0) return 0;
    if (done >= total) return 100;
    return static_cast<int>((done * 100 + total / 2) / total);
}

// Put and Post differ only in the flag they pass; library_ names the libcurl file, and empty means
// the one the program was built against.
TransferOutcome CurlHttp::Put(const HttpRequest& request, TransferControl& control) {
    return HttpTransfer(library_, request, control, true);
}

TransferOutcome CurlHttp::Post(const HttpRequest& request, TransferControl& control) {
    return HttpTransfer(library_, request, control, false);
}

TransferOutcome CurlFtp::Upload(const FtpRequest& request, TransferControl& control) {
    return FtpTransfer(library_, request, control, true);
}

TransferOutcome CurlFtp::Download(const FtpRequest& request, TransferControl& control) {
    return FtpTransfer(library_, request, control, false);
}

// Runs job on the calling thread with a new control. Each status is kept in statuses and passed to
// onStatus. When cancelAtPercent is not negative, the transfer is cancelled once the progress it
// reports reaches that value.
TransferOutcome DirectTransferMonitor::Run(const Job& job) {
    TransferControl control;
    auto status = [this](const std::string& text) {
        statuses.push_back(text);
        if (onStatus) onStatus(text);
    };
    control.onStatus = status;
    control.onProgress = [this, &control](int percent) {
        if (cancelAtPercent >= 0 && percent >= cancelAtPercent) control.Cancel();
    };
    // The first status is kept even when the job has nothing to run.
    status(job.initialStatus);
    if (!job.run) return Failure("nothing to transfer");
    return job.run(control);
}

}  // namespace tolvar
