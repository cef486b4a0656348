#include "platform/binary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/error_text.h"
#include "tests/platform/file_size_limit.h"
#include "tests/support/test_support.h"

TEST(BinaryFile, ErrorsCarryTheOldCodes) {
  TempDir dir;
  try {
    BinaryFile f(dir.File("missing.bin"), BinaryFile::Mode::Read);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
  try {
    BinaryFile f(dir.File("no/such/folder/x.bin"), BinaryFile::Mode::Write);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
  WriteBytes(dir.File("short.bin"), {1, 2, 3});
  BinaryFile f(dir.File("short.bin"), BinaryFile::Mode::Read);
  EXPECT_EQ(f.ReadU16(), 0x0201);
  try {
    f.ReadU16();
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
  }
}

TEST(BinaryFile, ReadsAndWritesLittleEndian) {
  TempDir dir;
  {
    BinaryFile f(dir.File("a.bin"), BinaryFile::Mode::Write);
    f.WriteU32(0x11223344);
    f.WriteU16(0xBEEF);
    f.WriteByte(7);
  }
  EXPECT_EQ(ReadBytes(dir.File("a.bin")), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 7}));
  BinaryFile f(dir.File("a.bin"), BinaryFile::Mode::Read);
  EXPECT_EQ(f.Size(), 7);
  f.Seek(4);
  EXPECT_EQ(f.ReadU16(), 0xBEEF);
  EXPECT_EQ(f.ReadByte(), 7);
  EXPECT_TRUE(f.Eof());
}

TEST(AtomicFileWriter, ReplacesOnlyOnCommit) {
  TempDir dir;
  std::string target = dir.File("doc.ico");
  WriteText(target, "old");
  {
    AtomicFileWriter w(target);
    w.File().Write("new contents", 12);
    // dropped without Commit: a failed save
  }
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  WriteFileAtomically(target, std::vector<uint8_t>{'n', 'e', 'w'});
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  // No temporary files are left behind.
  int count = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++count;
  EXPECT_EQ(count, 1);
}

namespace {
int EntriesIn(const std::string& folder) {
  int count = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};
}  // namespace

TEST(AtomicFileWriter, SavingThroughALinkReplacesItsTarget) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* link;      // made in the test folder
    const char* pointsTo;  // the link's text; "@" stands for the test folder
    const char* target;    // the file that must hold the new bytes
    bool targetExists;
  };
  const Case cases[] = {
      {"same folder", "link.ico", "real.ico", "real.ico", true},
      {"relative, other folder", "a/link.ico", "../b/real.ico", "b/real.ico", true},
      {"absolute", "a/link.ico", "@/b/real.ico", "b/real.ico", true},
      {"dangling", "a/link.ico", "../b/new.ico", "b/new.ico", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir.File("a"));
    fs::create_directories(dir.File("b"));
    std::string pointsTo = c.pointsTo;
    if (pointsTo[0] == '@') pointsTo = dir.Path() + pointsTo.substr(1);
    fs::create_symlink(pointsTo, dir.File(c.link));
    if (c.targetExists) WriteText(dir.File(c.target), "old");

    WriteFileAtomically(dir.File(c.link), std::vector<uint8_t>{'n', 'e', 'w'});

    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File(c.link))));
    EXPECT_EQ(fs::read_symlink(dir.File(c.link)).string(), pointsTo);
    EXPECT_EQ(ReadBytes(dir.File(c.target)), (std::vector<uint8_t>{'n', 'e', 'w'}));
    // No temporary file stays beside the link or the target.
    const std::string linkFolder = fs::path(dir.File(c.link)).parent_path().string();
    const std::string targetFolder = fs::path(dir.File(c.target)).parent_path().string();
    EXPECT_EQ(EntriesIn(dir.Path()), 2 + (linkFolder == dir.Path() ? 1 : 0) + (targetFolder == dir.Path() ? 1 : 0));
    EXPECT_EQ(EntriesIn(dir.File("a")), linkFolder == dir.File("a") ? 1 : 0);
    EXPECT_EQ(EntriesIn(dir.File("b")), targetFolder == dir.File("b") ? 1 : 0);
  }
}

