// Opening a raster file that was cut short shows the damage and keeps the rows read, so the
// user does not save the remains over a good copy unawares; a file read whole that the user is
// told something about opens with the note as information.

#include <gtest/gtest.h>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "platform/binary_file.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "tests/formats/noted_gifs.h"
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
  TempDir dir;
  for (const TNotedGif& gif : kNotedGifs) {
    SCOPED_TRACE(gif.name);
    const std::string path = CopyNotedGif(gif, dir.Path());
    const TPilPicture theirs = DecodeWithPil(path);
    ASSERT_TRUE(theirs.Error.empty()) << theirs.Error;
    ScriptedMessages messages;
    TDocumentCommands commands(nullptr, nullptr);
    commands.OpenImageFile(path);
    ASSERT_NE(commands.ChildForm, nullptr);
    std::unique_ptr<TChildForm> form(commands.ChildForm);
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].caption, "Information");
    EXPECT_EQ(messages.alerts[0].text, NotedGifMessage(gif));
    ASSERT_EQ(form->doc.ImageCount(), 1);
    ExpectSamePicture(form->doc.Images[0]->Image, theirs.Rgba);
  }
}

}  // namespace
