/*
 * Packs collection entries and trailers into fixed-size byte records, unpacks them again, and
 * reads or appends whole collections. Reading works backwards from the end of the file: the
 * trailer gives the entry count, the count gives the start of the directory, and each directory
 * record gives the range that ReadCollectionEntry fetches later. Writing works forwards:
 * CollectionWriter tracks the running offset through the AddEntry calls, and a single Finish call
 * then adds the directory and the trailer.
 */
#include "formats/collection_file.h"

#include <algorithm>
#include <climits>
#include <cstring>

const char* const kNoCollectionMessage =
    "An error has occurred while attempting to extract your icons, as this\n"
    "file does not contain any viewable icons. You must use Tessarine\n"
    "to create an executable file in which to view your icons.";

namespace {

// Writes a length-prefixed text into a field of fieldBytes bytes, cut to fit.
void PutText(uint8_t* p, int fieldBytes, const std::string& text) {
  // One byte of the field is the length, so a 50-byte field holds 49 bytes of text and a 128-byte
  // field 127, which still fits the length byte.
  std::string cut = CutTextField(text, fieldBytes - 1);
  std::memset(p, 0, fieldBytes);
  p[0] = static_cast<uint8_t>(cut.size());
  std::memcpy(p + 1, cut.data(), cut.size());
}

std::string GetText(const uint8_t* p, int fieldBytes) {
  int length = p[0];
  // The length comes from the file and could be up to 255. Without this test the copy would run on
  // into the next field or past the record.
  if (length > fieldBytes - 1) throw ECollectionError(kNoCollectionMessage);
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}

// Start of the UTF-8 character holding byte index i (i itself when it starts one).
size_t CharStart(const std::string& s, size_t i) {
  while (i > 0 && i < s.size() && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

}  // namespace

std::string CutTextField(const std::string& text, int maxBytes) {
  if (maxBytes <= 0) return {};
  if (text.size() <= static_cast<size_t>(maxBytes)) return text;
  // The byte at maxBytes is the first one dropped. If it continues a character, the cut moves back
  // to that character's start: with a limit of 49 and a three-byte character at bytes 48 to 50, 48
  // bytes remain.
  return text.substr(0, CharStart(text, static_cast<size_t>(maxBytes)));
}

std::string CutEntryName(const std::string& name, int maxBytes) {
  if (name.size() <= static_cast<size_t>(maxBytes)) return name;
  // The last dot counts, so "a.tar.gz" has the extension ".gz". A name whose only dot comes first
  // is cut as plain text.
  size_t dot = name.rfind('.');
  // A short extension is kept whole; a long "extension" is really part of the name.
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= 10) {
    std::string ext = name.substr(dot);
    // The extension's bytes are taken from the limit first: a 60-byte name ending in ".jpeg" keeps
    // 44 bytes before the dot, 49 in all.
    return CutTextField(name.substr(0, dot), maxBytes - static_cast<int>(ext.size())) + ext;
  }
  return CutTextField(name, maxBytes);
}

// The offsets here must match DecodeCollectionEntry: 50 bytes of name, then two 4-byte integers,
// 58 in total.
void EncodeCollectionEntry(const CollectionEntry& entry, uint8_t out[kCollectionEntrySize]) {
  PutText(out, 50, entry.Name);
  PutLE32(out + 50, entry.Offset);
  PutLE32(out + 54, entry.Size);
}

CollectionEntry DecodeCollectionEntry(const uint8_t in[kCollectionEntrySize]) {
  CollectionEntry e;
  e.Name = GetText(in, 50);
  e.Offset = GetLE32(in + 50);
  e.Size = GetLE32(in + 54);
  return e;
}

void EncodeCollectionTrailer(const CollectionTrailer& t, uint8_t out[kCollectionTrailerSize]) {
  std::memset(out, 0, kCollectionTrailerSize);
  out[0] = kCollectionMarker;
  PutText(out + 1, 50, t.Title);
  PutText(out + 51, 50, t.Date);
  PutText(out + 101, 128, t.StatusText);
  PutText(out + 229, 50, t.Author);
  PutText(out + 279, 128, t.ExportFolder);
  // Bits other than the three known flags are dropped here and again on decoding.
  out[407] = t.Flags & (cfExport | cfAddOn | cfPrint);
  PutLE16(out + 408, t.Width);
  PutLE16(out + 410, t.Height);
  PutLE32(out + 412, t.EntryCount);
}

CollectionTrailer DecodeCollectionTrailer(const uint8_t in[kCollectionTrailerSize]) {
  if (in[0] != kCollectionMarker) throw ECollectionError(kNoCollectionMessage);
  CollectionTrailer t;
  t.Title = GetText(in + 1, 50);
  t.Date = GetText(in + 51, 50);
  t.StatusText = GetText(in + 101, 128);
  t.Author = GetText(in + 229, 50);
  t.ExportFolder = GetText(in + 279, 128);
  t.Flags = in[407] & (cfExport | cfAddOn | cfPrint);
  t.Width = GetLE16(in + 408);
  t.Height = GetLE16(in + 410);
  t.EntryCount = GetLE32(in + 412);
  return t;
}

static void ReadExactly(const ByteSource& source, uint64_t position, void* buffer, size_t count) {
  if (!source.ReadAt(position, buffer, count)) throw EInOutError(ioReadPastEnd, "Read beyond end of file");
}

CollectionDirectory ReadCollectionDirectory(const ByteSource& source) {
  // The clamp keeps a huge unsigned size from turning negative in the signed arithmetic below.
  const int64_t fileSize = static_cast<int64_t>(std::min<uint64_t>(source.Size(), INT64_MAX));
  if (fileSize < kCollectionTrailerSize) throw ECollectionError(kNoCollectionMessage);
  uint8_t raw[kCollectionTrailerSize];
  ReadExactly(source, fileSize - kCollectionTrailerSize, raw, sizeof raw);
  CollectionDirectory dir;
  dir.Trailer = DecodeCollectionTrailer(raw);

  // The directory must fit between the start of the file and the trailer.
  const int64_t room = fileSize - kCollectionTrailerSize;
  const int64_t count = dir.Trailer.EntryCount;
  // Checked before the multiplication and the allocation, so a false count cannot ask for more
  // memory than the file could fill. With 1000 bytes of room at most 17 records fit (986 bytes),
  // and the directory would start at offset 14.
  if (count > room / kCollectionEntrySize) throw ECollectionError(kNoCollectionMessage);
  const int64_t directoryStart = room - count * kCollectionEntrySize;

  std::vector<uint8_t> records(static_cast<size_t>(count) * kCollectionEntrySize);
  if (!records.empty()) ReadExactly(source, directoryStart, records.data(), records.size());
  dir.Entries.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    // Adding in 64 bits matters: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
    // and pass the check.
    CollectionEntry e = DecodeCollectionEntry(records.data() + i * kCollectionEntrySize);
    // Entry data lies before the directory; anything else is a damaged or forged file.
    if (int64_t{e.Offset} + int64_t{e.Size} > directoryStart) throw ECollectionError(kNoCollectionMessage);
    dir.Entries.push_back(std::move(e));
  }
  return dir;
}

