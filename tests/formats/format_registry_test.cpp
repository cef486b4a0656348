#include "formats/format_registry.h"

#include <gtest/gtest.h>

#include "formats/format_services.h"
#include "formats/imageio_bridge.h"
#include "formats/skin_format.h"
#include "icon_fixtures.h"
#include "platform/binary_file.h"
#include "tests/support/test_support.h"

namespace {

// Every extension Open and Save know, in any case, finds its format with what it can do.
TEST(FormatRegistry, ExtensionsFindTheirFormatsWithoutRegardToCase) {
  struct Case {
    const char* file;
    const char* format;  // nullptr: none
    unsigned can;
    TMruList mru;
  } cases[] = {
      {"a.ico", "ICO", fcRead | fcWrite | fcMultiImage, mruImages},
      {"/x.y/B.CuR", "ICO", fcRead | fcWrite, mruImages},
      {"c.ANI", "ANI", fcRead | fcWrite | fcAnimation, mruImages},
      {"d.icl", "ICL", fcRead | fcWrite | fcIconGroups, mruLibraries},
      {"e.Nil", "ICL", fcRead | fcIconGroups, mruLibraries},
      {"f.cul", "ICL", fcRead | fcWrite, mruLibraries},
      {"g.exe", "Module", fcRead | fcIconGroups, mruImages},
      {"h.DLL", "Module", fcRead, mruLibraries},
      {"i.skl", "Module", fcRead, mruImages},
      {"j.png", "PNG", fcRead | fcWrite | fcPicture, mruImages},
      {"k.jpeg", "JPEG", fcRead | fcWrite, mruImages},
      {"l.gif", "GIF", fcRead | fcAnimation, mruImages},
      {"m.ppm", "PNM", fcRead | fcWrite, mruImages},
      {"n.rle", "BMP", fcRead, mruImages},
      {"o.emf", "EMF", fcWrite | fcPicture, mruImages},
      {"p.tga", "TGA", fcRead, mruImages},
      {"s.Skn", "SKN", fcWrite | fcPicture, mruImages},
      {"q.targa", nullptr, 0, mruImages},
      {"r.doc", nullptr, 0, mruImages},
      {"t.txt", "Palm", fcRead | fcWrite, mruImages},
      {"u.Xbm", "XBM", fcRead | fcWrite, mruImages},
      {"v.os2", "OS/2", fcRead | fcMultiImage, mruImages},
      {"noextension", nullptr, 0, mruImages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TFileFormat* format = TFormatRegistry::Instance().ForFile(c.file);
    if (c.format == nullptr) {
      EXPECT_EQ(format, nullptr);
      continue;
    }
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Name(), c.format);
    EXPECT_TRUE(format->Can(c.can));
    EXPECT_EQ(format->Mru(c.file), c.mru);
  }
  EXPECT_FALSE(TFormatRegistry::Instance().ForFile("x.exe")->Can(fcWrite));
  // Metafiles are read by the metafile player beside the image I/O layer, which only writes them.
  EXPECT_TRUE(TFormatRegistry::Instance().ForFile("x.emf")->Can(fcRead));
  EXPECT_FALSE(TFormatRegistry::Instance().ForFile("x.skn")->Can(fcRead));
}

// A picture codec's row in the image I/O layer's table is all it takes to be opened and saved.
TEST(FormatRegistry, EveryPictureTypeOfTheImageLayerIsAFormat) {
  for (const ImageFileType& type : ImageFileTypes()) {
    SCOPED_TRACE(type.name);
    const TFileFormat* format = TFormatRegistry::Instance().ForExtension(type.extensions.front());
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Name(), type.name);
    // Metafiles and WordPerfect drawings are read beside the layer, which only writes them.
    const bool played = type.name == "WMF" || type.name == "EMF" || type.name == "WPG";
    EXPECT_EQ(format->Can(fcRead), type.read != nullptr || played);
    EXPECT_EQ(format->Can(fcWrite), type.write != nullptr);
  }
}

TEST(FormatRegistry, ModuleExtensionsAndFilters) {
  EXPECT_EQ(ModuleExtensions(), (std::vector<std::string>{".EXE", ".DLL", ".OCX", ".CPL", ".VBX", ".DRV", ".SKL"}));
  for (const char* file : {"a.exe", "B.Dll", "c.ocx", "d.CPL", "e.vbx", "f.drv", "g.skl"})
    EXPECT_TRUE(IsModuleFile(file)) << file;
  for (const char* file : {"a.ico", "exe", "a.exe.bak"}) EXPECT_FALSE(IsModuleFile(file)) << file;
  const std::string writable = TFormatRegistry::Instance().Filter(fcWrite | fcMultiImage);
  EXPECT_NE(writable.find("Icon File (ICO)|*.ICO;*.CUR"), std::string::npos) << writable;
  EXPECT_EQ(writable.find("System files"), std::string::npos) << writable;
}

// A format added for a while takes over its extensions and gives them back when it goes.
class Stand : public TFileFormat {
 public:
  std::string Name() const override { return "Stand"; }
  std::string Description() const override { return "Stand-in"; }
  std::vector<std::string> Extensions() const override { return {".PNG", ".ZZZ"}; }
  unsigned Capabilities() const override { return fcRead; }
};

