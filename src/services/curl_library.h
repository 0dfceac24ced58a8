#pragma once

#include <curl/curl.h>

#include <type_traits>

// libcurl, loaded when the program first fetches or sends something: linked
// in, it and what it needs (TLS, Kerberos, LDAP, SSH...) are mapped and set
// up at every start, several MB of memory that a session which never looks
// for an update or mails a report would carry for nothing.
//
// The functions are libcurl's own, forwarded. Before a successful Load(),
// or when libcurl cannot be loaded, easyInit and multiInit give nullptr,
// easyStrerror says libcurl is missing and the others do nothing and give
// an error code, so every caller's existing error path reports it.
namespace CurlLibrary {

// Loads libcurl and runs curl_global_init, once for the program; later
// calls give the first one's answer. Call it on the thread that starts a
// transfer, before any worker uses libcurl. False when libcurl cannot be
// loaded.
bool Load();

CURL* easyInit();
// An option's value goes on as the type libcurl reads for it: a whole
// number as a long, or as a curl_off_t for the *_LARGE options.
CURLcode easySetoptNumber(CURL* easy, CURLoption option, long long value);
CURLcode easySetopt(CURL* easy, CURLoption option, const void* value);
using Callback = void (*)();
CURLcode easySetoptCallback(CURL* easy, CURLoption option, Callback value);
template <typename T>
    requires std::is_integral_v<T>
CURLcode easySetopt(CURL* easy, CURLoption option, T value)
{
    return easySetoptNumber(easy, option, static_cast<long long>(value));
}
// Callbacks: any function pointer, passed on as it is.
template <typename R, typename... A>
CURLcode easySetopt(CURL* easy, CURLoption option, R (*value)(A...))
{
    return easySetoptCallback(easy, option, reinterpret_cast<Callback>(value));
}
CURLcode easyGetinfo(CURL* easy, CURLINFO info, long* value);
void easyCleanup(CURL* easy);
const char* easyStrerror(CURLcode code);

CURLM* multiInit();
CURLMcode multiAddHandle(CURLM* multi, CURL* easy);
CURLMcode multiRemoveHandle(CURLM* multi, CURL* easy);
CURLMcode multiPerform(CURLM* multi, int* running);
CURLMsg* multiInfoRead(CURLM* multi, int* queued);
CURLMcode multiPoll(CURLM* multi, curl_waitfd* extra, unsigned int extraCount, int timeoutMs, int* ready);
CURLMcode multiWakeup(CURLM* multi);
CURLMcode multiCleanup(CURLM* multi);

curl_slist* slistAppend(curl_slist* list, const char* text);
void slistFreeAll(curl_slist* list);

} // namespace CurlLibrary
