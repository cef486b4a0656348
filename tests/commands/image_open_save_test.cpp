// Raster files open as documents through the open dispatcher and are saved back through the
// document commands.

#include <gtest/gtest.h>

#include "commands/document_commands.h"
#include "commands/image_file_registration.h"
#include "editor/child_form.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

// The position sets red and green and the shift sets blue, so neighbouring pixels and frames of
// different shift differ. Pattern(12, 7, 1) gives its last pixel (11, 6) red 100, green 66 and
// blue 3; shifts 0, 40 and 80 give blue 0, 120 and 240.
ImageFrame Pattern(int w, int h, int shift) {
  ImageFrame f(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.At(x, y) = MakeColor32(uint8_t(x * 9 + shift), uint8_t(y * 11), uint8_t(shift * 3));
  return f;
}

TEST(ImageOpenSave, RasterFilesOpenAsDocumentsAndSaveBack) {
  ScriptedMessages messages;
  TempDir dir;
  TDocumentCommands commands(nullptr, nullptr);
  SaveSettings().SavePrompt = false;
  SaveSettings().SaveBackUp = false;
  SaveSettings().PalPrompt = false;  // no palette dialog in a test
  // bits is the depth the file is written with, colors the code the opened image must report: 24
  // bits give 257, 32 bits give 32, and a palette depth gives its number of colours, as 4 bits
  // give 16.
  struct Case {
    const char* file;
    int bits;
    int colors;
  } cases[] = {{"a.PNG", 24, 257}, {"b.bmp", 8, 256}, {"c.tga", 32, 32}, {"d.pcx", 4, 16},
               {"e.ppm", 24, 257}, {"f.tif", 1, 2},   {"g.jpg", 24, 257}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.File(c.file);
    WriteImageFile(path, RasterImage(Pattern(12, 7, 1), c.bits));
    commands.OpenImageFile(path);
    ASSERT_NE(commands.ChildForm, nullptr);
    // OpenImageFile leaves the new form in ChildForm. The test takes ownership here, so the form
    // is deleted at the end of each pass and before the next file is opened.
    std::unique_ptr<TChildForm> form(commands.ChildForm);
    EXPECT_EQ(form->doc.DocKind, dkIcon);
    ASSERT_EQ(form->doc.ImageCount(), 1);
    EXPECT_EQ(form->doc.Images[0]->Colors, c.colors);
    EXPECT_EQ(form->doc.ImageWidth(), 12);
    // A colour the picture already has, so paletted files keep it exactly.
    const TColor32 changed = form->doc.Canvas.Pixel(11, 6);
    form->doc.Canvas.SetPixel(0, 0, changed);
    form->doc.Modified = true;
    messages.Answer(mrNo);  // PNG or GIF transparency
    EXPECT_TRUE(commands.SaveByKind(*form));
    EXPECT_FALSE(form->doc.Modified);
    TColor32 back = ReadImageFile(path).First().At(0, 0);
    // JPEG is lossy, so its green channel may be off by up to 24. The other formats must return
    // the exact colour, with alpha 255 because the reader delivers the pixel opaque.
    if (std::string(c.file) == "g.jpg") {
      EXPECT_NEAR(GreenOf(back), GreenOf(changed), 24);
    } else {
      EXPECT_EQ(back, changed | 0xFF000000u);
    }
  }
}

TEST(ImageOpenSave, AnimatedGifOpensAsAnAnimation) {
  ScriptedMessages messages;
  TempDir dir;
  TDocumentCommands commands(nullptr, nullptr);
  RasterImage gif;
  gif.bitsPerPixel = 8;
  for (int i = 0; i < 3; ++i) {
    gif.frames.push_back(Pattern(10, 10, i * 40));
    // The delay of a raster frame is in hundredths of a second, that of a document image in
    // sixtieths: 50 * 60 / 100 = 30, the value checked below.
    gif.frames.back().delay = 50;
  }
  const std::string path = dir.File("anim.gif");
  WriteImageFile(path, gif);
  commands.OpenImageFile(path);
  ASSERT_NE(commands.ChildForm, nullptr);
  std::unique_ptr<TChildForm> form(commands.ChildForm);
  EXPECT_EQ(form->doc.DocKind, dkAnimation);
  ASSERT_EQ(form->doc.ImageCount(), 3);
  EXPECT_EQ(form->doc.Images[1]->Delay, 30);  // half a second in 1/60 s
}

}  // namespace
