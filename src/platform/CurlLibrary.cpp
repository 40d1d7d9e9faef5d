#include "platform/CurlLibrary.h"

#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

namespace tolvar {

namespace {
// The soname of the libcurl found at build time, passed by the build.
#ifdef TOLVAR_CURL_LIBRARY
constexpr const char* kBuiltAgainst = TOLVAR_CURL_LIBRARY;
#else
constexpr const char* kBuiltAgainst = "libcurl.so.4";
#endif
}  // namespace

const CurlLibrary& CurlLibrary::Get(const std::string& fileName) {
    const std::string name = fileName.empty() ? kBuiltAgainst : fileName;
    static std::mutex mutex;
    // Never freed: a transfer on another thread may still be running while the process ends.
    static auto* loaded = new std::map<std::string, std::unique_ptr<CurlLibrary>>;
    std::lock_guard lock(mutex);
    std::unique_ptr<CurlLibrary>& library = (*loaded)[name];
    if (!library) library.reset(new CurlLibrary(name));
    return *library;
}

CurlLibrary::CurlLibrary(const std::string& fileName) {
    const std::string named = "the network library " + fileName;
    if (!library_.Open(fileName)) {
        error_ = named + " cannot be loaded: " + library_.Error();
        return;
    }
    auto find = [&](auto& function, const char* symbol) {
        if (!error_.empty()) return;
        function = library_.FindFunction<std::remove_reference_t<decltype(function)>>(symbol);
        if (!function) error_ = named + " cannot be used: it lacks " + symbol;
    };
    find(global_init, "curl_global_init");
    find(easy_init, "curl_easy_init");
    find(easy_setopt, "curl_easy_setopt");
    find(easy_perform, "curl_easy_perform");
    find(easy_getinfo, "curl_easy_getinfo");
    find(easy_cleanup, "curl_easy_cleanup");
    find(easy_strerror, "curl_easy_strerror");
    find(easy_escape, "curl_easy_escape");
    find(free, "curl_free");
    find(slist_append, "curl_slist_append");
    find(slist_free_all, "curl_slist_free_all");
    if (!error_.empty()) return;
    // Once per library: Get makes each library once, under its lock.
    const CURLcode code = global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) error_ = named + " cannot be started: " + easy_strerror(code);
}

}  // namespace tolvar
