/*
 * Tells scanner formats apart by file size and by short signatures, at fixed offsets or spelled by
 * the first letters, then lets the matching reader fill one MedicalHeaderRead. The overload taking
 * a path turns away missing and empty files and wraps the rest in a source for the other overload,
 * which does the choosing. Two fixed layouts are filled in here; what matches no signature goes to
 * the DICOM reader.
 */
#include "formats/medical_header.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>

#include "formats/medical_scanners.h"
#include "platform/error_text.h"
#include "platform/messages.h"

namespace {

// Scans the first 20 bytes, keeping the letters `keep` admits (upper-cased), until they spell
// `word`: how the text formats are told apart before any line is parsed.
bool SpellsInHead(MedicalSource& source, const std::string& word, bool (*keep)(char)) {
  std::string head;
  source.Bytes(0, static_cast<size_t>(std::min<int64_t>(20, source.Size())), head);
  std::string text;
  for (char c : head) {
    if (!keep(c)) continue;
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The comparison starts at the first kept letter: "# === DATA DESC" passes with AnyLetter
    // because its other characters are dropped, while one extra kept letter ahead of the word
    // rules out a match.
    if (text == word) return true;
  }
  return false;
}

bool InterfileLetter(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // strchr also finds the terminating zero of its string, so a NUL byte has to be ruled out first.
  return u != '\0' && std::strchr("EFILNRT", u) != nullptr;
}

bool AnyLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool IsGenesis(MedicalSource& source) {
  if (source.Size() <= 5820) return false;
  for (int64_t offset : {0, 3240, 3178, 3180, 3228})
    if (source.Matches(offset, "IMGF")) return true;
  return false;
}

// The two Siemens CT layouts that need no reader of their own: fixed offsets, 16-bit big-endian.
void ReadSomatom(MedicalHeaderRead& read) {
  // The pixels fill the rest of the file exactly: 512 x 512 x 2 = 524288 bytes, and these 6144
  // make up the 530432 the caller tests for.
  read.Header.ImageStart = 6144;
  read.Header.BitsAllocated = read.Header.BitsStored = 16;
  read.Header.LittleEndian = false;
  read.Header.Columns = read.Header.Rows = 512;
  read.MedicalHeaderValid = read.MedicalImageFound = true;
}

void ReadSomatomPlus(MedicalSource& source, MedicalHeaderRead& read) {
  uint32_t columns = 0, rows = 0;
  // Both sizes are read before any header field is set, so a failed read leaves the header as it
  // came.
  if (!source.U32(5340, false, columns) || !source.U32(5344, false, rows)) {
    read.MedicalHeaderValid = false;
    return;
  }
  read.Header.ImageStart = 8192;
  read.Header.BitsAllocated = read.Header.BitsStored = 16;
  read.Header.LittleEndian = false;
  read.Header.Columns = MedicalField(columns);
  read.Header.Rows = MedicalField(rows);
  read.MedicalHeaderValid = read.MedicalImageFound = true;
}

}  // namespace

void ShowMedicalMessage(MessageService& messages, const std::string& text) { messages.Alert(CapturedAppTitle(), text); }

// The clamp works in 64 bits, before the narrowing: an unsigned 4294967295 becomes 2147483647, not
// -1.
int32_t MedicalField(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string MedicalCodingName(MedicalCoding coding) {
  switch (coding) {
    case MedicalCoding::RunLength:
      return "run-length encoded pixel data";
    case MedicalCoding::Compressed:
      return "compressed pixel data";
    case MedicalCoding::Packed:
      return "packed pixel data";
    case MedicalCoding::RealNumbers:
      return "real-number pixel data";
    case MedicalCoding::Plain:
      break;
  }
  return "plain pixel data";
}

MedicalHeaderRead ReadMedicalHeader(const std::string& path, MessageService& messages) {
  std::error_code ec;
  // On failure file_size returns a huge value, not 0, and sets ec, so ec is tested after it.
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 || ec) {
    MedicalHeaderRead read;
    read.PixelFile = path;
    read.MedicalHeaderValid = false;
    return read;
  }
  FileByteSource file(path);
  MedicalSource source(file);
  return ReadMedicalHeader(source, path, messages);
}

MedicalHeaderRead ReadMedicalHeader(MedicalSource& source, const std::string& path, MessageService& messages) {
  MedicalHeaderRead read;
  read.PixelFile = path;
  const int64_t size = source.Size();
  if (size <= 0) {
    read.MedicalHeaderValid = false;
    return read;
  }
  // Order matters: both text headers are tried before the 300-byte cut-off, as they can be shorter
  // than that, and "SIEMENS" at 96 wins over the same word at 0.
  if (IsGenesis(source)) {
    ReadGenesisHeader(source, read, messages);
  } else if (size >= 31 && SpellsInHead(source, "INTERFILE", InterfileLetter)) {
    ReadInterfileHeader(source, path, read, messages);
  } else if (SpellsInHead(source, "DATADESC", AnyLetter)) {
    ReadParRecHeader(source, path, read, messages);
  } else if (size <= 300) {
    // Too short for any scanner's header: nothing here describes an image, and a 1 x 1
    // picture of whatever the first bytes are is not one either.
    read.MedicalHeaderValid = false;
  } else if (size == 530432 && source.Matches(281, "SOMATOM")) {
    ReadSomatom(read);
  } else if (source.Matches(96, "SIEMENS")) {
    ReadVisionHeader(source, read, messages);
  } else if (source.Matches(0, "SIEMENS")) {
    ReadSomatomPlus(source, read);
  } else if (source.Matches(0, "MATRIX")) {
    ReadEcatHeader(source, read, messages);
  } else if (source.Matches(0, "*** ")) {
    ReadPickerHeader(source, read, messages);
  } else {
    ReadDicomHeader(source, read, messages);
    // No signature led here, so an image has to be found for the header to count as valid.
    if (!read.MedicalImageFound) read.MedicalHeaderValid = false;
  }
  return read;
}
