/*
 * Checks the texts shown to the user for failures, from I/O error codes and from exceptions, and
 * the title derived from the program's file name. Comparisons are exact, so line breaks and odd
 * characters in the messages count.
 */
#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <new>

#include "platform/errors.h"

// Code 0 gives an empty text, and codes without a text of their own, negative ones included, show
// their number. Some codes share a text, such as 19 with 150 and 101 with 112.
TEST(IoErrorMessage, Table) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, ""},
      {1, "Invalid DOS function!"},
      {2, "File not found!"},
      {3, "Invalid filename or directory!"},
      {5,
       "Access denied! The file is set to Read Only, is currently in use by another\r\napplication or the disk "
       "has been write protected."},
      {7, "Unknown Error #7"},
      {19, "Disk is write protected!"},
      {150, "Disk is write protected!"},
      {100, "Disk read error! File may be damaged."},
      {101, "The disk is full! Please insert another disk and try again."},
      {112, "The disk is full! Please insert another disk and try again."},
      {152, "The drive is empty! Please insert~a diskette and try again."},
      {162, "Hardware failure!"},
      {10001, "Unable to create temporary file! Check\rdirectory settings under Preferences in\rthe Options menu."},
      {-3, "Unknown Error #-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(IoErrorMessage(c.code), c.text) << c.code;
}

TEST(ExceptionMessageText, PicksTheTextByExceptionClass) {
  EXPECT_EQ(ExceptionMessageText(EInOutError(2)), "File not found!");
  // The standard exception must give the same text as the program's own class, not the library's
  // what().
  EXPECT_EQ(ExceptionMessageText(std::bad_alloc()), ExceptionMessageText(EOutOfMemory()));
  EXPECT_EQ(ExceptionMessageText(std::runtime_error("Bad icon data")), "Bad icon data");
  // A failure that concerns a file names it below the text.
  EXPECT_EQ(ExceptionMessageText(EInOutError(2, "/home/u/a.ico: No such file", "/home/u/a.ico")),
            "File not found!\r\r/home/u/a.ico");
}

// Depends on the name of the test binary: renaming it breaks this check.
TEST(CapturedAppTitle, IsTheProgramFileName) { EXPECT_EQ(CapturedAppTitle(), "test_platform"); }

// The editor's program file is installed in lower case; its alerts carry the product's name.
TEST(CapturedAppTitle, TheEditorsProgramFileGivesTheProductsName) {
  // The product's file name is recognised in either case, an empty path falls back to the
  // product's name, and other programs keep their file name unchanged.
  const struct {
    const char* file;
    const char* title;
  } cases[] = {{"/usr/bin/tessarine", "Tessarine"},
               {"/opt/Tessarine/TESSARINE", "Tessarine"},
               {"", "Tessarine"},
               {"/usr/bin/tsviewer", "tsviewer"},
               {"/build/bin/test_platform", "test_platform"}};
  for (const auto& c : cases) EXPECT_EQ(AppTitleOfProgramFile(c.file), c.title) << c.file;
}
