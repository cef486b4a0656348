#pragma once
// One libcurl transfer driven step by step, so that the caller gets control back every few
// milliseconds (to keep its windows painted and to notice Cancel) instead of blocking until
// the transfer ends.

#include <curl/curl.h>

#include <functional>
#include <memory>

// Initialises libcurl once for the process.
void EnsureCurlInitialised();

using CurlEasyPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
CurlEasyPtr NewCurlEasy();

// Runs the transfer set up on easy. tick runs after every step and at least every 50 ms;
// returning false stops the transfer, and *stopped tells that it was stopped this way.
CURLcode RunCurlTransfer(CURL* easy, const std::function<bool()>& tick, bool* stopped);

// Sends every line libcurl exchanges with the server (commands and replies, without their
// line ends) to trace; data bodies are left out.
void TraceCurlLines(CURL* easy, std::function<void(const std::string&)>* trace);
