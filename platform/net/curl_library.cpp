/*
 * Fills a table of function pointers from the libcurl shared library when Curl is first called,
 * and turns a missing library or function into an Exception naming it.
 */
#include "platform/net/curl_library.h"

#include "platform/errors.h"
#include "platform/shared_library.h"

namespace {

// The name the library's package installs (its interface number has stayed 4 across versions).
constexpr const char* kCurlName = "libcurl.so.4";

constinit TLoadOnce<TCurlLibrary> curlTable;

TCurlLibrary Open() {
  TCurlLibrary api;
  try {
    TSharedLibraries library;
    library.Open({kCurlName});
// For easy_init this looks up "curl_easy_init" and passes api.easy_init to be filled.
#define TESS_CURL_FIND(name) library.Find(api.name, "curl_" #name);
    TESS_CURL_FUNCTIONS(TESS_CURL_FIND)
#undef TESS_CURL_FIND
  } catch (const ESharedLibrary& e) {
    if (e.What == ESharedLibrary::CannotOpen)
      throw Exception("the network library " + e.Name + " cannot be opened" + e.ReasonInBrackets());
    throw Exception("the network library lacks " + e.Name);
  }
  // Part of the load itself, so it precedes any call made through the table.
  api.global_init(CURL_GLOBAL_DEFAULT);
  return api;
}

}  // namespace

const TCurlLibrary& Curl() { return curlTable.Get(Open); }

bool CurlLoaded() { return curlTable.Loaded(); }
