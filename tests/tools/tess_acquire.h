#pragma once
// The acquired sources of tess-roundtrip: "scan:DEVICE" (one page from a SANE device with its
// default options) and "screen:desktop" (the X display), each made into a document by the
// hand-over's Edit step, as a user gets it.

#include <string>

class TImageDocument;

// True when path names an acquired source; then doc holds its document.
bool ReadAcquiredSource(TImageDocument& doc, const std::string& path);
