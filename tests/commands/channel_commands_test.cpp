// Separate Color Channels: one window per channel in order, captioned after the source,
// labelled with its depth, holding an image of its own; the source stays as it was.

#include "commands/channel_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include "commands/main_form_commands.h"
#include "common/app_palette.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/main_form.h"

namespace {

// The two pixels cover both alpha cases. 0x80C06020 is half transparent with red C0, green 60 and
// blue 20, and the second pixel is fully clear, so an opaque result at (1, 0) shows that the
// source's alpha is not carried into the channels.
TEST(ChannelCommands, PicturesComeInWindowOrder) {
  TBitmap32 picture(2, 1);
  picture.SetPixel(0, 0, 0x80C06020u);
  picture.SetPixel(1, 0, 0x00000000u);
  struct Case {
    ChannelSplit split;
    std::vector<std::string> suffixes;
  };
  for (const Case& c : {Case{ChannelSplit::RgbColor, {"(Red)", "(Green)", "(Blue)"}},
                        Case{ChannelSplit::RgbGray, {"(Red)", "(Green)", "(Blue)"}},
                        Case{ChannelSplit::Cmyk, {"(Cyan)", "(Magenta)", "(Yellow)", "(Black)"}},
                        Case{ChannelSplit::Hsv, {"(Hue)", "(Saturation)", "(Value)"}}}) {
    const std::vector<ChannelPicture> channels = SeparateChannels(picture, c.split);
    ASSERT_EQ(channels.size(), c.suffixes.size());
    for (size_t i = 0; i < channels.size(); ++i) {
      EXPECT_EQ(channels[i].Suffix, c.suffixes[i]);
      EXPECT_EQ(channels[i].Picture.Width(), 2);
      EXPECT_EQ(AlphaOf(channels[i].Picture.Pixel(1, 0)), 255);  // 24-bit: opaque
    }
  }
  // The grey red channel carries the red level in every component; the coloured one only red.
  EXPECT_EQ(SeparateChannels(picture, ChannelSplit::RgbGray)[0].Picture.Pixel(0, 0), 0xFFC0C0C0u);
  EXPECT_EQ(SeparateChannels(picture, ChannelSplit::RgbColor)[0].Picture.Pixel(0, 0), 0xFFC00000u);
}

TEST(ChannelCommands, OneWindowPerChannelAndTheSourceUnchanged) {
  ScriptedMessages messages;
  StartAppPalette();
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->resize(1000, 760);
  form->show();
  QApplication::processEvents();
  // Both items are hidden, yet the commands still run below because RunCommand is given their
  // names directly.
  EXPECT_FALSE(form->MenuItem("SeperateColorChannels1")->isVisible());
  EXPECT_FALSE(form->MenuItem("CombineColorChannels1")->isVisible());
  // Depth index 2 is 256 colours and 3 is 24-bit, so the new windows must copy the source's depth
  // and not settle on one of their own.
  for (int depth : {2, 3}) {
    SCOPED_TRACE(depth);
    auto* source = dynamic_cast<TChildForm*>(form->NewFile("x", 32, 32, depth, 1));
    ASSERT_NE(source, nullptr);
    source->doc.Canvas.Clear(0xFF204060u);
    source->StoreCurrentImage();
    // The step count and the canvas copy are taken after the fill is stored, so a later difference
    // can only come from the split itself.
    const int steps = source->doc.Undo.UndoSteps(0);
    const TBitmap32 before(source->doc.Canvas);
    const size_t windows = form->DocumentWindows().size();
    form->RunCommand("RGBblackwhite1");
    QApplication::processEvents();
    ASSERT_EQ(form->DocumentWindows().size(), windows + 3);
    // Windows open in channel order and the last one stays active, so the active document is the
    // blue channel. The fill 0xFF204060 has blue 60, which the grey variant repeats in each
    // component as 0xFF606060.
    auto* last = dynamic_cast<TChildForm*>(form->ActiveDocument());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Caption(), source->Caption() + " (Blue)");
    EXPECT_EQ(last->doc.ImageCount(), 1);
    EXPECT_EQ(last->doc.Canvas.Width(), 32);
    EXPECT_EQ(last->doc.Canvas.Pixel(3, 3), 0xFF606060u);
    EXPECT_EQ(last->doc.DepthIndex, depth);
    EXPECT_EQ(last->ColorLabel->text().toStdString(), ColorCaption(ColorCountOfDepthIndex(depth)));
    EXPECT_TRUE(source->doc.Canvas.EqualsBitmap(&before));
    EXPECT_EQ(source->doc.Undo.UndoSteps(0), steps);
    EXPECT_EQ(source->doc.ImageCount(), 1);
  }
  // The combine items do nothing.
  const size_t windows = form->DocumentWindows().size();
  for (const char* item : {"RGB2", "CMYK2", "HSV1"}) form->RunCommand(item);
  EXPECT_EQ(form->DocumentWindows().size(), windows);
  // The documents are still open here, so their modified flags are cleared before the form that
  // owns the windows is deleted. The palette is ended only after the form is gone.
  for (DocumentWindow* d : form->DocumentWindows())
    if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
  delete form;
  QApplication::processEvents();
  EndAppPalette();
}

}  // namespace
