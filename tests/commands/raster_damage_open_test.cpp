// Opening a raster file that was cut short shows the damage and keeps the rows read, so the
// user does not save the remains over a good copy unawares; a file read whole that the user is
// told something about opens with the note as information.

#include <gtest/gtest.h>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "platform/binary_file.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace {

TEST(RasterDamageOpen, ACutPictureOpensWithTheDamageShown) {
  ScriptedMessages messages;
  TempDir dir;
  TDocumentCommands commands(nullptr, nullptr);
  const std::string path = dir.File("photo.bmp");
  ImageFrame frame(20, 16, 0xFF336699u);
  std::vector<uint8_t> bytes = EncodeImage(RasterImage(frame, 24), path);
  bytes.resize(14 + 40 + 60 * 5 + 30);  // five rows of 60 bytes and part of a sixth
  WriteBytes(path, bytes);
  commands.OpenImageFile(path);
  ASSERT_NE(commands.ChildForm, nullptr);
  std::unique_ptr<TChildForm> form(commands.ChildForm);
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Error");
  EXPECT_EQ(messages.alerts[0].text, "photo.bmp: the file is cut short (5 of 16 rows read)");
  ASSERT_EQ(form->doc.ImageCount(), 1);
  EXPECT_EQ(form->doc.Images[0]->Image.Width(), 20);
  EXPECT_EQ(form->doc.Images[0]->Image.Pixel(3, 15), 0xFF336699u);  // the bottom rows came first
}

// GIF files whose every row is there (the last of them stored last), though the end mark is
// not, or data the program does not read follows frame 1: frame 1 whole, as PIL reads it, and
// the note told as information.
TEST(RasterDamageOpen, AGifReadWholeOpensWithItsNoteAsInformation) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  const struct {
    const char* name;
    const char* told;
  } cases[] = {
      {"no_block_terminator.gif", "no_block_terminator.gif: the file ends without its end mark (1 frame read)"},
      {"second_stream_after_frame.gif",
       "second_stream_after_frame.gif: the file holds data the program does not read after frame 1"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, as PIL's reading goes beside the file.
    const std::string path = dir.File(c.name);
    WriteBytes(path, ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_gif/" + c.name));
    const TPilPicture theirs = DecodeWithPil(path);
    ASSERT_TRUE(theirs.Error.empty()) << theirs.Error;
    ScriptedMessages messages;
    TDocumentCommands commands(nullptr, nullptr);
    commands.OpenImageFile(path);
    ASSERT_NE(commands.ChildForm, nullptr);
    std::unique_ptr<TChildForm> form(commands.ChildForm);
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].caption, "Information");
    EXPECT_EQ(messages.alerts[0].text, c.told);
    ASSERT_EQ(form->doc.ImageCount(), 1);
    const TBitmap32& ours = form->doc.Images[0]->Image;
    ASSERT_EQ(ours.Width(), theirs.Rgba.Width());
    ASSERT_EQ(ours.Height(), theirs.Rgba.Height());
    for (int y = 0; y < ours.Height(); ++y)
      for (int x = 0; x < ours.Width(); ++x) ASSERT_EQ(ours.Pixel(x, y), theirs.Rgba.Pixel(x, y)) << x << "," << y;
  }
}

}  // namespace