TEST(AtomicFileWriter, ALinkChainEndsAtTheFileItNames) {
  namespace fs = std::filesystem;
  TempDir dir;
  WriteText(dir.File("real.ico"), "old");
  fs::create_symlink("real.ico", dir.File("first.ico"));
  fs::create_symlink("first.ico", dir.File("second.ico"));
  WriteFileAtomically(dir.File("second.ico"), std::vector<uint8_t>{'n', 'e', 'w'});
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("second.ico"))));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("first.ico"))));
  EXPECT_EQ(ReadBytes(dir.File("real.ico")), (std::vector<uint8_t>{'n', 'e', 'w'}));

  // A loop of links is refused and leaves nothing behind.
  fs::create_symlink("loop2.ico", dir.File("loop1.ico"));
  fs::create_symlink("loop1.ico", dir.File("loop2.ico"));
  EXPECT_THROW(WriteFileAtomically(dir.File("loop1.ico"), std::vector<uint8_t>{'x'}), EInOutError);
  EXPECT_EQ(EntriesIn(dir.Path()), 5);
}

// What the name leads to when it is no regular file stays as it was: saving onto a FIFO or
// through a link to one must not put a regular file in the node's place.
TEST(AtomicFileWriter, OnlyARegularFileIsReplaced) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* saved;  // the name saved to
    const char* node;   // what must stay as it was
    const char* why;    // the end of the message after "<saved>: "
  };
  const Case cases[] = {
      {"a FIFO named directly", "pipe.ico", "pipe.ico", "not a regular file"},
      {"a link to a FIFO", "link.ico", "pipe.ico", "not a regular file"},
      {"a link to a link to a FIFO", "far.ico", "pipe.ico", "not a regular file"},
      {"a link to a folder", "folder.ico", "sub", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe.ico").c_str(), 0644), 0);
    fs::create_directory(dir.File("sub"));
    fs::create_symlink("pipe.ico", dir.File("link.ico"));
    fs::create_symlink("link.ico", dir.File("far.ico"));
    fs::create_symlink("sub", dir.File("folder.ico"));
    const std::string saved = dir.File(c.saved);
    try {
      WriteFileAtomically(saved, std::vector<uint8_t>{'n', 'e', 'w'});
      ADD_FAILURE() << "the save succeeded";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), saved + ": " + c.why);
      EXPECT_EQ(e.FileName, saved);
      EXPECT_EQ(e.ErrorCode, ioAccessDenied);
    }
    const fs::file_status node = fs::symlink_status(dir.File(c.node));
    EXPECT_TRUE(c.node == std::string("sub") ? fs::is_directory(node) : fs::is_fifo(node));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("link.ico"))));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("far.ico"))));
    EXPECT_EQ(EntriesIn(dir.Path()), 5) << "no temporary file is left";
    EXPECT_EQ(EntriesIn(dir.File("sub")), 0);
  }
}

// Run as the super-user, a save to a name that leads to a device would replace the device
// itself (/dev/null for everyone). The node is a scratch one made for the test.
TEST(AtomicFileWriter, ANameLeadingToADeviceNodeIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs the super-user";
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string device = dir.File("null.ico");
  ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
  fs::create_symlink(device, dir.File("link.ico"));
  for (const char* saved : {"null.ico", "link.ico"}) {
    SCOPED_TRACE(saved);
    try {
      AtomicFileWriter writer(dir.File(saved));
      ADD_FAILURE() << "the save began";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), dir.File(saved) + ": not a regular file");
    }
    struct stat st {};
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
    EXPECT_EQ(EntriesIn(dir.Path()), 2);
  }
}

