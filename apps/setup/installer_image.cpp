/*
 * Loads an installer's structure into a TInstallerImage and inflates single files out of it. The
 * image comes either from one installer file, found through its loader table, or from a setup
 * program with its parts lying beside it. OnDisks, set while loading, decides where compressed
 * bytes are later fetched: from the data block inside Bytes, or from numbered disk files in the
 * folder of Path. Extraction gathers a location's packed bytes first, then streams the inflated
 * data to the sink.
 */
#include "apps/setup/installer_image.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/binary_file.h"
#include "platform/byte_order.h"

namespace {

[[noreturn]] void Damaged(const std::string& what) { throw ESetupLayoutError("Damaged installer data: " + what); }

// The compressed bytes of one location: the "zlb" tag and the stream, gathered from the data
// block or, with disk spanning, from the disk files beside the installer.
struct PackedFile {
  std::vector<uint8_t> Owned;
  // Points into the image's Bytes or into Owned, so the image must outlive this. Moving the struct
  // keeps the pointer good; a copy would still point at the first one's Owned.
  const uint8_t* Data = nullptr;
  size_t Size = 0;
};

std::vector<uint8_t> ReadDiskFile(const std::string& path) {
  BinaryFile file(path, BinaryFile::Mode::Read);
  int64_t size = file.Size();
  if (size < static_cast<int64_t>(kDataBlockHeaderSize) || static_cast<uint64_t>(size) > kMaxInstallerBytes)
    Damaged("disk file size");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.Read(bytes.data(), bytes.size());
  // The length after the 8-byte tag counts the whole file, header included, so a disk file that
  // was cut or added to is refused.
  if (std::memcmp(bytes.data(), kDataBlockTag, 8) != 0 || GetLE32(bytes.data() + 8) != bytes.size())
    Damaged("disk file header");
  return bytes;
}

PackedFile PackedBytes(const TInstallerImage& image, const TDataLocationEntry& e) {
  PackedFile p;
  // CompressedSize leaves out the 4-byte tag. The sum is made in 64 bits, since a size near the
  // 32-bit limit would wrap to a tiny one.
  uint64_t want = uint64_t{e.CompressedSize} + 4;
  if (!image.OnDisks) {
    if (e.FirstDisk != 1 || e.LastDisk != 1) Damaged("file location disk");
    // The offset is compared first, so the subtraction cannot wrap. With DataSize 100 and
    // StartOffset 90, a CompressedSize of 6 just fits (10 bytes wanted) and 7 is damage.
    if (e.StartOffset > image.DataSize || image.DataSize - e.StartOffset < want) Damaged("file location");
    p.Data = image.Bytes.data() + image.DataBase + e.StartOffset;
    p.Size = static_cast<size_t>(want);
    return p;
  }
  if (e.FirstDisk < 1 || e.LastDisk < e.FirstDisk || e.LastDisk - e.FirstDisk > 9999) Damaged("file location disk");
  std::string folder = std::filesystem::path(image.Path).parent_path().string();
  for (uint32_t disk = e.FirstDisk; disk <= e.LastDisk && p.Owned.size() < want; ++disk) {
    std::string name = image.Data.Header.BaseFilename + "." + std::to_string(disk);
    // The base name comes from the installer's data; a separator in it could lead out of the
    // installer's folder.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) Damaged("disk file name");
    std::vector<uint8_t> bytes = ReadDiskFile((std::filesystem::path(folder) / name).string());
    // StartOffset counts from the start of the first disk file, header included; later disks carry
    // on right behind their header. If 1000 bytes are wanted and the first disk holds 600 from
    // that offset, the second gives at most 400.
    uint64_t from = disk == e.FirstDisk ? e.StartOffset : kDataBlockHeaderSize;
    if (from < kDataBlockHeaderSize || from > bytes.size()) Damaged("file location");
    uint64_t part = std::min<uint64_t>(bytes.size() - from, want - p.Owned.size());
    p.Owned.insert(p.Owned.end(), bytes.begin() + static_cast<ptrdiff_t>(from),
                   bytes.begin() + static_cast<ptrdiff_t>(from + part));
  }
  if (p.Owned.size() != want) Damaged("file cut short");
  p.Data = p.Owned.data();
  p.Size = p.Owned.size();
  return p;
}

}  // namespace

TInstallerImage ParseInstallerImage(std::vector<uint8_t> bytes) {
  TInstallerImage image;
  // Moved in before data is taken, so the pointer refers to the buffer the image keeps.
  image.Bytes = std::move(bytes);
  const uint8_t* data = image.Bytes.data();
  size_t size = image.Bytes.size();
  image.Table = ReadLoaderTable(data, size);
  const TLoaderTable& t = image.Table;
  size_t pos = t.MessagesOffset;
  image.Messages = ReadMessagesBlock(data, size, pos);
  if (image.Messages.size() != kSetupMessageCount) Damaged("message count");
  pos = t.SetupDataOffset;
  image.Data = ReadSetupData(data, size, pos);
  // A data offset of zero means the installer holds no data block and its files lie on disks.
  if (t.DataOffset == 0) {
    image.OnDisks = true;
  } else {
    uint64_t at = t.DataOffset;
    if (size - at < kDataBlockHeaderSize || std::memcmp(data + at, kDataBlockTag, 8) != 0) Damaged("data block tag");
    uint64_t length = GetLE32(data + at + 8);
    // The length includes the block's header, and the block must end before the loader table. In a
    // 1000-byte installer with a 44-byte table, a block at 500 may be at most 456 long.
    if (length < kDataBlockHeaderSize || length > size - kLoaderTableSize - at) Damaged("data block size");
    image.DataBase = at;
    image.DataSize = length;
  }
  // Every file entry names a location or is the uninstaller or registration program's.
  for (const TInstallFileEntry& f : image.Data.Files)
    if (f.LocationIndex < 0 && f.SourceText.empty()) Damaged("file entry without data");
  return image;
}

