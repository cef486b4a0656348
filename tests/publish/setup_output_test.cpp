/*
 * Compiles small setup scripts and checks what lands on disk: the installer and its disk files,
 * status lines, exit codes, messages, and the fate of files already in the output folder. A test
 * appends directives and sections to SetupFixture::Minimal() and compiles the lines through the
 * fixture, a TSetupCompiler of its own or the command line program. The result is judged from
 * outside, by folder listings, raw bytes, the loader table or Python readers. Without OutputDir
 * the output goes into the fixture's scripts folder, beside the sources, so listings there show
 * both.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/byte_order.h"
#include "publish/setup_compiler.h"
#include "tests/publish/setup_fixture.h"
#include "tests/support/json_value.h"

namespace {

namespace fs = std::filesystem;

// Order matters to the callers: directives appended before "[Files]" still belong to the [Setup]
// section that Minimal() leaves open. The first list is taken by value, so one base script can
// serve several variants.
std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Bytes that deflate poorly, so a few files fill small disks.
std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    // The product wraps modulo 2^32, which unsigned arithmetic defines, so a seed gives the same
    // bytes on each run. The top byte is taken because the low bits of such a generator repeat
    // after short periods.
    seed = seed * 1664525 + 1013904223;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

// Runs the Python reader on the folder and parses what it prints as JSON. A failed run is only an
// EXPECT, so parsing still goes ahead with the output that came. The folder is put in single
// quotes for the shell and so must not contain one.
JsonValue ReadWithPython(const std::string& folder, const std::string& base = "setup") {
  std::string out;
  int rc = RunCommand(
      "/usr/bin/python3 " + std::string(TESS_SOURCE_DIR) + "/tests/publish/read_installer.py '" + folder + "' " + base,
      &out);
  EXPECT_EQ(rc, 0) << out;
  return JsonValue::Parse(out);
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Directory order is unspecified, hence the sort. It goes by byte value, capitals first, so
  // expected lists must be written that way: "SETUP.0", "SETUP.MSG", "setup.1", "setup.exe".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(SetupOutput, EveryModeReadsBackWithAnIndependentReader) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    // For a spanned case the numbered disk files are left out here, since their count depends on
    // the sizes; the unspanned case without a loader does list its single setup.1.
    std::vector<std::string> files;  // expected output names
    bool spanned;
  } cases[] = {
      {"loader", {"CompressLevel=7"}, {"setup.exe"}, false},
      {"loader, level 0", {"CompressLevel=0"}, {"setup.exe"}, false},
      {"loader, spanning",
       {"DiskSpanning=1", "DiskSize=262144", "ReserveBytes=1000", "DiskClusterSize=4096"},
       {"setup.exe"},
       true},
      {"no loader", {"UseSetupLdr=0"}, {"SETUP.0", "SETUP.MSG", "setup.1", "setup.exe"}, false},
      {"no loader, spanning, level 0",
       {"UseSetupLdr=0", "DiskSpanning=1", "DiskSize=262144", "CompressLevel=0"},
       {"SETUP.0", "SETUP.MSG", "setup.exe"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupFixture f;
    TempDir out;
    // The two noise files and the text make 355000 bytes, and the noise hardly shrinks, so a disk
    // size of 262144 needs at least two disks. The seeds differ so that the two files do too.
    f.Source("big1.bin", Noise(200000, 1));
    f.Source("big2.bin", Noise(150000, 2));
    f.Source("small.txt", std::string(5000, 'a'));
    TSetupCompiler compiler;
    // The case's directives go in before "[Files]" opens; after it they would be read as file
    // entries.
    std::vector<std::string> lines = With(SetupFixture::Minimal(), c.setup);
    lines = With(lines, {"OutputDir=" + out.Path(), "[Files]", "Source: *.bin; DestDir: {app}",
                         "Source: small.txt; DestDir: {app}"});
    std::string exe = f.Compile(lines, &compiler);
    EXPECT_EQ(exe, out.Path() + "/setup.exe");
    std::vector<std::string> names = Names(out.Path());
    if (c.spanned) {
      // The disk files come on top of the listed ones, numbered from 1 up.
      std::vector<std::string> expected = c.files;
      // What the folder holds beyond the listed names is taken as the number of disks. With one
      // listed name and three files found, setup.1 and setup.2 are added; a gap in the numbering
      // then shows up as a mismatch.
      for (size_t d = 1; d <= names.size() - c.files.size(); ++d) expected.push_back("setup." + std::to_string(d));
      // The disk names were appended behind setup.exe but sort before it, as '1' is less than 'e'.
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(names, expected);
    } else {
      EXPECT_EQ(names, c.files);
    }
    struct stat st;
    // An ASSERT, because st holds nothing usable when stat fails.
    ASSERT_EQ(::stat(exe.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    JsonValue r = ReadWithPython(out.Path());
    EXPECT_EQ(r["messages"].toInt(), 145);
    EXPECT_EQ(r["first_message"].toString(), "&About the installer...");
    EXPECT_EQ(r["app"].toString(), "Icons");
    EXPECT_EQ(r["counts"][1].toInt(), 4);  // the uninstaller and three files
    EXPECT_EQ(r["counts"][2].toInt(), 4);
    ASSERT_EQ(r["files"].size(), 4u);
    // Entry 0 is the uninstaller, so entry 1 is big1.bin, the first match of *.bin, with its
    // uncompressed size.
    EXPECT_EQ(r["files"][1]["size"].toInt(), 200000);
    // The case name is part of the test here: "level 0" in it means that the data is expected
    // stored. Spanned cases expect that at any level, so renaming a case can change what is
    // checked.
    EXPECT_EQ(r["locations_stored"].toBool(), c.spanned || std::string(c.name).find("level 0") != std::string::npos);
    if (c.spanned) {
      // Every disk between the first (which leaves room for the installer) and the last is
      // full; a file may run over onto the next disk.
      const JsonValue& disks = r["disks"];
      ASSERT_GE(disks.size(), 2u);
      // The disks the reader reports must match the disk files counted in the folder.
      EXPECT_EQ(disks.size(), names.size() - c.files.size());
      // The first disk leaves room for what goes beside it, in whole clusters.
      int64_t reserved = r.contains("table") ? CeilToCluster(r["size"].toInt(), 4096) + CeilToCluster(1000, 4096)
                                             : CeilToCluster(fs::file_size(out.File("setup.exe")), 512) +
                                                   CeilToCluster(fs::file_size(out.File("SETUP.0")), 512);
      // With a loader, the installer and the 1000 reserved bytes are each rounded up to 4096. An
      // installer of 10000 bytes would take 12288 + 4096 = 16384, leaving 245760 for the first
      // disk. Without a loader, setup.exe and SETUP.0 are rounded up to 512 each.
      EXPECT_EQ(disks[0].toInt(), 262144 - reserved);
      // Starts after the first disk and stops before the last, which may be partly filled. With
      // just two disks the loop has nothing to check.
      for (size_t d = 1; d + 1 < disks.size(); ++d) EXPECT_EQ(disks[d].toInt(), 262144);
      bool crossed = false;
      for (size_t i = 0; i < r["files"].size(); ++i)
        crossed = crossed || r["files"][i]["first"].toInt() != r["files"][i]["last"].toInt();
      // big1.bin and big2.bin together exceed one disk, and since disks are filled to the end,
      // some file has to begin on one and finish on another.
      EXPECT_TRUE(crossed);
    }
    // The reader reports a table only for installers built with a loader; the cases with
    // UseSetupLdr=0 pass over this block.
    if (r.contains("table")) {
      const JsonValue& t = r["table"];
      EXPECT_EQ(t[0].toInt(), r["size"].toInt());
      // The pointer in the header gives the table's offset, 44 bytes before the end of the file,
      // followed by the bitwise complement of that offset as a check.
      EXPECT_EQ(r["pointer"][0].toInt(), r["size"].toInt() - 44);
      // The complement of a small offset is a large unsigned number: offset 1000 gives 4294966295.
      // A double holds any 32-bit integer exactly, so the value survives the trip through JSON.
      EXPECT_EQ(static_cast<uint32_t>(r["pointer"][1].toDouble()), ~static_cast<uint32_t>(r["size"].toInt() - 44));
      // When the data is on separate disk files the offset within the installer is 0.
      EXPECT_EQ(t[7].toInt(), c.spanned ? 0 : 200);  // the data follows the 200-byte stub
    }
  }
}

TEST(SetupOutput, ALinuxLoaderKeepsItsHeader) {
  // The literal is split after \x7f because a hex escape takes in as many hex digits as follow,
  // and the E of "ELF" is one.
  SetupFixture f(
      "\x7f"
      "ELF\x02\x01\x01");
  std::string exe = f.Compile(With(SetupFixture::Minimal(), {"Uninstallable=0"}));
  std::vector<uint8_t> bytes = ReadBytes(exe);
  std::vector<uint8_t> stub = ReadBytes(f.program.File("SETUPLDR.$$$"));
  // Also guards the comparison below, which reads as many bytes from the installer as the stub
  // has.
  ASSERT_GT(bytes.size(), stub.size());
  // The stub comes through byte for byte, so no pointer is patched into it as into a Windows
  // loader. ReadLoaderTable must find the table in the finished file all the same.
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), bytes.begin()));
  TLoaderTable t = ReadLoaderTable(bytes.data(), bytes.size());
  EXPECT_EQ(t.TotalSize, bytes.size());
}

// An installer left from an earlier compile would pass for the result of one that failed:
// it goes, with the disk files of ours, as soon as the output folder is known; files that only
// look like ours by name stay.
TEST(SetupOutput, AFailedCompileLeavesNoInstallerOfAnEarlierOne) {
  SetupFixture f;
  f.Source("a.txt", "A");
  std::vector<std::string> good = With(SetupFixture::Minimal(), {"[Files]", "Source: a.txt; DestDir: {app}"});
  struct Case {
    const char* what;
    std::function<void()> fail;
    bool removed;
  } cases[] = {
      {"a missing source",
       [&] { EXPECT_EQ(f.Fail(With(good, {"Source: missing.txt; DestDir: {app}"})).LineNumber, 8); }, true},
      {"stopped from the idle callback",
       [&] {
         TSetupCompiler c;
         c.ProgramDir = f.program.Path();
         c.LineReader = MakeLinesReader(good);
         // Collected in the fixture's list because the loop below looks there for the line about
         // the deletion.
         c.StatusProc = [&](const std::string& text) { f.status.push_back(text); };
         int calls = 0;
         c.IdleProc = [&]() {
           // Call 12 must come after the output folder is known and before the compile ends. If
           // the number of idle calls changes much, this count has to follow.
           if (++calls == 12) throw ESetupCompilerError("Stopped", 0);
         };
         EXPECT_THROW(c.Compile(f.scripts.Path()), ESetupCompilerError);
       },
       true},
      // Before the output folder is known nothing there is touched.
      {"no AppName",
       [&] {
         f.Fail({"[Setup]", "Bits=32", "AppVerName=x", "DefaultDirName=x"});
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each round starts with a good compile, so there is an installer for the failing one to
    // remove or leave.
    std::string exe = f.Compile(good);
    // An old disk file of ours from an earlier spanned compile, and a user's file that only
    // looks like one by name.
    WriteText(f.scripts.File("setup.7"), std::string("idska32\x1a", 8) + "0000");
    // It lacks the eight-byte mark that setup.7 starts with; the numbered name is all the two
    // share.
    WriteText(f.scripts.File("setup.8"), "my own notes");
    // Drops the lines of the good compile, which may itself have announced a deletion.
    f.status.clear();
    k.fail();
    EXPECT_EQ(fs::exists(exe), !k.removed);
    EXPECT_EQ(fs::exists(f.scripts.File("setup.7")), !k.removed);
    EXPECT_TRUE(fs::exists(f.scripts.File("setup.8")));
    EXPECT_EQ(std::find(f.status.begin(), f.status.end(), "Deleting setup.exe from output directory") != f.status.end(),
              k.removed);
    // Needed after the case that removes nothing; where the file is already gone, fs::remove just
    // returns false. setup.8 stays on purpose and appears in the last listing of this test.
    fs::remove(f.scripts.File("setup.7"));
  }

  // A program of the user's own under the installer's name is not ours to delete.
  fs::remove(f.scripts.File("setup.exe"));
  // "MZ" is how Windows programs start, so the beginning alone does not make a file an installer
  // of ours.
  WriteText(f.scripts.File("setup.exe"), "MZ my own program");
  f.Fail(With(good, {"Source: missing.txt; DestDir: {app}"}));
  const std::vector<uint8_t> own = ReadBytes(f.scripts.File("setup.exe"));
  EXPECT_EQ(std::string(own.begin(), own.end()), "MZ my own program");

  // Nothing but the results and the script's own files is left behind a good compile.
  fs::remove(f.scripts.File("setup.exe"));
  WriteText(f.scripts.File("setup.7"), std::string("idska32\x1a", 8) + "0000");
  f.status.clear();
  f.Compile(good);
  // A good compile clears old disk files too, although it writes no setup.7 itself.
  EXPECT_NE(std::find(f.status.begin(), f.status.end(), "Deleting setup.7 from output directory"), f.status.end());
  std::vector<std::string> names = Names(f.scripts.Path());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "setup.8", "setup.exe"}));
}

TEST(SetupOutput, ReadingAScriptWritesNothingAndAFailedOneMakesNoOutputFolder) {
  SetupFixture f;
  f.Source("a.txt", "A");
  std::vector<std::string> good =
      With(SetupFixture::Minimal(), {"OutputDir=made", "[Files]", "Source: a.txt; DestDir: {app}"});
  // Set up by hand because ReadScript is to run alone, without the compile that would follow it.
  TSetupCompiler c;
  c.ProgramDir = f.program.Path();
  c.LineReader = MakeLinesReader(good);
  c.ReadScript(f.scripts.Path());
  ASSERT_EQ(c.Data().Files.size(), 2u);  // the uninstaller and a.txt
  EXPECT_EQ(c.Data().Files[1].DestName, "{app}\\a.txt");
  // No "made" folder appears, though the script that was just read names it.
  EXPECT_EQ(Names(f.scripts.Path()), (std::vector<std::string>{"a.txt"}));

  f.Fail(With(good, {"Source: missing.txt; DestDir: {app}"}));
  EXPECT_EQ(Names(f.scripts.Path()), (std::vector<std::string>{"a.txt"}));

  // The same script does create the folder once it compiles, and a relative OutputDir is taken
  // from the script's folder.
  EXPECT_EQ(f.Compile(good), f.scripts.File("made/setup.exe"));
}

TEST(SetupOutput, StatusLinesTellTheSteps) {
  SetupFixture f;
  f.Source("a.txt", "A");
  f.Compile(With(SetupFixture::Minimal(), {"[Files]", "Source: a.txt; DestDir: {app}"}));
  // Covers the fixed indexes and back() below.
  ASSERT_GE(f.status.size(), 6u);
  EXPECT_EQ(f.status[0].substr(0, 24), "*** Starting compile.  [");
  EXPECT_EQ(f.status[1], "");
  EXPECT_EQ(f.status[2], "Reading [Setup] section, line 2");
  EXPECT_NE(std::find(f.status.begin(), f.status.end(), "Reading [Files] section, line 7"), f.status.end());
  EXPECT_NE(std::find(f.status.begin(), f.status.end(), "   Compressing: " + f.scripts.File("a.txt")), f.status.end());
  EXPECT_EQ(f.status.back().substr(0, 16), "*** Finished.  [");
}

TEST(SetupOutput, VersionBlocksOfWindowsProgramsAreRead) {
  REQUIRE_PROGRAM("x86_64-w64-mingw32-windres");
  REQUIRE_PROGRAM("x86_64-w64-mingw32-gcc");
  REQUIRE_PROGRAM("/usr/bin/python3");
  SetupFixture f;
  WriteText(f.scripts.File("v.rc"), "1 VERSIONINFO\nFILEVERSION 1,2,3,4\nPRODUCTVERSION 1,2,3,4\nBEGIN\nEND\n");
  WriteText(f.scripts.File("m.c"), "int main(void){return 0;}\n");
  std::string dir = f.scripts.Path();
  ASSERT_EQ(RunCommand("cd '" + dir +
                       "' && x86_64-w64-mingw32-windres v.rc -O coff -o v.o && "
                       "x86_64-w64-mingw32-gcc m.c v.o -o prog.exe"),
            0);
  std::string pefile;
  // pefile gives a second opinion on the version numbers. It prints both halves with a space
  // between and a newline after, here "65538 196612", and the comparison below builds the same
  // text.
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import pefile,sys; p=pefile.PE(sys.argv[1]); "
                       "f=p.VS_FIXEDFILEINFO[0]; print(f.FileVersionMS, f.FileVersionLS)\" '" +
                           dir + "/prog.exe'",
                       &pefile),
            0);
  TSetupCompiler c;
  f.Compile(With(SetupFixture::Minimal(),
                 {"Uninstallable=0", "[Files]", "Source: prog.exe; DestDir: {app}", "Source: m.c; DestDir: {app}",
                  "Source: v.rc; DestDir: {app}; CopyMode: alwaysoverwrite"}),
            &c);
  const auto& loc = c.Data().Locations;
  // Uninstallable=0 keeps the uninstaller out, so the locations line up with the three Source
  // lines.
  ASSERT_EQ(loc.size(), 3u);
  EXPECT_EQ(loc[0].VersionState, 1);
  EXPECT_EQ(std::to_string(loc[0].FileVersionMS) + " " + std::to_string(loc[0].FileVersionLS) + "\n", pefile);
  // The upper half packs 1 and 2 into 16 bits each.
  EXPECT_EQ(loc[0].FileVersionMS, 0x00010002u);
  // Looked at, but a C source has no version block.
  EXPECT_EQ(loc[1].VersionState, 2);
  EXPECT_EQ(loc[2].VersionState, 0);  // always overwritten: its version is never asked
}

TEST(SetupOutput, AMingwLoaderStaysAProgramPefileReads) {
  REQUIRE_PROGRAM("x86_64-w64-mingw32-gcc");
  REQUIRE_PROGRAM("/usr/bin/python3");
  SetupFixture f;
  WriteText(f.scripts.File("l.c"), "int main(void){return 0;}\n");
  // Replaces the fixture's loader with a real program. The single quotes also keep the shell from
  // expanding the $$ in the file name to its process number.
  ASSERT_EQ(RunCommand("cd '" + f.scripts.Path() + "' && x86_64-w64-mingw32-gcc l.c -o '" +
                       f.program.File("SETUPLDR.$$$") + "'"),
            0);
  TempDir out;
  std::string exe = f.Compile(With(SetupFixture::Minimal(), {"OutputDir=" + out.Path()}));
  std::string check;
  // Twelve bytes are unpacked at offset 48: a tag, the table's offset and its complement. They end
  // at 60, just where the DOS header keeps the position of the PE header, so pefile can still find
  // it. Python integers have no fixed width, so the complement is masked to 32 bits.
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import pefile,struct,sys; d=open(sys.argv[1],'rb').read(); "
                       "p=pefile.PE(data=d); t=struct.unpack_from('<4sII', d, 48); "
                       "print(t[0].decode(), t[1] == len(d) - 44, t[2] == (~t[1] & 0xFFFFFFFF), "
                       "p.FILE_HEADER.Machine == 0x8664)\" '" +
                           exe + "'",
                       &check),
            0);
  EXPECT_EQ(check, "Vorl True True True\n");
}

TEST(SetupOutput, TheCommandLineCompilerPrintsStatusAndThePath) {
  SetupFixture f;
  f.Source("a.txt", "A");
  std::string script;
  for (const std::string& l : SetupFixture::Minimal()) script += l + "\r\n";
  WriteText(f.scripts.File("Setup.ini"), script + "[Files]\r\nSource: a.txt; DestDir: {app}\r\n");
  std::string out;
  ASSERT_EQ(
      RunCommand(std::string(TESS_SETUPC) + " program='" + f.program.Path() + "' '" + f.scripts.File("Setup.ini") + "'",
                 &out),
      0);
  EXPECT_EQ(out.substr(0, 21), "*** Starting compile.");
  // The path and its newline must be the very last output, hence size() + 1 characters from the
  // end.
  EXPECT_EQ(out.substr(out.size() - f.scripts.File("setup.exe").size() - 1), f.scripts.File("setup.exe") + "\n");
  EXPECT_NO_THROW(
      ReadLoaderTable(ReadBytes(f.scripts.File("setup.exe")).data(), ReadBytes(f.scripts.File("setup.exe")).size()));

  WriteText(f.scripts.File("Bad.ini"), "[Setup]\r\nBits=8\r\n");
  EXPECT_EQ(RunCommand(std::string(TESS_SETUPC) + " program='" + f.program.Path() + "' '" + f.scripts.File("Bad.ini") +
                           "' 2>'" + f.scripts.File("err") + "'",
                       &out),
            1);
  EXPECT_EQ(ReadBytes(f.scripts.File("err")).size() > 0, true);
  std::vector<uint8_t> err = ReadBytes(f.scripts.File("err"));
  EXPECT_EQ(std::string(err.begin(), err.end()),
            "ERROR: Line 2:    [Setup] section directive \"Bits\" must be either 16 or 32\n");

  // A FIFO as the script is refused at once, never waited on (the outer bound only keeps a
  // failing build from hanging the run).
  const std::string fifo = f.scripts.File("Setup.fifo");
  // Nothing ever writes to this FIFO, so merely opening it for reading in the ordinary way would
  // block.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(RunCommand(PatienceTimeout() + std::string(TESS_SETUPC) + " program='" + f.program.Path() + "' '" + fifo +
                           "' 2>'" + f.scripts.File("err") + "'",
                       &out),
            1);
  err = ReadBytes(f.scripts.File("err"));
  EXPECT_EQ(std::string(err.begin(), err.end()), fifo + ": not a regular file\n");
}

// A read-only file in the output folder is the user's word that it stays: a compile that would
// replace it is refused with the file as it was and a true message, and the clearing of the
// folder after a failed or finished compile passes it over. The owner of the folder may unlink
// a read-only file in it, and root any file: the mode is what decides, whoever compiles.
TEST(SetupOutput, ReadOnlyOutputFilesAreNeitherReplacedNorDeleted) {
  std::vector<std::string> runners = {""};
  // Root is not held back by mode bits, so a second round as an ordinary user is added where
  // setpriv can provide one.
  if (::geteuid() == 0 && RunCommand("command -v setpriv >/dev/null") == 0)
    runners.push_back("setpriv --reuid=nobody --regid=nogroup --clear-groups ");
  for (const std::string& runner : runners) {
    SCOPED_TRACE(runner.empty() ? "as the one who runs the tests" : "as nobody, owner of the folder");
    SetupFixture f;
    f.Source("a.txt", "A");
    std::string script;
    for (const std::string& l : SetupFixture::Minimal()) script += l + "\r\n";
    WriteText(f.scripts.File("Setup.ini"), script + "[Files]\r\nSource: a.txt; DestDir: {app}\r\n");
    if (!runner.empty()) {
      // The other user needs to read the program folder and own the scripts folder. The capital X
      // grants execute only to folders and to files that already have it.
      ASSERT_EQ(RunCommand("chmod -R a+rX '" + f.program.Path() + "' && chown -R nobody: '" + f.scripts.Path() + "'"),
                0);
    }
    // The runner applies to the compiler alone; the shell of the test's own user opens the err
    // file.
    const std::string compile = runner + TESS_SETUPC + " program='" + f.program.Path() + "' '" +
                                f.scripts.File("Setup.ini") + "' 2>'" + f.scripts.File("err") + "'";
    std::string out;
    ASSERT_EQ(RunCommand(compile, &out), 0) << out;
    const std::string exe = f.scripts.File("setup.exe");
    ASSERT_EQ(::chmod(exe.c_str(), 0444), 0);
    const std::vector<uint8_t> before = ReadBytes(exe);
    ASSERT_GT(before.size(), 0u);

    EXPECT_EQ(RunCommand(compile, &out), 1) << out;
    const std::vector<uint8_t> err = ReadBytes(f.scripts.File("err"));
    EXPECT_EQ(std::string(err.begin(), err.end()), exe + ": the file is read-only and was not replaced\n");
    EXPECT_EQ(out.find("Deleting setup.exe"), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(exe), before);
    struct stat st {};
    ASSERT_EQ(::stat(exe.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // Removed so that the listing shows only what the compiler left, including any temporary file.
    fs::remove(f.scripts.File("err"));
    EXPECT_EQ(Names(f.scripts.Path()), (std::vector<std::string>{"Setup.ini", "a.txt", "setup.exe"}));
  }

  // Every other file the compiler writes or clears: a read-only part of an installer without the
  // loader, and a read-only disk file of an earlier compile that this one would clear away.
  SetupFixture f;
  f.Source("a.txt", "A");
  const std::vector<std::string> good = With(SetupFixture::Minimal(), {"[Files]", "Source: a.txt; DestDir: {app}"});
  const std::vector<std::string> loose =
      With(With(SetupFixture::Minimal(), {"UseSetupLdr=0"}), {"[Files]", "Source: a.txt; DestDir: {app}"});
  struct Case {
    const char* what;
    std::vector<std::string> earlier;  // the compile that leaves the files
    std::function<void()> prepare;
    std::vector<std::string> again;  // the compile that is refused
    std::string readOnly;
    std::string error;
  } cases[] = {
      {"a part without the loader", loose, [] {}, loose, "SETUP.0", "the file is read-only and was not replaced"},
      {"an earlier disk file", good,
       [&] { WriteText(f.scripts.File("setup.7"), std::string("idska32\x1a", 8) + "0000"); }, good, "setup.7",
       "the file is read-only and was not deleted"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Names returns a finished list, so deleting while looping is fine. The locked file of the
    // previous case goes as well: deleting depends on the folder's permissions, not the file's.
    for (const std::string& name : Names(f.scripts.Path()))
      if (name != "a.txt") fs::remove(f.scripts.File(name));
    f.Compile(k.earlier);
    k.prepare();
    const std::string locked = f.scripts.File(k.readOnly);
    // Locked only now, since the earlier compile and prepare have to write the file first.
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    const std::vector<uint8_t> before = ReadBytes(locked);
    f.status.clear();
    try {
      f.Compile(k.again);
      // Reached only if the compile went through, which the catch below would not notice.
      ADD_FAILURE() << "compiled";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), locked + ": " + k.error);
    }
    EXPECT_EQ(ReadBytes(locked), before);
    EXPECT_EQ(std::find(f.status.begin(), f.status.end(), "Deleting " + k.readOnly + " from output directory"),
              f.status.end());
  }
}
