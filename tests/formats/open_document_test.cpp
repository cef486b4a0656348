// The open road: which reader takes a file (its name, its first bytes, its content), the icon
// chooser of libraries, and damage told once; and tess-roundtrip on the same road.

#include "formats/open_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/icon_library.h"
#include "icon_fixtures.h"
#include "platform/messages.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A reader for a made-up extension, doing what the test tells it.
class TScriptedFormat : public TFileFormat {
 public:
  using ReadFn = std::function<TFormatReadResult(TImageDocument&)>;
  TScriptedFormat(std::string ext, ReadFn read) : ext_(std::move(ext)), read_(std::move(read)) {}
  std::string Name() const override { return "Scripted" + ext_; }
  std::string Description() const override { return "Scripted"; }
  std::vector<std::string> Extensions() const override { return {ext_}; }
  unsigned Capabilities() const override { return fcRead; }
  TFormatReadResult Read(TImageDocument& doc, const std::string&, const TFormatReadRequest&) const override {
    return read_(doc);
  }

 private:
  std::string ext_;
  ReadFn read_;
};

// Reads one image of the given side and says whether it got all of the file.
TScriptedFormat::ReadFn ReadsOne(int side, bool damaged) {
  return [=](TImageDocument& doc) {
    doc.Images.Append(doc.MakeRecord(side, side, 32));
    return TFormatReadResult{1, damaged, damaged ? "scripted: cut short" : "", damaged ? "cut short" : ""};
  };
}

// Reads nothing yet claims success in part, as an icon reader handed a PNG once did.
TFormatReadResult ReadsNothingDamaged(TImageDocument&) {
  return {0, true, "favicon.ico: not an icon or cursor file (0 of 0 images read)", "not an icon"};
}

TFormatReadResult Refuses(TImageDocument&) { throw Exception("Unable to open: scripted refusal."); }

std::vector<uint8_t> SmallPng() {
  std::vector<uint32_t> argb(8 * 8, 0x80336699u);
  return fixtures::PngBytes(8, 8, argb);
}

TEST(OpenDocumentFile, TheReaderIsChosenByNameThenByContent) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* ext;                 // the scripted format's extension
    TScriptedFormat::ReadFn reader;  // nullptr: the built-in format of the name reads
    bool png;                        // the bytes are a PNG (else junk no signature names)
    int side;                        // of the one image read; 0: the open fails
    bool damaged;
    const char* error;  // part of the error when it fails
  } cases[] = {
      // A reader that reports damage instead of refusing must not win over the content's.
      {"a.ico", ".ICO", ReadsNothingDamaged, true, 8, false, ""},
      {"b.qqz", ".QQZ", ReadsOne(2, true), true, 8, false, ""},
      {"c.qqz", ".QQZ", Refuses, true, 8, false, ""},
      // A format without a signature reads its own files, whatever they start with.
      {"d.qqz", ".QQZ", ReadsOne(2, false), true, 2, false, ""},
      // Nobody else knows the bytes: the name's reader answers, damaged or refusing.
      {"e.qqz", ".QQZ", ReadsOne(2, true), false, 2, true, ""},
      {"f.qqz", ".QQZ", Refuses, false, 0, false, "scripted refusal"},
      // The icon reader's own error when a PNG signature leads only to junk.
      {"g.ico", nullptr, nullptr, true, 0, false, "not an icon or cursor file"},
      // No reader knows the name: the refusal names the file and says so.
      {"h.zzq", nullptr, nullptr, false, 0, false, "Unable to open h.zzq: files of this kind cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TFormatRegistration> scripted;
    if (c.reader) scripted.emplace(std::make_unique<TScriptedFormat>(c.ext, c.reader));
    const std::string file = dir.File(c.name);
    std::vector<uint8_t> bytes = c.png ? SmallPng() : std::vector<uint8_t>(64, 0x5A);
    if (c.png && c.side == 0) bytes.resize(20);  // the signature and part of a header
    WriteBytes(file, bytes);
    ScriptedMessages messages;
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    TOpenRequest request;
    request.Messages = &messages;
    TOpenResult opened;
    try {
      opened = OpenDocumentFile(doc, file, request);
      if (c.side == 0) ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
      if (c.side != 0) ADD_FAILURE() << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      continue;
    }
    if (c.side == 0) continue;
    ASSERT_EQ(doc.ImageCount(), 1);  // nothing of a reader that lost stays behind
    EXPECT_EQ(doc.Images.Head()->Image.Width(), c.side);
    ASSERT_NE(opened.Format, nullptr);
    EXPECT_EQ(opened.Format->Name() == "PNG", c.side == 8) << opened.Format->Name();
    EXPECT_EQ(opened.Read.Damaged, c.damaged);
    // Damage is told once, by the road, as an error.
    ASSERT_EQ(messages.alerts.size(), c.damaged ? 1u : 0u);
    if (c.damaged) EXPECT_EQ(messages.alerts[0].caption, "Error");
  }
}