CollectionDirectory ReadCollectionDirectory(const std::string& path) {
  FileByteSource source(path);
  return ReadCollectionDirectory(source);
}

std::vector<uint8_t> ReadCollectionEntry(const ByteSource& source, const CollectionEntry& entry) {
  // Runs before the buffer is allocated, since the size may be anything up to 4 GB.
  if (!source.Contains(entry.Offset, entry.Size)) throw EInOutError(ioReadPastEnd, "Read beyond end of file");
  std::vector<uint8_t> bytes(entry.Size);
  if (!bytes.empty()) ReadExactly(source, entry.Offset, bytes.data(), bytes.size());
  return bytes;
}

std::vector<uint8_t> ReadCollectionEntry(const std::string& path, const CollectionEntry& entry) {
  FileByteSource source(path);
  return ReadCollectionEntry(source, entry);
}

CollectionWriter::CollectionWriter(BinaryFile& file) : file_(file) {
  // Offsets count from the start of the file, viewer program included, so the first entry begins
  // at the size the file has now.
  running_ = file_.Size();
  file_.Seek(running_);
}

void CollectionWriter::AddEntry(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Counts the records of the earlier entries, this one's record and the trailer, so Finish still
  // fits under the limit after any accepted entry. A refused entry is neither written nor listed.
  const int64_t tail = static_cast<int64_t>(entries_.size() + 1) * kCollectionEntrySize + kCollectionTrailerSize;
  if (running_ + static_cast<int64_t>(bytes.size()) + tail > kMaxCollectionFileSize)
    throw EInOutError(ioDiskFull, "The collection would be larger than 2 GB: " + name);
  CollectionEntry e;
  e.Name = CutEntryName(name);
  // The limit check above keeps both values below 2^31, so the narrowing loses nothing.
  e.Offset = static_cast<uint32_t>(running_);
  e.Size = static_cast<uint32_t>(bytes.size());
  file_.Write(bytes.data(), bytes.size());
  running_ += static_cast<int64_t>(bytes.size());
  entries_.push_back(std::move(e));
}

void CollectionWriter::Finish(const CollectionTrailer& trailer) {
  std::vector<uint8_t> records(entries_.size() * kCollectionEntrySize);
  for (size_t i = 0; i < entries_.size(); ++i)
    EncodeCollectionEntry(entries_[i], records.data() + i * kCollectionEntrySize);
  // Records must follow the last entry directly, with the trailer straight after them, because the
  // reader finds the directory only by counting back from the trailer.
  file_.Write(records.data(), records.size());
  CollectionTrailer t = trailer;
  // Replaces whatever count the caller's trailer holds.
  t.EntryCount = static_cast<uint32_t>(entries_.size());
  uint8_t raw[kCollectionTrailerSize];
  EncodeCollectionTrailer(t, raw);
  file_.Write(raw, sizeof raw);
}
