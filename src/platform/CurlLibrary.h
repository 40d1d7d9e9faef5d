#pragma once
// libcurl, loaded when the first transfer needs it rather than when the program starts: the
// library and the score of libraries it brings (TLS, Kerberos, LDAP, SSH, ...) cost start-up
// time although most sessions never touch the network. The curl headers give the types and
// the constants; the functions come from the loaded library through the table below.

#include <curl/curl.h>

#include <string>

#include "platform/SharedLibrary.h"

namespace tolvar {

class CurlLibrary {
public:
    // The library of that file name (empty: the libcurl the program was built against), loaded
    // and set up (curl_global_init) by the first call for it, from any thread, and kept for the
    // life of the process, as is a failure to load it.
    static const CurlLibrary& Get(const std::string& fileName = {});

    bool Usable() const { return error_.empty(); }
    // Why the library cannot be used, naming it; empty when it can.
    const std::string& Error() const { return error_; }

    // The functions the transfers use, with libcurl's own prototypes; all set when Usable().
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;  // variadic, as in curl.h
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_escape) easy_escape = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;

    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

private:
    explicit CurlLibrary(const std::string& fileName);

    SharedLibrary library_;
    std::string error_;
};

}  // namespace tolvar