// A file the super-user saves for someone else stays theirs, with its permissions; saved
// through a link, the link's target keeps them.
TEST(AtomicFileWriter, TheReplacementKeepsTheTargetsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs the super-user";
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    mode_t mode;
    bool throughLink;
  };
  const Case cases[] = {
      {"private", 0600, false},
      {"group readable", 0640, false},
      {"through a link", 0604, true},
      {"set-group", 02750, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.File("theirs.ico");
    WriteText(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 4321, 5432), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    std::string saved = target;
    if (c.throughLink) {
      saved = dir.File("link.ico");
      fs::create_symlink("theirs.ico", saved);
    }
    WriteFileAtomically(saved, std::vector<uint8_t>{'n', 'e', 'w'});
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 5432u);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  }
}

TEST(AtomicFileWriter, TheReplacementKeepsTheTargetsPermissions) {
  struct Case {
    const char* name;
    int before;  // -1: no file yet
    mode_t umask;
    mode_t after;
  };
  const Case cases[] = {
      {"private", 0600, 022, 0600},
      {"readable", 0644, 022, 0644},
      {"group", 0640, 077, 0640},
      {"new file", -1, 022, 0644},
      {"new file, strict umask", -1, 077, 0600},
      {"new file, read-only umask", -1, 0277, 0400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedUmask mask(c.umask);
    TempDir dir;
    const std::string target = dir.File("doc.ico");
    if (c.before >= 0) {
      WriteText(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.before)), 0);
    }
    {
      AtomicFileWriter writer(target);
      // Until the rename the bytes are readable by their owner only.
      EXPECT_EQ(ModeOf(writer.TempPath()), 0600u);
      writer.File().Write("new", 3);
      EXPECT_EQ(ModeOf(writer.TempPath()), 0600u);
      writer.Commit();
    }
    EXPECT_EQ(ModeOf(target), c.after);
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  }
}

