#pragma once
// libcurl, opened at the first network operation rather than when the program starts: with the
// libraries it pulls in (TLS, Kerberos, LDAP, SSH, ...) it is a large part of the start-up of
// every program linking the platform library, and most runs never go online. The functions the
// network code calls are reached through this table, with libcurl's own signatures, named
// without their `curl_` prefix (Curl().easy_setopt(...)).

#include <curl/curl.h>

#define TESS_CURL_FUNCTIONS(X)                                                                                \
  X(easy_cleanup)                                                                                             \
  X(easy_getinfo) X(easy_init) X(easy_setopt) X(easy_strerror) X(free) X(global_init) X(multi_add_handle)     \
      X(multi_cleanup) X(multi_info_read) X(multi_init) X(multi_perform) X(multi_poll) X(multi_remove_handle) \
          X(slist_append) X(slist_free_all) X(strnequal) X(url) X(url_cleanup) X(url_get) X(url_set)

struct TCurlLibrary {
#define TESS_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  TESS_CURL_FUNCTIONS(TESS_CURL_MEMBER)
#undef TESS_CURL_MEMBER
};

// The library, opened (and initialised for the process) on the first call; raises Exception
// naming it when it cannot be opened or lacks a function. Safe to call from several threads.
const TCurlLibrary& Curl();
// Whether an earlier call opened it (nothing is opened by asking).
bool CurlLoaded();
