// The compile steps and the output files: the installer, and with disk spanning the disk
// files, or without the loader the separate messages, setup data and data files.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/folders.h"
#include "publish/setup_compiler.h"

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// An empty folder would become "/", so callers hand in a folder that has already been made full. A
// folder that ends in a slash comes back unchanged.
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Works on the text of the path and never looks at the disk, so the result may name something that
// does not exist and links are not followed. With base "/work/app", the path "..\out" gives
// "/work/out"; an absolute path ignores base.
std::string FullPathFrom(const std::string& base, std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  fs::path p(path);
  if (p.is_relative()) p = fs::path(base) / p;
  return p.lexically_normal().string();
}

// The file's last write as local time in 100 ns steps since 1601, as the installer keeps dates.
uint64_t LocalFileTime(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throw EInOutError(IoCodeFromErrno(errno), {}, path);
  std::tm local{};
  time_t seconds = st.st_mtim.tv_sec;
  localtime_r(&seconds, &local);
  // Adding the zone's offset at that moment, daylight time included, turns the UTC count into a
  // count of local wall-clock seconds.
  int64_t localSeconds = static_cast<int64_t>(seconds) + local.tm_gmtoff;
  // 11644473600 is the number of seconds from 1601 to 1970. A file written at local midnight on 1
  // January 1970 therefore gives 116444736000000000.
  return static_cast<uint64_t>((localSeconds + 11644473600LL) * 10000000LL + st.st_mtim.tv_nsec / 100);
}

// A temporary file only this compile uses, removed on every path.
class PrivateTempFile {
 public:
  explicit PrivateTempFile(const std::string& folder) {
    std::string pattern = WithSlash(folder) + ".setup-data-XXXXXX";
    // mkstemp writes the chosen letters over the X's in place, so it needs a writable buffer with
    // its own terminating null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw EInOutError(IoCodeFromErrno(errno), {}, pattern);
    ::close(fd);
    path_ = name.data();
    // mkstemp has already created the file under its unique name, so it is opened again by that
    // name for both writing and reading back.
    file_.Open(path_, BinaryFile::Mode::ReadWrite);
  }
  ~PrivateTempFile() {
    file_.Close();
    ::unlink(path_.c_str());
  }
  BinaryFile& File() { return file_; }

 private:
  std::string path_;
  BinaryFile file_;
};

// The length is tested first, so a file shorter than the tag is a plain mismatch and nothing past
// the end of head is compared.
bool StartsWith(const std::vector<uint8_t>& head, const char* tag, size_t n) {
  return head.size() >= n && std::memcmp(head.data(), tag, n) == 0;
}

// True when the file's bytes show that this compiler wrote it: a data block or disk file, a
// setup data file, or a messages block that reads back whole.
bool WrittenBySetupCompiler(const std::string& path) {
  try {
    BinaryFile file(path, BinaryFile::Mode::Read);
    int64_t size = file.Size();
    // Twelve bytes cover the longer of the two tags; a smaller file gives a shorter head, which
    // StartsWith handles.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(size, 12)));
    file.Read(head.data(), head.size());
    if (StartsWith(head, kDataBlockTag, 8) || StartsWith(head, kSetupDataTag, 12)) return true;
    // A messages block is recognised by parsing it in full, so the file has to be read whole;
    // anything over 1 MiB is taken as foreign and stays.
    if (size > (1 << 20)) return false;
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    size_t pos = 0;
    ReadMessagesBlock(bytes.data(), bytes.size(), pos);
    // The block must end exactly at the last byte. A file that merely begins like a messages block
    // and carries more data is not ours.
    return pos == bytes.size();
  } catch (const Exception&) {
    // A file that cannot be opened, read or parsed counts as foreign, which makes the callers
    // leave it in place.
    return false;
  }
}