TEST(AtomicFileWriter, ASaveRemovesTemporariesOfKilledSaves) {
  // A process id that is certainly gone: a child that has ended and been reaped.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string gone = std::to_string(child);
  const std::string mine = std::to_string(::getpid());

  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {".other.ico.tmp" + gone + "-0", true},
      {".doc.ico.tmp" + gone + "-12", true},
      {".doc.ico.tmp" + mine + "-7", false},  // a save still running in this process
      {".doc.ico.tmp1-0", false},             // its process is alive
      {"doc.ico.tmp" + gone + "-0", false},   // not hidden: not ours
      {".doc.ico.tmp" + gone + "-x", false},
      {".doc.ico.tmp" + gone, false},
      {".notes.txt", false},
  };
  TempDir dir;
  for (const Case& c : cases) WriteText(dir.File(c.name), "left over");
  WriteFileAtomically(dir.File("doc.ico"), std::vector<uint8_t>{'n', 'e', 'w'});
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed) << c.name;
  EXPECT_EQ(ReadBytes(dir.File("doc.ico")), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

// A failed save tells the user about the file they saved, never about the hidden temporary
// file it was being written to.
TEST(AtomicFileWriter, FailuresNameTheTargetNotTheTemporaryFile) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string target;
    std::function<void(const std::string&)> prepare;
    size_t bytes = 3;
    std::string text = {};  // what the user is told; empty: the error code's own text
  };
  std::vector<Case> cases = {
      {"missing folder", dir.File("no/such/doc.ico"), [](const std::string&) {}},
      // Access denied, but by no read-only file: the message says what stands there.
      {"folder in the way", dir.File("taken.ico"),
       [](const std::string& t) {
         std::filesystem::create_directory(t);
         WriteText(t + "/inside", "x");
       },
       3, "The name is that of a folder, not a file!"},
      {"disk full", dir.File("full.ico"), [](const std::string& t) { WriteText(t, "old"); }, 1 << 20},
  };
  if (::geteuid() != 0) {
    // Write permission does not hold back the super-user.
    cases.push_back({"read-only folder", dir.File("locked/doc.ico"), [&](const std::string& t) {
                       std::filesystem::create_directory(dir.File("locked"));
                       WriteText(t, "old");
                       ::chmod(dir.File("locked").c_str(), 0555);
                     }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(c.target);
    const std::vector<uint8_t> bytes(c.bytes, 'n');
    try {
      ScopedFileSizeLimit limit(64 * 1024);
      WriteFileAtomically(c.target, bytes);
      ADD_FAILURE() << "the save succeeded";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.FileName, c.target);
      EXPECT_EQ(std::string(e.what()).find(".tmp"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(c.target + ": ", 0), 0u) << e.what();
      const std::string shown = ExceptionMessageText(e);
      EXPECT_EQ(shown, (c.text.empty() ? IoErrorMessage(e.ErrorCode) : c.text) + "\r\r" + c.target);
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(c.target, ec)) {
      EXPECT_EQ(ReadBytes(c.target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
  }
  ::chmod(dir.File("locked").c_str(), 0755);
}

// At start the program clears the folders it knows of what killed saves left; only those
// folders, not what lies below them.
TEST(AtomicFileWriter, StaleTemporariesAreRemovedFromTheFoldersGiven) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string stale = ".doc.ico.tmp" + std::to_string(child) + "-0";
  const std::string live = ".doc.ico.tmp" + std::to_string(::getpid()) + "-0";

  TempDir dir;
  for (const char* folder : {"recent", "saved", "recent/below", "unknown"})
    std::filesystem::create_directories(dir.File(folder));
  struct Case {
    std::string file;
    bool removed;
  } cases[] = {
      {"recent/" + stale, true}, {"saved/" + stale, true},         {"recent/" + live, false},
      {"recent/doc.ico", false}, {"recent/below/" + stale, false}, {"unknown/" + stale, false},
  };
  for (const Case& c : cases) WriteText(dir.File(c.file), "left over");
  RemoveStaleTemporaryFiles({dir.File("recent"), "", dir.File("saved/"), dir.File("recent"), dir.File("missing")});
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir.File(c.file)), !c.removed) << c.file;
}

// The mode bits decide, not access(): these tests run as the super-user too, who may write a
// read-only file. Each road through the writer is refused with code 5 and leaves the file as
// it was, with no temporary file beside it.
TEST(AtomicFileWriter, AReadOnlyFileIsNotReplaced) {
  struct Case {
    const char* name;
    mode_t mode;
    bool link;         // saved through a link to the file
    bool lockedLater;  // made read-only after the writer started
  } cases[] = {
      {"0444", 0444, false, false},
      {"0400", 0400, false, false},
      {"0555", 0555, false, false},
      {"through a link", 0444, true, false},
      {"made read-only while writing", 0444, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.File("locked.pal");
    WriteText(file, "old");
    std::string name = file;
    if (c.link) {
      std::filesystem::create_symlink("locked.pal", dir.File("link.pal"));
      name = dir.File("link.pal");
    }
    if (!c.lockedLater) ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    try {
      AtomicFileWriter writer(name);
      writer.File().Write("new", 3);
      if (c.lockedLater) ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
      writer.Commit();
      ADD_FAILURE() << "replaced";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 5);
      EXPECT_EQ(e.FileName, name);
      EXPECT_EQ(ExceptionMessageText(e).rfind("Access denied! The file is set to Read Only", 0), 0u)
          << ExceptionMessageText(e);
    }
    EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ModeOf(file), c.mode);
    EXPECT_EQ(EntriesIn(dir.Path()), c.link ? 2 : 1);
  }
  // The whole-file road and a file that has a write bit for anyone at all.
  TempDir dir;
  const std::string file = dir.File("x.pal");
  WriteText(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_THROW(WriteFileAtomically(file, std::vector<uint8_t>{'n'}), EInOutError);
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{'o', 'l', 'd'}));
  ASSERT_EQ(::chmod(file.c_str(), 0464), 0);
  WriteFileAtomically(file, std::vector<uint8_t>{'n'});
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{'n'}));
  EXPECT_EQ(ModeOf(file), 0464u);
}
