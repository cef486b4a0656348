// The open road's second callback: which files it hands to the import window, and that
// without one (the test tools, batch work) pictures are read whole as before.

#include <gtest/gtest.h>

#include "formats/format_registry.h"
#include "formats/open_document.h"
#include "platform/imageio/image_codecs.h"
#include "platform/messages.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace {

struct TRecordingImporter : TPictureImporter {
  bool Answer = true;
  std::vector<std::string> Files;
  std::vector<bool> Disguised;
  bool ImportPicture(const std::string& file, const TFileFormat&, bool disguisedBitmap) override {
    Files.push_back(file);
    Disguised.push_back(disguisedBitmap);
    return Answer;
  }
};

std::vector<uint8_t> SmallBmp() {
  RasterImage image(ImageFrame(6, 5, 0xFF336699u), 24);
  return WriteBmp(image, ".BMP");
}

}  // namespace

TEST(OpenImportRoad, PicturesClipsAndDisguisedBitmapsGoToTheWindow) {
  TempDir dir;
  ScriptedMessages quiet;
  WriteBytes(dir.File("a.bmp"), SmallBmp());
  WriteBytes(dir.File("b.ico"), SmallBmp());  // a bitmap under an icon's name
  fixtures::BmpImage icon(16, 16, 32);
  icon.pixels.assign(16 * 16, 0xFF112233u);
  WriteBytes(dir.File("c.ico"), fixtures::IconFile(1, {fixtures::MakeEntry(icon)}));
  struct Case {
    const char* name;
    bool toWindow, disguised;
  } cases[] = {{"a.bmp", true, false}, {"b.ico", true, true}, {"c.ico", false, false}};
  for (const Case& c : cases) {
    TRecordingImporter importer;
    TImageDocument doc;
    TOpenRequest request;
    request.Importer = &importer;
    request.Messages = &quiet;
    const TOpenResult result = OpenDocumentFile(doc, dir.File(c.name), request);
    EXPECT_EQ(result.Imported, c.toWindow) << c.name;
    ASSERT_EQ(importer.Files.size(), c.toWindow ? 1u : 0u) << c.name;
    if (c.toWindow) {
      EXPECT_EQ(importer.Disguised[0], c.disguised) << c.name;
      EXPECT_EQ(doc.ImageCount(), 0) << c.name;  // the window makes the document
    } else {
      EXPECT_EQ(doc.ImageCount(), 1) << c.name;
    }
  }
  // Cancel in the window: nothing read, the result says so.
  TRecordingImporter cancelling;
  cancelling.Answer = false;
  TImageDocument doc;
  TOpenRequest request;
  request.Importer = &cancelling;
  const TOpenResult cancelled = OpenDocumentFile(doc, dir.File("a.bmp"), request);
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_FALSE(cancelled.Imported);
  // ".DICOM" and ".AVI" are the window's whatever their rows say.
  EXPECT_TRUE(GoesToImportWindow(*TFormatRegistry::Instance().ForExtension(".DICOM"), "x.dicom"));
  EXPECT_TRUE(GoesToImportWindow(*TFormatRegistry::Instance().ForExtension(".AVI"), "x.avi"));
  EXPECT_FALSE(GoesToImportWindow(*TFormatRegistry::Instance().ForExtension(".ANI"), "x.ani"));
}

TEST(OpenImportRoad, WithoutAWindowPicturesAndDisguisedBitmapsAreReadWhole) {
  TempDir dir;
  ScriptedMessages quiet;
  WriteBytes(dir.File("b.ico"), SmallBmp());
  TImageDocument doc;
  TOpenRequest request;
  request.Messages = &quiet;
  const TOpenResult result = OpenDocumentFile(doc, dir.File("b.ico"), request);
  EXPECT_FALSE(result.Imported);
  ASSERT_EQ(doc.ImageCount(), 1);
  EXPECT_EQ(doc.Images.Head()->Image.Width(), 6);
}

TEST(OpenImportRoad, TessRoundtripReadsPicturesWithoutTheWindow) {
  ASSERT_TRUE(HaveProgram("convert"));
  TempDir dir;
  const std::string tiff = dir.File("pages.tif");
  ASSERT_EQ(RunCommand("convert -size 12x9 xc:red -size 5x7 xc:lime -size 8x8 xc:blue " + tiff), 0);
  std::string listing;
  ASSERT_EQ(RunCommand(std::string(TESS_ROUNDTRIP) + " --list " + tiff, &listing), 0) << listing;
  // Every page, each at its own size.
  EXPECT_NE(listing.find("0 12 9 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("1 5 7 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("2 8 8 "), std::string::npos) << listing;
  // A bitmap named as an icon converts whole.
  WriteBytes(dir.File("b.ico"), SmallBmp());
  ASSERT_EQ(RunCommand(std::string(TESS_ROUNDTRIP) + " " + dir.File("b.ico") + " " + dir.File("b.png")), 0);
  EXPECT_EQ(ReadPng(ReadBytes(dir.File("b.png")).data(), ReadBytes(dir.File("b.png")).size()).Width(), 6);
}