// True when the file is an installer this compiler made: its last bytes are the loader table,
// and the size the table records is the file's.
bool IsOurInstaller(const std::string& path) {
  try {
    BinaryFile file(path, BinaryFile::Mode::Read);
    const int64_t size = file.Size();
    // A file smaller than the table would make the seek below negative, and one over 4 GB cannot
    // match a size kept in 32 bits.
    if (size < static_cast<int64_t>(kLoaderTableSize) || size > int64_t{UINT32_MAX}) return false;
    uint8_t tail[kLoaderTableSize];
    file.Seek(size - static_cast<int64_t>(kLoaderTableSize));
    file.Read(tail, sizeof tail);
    // The table begins with its 8-byte tag, then the id at 8 and the total size at 12. Comparing
    // that size with the real one rejects an installer that was cut short or had bytes appended.
    return std::memcmp(tail, "rDlPtS02", 8) == 0 && GetLE32(tail + 8) == kLoaderTableId &&
           GetLE32(tail + 12) == static_cast<uint32_t>(size);
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

// Runs from the failure path of Compile, so it is lenient: a folder that cannot be listed ends the
// loop, and a file that cannot be removed is passed over without a status line.
void TSetupCompiler::DeleteOldOutput() {
  const std::string base = OutputBaseFilename + ".";
  std::error_code ec;
  for (fs::directory_iterator it(OutputDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kindError;
    if (!it->is_regular_file(kindError)) continue;
    const bool installer = strcasecmp(name.c_str(), (base + "exe").c_str()) == 0;
    // Matches the base name, a dot and digits alone: with base "setup", "setup.2" and "SETUP.12"
    // qualify, while "setup." and "setup.2a" do not.
    const bool numbered = name.size() > base.size() && strncasecmp(name.c_str(), base.c_str(), base.size()) == 0 &&
                          name.find_first_not_of("0123456789", base.size()) == std::string::npos;
    const bool part =
        numbered || strcasecmp(name.c_str(), "SETUP.MSG") == 0 || strcasecmp(name.c_str(), "SETUP.0") == 0;
    // A matching name is not enough. The installer is judged by the table at its end, the other
    // names by their content, and a file that fails its test is skipped.
    if (installer ? !IsOurInstaller(it->path().string()) : !part || !WrittenBySetupCompiler(it->path().string()))
      continue;
    // A read-only file is the user's word that it stays, and the failed compile may have been
    // refused for it: it is left as it is.
    if (IsReadOnlyFile(it->path().string())) continue;
    if (::unlink(it->path().c_str()) == 0) ReportStatus("Deleting " + name + " from output directory");
  }
}

// Writes the output files of one compile under temporary names; Commit puts them in place.
class TSetupOutputWriter {
 public:
  explicit TSetupOutputWriter(TSetupCompiler& c) : c_(c) {}

  void Write();

 private:
  // Each writer sits in its own heap block, so the reference given out stays valid when outputs_
  // grows; Write holds on to the installer's file while more outputs are added. The path is a
  // plain join, so OutputDir must already end in a slash.
  BinaryFile& NewOutput(const std::string& name) {
    outputs_.push_back({name, std::make_unique<AtomicFileWriter>(c_.OutputDir + name)});
    return outputs_.back().writer->File();
  }
  void CopyStub(BinaryFile& out, const std::string& stubPath);
  void WriteDataBlock(BinaryFile& data);
  void SpanDisks(BinaryFile& temp, int64_t reservation);
  void Commit();
  // Offsets and sizes are stored in 32-bit fields, so a value is checked here before it is
  // narrowed; 0xFFFFFFFF itself still passes.
  void CheckFits(int64_t size) {
    if (size > 0xFFFFFFFFLL) c_.RaiseCompileError("The installer cannot be larger than 4 GB");
  }

  // The name is kept beside the writer so that Commit can tell this compile's files from those
  // left by an earlier one.
  struct Output {
    std::string name;
    std::unique_ptr<AtomicFileWriter> writer;
  };
  TSetupCompiler& c_;
  std::vector<Output> outputs_;
  // Where the data block starts in its file: right after the stub inside the installer, 0 in a
  // file of its own. Location offsets count from here.
  int64_t base_ = 0;
  int64_t stubSize_ = 0;
  bool stubTakesPointer_ = false;
};

// Copies the stub to the start of the installer and notes its length and whether its header takes
// the table pointer; Write needs both once the rest has been written. An I/O error on either side
// becomes one compile error that names both files.
void TSetupOutputWriter::CopyStub(BinaryFile& out, const std::string& stubPath) {
  std::vector<uint8_t> head;
  try {
    BinaryFile stub(stubPath, BinaryFile::Mode::Read);
    std::vector<uint8_t> buffer(64 * 1024);
    for (size_t got; (got = stub.ReadSome(buffer.data(), buffer.size())) > 0;) {
      // Reads may come back short, so the start is gathered over several of them. Reads of 40 and
      // then 100 bytes leave 104 bytes in head, which is more than the 64 wanted and does no harm.
      if (head.size() < 64) head.insert(head.end(), buffer.begin(), buffer.begin() + std::min<size_t>(got, 64));
      out.Write(buffer.data(), got);
    }
  } catch (const EInOutError&) {
    c_.RaiseCompileError("Could not copy " + Quoted(stubPath) + " to " + Quoted(c_.outputFileName_));
  }
  stubSize_ = out.Position();
  stubTakesPointer_ = LoaderTakesTablePointer(head.data(), head.size());
}

// Writes a tag, a 32-bit length and then the compressed files in the order of Locations, filling
// in each location's offset, sizes, checksum and date on the way. It must therefore run before
// WriteSetupData stores those records, and SpanDisks relies on the same order.
void TSetupOutputWriter::WriteDataBlock(BinaryFile& data) {
  base_ = data.Position();
  data.Write(kDataBlockTag, 8);
  // Holds the place of the block length, which is known only after the last file and is patched in
  // below.
  data.WriteU32(0);
  for (size_t i = 0; i < c_.data_.Locations.size(); ++i) {
    const std::string& path = c_.locationPaths_[i];
    TDataLocationEntry& location = c_.data_.Locations[i];
    c_.ReportStatus("   Compressing: " + path);
    BinaryFile source(path, BinaryFile::Mode::Read);
    // Right for a block in one piece; with disk spanning, SpanDisks replaces both numbers and the
    // offset.
    location.FirstDisk = location.LastDisk = 1;
    // Counts from the start of the block, header included, so the first file has offset 12: 8
    // bytes of tag and 4 of length.
    int64_t start = data.Position() - base_;
    CheckFits(start);
    location.StartOffset = static_cast<uint32_t>(start);
    data.Write(kFileTag, 4);
    int64_t size = source.Size();
    CheckFits(size);
    location.UncompressedSize = static_cast<uint32_t>(size);
    uint64_t written = 0;
    uint32_t adler = 0;
    CompressFileOrMemory({.File = &source}, static_cast<uint64_t>(size), {.File = &data}, -1, c_.CompressLevel, written,
                         adler);
    CheckFits(static_cast<int64_t>(written));
    location.CompressedSize = static_cast<uint32_t>(written);
    location.Adler = adler;
    location.Date = LocalFileTime(path);
  }
  int64_t end = data.Position();
  CheckFits(end - base_);
  data.Seek(base_ + 8);
  data.WriteU32(static_cast<uint32_t>(end - base_));
  // Back to the end, because with the loader the compressed setup program is written to this same
  // file next.
  data.Seek(end);
}

// Deals the finished block in temp out over numbered disk files. For instance, with 1000000 bytes
// free on disk 1, a file of 2000000 compressed bytes needs 2000004 with its tag: disk 1 takes
// 1000000, disk 2 the other 1000004, and the location gets FirstDisk 1 and LastDisk 2.
void TSetupOutputWriter::SpanDisks(BinaryFile& temp, int64_t reservation) {
  // Skips the header of the temporary block, since every disk file gets its own. From here temp is
  // read straight through, without seeking to the single files.
  temp.Seek(kDataBlockHeaderSize);
  std::vector<uint8_t> buffer(32 * 1024);
  int disk = 0;
  BinaryFile* current = nullptr;
  int64_t free = 0;
  // Patches the disk file's full size, header included, into the length field after the 8-byte
  // tag. Before the first disk there is nothing to close.
  auto closeDisk = [&]() {
    if (!current) return;
    int64_t size = current->Position();
    current->Seek(8);
    current->WriteU32(static_cast<uint32_t>(size));
    current->Seek(size);
    current = nullptr;
  };
  auto beginDisk = [&]() {
    closeDisk();
    ++disk;
    c_.ReportStatus("   Creating disk " + std::to_string(disk));
    c_.CallIdle();
    current = &NewOutput(c_.OutputBaseFilename + "." + std::to_string(disk));
    current->Write(kDataBlockTag, 8);
    current->WriteU32(0);
    free = c_.DiskSize - static_cast<int64_t>(kDataBlockHeaderSize);
  };
  beginDisk();
  // The installer and its companions share the first disk with the data, so their space is taken
  // off that disk alone.
  free -= reservation;
  if (free < 0) c_.RaiseCompileError("There is not enough space on the first disk to copy all of the required files");
  for (TDataLocationEntry& location : c_.data_.Locations) {
    // A file starts on a disk only if its 4-byte tag and at least one byte of data fit, so the tag
    // is not split between two disks.
    if (free < 5) beginDisk();
    location.FirstDisk = static_cast<uint32_t>(disk);
    location.StartOffset = static_cast<uint32_t>(current->Position());
    // CompressedSize leaves out the tag written before the data, so its 4 bytes are added here.
    int64_t left = int64_t{location.CompressedSize} + 4;
    while (left > 0) {
      size_t part = static_cast<size_t>(std::min<int64_t>({left, int64_t{32768}, free}));
      temp.Read(buffer.data(), part);
      current->Write(buffer.data(), part);
      left -= static_cast<int64_t>(part);
      free -= static_cast<int64_t>(part);
      // A new disk is opened only while bytes remain. A file that ends exactly at the end of a
      // disk keeps that disk as its LastDisk, and no empty disk follows it.
      if (free == 0 && left > 0) beginDisk();
    }
    location.LastDisk = static_cast<uint32_t>(disk);
  }
  closeDisk();
}

// With the loader the installer holds the stub, the data block unless disks are spanned, the setup
// program, the messages, the setup data and last the table. Without it the setup program itself is
// the stub and the rest goes into separate files. Nothing reaches its final name before Commit.
void TSetupOutputWriter::Write() {
  const std::string exeName = c_.OutputBaseFilename + ".exe";
  // Set before the stub is copied, because CopyStub names this path in its error.
  c_.outputFileName_ = c_.OutputDir + exeName;
  BinaryFile& exe = NewOutput(exeName);
  CopyStub(exe, JoinFsPath(c_.ProgramDir, c_.UseSetupLdr ? "SETUPLDR.$$$" : "SETUP.$$$"));

  std::unique_ptr<PrivateTempFile> spanTemp;
  BinaryFile* data = &exe;
  if (c_.DiskSpanning) {
    // The size of the first disk's share is not known yet, so the data block goes to a private
    // file first and is divided up by SpanDisks later.
    spanTemp = std::make_unique<PrivateTempFile>(c_.OutputDir);
    data = &spanTemp->File();
  } else if (!c_.UseSetupLdr) {
    data = &NewOutput(c_.OutputBaseFilename + ".1");
  }
  WriteDataBlock(*data);
  c_.CallIdle();

  auto ceil = [&](int64_t size) { return CeilToCluster(size, c_.DiskClusterSize); };
  if (c_.UseSetupLdr) {
    TLoaderTable table;
    table.SetupOffset = static_cast<uint32_t>(exe.Position());
    BinaryFile setup(JoinFsPath(c_.ProgramDir, "SETUP.$$$"), BinaryFile::Mode::Read);
    uint64_t written = 0;
    int64_t setupSize = setup.Size();
    CheckFits(setupSize);
    CompressFileOrMemory({.File = &setup}, static_cast<uint64_t>(setupSize), {.File = &exe}, -1, c_.CompressLevel,
                         written, table.SetupAdler);
    table.SetupSize = static_cast<uint32_t>(setupSize);
    table.SetupCompressedSize = static_cast<uint32_t>(written);
    table.MessagesOffset = static_cast<uint32_t>(exe.Position());
    WriteMessagesBlock(exe, c_.messages_, c_.CompressLevel);
    // Remembered so that the setup data can be written again at the same place once the disks are
    // known.
    int64_t setupDataAt = exe.Position();
    table.SetupDataOffset = static_cast<uint32_t>(setupDataAt);
    int64_t setupDataSize = WriteSetupData(exe, c_.data_, c_.CompressLevel, c_.DiskSpanning);
    // The table is not written yet, but it belongs to the installer's size, both for the limit and
    // for the space taken on the first disk.
    int64_t total = exe.Size() + static_cast<int64_t>(kLoaderTableSize);
    CheckFits(total);
    if (c_.DiskSpanning) {
      table.DataOffset = 0;
      // Dividing the data needs the installer's size, while the setup data records the disks. The
      // first write above settles the size, SpanDisks then corrects the locations, and the second
      // write puts the corrected records over the first.
      SpanDisks(spanTemp->File(), ceil(total) + ceil(c_.ReserveBytes));
      exe.Seek(setupDataAt);
      // The second write must fill exactly the space of the first; otherwise old bytes would
      // remain behind it or the reserved space would be wrong.
      if (WriteSetupData(exe, c_.data_, c_.CompressLevel, true) != setupDataSize)
        c_.RaiseCompileError("Internal error SC1");
    } else {
      // The data block was written directly after the stub, so the stub's length is its offset.
      table.DataOffset = static_cast<uint32_t>(stubSize_);
    }
    exe.Seek(exe.Size());
    uint32_t tableAt = static_cast<uint32_t>(exe.Position());
    // The table is the last thing in the file, so its position plus its own size is the size of
    // the whole file, which IsOurInstaller later compares.
    table.TotalSize = tableAt + kLoaderTableSize;
    uint8_t raw[kLoaderTableSize];
    EncodeLoaderTable(table, raw);
    exe.Write(raw, sizeof raw);
    // Only a Windows loader has room for the pointer in its header; a Linux loader reads the
    // table from the last 44 bytes of its own file.
    if (stubTakesPointer_) {
      uint8_t pointer[12];
      EncodeTablePointer(tableAt, pointer);
      // Overwrites bytes inside the stub's header, so the file keeps its size and the recorded
      // offsets stay valid.
      exe.Seek(kTablePointerOffset);
      exe.Write(pointer, sizeof pointer);
      exe.Seek(exe.Size());
    }
  } else {
    BinaryFile& messages = NewOutput("SETUP.MSG");
    WriteMessagesBlock(messages, c_.messages_, c_.CompressLevel);
    BinaryFile& setupData = NewOutput("SETUP.0");
    int64_t setupDataSize = WriteSetupData(setupData, c_.data_, c_.CompressLevel, c_.DiskSpanning);
    if (c_.DiskSpanning) {
      SpanDisks(spanTemp->File(), ceil(stubSize_) + ceil(setupDataSize) + ceil(c_.ReserveBytes));
      setupData.Seek(0);
      if (WriteSetupData(setupData, c_.data_, c_.CompressLevel, true) != setupDataSize)
        c_.RaiseCompileError("Internal error SC1");
    }
  }
  // The last point at which the callback can stop the compile while the earlier output is still
  // untouched.
  c_.CallIdle();
  Commit();
}

void TSetupOutputWriter::Commit() {
  // Files of an earlier compile that this one did not replace (more disks then, or the other
  // mode) would confuse the installer; they go, but only when they are really ours. A read-only
  // one is the user's word that it stays: the compile is refused before any file changes.
  std::vector<fs::path> stale;
  std::error_code ec;
  // This pass only collects names. If an earlier compile made setup.1 to setup.3 and this one
  // makes setup.1 and setup.2, setup.3 is put on the list.
  for (fs::directory_iterator it(c_.OutputDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    bool ours = false;
    for (const Output& o : outputs_) ours = ours || o.name == name;
    std::error_code kindError;
    if (ours || !it->is_regular_file(kindError)) continue;
    std::string base = c_.OutputBaseFilename + ".";
    bool numbered = name.size() > base.size() && strncasecmp(name.c_str(), base.c_str(), base.size()) == 0 &&
                    name.find_first_not_of("0123456789", base.size()) == std::string::npos;
    bool candidate = numbered || strcasecmp(name.c_str(), "SETUP.MSG") == 0 || strcasecmp(name.c_str(), "SETUP.0") == 0;
    if (!candidate || !WrittenBySetupCompiler(it->path().string())) continue;
    if (IsReadOnlyFile(it->path().string()))
      throw EInOutError(ioAccessDenied, it->path().string() + ": the file is read-only and was not deleted",
                        it->path().string());
    stale.push_back(it->path());
  }
  for (Output& o : outputs_) o.writer->Commit();
  // The installer is a program: it gets the mode a program gets.
  ::chmod(c_.outputFileName_.c_str(), 0755);
  // Runs after the new files are in place, so a failure while they are being committed leaves the
  // old disks where they were.
  for (const fs::path& file : stale)
    if (::unlink(file.c_str()) == 0) c_.ReportStatus("Deleting " + file.filename().string() + " from output directory");
}

// [Setup] is read first because its directives give the folders, file names and options that the
// later steps use. The checks on those settings follow, then the attachments, picture and
// messages, and the entry sections last.
void TSetupCompiler::ReadScript(const std::string& scriptFolder) {
  Reset();
  // Cleared first so that an error before the folder is worked out does not make Compile clean a
  // folder left from an earlier run.
  outputDirKnown_ = false;
  scriptFolder_ = fs::absolute(scriptFolder.empty() ? "." : scriptFolder).lexically_normal().string();
  outputFileName_.clear();
  ReportStatus("*** Starting compile.", true);
  ReportStatus("");

  ReadSection("Setup", 0, LineReader, true,
              [this](const std::string& line, int, int number) { ApplySetupDirective(line, number); });
  CallIdle();

  auto required = [this](const char* name) {
    RaiseCompileError(std::string("Required [Setup] section directive \"") + name + "\" not specified");
  };
  TInstallHeader& h = data_.Header;
  if (!Seen(ssBits)) required("Bits");
  h.BaseFilename = OutputBaseFilename;
  // A version word keeps the major number in its high byte and the minor in its low byte: 0x0400
  // is 4.0, and 0x0333 below is 3.51. A word of 0 is exempt from the check.
  if (WinVersion(h.MinVersion) != 0 && WinVersion(h.MinVersion) < 0x0400)
    RaiseCompileError("Minimum Windows version specified by MinVersion must be at least 4.0");
  if (NtVersion(h.MinVersion) != 0 && NtVersion(h.MinVersion) < 0x0333)
    RaiseCompileError("Minimum NT version specified by MinVersion must be at least 3.51");
  if (!Seen(ssAppName)) required("AppName");
  if (!Seen(ssAppVerName)) required("AppVerName");
  if (h.DefaultDirName.empty()) {
    // Without an application folder the directive may be missing, and a marker text fills the
    // field instead.
    if (h.Options & shCreateAppDir) required("DefaultDirName");
    h.DefaultDirName = "?ERROR?";
  }
  if (AllowsPre4Versions(h.MinVersion) && h.DefaultDirName.find_first_of(",()[]") != std::string::npos)
    RaiseCompileError(
        "DefaultDirName cannot include any of these characters:\r\n\r\n, ( ) [ ]\r\n\r\nunless support for Windows "
        "NT 3.x is disabled by using the MinVersion [Setup] section option, i.e. \"MinVersion=4,4\"");
  if (h.DefaultGroupName.empty()) h.DefaultGroupName = "(Default)";

  // Without spanning the script's disk settings are dropped: a cluster of 1 and no reserved bytes
  // add nothing to any size.
  if (!DiskSpanning) {
    DiskSize = 2147483647;
    DiskClusterSize = 1;
    ReserveBytes = 0;
  }

  // Relative folders are taken from the script's folder; the process's folder stays as it is.
  SourceDir = WithSlash(FullPathFrom(scriptFolder_, SourceDir));
  OutputDir = FullPathFrom(scriptFolder_, OutputDir.empty() ? "." : OutputDir);
  // From here on a failure makes Compile remove earlier output from OutputDir.
  outputDirKnown_ = true;

  // The two references point at the compiler's own fields, so the loop stores each text directly;
  // the directive gives the name for the status line and is passed on for errors.
  struct Attachment {
    int directive;
    const std::string& file;
    std::string& text;
  } attachments[] = {{ssLicenseFile, LicenseFile, data_.LicenseText},
                     {ssInfoBeforeFile, InfoBeforeFile, data_.InfoBeforeText},
                     {ssInfoAfterFile, InfoAfterFile, data_.InfoAfterText}};
  for (Attachment& a : attachments) {
    if (a.file.empty()) continue;
    ReportStatus(std::string("Reading file (") + SetupDirectiveName(a.directive) + ")");
    a.text = ReadTextAttachment(ResolveSourcePath(a.file), a.directive);
  }
  ReportStatus("Reading file (WizardImage)");
  std::string picture = ResolveSourcePath(WizardImageFile);
  ReportStatus("   File: " + picture);
  data_.WizardImage = ReadNamedFile(picture, kMaxWizardImage, ssWizardImageFile,
                                    "Picture file cannot be larger than " + std::to_string(kMaxWizardImage) + " bytes");
  CallIdle();

  ReportStatus("Reading [Messages] section");
  LoadMessages(ResolveSourcePath(MessagesFile));

  using Handler = void (TSetupCompiler::*)(const std::string&, int, int);
  // One handler can serve two sections: extra is 0 for the install side and 1 for the uninstall
  // side.
  struct Section {
    const char* name;
    int extra;
    Handler handler;
  } sections[] = {{"Dirs", 0, &TSetupCompiler::AddDirEntry},
                  {"Icons", 0, &TSetupCompiler::AddIconEntry},
                  {"INI", 0, &TSetupCompiler::AddIniEntry},
                  {"Registry", 0, &TSetupCompiler::AddRegistryEntry},
                  {"InstallDelete", 0, &TSetupCompiler::AddDeleteEntry},
                  {"UninstallDelete", 1, &TSetupCompiler::AddDeleteEntry},
                  {"Run", 0, &TSetupCompiler::AddRunEntry},
                  {"UninstallRun", 1, &TSetupCompiler::AddRunEntry}};
  for (const Section& s : sections) {
    ReadSection(s.name, s.extra, LineReader, true,
                [&](const std::string& line, int extra, int number) { (this->*s.handler)(line, extra, number); });
    CallIdle();
  }
  // An empty line together with a file type asks for an entry that the script did not write. The
  // uninstaller's comes ahead of the script's own files.
  if (h.Options & shUninstallable) AddFileEntries("", ftUninstExe, 0);
  ReadSection("Files", 0, LineReader, true,
              [this](const std::string& line, int extra, int number) { AddFileEntries(line, extra, number); });
  // Tested after every section has been read, so the flag reflects the whole script.
  if (needRegSvr_) AddFileEntries("", ftRegSvrExe, 0);
  CallIdle();
}

void TSetupCompiler::Compile(const std::string& scriptFolder) {
  try {
    ReadScript(scriptFolder);
    // The output folder is made only for a script that read without error.
    std::error_code ec;
    fs::create_directories(OutputDir, ec);
    if (ec) throw EInOutError(IoCodeFromErrno(ec.value()), {}, OutputDir);
    // The writer joins folder and file name directly, so the slash has to be there before it
    // starts.
    OutputDir = WithSlash(OutputDir);

    ReportStatus("Creating setup files");
    // The writer is a temporary object: when Write throws, it is destroyed before the handler
    // below lists the folder.
    TSetupOutputWriter(*this).Write();
  } catch (...) {
    // The installer of an earlier compile would pass for this one's result; once the output
    // folder is known it goes with the failed compile.
    if (outputDirKnown_) DeleteOldOutput();
    // Passes the original exception on unchanged after the cleanup.
    throw;
  }
  ReportStatus("");
  ReportStatus("*** Finished.", true);
}
