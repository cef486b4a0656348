#pragma once
// An installer as the setup program reads it: the loader table at its end, the messages, the
// setup data and the place of every compressed file. The installer is outside input: every
// count, offset and size is checked against the bytes before it is used, every checksum
// before its data is trusted, and no file inflates past the size its location records.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/setup_records.h"

// No installer the compiler writes reaches this (its table holds 32-bit offsets).
inline constexpr uint64_t kMaxInstallerBytes = 0xFFFFFFFFull;

struct TInstallerImage {
  std::string Path;  // the installer file (empty for bytes given directly)
  std::vector<uint8_t> Bytes;
  TLoaderTable Table;
  std::vector<std::string> Messages;  // kSetupMessageCount texts
  TSetupData Data;
  // The data block inside the installer; unused when the data lies on disk files.
  uint64_t DataBase = 0;
  uint64_t DataSize = 0;
  bool OnDisks = false;

  const std::string& Message(int id) const { return Messages.at(static_cast<size_t>(id)); }
};

// Reads the installer's structure from its bytes. Raises ESetupLayoutError for damage.
TInstallerImage ParseInstallerImage(std::vector<uint8_t> bytes);
// Reads the file (at most kMaxInstallerBytes) and parses it; EInOutError when it cannot be read.
TInstallerImage ReadInstallerImage(const std::string& path);

// An installer compiled without the loader: the setup program itself, with the messages
// ("SETUP.MSG"), the setup data ("SETUP.0") and the data ("<base>.N") beside it, their names
// matched without regard to case. setupProgram is the running program's file.
TInstallerImage ReadSeparateInstaller(const std::string& setupProgram);

// Receives a file's bytes as they inflate; gives false to stop (a write failure).
using TExtractSink = std::function<void(const uint8_t* data, size_t count)>;
// Inflates one file of the installer into the sink, never past its recorded size, and checks
// its size and Adler-32 at the end: a damaged file raises ESetupLayoutError after the sink
// saw at most the recorded number of bytes, so a caller that writes to a temporary file
// simply throws it away.
void ExtractLocation(const TInstallerImage& image, const TDataLocationEntry& location, const TExtractSink& sink);

// A message with "%n" as a line break and "%1" as the argument; "%%" gives "%".
std::string SetupText(const std::string& message, const std::string& argument = {});
