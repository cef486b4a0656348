/*
 * Checks the choice of a dialog's first folder against real folders in a temporary directory,
 * because the answer depends on what exists on disk. Candidates are tried in order; an empty,
 * missing, non-folder or program-folder entry is passed over, and the documents folder is the
 * fallback.
 */
#include "platform/dialog_start_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folders.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

TEST(DialogStartFolder, RememberedOrDocumentFolderWhenUsableElseDocuments) {
  TempDir dir;
  const std::string program = dir.File("program"), documents = dir.File("Documents");
  const std::string last = dir.File("last"), own = dir.File("own");
  for (const std::string& f : {program, documents, last, own}) fs::create_directories(f);
  struct Case {
    const char* what;
    std::vector<std::string> candidates;
    std::string expected;
  } cases[] = {
      {"remembered folder that exists", {last}, last},
      {"nothing remembered", {""}, documents},
      {"no candidates at all", {}, documents},
      {"remembered folder gone", {dir.File("gone")}, documents},
      {"remembered folder is a file", {dir.File("plain")}, documents},
      {"the program's folder, the settings' default", {program}, documents},
      {"the program's folder spelt otherwise", {program + "/."}, documents},
      {"document's own folder before the remembered one", {own, last}, own},
      {"untitled document: the remembered folder", {"", last}, last},
      {"document's folder gone: the remembered one", {dir.File("gone"), last}, last},
      {"document beside the program: the remembered one", {program, last}, last},
  };
  // The case above holds only this path, so the file can be written late, but it must exist before
  // the loop runs.
  WriteText(dir.File("plain"), "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The "/." spelling differs as a string yet names the program's folder, so a plain text
    // comparison would fail here.
    EXPECT_EQ(ChooseStartFolder(c.candidates, program, documents), c.expected);
  }
  // The running program never starts in its own folder.
  EXPECT_EQ(DialogStartFolder({ProgramFolder()}), DocumentsFolder());
}

// A path without a folder gives "", a value ChooseStartFolder skips as a candidate.
TEST(DialogStartFolder, FolderOfPath) {
  EXPECT_EQ(FolderOfPath("/a/b/c.icl"), "/a/b");
  EXPECT_EQ(FolderOfPath("Untitled1"), "");
  EXPECT_EQ(FolderOfPath(""), "");
}