TEST(FormatRegistry, ScopedRegistrationTakesOverAndGivesBack) {
  {
    TFormatRegistration stand(std::make_unique<Stand>());
    EXPECT_EQ(TFormatRegistry::Instance().ForFile("a.png")->Name(), "Stand");
    EXPECT_EQ(TFormatRegistry::Instance().ForFile("a.zzz")->Name(), "Stand");
    // The base class refuses what the format did not implement.
    TImageDocument doc;
    EXPECT_THROW(TFormatRegistry::Instance().ForFile("a.zzz")->Write(doc, "a.zzz"), Exception);
  }
  EXPECT_EQ(TFormatRegistry::Instance().ForFile("a.png")->Name(), "PNG");
  EXPECT_EQ(TFormatRegistry::Instance().ForFile("a.zzz"), nullptr);
}

// The first bytes of a file name the reader that knows them; bytes of no known format, or too
// few to tell, name none.
TEST(FormatRegistry, ContentFindsTheReaderOfItsSignature) {
  struct Case {
    std::string bytes;
    const char* format;  // nullptr: none
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n\0\0", 10), "PNG"},
      {"GIF89a..", "GIF"},
      {"GIF87a..", "GIF"},
      {"\xff\xd8\xff\xe0", "JPEG"},
      {std::string("II*\0\x08\0", 6), "TIFF"},
      {std::string("MM\0*\0\0", 6), "TIFF"},
      {"BM......", "BMP"},
      {std::string("\0\0\1\0\1\0", 6), "ICO"},
      {std::string("\0\0\2\0\1\0", 6), "ICO"},  // the icon format reads cursors too
      {std::string("RIFF\0\0\0\0ACON", 12), "ANI"},
      {std::string("RIFF\0\0\0\0WAVE", 12), nullptr},
      {std::string("JUNKJUNKACON", 12), nullptr},
      {"\x89PN", nullptr},
      {"plain text", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const TFileFormat* f =
        TFormatRegistry::Instance().ForContent(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    if (c.format == nullptr) {
      EXPECT_EQ(f, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      EXPECT_TRUE(f->Can(fcRead));
      EXPECT_EQ(f->Name(), c.format);
    }
  }
}

// Writing through the registry and reading back: a two-image cursor keeps both hot spots.
TEST(FormatRegistry, CursorWrittenAndReadBackThroughTheRegistry) {
  TempDir dir;
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  tMultiRec* a = doc.Images.Append(fixtures::PatternRecord(16, 16, 16, 1));
  a->HotSpotX = 2;
  tMultiRec* b = doc.Images.Append(fixtures::PatternRecord(32, 32, 32, 2));
  b->HotSpotY = 31;
  const std::string file = dir.File("two.cur");
  TFormatRegistry::Instance().ForFile(file)->Write(doc, file);
  TImageDocument back(services);
  TFormatReadResult result = TFormatRegistry::Instance().ForFile(file)->Read(back, file, {});
  EXPECT_FALSE(result.Damaged);
  ASSERT_EQ(back.ImageCount(), 2);
  EXPECT_EQ(back.Images[0]->HotSpotX, 2);
  EXPECT_EQ(back.Images[1]->HotSpotY, 31);
  EXPECT_EQ(back.DocKind, dkIcon);
  EXPECT_THROW(TFormatRegistry::Instance().ForFile("x.ico")->Read(back, dir.File("missing.ico"), {}), std::exception);
}

// The images picked in an open dialog's tiles: only those open, in file order; no pick, or
// picks that name no image, open them all.
TEST(FormatRegistry, IconReadKeepsOnlyThePickedImages) {
  TempDir dir;
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  for (int size : {16, 20, 24, 32, 48}) doc.Images.Append(fixtures::PatternRecord(size, size, 256, size));
  const std::string file = dir.File("five.ico");
  TFormatRegistry::Instance().ForFile(file)->Write(doc, file);
  const struct {
    std::vector<int> indices;
    std::vector<int> widths;
  } cases[] = {{{1, 3, -1}, {20, 32}},     {{3, 1, -1}, {20, 32}},          {{0, -1, 4}, {16}},
               {{}, {16, 20, 24, 32, 48}}, {{-1, 2}, {16, 20, 24, 32, 48}}, {{9, -1}, {16, 20, 24, 32, 48}}};
  for (const auto& c : cases) {
    TImageDocument back(services);
    TFormatReadRequest request;
    request.Indices = c.indices;
    const TFormatReadResult result = TFormatRegistry::Instance().ForFile(file)->Read(back, file, request);
    std::vector<int> widths;
    for (int i = 0; i < back.ImageCount(); ++i) widths.push_back(back.Images[i]->Width);
    EXPECT_EQ(widths, c.widths) << ::testing::PrintToString(c.indices);
    EXPECT_EQ(result.ImagesRead, back.ImageCount());
    EXPECT_EQ(back.CurrentIndex(), 0);
  }
}

// A skin is its picture's BMP file in one raw deflate stream.
TEST(FormatRegistry, SkinIsTheBitmapFileDeflated) {
  TempDir dir;
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  doc.Images.Append(fixtures::PatternRecord(20, 12, 257, 3));
  const std::string file = dir.File("look.skn");
  TFormatRegistry::Instance().ForFile(file)->Write(doc, file);
  const std::vector<uint8_t> skin = ReadFileBytes(file);
  const std::vector<uint8_t> bmp = EncodeImage(DocumentToRasterImage(doc, file), ".BMP");
  const std::vector<uint8_t> inflated = InflateRaw(skin, bmp.size() + 16);
  EXPECT_EQ(inflated, bmp);
  EXPECT_EQ(EncodeSkin(DocumentToRasterImage(doc, file)), skin);
}

}  // namespace