// An icon library of three one-image groups (16, 32 and 48 pixels).
std::string MakeLibrary(const TempDir& dir) {
  std::vector<LibraryImage> images;
  for (int k = 0; k < 3; ++k) {
    const int side = 16 * (k + 1);
    fixtures::BmpImage bmp(side, side, 32);
    bmp.pixels.assign(size_t(side) * side, 0xFF000000u | uint32_t(k * 40));
    LibraryImage li;
    li.data = bmp.Bytes();
    li.width = li.height = side;
    li.colors = 32;
    li.bitCount = 32;
    li.groupKey = k;
    li.name = "I" + std::to_string(k);
    images.push_back(std::move(li));
  }
  const std::string lib = dir.File("set.icl");
  WriteBytes(lib, BuildDocumentLibrary(images));
  return lib;
}

class TFakeChooser : public TIconChooser {
 public:
  std::vector<int> Answer;
  std::vector<std::string> Asked;
  std::vector<int> ChooseIcons(const std::string& file) override {
    Asked.push_back(file);
    return Answer;
  }
};

TEST(OpenDocumentFile, LibrariesAskTheChooserUnlessAnIconWasNamed) {
  TempDir dir;
  const std::string lib = MakeLibrary(dir);
  struct Case {
    const char* name;
    std::vector<int> indices;
    bool withChooser;
    std::vector<int> answer;
    bool asked;
    std::vector<int> widths;  // empty: cancelled
  } cases[] = {
      {"one picked", {-1}, true, {1}, true, {32}},          {"all picked", {}, true, {-1}, true, {16, 32, 48}},
      {"cancelled", {-1, -1}, true, {}, true, {}},          {"named group", {2, -1}, true, {0}, false, {48}},
      {"no chooser", {-1}, false, {}, false, {16, 32, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeChooser chooser;
    chooser.Answer = c.answer;
    ScriptedMessages messages;
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    TOpenRequest request;
    request.Indices = c.indices;
    request.Chooser = c.withChooser ? &chooser : nullptr;
    const TOpenResult opened = OpenDocumentFile(doc, lib, request);
    EXPECT_EQ(chooser.Asked, c.asked ? std::vector<std::string>{lib} : std::vector<std::string>{});
    EXPECT_EQ(opened.Cancelled, c.widths.empty());
    std::vector<int> widths;
    for (const auto& img : doc.Images) widths.push_back(img->Image.Width());
    EXPECT_EQ(widths, c.widths);
    if (!c.widths.empty()) {
      EXPECT_EQ(doc.DocKind, dkLibrary);
      EXPECT_EQ(opened.Mru, mruLibraries);
    }
    EXPECT_TRUE(messages.alerts.empty());
  }
}

TEST(OpenDocumentFile, TessRoundtripOpensPicturesNamedLikeIconsWithEveryPixel) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  struct Case {
    const char* name;
    const char* format;  // Pillow's; nullptr: junk bytes
    const char* saveArgs;
    bool exactColourWhereClear;  // also the colour of fully transparent pixels
  } cases[] = {
      {"favicon.ico", "PNG", "", true},                                     // a PNG named like an icon
      {"real.ico", "ICO", "bitmap_format='bmp', sizes=[(32, 32)]", false},  // a real icon, 32-bit bitmap
      {"garbage.ico", nullptr, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(c.name);
    const std::string out = dir.File(std::string(c.name) + ".png");
    std::string output;
    if (c.format == nullptr) {
      WriteBytes(file, std::vector<uint8_t>(200, 0x5A));
      EXPECT_EQ(RunCommand(Quote(tool) + " " + Quote(file) + " " + Quote(out) + " 2>&1", &output), 1);
      EXPECT_EQ(output,
                std::string("tess-roundtrip: ") + c.name + ": not an icon or cursor file (0 of 0 images read)\n");
      continue;
    }
    const TPilPicture made = SavePilPicture(file, c.format, c.saveArgs);
    ASSERT_TRUE(made.Error.empty()) << made.Error;
    ASSERT_EQ(RunCommand(Quote(tool) + " " + Quote(file) + " " + Quote(out) + " 2>&1", &output), 0) << output;
    const TPilPicture back = DecodeWithPil(out);
    ASSERT_TRUE(back.Error.empty()) << back.Error;
    int differing = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const TColor32 want = made.Rgba.Pixel(x, y), got = back.Rgba.Pixel(x, y);
        const bool same = AlphaOf(want) == 0 && !c.exactColourWhereClear ? AlphaOf(got) == 0 : want == got;
        if (!same && differing++ < 5)
          ADD_FAILURE() << x << "," << y << std::hex << ": Pillow " << want << " ours " << got;
      }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
