/*
 * Finds the libcurl functions at run time and forwards calls to them. Load opens the library once,
 * looks up each symbol into a table and runs the global set-up; its answer decides whether the
 * wrappers call through that table or give a failure value. The wrappers don't load anything
 * themselves and take no lock, so Load has to return before the first of them is used.
 */
#include "services/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace CurlLibrary {
namespace {

// The ABI the headers describe.
constexpr const char* kLibrary = "libcurl.so.4";

// One pointer per forwarded function. The signatures are written out by hand, so each has to stay
// in step with the declaration in curl's header.
struct Functions {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiAddHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multiPerform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multiInfoRead)(CURLM*, int*) = nullptr;
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned int, int, int*) = nullptr;
    CURLMcode (*multiWakeup)(CURLM*) = nullptr;
    CURLMcode (*multiCleanup)(CURLM*) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
};

// Written once under Load's once_flag, read only after it.
Functions functions;
// True once the whole table is filled and the global set-up has succeeded, so a wrapper that sees
// it needs no null check on its own pointer.
bool loaded = false;

// F is deduced from the table's member, so the untyped address from dlsym takes that member's
// signature. Neither compiler nor linker compares it with the library. False when the symbol is
// absent.
template <typename F>
bool find(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

bool open()
{
    // Never closed: libcurl keeps global state (TLS, resolver threads) for
    // the rest of the program.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    // Filled as a local first: after a failure halfway the shared table still holds only null
    // pointers.
    Functions f;
    // The chain stops at the first missing symbol. A new member of the table needs its own find
    // here, or it stays null while `loaded` says true.
    const bool all = find(library, "curl_global_init", f.globalInit) && find(library, "curl_easy_init", f.easyInit)
        && find(library, "curl_easy_setopt", f.easySetopt) && find(library, "curl_easy_getinfo", f.easyGetinfo)
        && find(library, "curl_easy_cleanup", f.easyCleanup) && find(library, "curl_easy_strerror", f.easyStrerror)
        && find(library, "curl_multi_init", f.multiInit) && find(library, "curl_multi_add_handle", f.multiAddHandle)
        && find(library, "curl_multi_remove_handle", f.multiRemoveHandle)
        && find(library, "curl_multi_perform", f.multiPerform)
        && find(library, "curl_multi_info_read", f.multiInfoRead) && find(library, "curl_multi_poll", f.multiPoll)
        && find(library, "curl_multi_wakeup", f.multiWakeup) && find(library, "curl_multi_cleanup", f.multiCleanup)
        && find(library, "curl_slist_append", f.slistAppend) && find(library, "curl_slist_free_all", f.slistFreeAll);
    // The order matters: globalInit may still be null when a symbol was missing, and the || then
    // keeps it from being called.
    if (!all || f.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return false;
    functions = f;
    return true;
}

} // namespace

bool Load()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait for it to finish. A failed open() counts as
    // done too, so it isn't tried again in this run.
    std::call_once(once, [] { loaded = open(); });
    return loaded;
}

CURL* easyInit()
{
    return loaded ? functions.easyInit() : nullptr;
}

CURLcode easySetoptNumber(CURL* easy, CURLoption option, long long value)
{
    if (!loaded)
        return CURLE_FAILED_INIT;
    // curl_easy_setopt is variadic, so nothing converts the value to the type libcurl reads.
    // Option numbers are grouped by type: CURLOPT_POSTFIELDSIZE_LARGE (30120) lies in the OFF_T
    // range from 30000 up to 40000 and goes as curl_off_t, CURLOPT_TIMEOUT (13) goes as long.
    if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        return functions.easySetopt(easy, option, static_cast<curl_off_t>(value));
    return functions.easySetopt(easy, option, static_cast<long>(value));
}

CURLcode easySetopt(CURL* easy, CURLoption option, const void* value)
{
    return loaded ? functions.easySetopt(easy, option, value) : CURLE_FAILED_INIT;
}

// The callback's real signature is gone by now; libcurl calls it with the one that belongs to the
// option, so the caller's function must have exactly that.
CURLcode easySetoptCallback(CURL* easy, CURLoption option, Callback value)
{
    return loaded ? functions.easySetopt(easy, option, value) : CURLE_FAILED_INIT;
}

CURLcode easyGetinfo(CURL* easy, CURLINFO info, long* value)
{
    return loaded ? functions.easyGetinfo(easy, info, value) : CURLE_FAILED_INIT;
}

void easyCleanup(CURL* easy)
{
    if (loaded)
        functions.easyCleanup(easy);
}

const char* easyStrerror(CURLcode code)
{
    return loaded ? functions.easyStrerror(code) : "libcurl (libcurl.so.4) is not installed";
}

CURLM* multiInit()
{
    return loaded ? functions.multiInit() : nullptr;
}

CURLMcode multiAddHandle(CURLM* multi, CURL* easy)
{
    return loaded ? functions.multiAddHandle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode multiRemoveHandle(CURLM* multi, CURL* easy)
{
    return loaded ? functions.multiRemoveHandle(multi, easy) : CURLM_BAD_HANDLE;
}

// When libcurl isn't loaded `running` keeps the caller's value, so look at the returned code
// before it.
CURLMcode multiPerform(CURLM* multi, int* running)
{
    return loaded ? functions.multiPerform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMsg* multiInfoRead(CURLM* multi, int* queued)
{
    return loaded ? functions.multiInfoRead(multi, queued) : nullptr;
}

CURLMcode multiPoll(CURLM* multi, curl_waitfd* extra, unsigned int extraCount, int timeoutMs, int* ready)
{
    return loaded ? functions.multiPoll(multi, extra, extraCount, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode multiWakeup(CURLM* multi)
{
    return loaded ? functions.multiWakeup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode multiCleanup(CURLM* multi)
{
    return loaded ? functions.multiCleanup(multi) : CURLM_BAD_HANDLE;
}

// On failure the result is nullptr and the old list is left as it was; the caller needs its old
// pointer to free that list.
curl_slist* slistAppend(curl_slist* list, const char* text)
{
    return loaded ? functions.slistAppend(list, text) : nullptr;
}

void slistFreeAll(curl_slist* list)
{
    if (loaded)
        functions.slistFreeAll(list);
}

} // namespace CurlLibrary