TInstallerImage ReadInstallerImage(const std::string& path) {
  BinaryFile file(path, BinaryFile::Mode::Read);
  int64_t size = file.Size();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxInstallerBytes) Damaged("installer size");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.Read(bytes.data(), bytes.size());
  TInstallerImage image = ParseInstallerImage(std::move(bytes));
  // Parsing sees only bytes, so the path is added here; without it PackedBytes could not find the
  // disk files' folder.
  image.Path = path;
  return image;
}

namespace {

// The file of that name in the folder, whatever the case of its name; empty when none.
std::string FindBeside(const std::string& folder, const std::string& name) {
  // The error code keeps an unreadable folder from throwing: the loop ends and the name counts as
  // not found. Where two names differ only in case, the first one listed wins.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string found = it->path().filename().string();
    if (found.size() == name.size() && std::equal(found.begin(), found.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return it->path().string();
  }
  return {};
}

std::vector<uint8_t> ReadPart(const std::string& folder, const std::string& name) {
  std::string path = FindBeside(folder, name);
  if (path.empty()) throw EInOutError(ioFileNotFound, "The file " + name + " is missing beside the installer", name);
  BinaryFile file(path, BinaryFile::Mode::Read);
  int64_t size = file.Size();
  if (size < 0 || size > int64_t{kMaxBlockSize} * 2) Damaged(name + " size");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.Read(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

TInstallerImage ReadSeparateInstaller(const std::string& setupProgram) {
  std::string folder = std::filesystem::path(setupProgram).parent_path().string();
  // Bytes and Table stay empty here; with OnDisks set, extraction does not look at them.
  TInstallerImage image;
  image.Path = setupProgram;
  std::vector<uint8_t> messages = ReadPart(folder, "SETUP.MSG");
  size_t pos = 0;
  image.Messages = ReadMessagesBlock(messages.data(), messages.size(), pos);
  if (image.Messages.size() != kSetupMessageCount) Damaged("message count");
  std::vector<uint8_t> setup = ReadPart(folder, "SETUP.0");
  pos = 0;
  image.Data = ReadSetupData(setup.data(), setup.size(), pos);
  image.OnDisks = true;
  for (const TInstallFileEntry& f : image.Data.Files)
    if (f.LocationIndex < 0 && f.SourceText.empty()) Damaged("file entry without data");
  return image;
}

void ExtractLocation(const TInstallerImage& image, const TDataLocationEntry& e, const TExtractSink& sink) {
  PackedFile packed = PackedBytes(image, e);
  if (std::memcmp(packed.Data, kFileTag, 4) != 0) Damaged("file tag");
  z_stream s;
  std::memset(&s, 0, sizeof s);
  if (inflateInit(&s) != Z_OK) throw EOutOfMemory();
  // Releases zlib's state on every way out, including an exception from the sink.
  struct Ender {
    z_stream* s;
    ~Ender() { inflateEnd(s); }
  } ender{&s};
  s.next_in = const_cast<Bytef*>(packed.Data + 4);
  s.avail_in = e.CompressedSize;
  std::vector<uint8_t> buffer(256 * 1024);
  uint64_t done = 0;
  uint32_t adler = 1;
  int code = Z_OK;
  while (code != Z_STREAM_END) {
    // One byte beyond the recorded size is asked for, so a stream that gives more is caught
    // without ever passing those bytes on.
    uint64_t left = uint64_t{e.UncompressedSize} - done;
    // For a recorded size of 10 the first round offers 11 bytes, and an eleventh raises before the
    // sink is called. For size 0 the one byte of room still lets inflate reach the stream's end.
    size_t room = static_cast<size_t>(std::min<uint64_t>(left + 1, buffer.size()));
    s.next_out = buffer.data();
    s.avail_out = static_cast<uInt>(room);
    code = inflate(&s, Z_NO_FLUSH);
    if (code == Z_MEM_ERROR) throw EOutOfMemory();
    // Z_BUF_ERROR, zlib's sign that it can make no progress, lands here as a file cut short.
    if (code != Z_OK && code != Z_STREAM_END) Damaged(code == Z_DATA_ERROR ? "compressed data" : "file cut short");
    size_t made = room - s.avail_out;
    if (made > left) Damaged("file longer than its size");
    if (code == Z_OK && made == 0 && s.avail_in == 0) Damaged("file cut short");
    adler = Adler32(adler, buffer.data(), made);
    done += made;
    if (made > 0) sink(buffer.data(), made);
  }
  // The loop has ruled out too many bytes, so a difference here means the stream ended early.
  if (done != e.UncompressedSize) Damaged("file size");
  if (s.avail_in != 0) Damaged("bytes after the compressed file");
  if (adler != e.Adler) Damaged("file checksum");
}

// One pass from left to right: what is put in is not scanned again, so a "%n" inside the argument
// stays as it is, and "%%1" gives "%1". A "%" before another character, or at the end, is kept.
std::string SetupText(const std::string& message, const std::string& argument) {
  std::string out;
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '%' && i + 1 < message.size()) {
      char c = message[i + 1];
      if (c == 'n') {
        out += '\n';
        ++i;
        continue;
      }
      if (c == '1') {
        out += argument;
        ++i;
        continue;
      }
      if (c == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += message[i];
  }
  return out;
}
