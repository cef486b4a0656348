/*
 * Turns the installer's setup data and messages into block payloads and back. On the way out
 * EncodeEntry builds each record and WriteSetupData sends the header, texts, picture and record
 * lists into one block and the file locations into a second. On the way in ReadSetupData unpacks
 * the blocks and walks the first with a Cursor, taking each list's length from the header record.
 * No field carries a name or type, so each Read overload must take the fields in exactly the order
 * in which its EncodeEntry put them. ReadLocationBytes then fetches a file's contents through its
 * location record.
 */
#include "formats/setup_records.h"

#include <cstring>

#include "platform/byte_order.h"

namespace {

[[noreturn]] void Damaged(const std::string& what) { throw ESetupLayoutError("Damaged installer data: " + what); }

// Builds one serialised record: texts first, then the fixed fields.
class EntryBuilder {
 public:
  // The first 4 bytes are held free for the record's size, which Done fills in.
  EntryBuilder() { out_.resize(4); }
  // A text is its 32-bit length and then its bytes, with no terminator, so it may hold zero bytes.
  EntryBuilder& Text(const std::string& s) {
    AppendLE32(out_, static_cast<uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
  }
  EntryBuilder& U8(uint8_t v) {
    out_.push_back(v);
    return *this;
  }
  EntryBuilder& U16(uint16_t v) {
    AppendLE16(out_, v);
    return *this;
  }
  EntryBuilder& U32(uint32_t v) {
    AppendLE32(out_, v);
    return *this;
  }
  // The size does not count its own 4 bytes: a directory record named "{app}" has 4 + 5 text bytes
  // and 9 fixed bytes, so it stores 18 and takes 22. The buffer is moved out, so the builder is
  // used up afterwards.
  std::vector<uint8_t> Done() {
    PutLE32(out_.data(), static_cast<uint32_t>(out_.size() - 4));
    return std::move(out_);
  }

 private:
  std::vector<uint8_t> out_;
};

// Reads fields from a payload with every size checked.
class Cursor {
 public:
  // Keeps only a reference: the payload must outlive the cursor and stay unchanged, as must the
  // pointers that Take gives out.
  Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  const uint8_t* Take(size_t n) {
    // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (n > bytes_.size() - pos_) Damaged("record cut short");
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return GetLE16(Take(2)); }
  uint32_t U32() { return GetLE32(Take(4)); }
  std::string Bytes(size_t n) {
    const uint8_t* p = Take(n);
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  size_t Position() const { return pos_; }
  size_t Left() const { return bytes_.size() - pos_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// One serialised record: checks that the texts and the fixed fields fill its count exactly.
class EntryReader {
 public:
  // Reads the record's size and notes where the record ends. The size is checked against the
  // payload first, so end_ always lies inside it.
  EntryReader(Cursor& c, int texts, int fixed) : c_(c) {
    uint32_t count = c.U32();
    if (count > c.Left()) Damaged("record size");
    end_ = c.Position() + count;
    fixed_ = fixed;
    texts_ = texts;
  }
  std::string Text() {
    uint32_t n = c_.U32();
    if (n > end_ - c_.Position()) Damaged("text size");
    return c_.Bytes(n);
  }
  // Call it after the last text: what is left must then be exactly the fixed part. This catches a
  // record with a text or field too many or too few before its fixed fields are read.
  Cursor& Fixed() {
    if (end_ - c_.Position() != static_cast<size_t>(fixed_)) Damaged("record layout");
    return c_;
  }

 private:
  Cursor& c_;
  size_t end_ = 0;
  int fixed_ = 0;
  int texts_ = 0;
};

// The order of both lists below is the order in the file, and the header's EncodeEntry repeats it.
// A new field has to go into both at the same place, and kFixed has to grow with it.
void Read(Cursor& c, TInstallHeader& e) {
  EntryReader r(c, e.kTexts, e.kFixed);
  for (std::string* s : {&e.AppName, &e.AppVerName, &e.AppCopyright, &e.DefaultDirName, &e.DefaultGroupName,
                         &e.UninstallIconName, &e.BaseFilename})
    *s = r.Text();
  Cursor& f = r.Fixed();
  for (uint32_t* v : {&e.DirectoryCount,
                      &e.FileCount,
                      &e.LocationCount,
                      &e.IconCount,
                      &e.IniCount,
                      &e.RegistryCount,
                      &e.InstallDeleteCount,
                      &e.UninstallDeleteCount,
                      &e.RunCount,
                      &e.UninstallRunCount,
                      &e.LicenseTextSize,
                      &e.InfoBeforeTextSize,
                      &e.InfoAfterTextSize,
                      &e.MinVersion,
                      &e.OnlyBelowVersion,
                      &e.BackColor,
                      &e.WizardImageBackColor,
                      &e.PasswordCrc,
                      &e.ExtraDiskSpaceRequired,
                      &e.Options})
    *v = f.U32();
}

// The fixed part is two 32-bit values and a byte, 9 bytes in all.
void Read(Cursor& c, TInstallDirEntry& e) {
  EntryReader r(c, e.kTexts, e.kFixed);
  e.Name = r.Text();
  Cursor& f = r.Fixed();
  e.MinVersion = f.U32();
  e.OnlyBelowVersion = f.U32();
  e.Flags = f.U8();
}

void Read(Cursor& c, TInstallFileEntry& e) {
  EntryReader r(c, e.kTexts, e.kFixed);
  e.SourceText = r.Text();
  e.DestName = r.Text();
  e.FontInstall = r.Text();
  Cursor& f = r.Fixed();
  e.MinVersion = f.U32();
  e.OnlyBelowVersion = f.U32();
  // Stored unsigned, so 0xFFFFFFFF comes back as -1. The range is checked later, in ReadSetupData,
  // when the number of locations is known.
  e.LocationIndex = static_cast<int32_t>(f.U32());
  e.Attribs = f.U32();
  // Skips the 32-bit zero that EncodeEntry writes here; without this call the four fields after it
  // would be read from the wrong bytes.
  f.U32();
  e.CopyMode = f.U8();
  e.Flags = f.U16();
  e.FileType = f.U8();
}

// Six texts, then 13 fixed bytes. IconIndex is signed and goes through the same cast as in
// EncodeEntry.
void Read(Cursor& c, TInstallIconEntry& e) {
  EntryReader r(c, e.kTexts, e.kFixed);
  for (std::string* s : {&e.Name, &e.Filename, &e.Parameters, &e.WorkingDir, &e.IconFilename, &e.Comment})
    *s = r.Text();
  Cursor& f = r.Fixed();
  e.MinVersion = f.U32();
  e.OnlyBelowVersion = f.U32();
  e.IconIndex = static_cast<int32_t>(f.U32());
  e.Flags = f.U8();
}

// Four texts, then 9 fixed bytes.
void Read(Cursor& c, TInstallIniEntry& e) {
  EntryReader r(c, e.kTexts, e.kFixed);
  for (std::string* s : {&e.Filename, &e.Section, &e.Key, &e.String}) *s = r.Text();
  Cursor& f = r.Fixed();
  e.MinVersion = f.U32();
  e.OnlyBelowVersion = f.U32();
  e.Flags = f.U8();
}

// Three texts, then 14 fixed bytes: three 32-bit values and two single bytes.
void Read(Cursor& c, TInstallRegistryEntry& e) {
  EntryReader r(c, e.kTexts, e.kFixed);
  for (std::string* s : {&e.Subkey, &e.ValueName, &e.ValueData}) *s = r.Text();
  Cursor& f = r.Fixed();
  e.MinVersion = f.U32();
  e.OnlyBelowVersion = f.U32();
  e.Root = f.U32();
  e.ValueType = f.U8();
  e.Flags = f.U8();
}

// Both the install and the uninstall deletions are read through this overload.
void Read(Cursor& c, TInstallDeleteEntry& e) {
  EntryReader r(c, e.kTexts, e.kFixed);
  e.Name = r.Text();
  Cursor& f = r.Fixed();
  e.MinVersion = f.U32();
  e.OnlyBelowVersion = f.U32();
  e.DeleteType = f.U8();
}

// Serves the programs run at install and at uninstall alike; the fixed part is 10 bytes.
void Read(Cursor& c, TInstallRunEntry& e) {
  EntryReader r(c, e.kTexts, e.kFixed);
  for (std::string* s : {&e.Filename, &e.Parameters, &e.WorkingDir}) *s = r.Text();
  Cursor& f = r.Fixed();
  e.MinVersion = f.U32();
  e.OnlyBelowVersion = f.U32();
  e.Wait = f.U8();
  e.Flags = f.U8();
}

// Fills list with count records, where count comes from the header record. For a kFixed of 9 each
// record needs at least 13 bytes, so 1000 bytes left allow 76 records at most; text lengths are
// left to EntryReader.
template <typename Entry>
void ReadList(Cursor& c, uint32_t count, std::vector<Entry>& list) {
  // Every record takes at least its count and its fixed fields: a count the payload cannot
  // hold is damage, caught before anything is allocated.
  if (count > c.Left() / (4 + Entry::kFixed)) Damaged("record count");
  list.resize(count);
  for (Entry& e : list) Read(c, e);
}

// Writes the records back to back without a count of their own; the reader depends on the counts
// in the header record.
template <typename Entry>
void WriteList(TBlockScope& block, const std::vector<Entry>& list) {
  for (const Entry& e : list) WriteEntry(block, e);
}

// Length of a message with its terminating zero, rounded up to a multiple of 4: 3 gives 4, 4 gives
// 8 and an empty text gives 4.
uint32_t PaddedLength(size_t textLength) { return static_cast<uint32_t>((textLength + 1 + 3) / 4 * 4); }

}  // namespace

// Writes the counts and text sizes just as they stand in the record; WriteSetupData sets them to
// the real sizes beforehand.
std::vector<uint8_t> EncodeEntry(const TInstallHeader& e) {
  EntryBuilder b;
  for (const std::string* s : {&e.AppName, &e.AppVerName, &e.AppCopyright, &e.DefaultDirName, &e.DefaultGroupName,
                               &e.UninstallIconName, &e.BaseFilename})
    b.Text(*s);
  for (uint32_t v : {e.DirectoryCount,
                     e.FileCount,
                     e.LocationCount,
                     e.IconCount,
                     e.IniCount,
                     e.RegistryCount,
                     e.InstallDeleteCount,
                     e.UninstallDeleteCount,
                     e.RunCount,
                     e.UninstallRunCount,
                     e.LicenseTextSize,
                     e.InfoBeforeTextSize,
                     e.InfoAfterTextSize,
                     e.MinVersion,
                     e.OnlyBelowVersion,
                     e.BackColor,
                     e.WizardImageBackColor,
                     e.PasswordCrc,
                     e.ExtraDiskSpaceRequired,
                     e.Options})
    b.U32(v);
  return b.Done();
}

std::vector<uint8_t> EncodeEntry(const TInstallDirEntry& e) {
  return EntryBuilder().Text(e.Name).U32(e.MinVersion).U32(e.OnlyBelowVersion).U8(e.Flags).Done();
}

// A LocationIndex of -1 is written as 0xFFFFFFFF. The constant 0 after Attribs fills a 32-bit slot
// that Read skips, so it must stay for the later fields to line up.
std::vector<uint8_t> EncodeEntry(const TInstallFileEntry& e) {
  return EntryBuilder()
      .Text(e.SourceText)
      .Text(e.DestName)
      .Text(e.FontInstall)
      .U32(e.MinVersion)
      .U32(e.OnlyBelowVersion)
      .U32(static_cast<uint32_t>(e.LocationIndex))
      .U32(e.Attribs)
      .U32(0)
      .U8(e.CopyMode)
      .U16(e.Flags)
      .U8(e.FileType)
      .Done();
}

// The texts come first because EntryReader finds the fixed part only by what remains after them.
std::vector<uint8_t> EncodeEntry(const TInstallIconEntry& e) {
  return EntryBuilder()
      .Text(e.Name)
      .Text(e.Filename)
      .Text(e.Parameters)
      .Text(e.WorkingDir)
      .Text(e.IconFilename)
      .Text(e.Comment)
      .U32(e.MinVersion)
      .U32(e.OnlyBelowVersion)
      .U32(static_cast<uint32_t>(e.IconIndex))
      .U8(e.Flags)
      .Done();
}

std::vector<uint8_t> EncodeEntry(const TInstallIniEntry& e) {
  return EntryBuilder()
      .Text(e.Filename)
      .Text(e.Section)
      .Text(e.Key)
      .Text(e.String)
      .U32(e.MinVersion)
      .U32(e.OnlyBelowVersion)
      .U8(e.Flags)
      .Done();
}

// Root is a full 32-bit value, while ValueType and Flags take one byte each; changing a width here
// changes the record's size and must be matched in Read.
std::vector<uint8_t> EncodeEntry(const TInstallRegistryEntry& e) {
  return EntryBuilder()
      .Text(e.Subkey)
      .Text(e.ValueName)
      .Text(e.ValueData)
      .U32(e.MinVersion)
      .U32(e.OnlyBelowVersion)
      .U32(e.Root)
      .U8(e.ValueType)
      .U8(e.Flags)
      .Done();
}

// With only one text, this has the same byte layout as a directory record, so nothing in the bytes
// tells the two apart; only the place in the block does.
std::vector<uint8_t> EncodeEntry(const TInstallDeleteEntry& e) {
  return EntryBuilder().Text(e.Name).U32(e.MinVersion).U32(e.OnlyBelowVersion).U8(e.DeleteType).Done();
}

// Wait and Flags are two separate bytes at the end, in this order.
std::vector<uint8_t> EncodeEntry(const TInstallRunEntry& e) {
  return EntryBuilder()
      .Text(e.Filename)
      .Text(e.Parameters)
      .Text(e.WorkingDir)
      .U32(e.MinVersion)
      .U32(e.OnlyBelowVersion)
      .U8(e.Wait)
      .U8(e.Flags)
      .Done();
}

// Unlike the other records this one has no size in front and no texts: it is a plain row of 41
// bytes at fixed offsets, which lets the reader step through the block by kFixed.
void EncodeLocation(const TDataLocationEntry& e, uint8_t out[TDataLocationEntry::kFixed]) {
  PutLE32(out, e.FirstDisk);
  PutLE32(out + 4, e.LastDisk);
  PutLE32(out + 8, e.StartOffset);
  PutLE32(out + 12, e.UncompressedSize);
  PutLE32(out + 16, e.CompressedSize);
  PutLE32(out + 20, e.Adler);
  // The 64-bit date is split into two halves, the low one first, which gives the same bytes as one
  // little-endian 64-bit value.
  PutLE32(out + 24, static_cast<uint32_t>(e.Date));
  PutLE32(out + 28, static_cast<uint32_t>(e.Date >> 32));
  PutLE32(out + 32, e.FileVersionMS);
  PutLE32(out + 36, e.FileVersionLS);
  out[40] = e.VersionState;
}

TDataLocationEntry DecodeLocation(const uint8_t in[TDataLocationEntry::kFixed]) {
  TDataLocationEntry e;
  e.FirstDisk = GetLE32(in);
  e.LastDisk = GetLE32(in + 4);
  e.StartOffset = GetLE32(in + 8);
  e.UncompressedSize = GetLE32(in + 12);
  e.CompressedSize = GetLE32(in + 16);
  e.Adler = GetLE32(in + 20);
  // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
  e.Date = GetLE32(in + 24) | uint64_t{GetLE32(in + 28)} << 32;
  e.FileVersionMS = GetLE32(in + 32);
  e.FileVersionLS = GetLE32(in + 36);
  e.VersionState = in[40];
  return e;
}

// Writes the tag and two blocks at the file's position and returns how many bytes they take
// together. An exception on the way leaves a partly written file behind.
int64_t WriteSetupData(BinaryFile& file, const TSetupData& d, int level, bool storeLocations) {
  int64_t start = file.Position();
  file.Write(kSetupDataTag, 12);
  // Works on a copy so that counts and sizes come from the lists and texts themselves; whatever
  // the caller's header holds in those fields is ignored.
  TInstallHeader h = d.Header;
  h.DirectoryCount = static_cast<uint32_t>(d.Dirs.size());
  h.FileCount = static_cast<uint32_t>(d.Files.size());
  h.LocationCount = static_cast<uint32_t>(d.Locations.size());
  h.IconCount = static_cast<uint32_t>(d.Icons.size());
  h.IniCount = static_cast<uint32_t>(d.Inis.size());
  h.RegistryCount = static_cast<uint32_t>(d.Registry.size());
  h.InstallDeleteCount = static_cast<uint32_t>(d.InstallDeletes.size());
  h.UninstallDeleteCount = static_cast<uint32_t>(d.UninstallDeletes.size());
  h.RunCount = static_cast<uint32_t>(d.Runs.size());
  h.UninstallRunCount = static_cast<uint32_t>(d.UninstallRuns.size());
  h.LicenseTextSize = static_cast<uint32_t>(d.LicenseText.size());
  h.InfoBeforeTextSize = static_cast<uint32_t>(d.InfoBeforeText.size());
  h.InfoAfterTextSize = static_cast<uint32_t>(d.InfoAfterText.size());
  {
    // The inner scope ends this block's writer before the second block starts at the position that
    // End leaves.
    TBlockScope block(file, level);
    WriteEntry(block, h);
    block.Write(d.LicenseText.data(), d.LicenseText.size());
    block.Write(d.InfoBeforeText.data(), d.InfoBeforeText.size());
    block.Write(d.InfoAfterText.data(), d.InfoAfterText.size());
    uint8_t size[4];
    // The picture brings its own length here, unlike the three texts, whose sizes are in the
    // header record.
    PutLE32(size, static_cast<uint32_t>(d.WizardImage.size()));
    block.Write(size, 4);
    // The picture goes in portions so the deflate buffers stay small.
    for (size_t at = 0; at < d.WizardImage.size(); at += 8192)
      block.Write(d.WizardImage.data() + at, std::min<size_t>(8192, d.WizardImage.size() - at));
    // ReadSetupData reads the lists in this same order.
    WriteList(block, d.Dirs);
    WriteList(block, d.Files);
    WriteList(block, d.Icons);
    WriteList(block, d.Inis);
    WriteList(block, d.Registry);
    WriteList(block, d.InstallDeletes);
    WriteList(block, d.UninstallDeletes);
    WriteList(block, d.Runs);
    WriteList(block, d.UninstallRuns);
    // Needed before the scope closes: without End the destructor only aborts, and the block's
    // header stays zeros.
    block.End();
  }
  {
    // Level 0 stores the location records uncompressed, so their bytes lie in the file as
    // EncodeLocation made them, broken up only by the chunk checksums.
    TBlockScope block(file, storeLocations ? 0 : level);
    for (const TDataLocationEntry& e : d.Locations) {
      uint8_t raw[TDataLocationEntry::kFixed];
      EncodeLocation(e, raw);
      block.Write(raw, sizeof raw);
    }
    block.End();
  }
  return file.Position() - start;
}

// Reads what WriteSetupData wrote at data[pos] and leaves pos behind the second block. Anything
// that does not add up raises ESetupLayoutError, so the caller gets a complete result or none.
TSetupData ReadSetupData(const uint8_t* data, size_t size, size_t& pos) {
  if (pos > size || size - pos < 12 || std::memcmp(data + pos, kSetupDataTag, 12) != 0) Damaged("setup data tag");
  pos += 12;
  TSetupData d;
  std::vector<uint8_t> main = ReadBlock(data, size, pos);
  Cursor c(main);
  // Has to come first, as it holds the sizes and counts that the rest of the block is read by.
  Read(c, d.Header);
  const TInstallHeader& h = d.Header;
  // The three texts follow each other without lengths or separators; only the header's sizes
  // divide them.
  d.LicenseText = c.Bytes(h.LicenseTextSize);
  d.InfoBeforeText = c.Bytes(h.InfoBeforeTextSize);
  d.InfoAfterText = c.Bytes(h.InfoAfterTextSize);
  uint32_t picture = c.U32();
  const uint8_t* p = c.Take(picture);
  d.WizardImage.assign(p, p + picture);
  ReadList(c, h.DirectoryCount, d.Dirs);
  ReadList(c, h.FileCount, d.Files);
  ReadList(c, h.IconCount, d.Icons);
  ReadList(c, h.IniCount, d.Inis);
  ReadList(c, h.RegistryCount, d.Registry);
  ReadList(c, h.InstallDeleteCount, d.InstallDeletes);
  ReadList(c, h.UninstallDeleteCount, d.UninstallDeletes);
  ReadList(c, h.RunCount, d.Runs);
  ReadList(c, h.UninstallRunCount, d.UninstallRuns);
  // A wrong count or size could still parse by chance; requiring the payload to be used up to its
  // last byte catches such a mismatch.
  if (c.Left() != 0) Damaged("bytes after the records");
  std::vector<uint8_t> locations = ReadBlock(data, size, pos);
  // Multiplied in 64 bits so that a huge count cannot wrap to a matching size.
  if (locations.size() != uint64_t{h.LocationCount} * TDataLocationEntry::kFixed) Damaged("location count");
  for (size_t at = 0; at < locations.size(); at += TDataLocationEntry::kFixed)
    d.Locations.push_back(DecodeLocation(locations.data() + at));
  // Done last because it needs the finished location list. -1 is let through as an entry without a
  // location; other values must be valid indexes, so callers can index Locations with them.
  for (const TInstallFileEntry& f : d.Files)
    if (f.LocationIndex < -1 || f.LocationIndex >= static_cast<int64_t>(d.Locations.size()))
      Damaged("file location index");
  return d;
}

void WriteMessagesBlock(BinaryFile& file, const std::vector<std::string>& messages, int level) {
  if (messages.size() != kSetupMessageCount) throw ESetupLayoutError("Wrong number of messages");
  std::vector<uint8_t> lengths;
  // 12 tag bytes, 24 header bytes and 2 alignment bytes leave 290 for the length table, which is
  // 145 messages at 2 bytes each. The number has to change along with kSetupMessageCount, or the
  // reader's size check fails.
  uint32_t total = 328;  // tag, header, length table and its two alignment bytes
  uint32_t textsAdler = 1;
  for (const std::string& m : messages) {
    // The length table holds 16-bit sizes; a text of 64 KB would not fit it.
    if (m.size() + 4 > 0xFFFF) throw ESetupLayoutError("Message text too long");
    // The longest text let through, 65531 bytes, pads to 65532; one byte more would need 65536.
    uint32_t padded = PaddedLength(m.size());
    AppendLE16(lengths, padded);
    total += padded;
    // Covers each text with its terminating zero but not the padding after it; the reader sums the
    // same bytes. A text must not contain a zero byte itself, as the reader stops at the first
    // one.
    textsAdler = Adler32(textsAdler, m.c_str(), m.size() + 1);
  }
  uint8_t header[24];
  PutLE32(header, kSetupMessageCount);
  PutLE32(header + 4, total);
  PutLE32(header + 8, ~total);
  // The number of zero bytes after the length table. With them the texts start at byte 328, a
  // multiple of 4.
  PutLE32(header + 12, 2);
  PutLE32(header + 16, Adler32(1, lengths.data(), lengths.size()));
  PutLE32(header + 20, textsAdler);
  // The block starts only after all messages have been checked, so a wrong count or an overlong
  // text leaves the file untouched.
  TBlockScope block(file, level);
  block.Write(kMessagesTag, 12);
  block.Write(header, sizeof header);
  block.Write(lengths);
  const uint8_t zeros[4] = {};
  block.Write(zeros, 2);
  for (const std::string& m : messages) {
    block.Write(m.c_str(), m.size() + 1);
    // Between 0 and 3 zeros: a text of 5 bytes pads to 8, and after its terminator 2 remain.
    block.Write(zeros, PaddedLength(m.size()) - m.size() - 1);
  }
  block.End();
}

// Checks the header, then the length table, then each text, so that no length is used before the
// table's own checksum has matched.
std::vector<std::string> ReadMessagesBlock(const uint8_t* data, size_t size, size_t& pos) {
  std::vector<uint8_t> payload = ReadBlock(data, size, pos);
  Cursor c(payload);
  if (std::memcmp(c.Take(12), kMessagesTag, 12) != 0) Damaged("messages tag");
  uint32_t count = c.U32(), total = c.U32(), inverted = c.U32(), align = c.U32();
  uint32_t lengthsAdler = c.U32(), textsAdler = c.U32();
  // Once count is known to be the fixed number, the table size 2 * count below cannot overflow.
  if (count != kSetupMessageCount || inverted != ~total || align != 2 || total != payload.size())
    Damaged("messages header");
  const uint8_t* table = c.Take(2 * count);
  if (Adler32(1, table, 2 * count) != lengthsAdler) Damaged("messages length table");
  c.Take(align);
  std::vector<std::string> messages;
  uint32_t adler = 1;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t padded = GetLE16(table + 2 * i);
    const uint8_t* p = c.Take(padded);
    size_t n = strnlen(reinterpret_cast<const char*>(p), padded);
    // n equal to padded means that no terminating zero was found, which also rejects a length of
    // 0. The second test rejects padding longer than the writer would add.
    if (n == padded || PaddedLength(n) != padded) Damaged("message text");
    messages.emplace_back(reinterpret_cast<const char*>(p), n);
    adler = Adler32(adler, p, n + 1);
  }
  // Can only be compared here, since the sum runs over all texts in order.
  if (adler != textsAdler) Damaged("messages checksum");
  return messages;
}

// Gives the unpacked contents of one file whose data lies in this buffer. StartOffset counts from
// data and points to the 4 tag bytes: an entry at 500 with a CompressedSize of 100 has its stream
// in bytes 504 to 603.
std::vector<uint8_t> ReadLocationBytes(const uint8_t* data, size_t size, const TDataLocationEntry& e) {
  uint64_t start = e.StartOffset;
  if (start > size || size - start < 4 || std::memcmp(data + start, kFileTag, 4) != 0) Damaged("file tag");
  // The tag check has already made sure of 4 bytes after start, so this subtraction cannot wrap.
  if (e.CompressedSize > size - start - 4) Damaged("file size");
  // Deflate cannot expand more than about 1032 to 1: a larger claim is damage, caught before
  // the output is allocated.
  if (e.UncompressedSize > uint64_t{e.CompressedSize} * 1032 + 64) Damaged("file size");
  std::vector<uint8_t> bytes = InflateZlib(data + start + 4, e.CompressedSize, e.UncompressedSize);
  // e.Adler is compared with the uncompressed bytes, the same side of the compression that
  // CompressData sums. It also ties the stream to this entry, which the stream's own checksum
  // cannot do.
  if (Adler32(1, bytes.data(), bytes.size()) != e.Adler) Damaged("file checksum");
  return bytes;
}
