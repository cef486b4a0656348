// The image strip of a document on the main window: picking an image of another depth in the
// strip switches the colour bar to that depth (the palette of a 256-colour image, the spectrum
// of a true-colour one, the sixteen colours of a 16-colour one), as activating the window does.

#include <gtest/gtest.h>

#include <QApplication>

#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/image_strip.h"
#include "platform/messages.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

TEST(StripDepth, PickingAnImageSwitchesTheColourBarToItsDepth) {
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->resize(1000, 700);
  form->show();
  auto* child = dynamic_cast<TChildForm*>(form->NewFile("cursor", 32, 32, 1, 0));
  ASSERT_NE(child, nullptr);
  child->doc.AddImage(32, 32, 32);
  child->doc.AddImage(32, 32, 256);
  QApplication::processEvents();
  TColorBar& bar = *form->ColorBar;
  auto spectrum = [&] { return bar.Image1->isVisible(); };
  auto palette = [&] { return bar.PaintBox2->isVisible(); };
  ASSERT_EQ(child->doc.DepthIndex, 1);
  EXPECT_FALSE(spectrum());
  EXPECT_FALSE(palette());
  struct Pick {
    int index;
    bool spectrum, palette;
  } picks[] = {{1, true, false}, {2, false, true}, {0, false, false}, {1, true, false}};
  for (const Pick& p : picks) {
    child->PaintBox3->OnClick(p.index);
    QApplication::processEvents();
    EXPECT_EQ(spectrum(), p.spectrum) << p.index;
    EXPECT_EQ(palette(), p.palette) << p.index;
  }
  child->doc.Modified = false;
  delete form;
  QApplication::processEvents();
}
