#pragma once
// The roads the save tests take on a real main window: File > Save As through the picture file
// selector with a name typed in, Ctrl+S, closing the window with documents left unsaved, and a
// main window set up for saving icons whose "Save Options" question the test answers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "tests/support/test_support.h"

class TChildForm;
class TMainForm;
class TMediaform;

// File > Save As ("SaveAs1") with `name` typed into the picture file selector and its Open
// button clicked; back when the save has run.
void SaveAsInPictureSelector(TMainForm& form, const std::string& name);

// Installs the document commands on the main window the test has set up and shows it, active,
// at 1000 x 760.
void ShowSaveTestWindow(TMainForm& form);

// Deletes the main window without a question about its documents (they are marked unchanged),
// drops the file selector's script and erases the file browser's settings the test left.
void CloseSaveTestWindow(TMainForm* form);

// A shown, active main window set up to save icons in dir: every save asks "Save Options"
// (answered by AnswerSaveOptions, counted in paletteQuestions), "Replace existing" is answered
// Yes, no backup is kept, and transparent pixels are read in grey paper, a colour an optimised
// table would otherwise spend an entry on.
class SavingMainWindowTest : public ::testing::Test {
 protected:
  // optimizePalette: the "Optimize Palette" preference the window starts with.
  explicit SavingMainWindowTest(bool optimizePalette) : optimizePalette_(optimizePalette) {}

  virtual void AnswerSaveOptions(TMediaform& options) = 0;

  void SetUp() override;
  void TearDown() override;

  // Ctrl+S on the window over `saved`, emptied first so a write shows; child's document marked
  // changed so Save is offered. Fails (fatally) when Save is not offered or nothing was written.
  void SaveWithCtrlS(TChildForm& child, const std::string& saved);

  TempDir dir;
  uint32_t paper = 0;
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  int paletteQuestions = 0;

 private:
  bool optimizePalette_;
};
