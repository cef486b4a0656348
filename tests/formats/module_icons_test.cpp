// Icons of executables and libraries in a document: loading with progress and choice, writing
// libraries that other tools read, and writing an edited icon back into a DLL in place.

#include "formats/module_icons.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/format_registry.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/resource_file.h"
#include "platform/byte_order.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/module_fixtures.h"
#include "tests/platform/file_size_limit.h"
#include "tests/support/test_support.h"

namespace {

// The pattern of make_test_icons.py.
TColor32 ExpectedPixel(int x, int y, int bits) {
  int r, g, b, a;
  if (bits <= 8) {
    const int i = (x + 2 * y) % (1 << bits);
    r = (i * 37) % 256, g = (i * 91) % 256, b = (i * 53) % 256;
  } else {
    r = (x * 8) % 256, g = (y * 8) % 256, b = (x + y) % 256;
  }
  a = bits == 32 ? (x * 16 + y) % 256 : ((x + y) % 7 == 0 ? 0 : 255);
  return MakeColor32(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                     static_cast<uint8_t>(a));
}

// Visible pixels match exactly; transparent ones only need alpha 0.
void ExpectPattern(const tMultiRec& r, int bits) {
  int wrong = 0;
  for (int y = 0; y < r.Height; ++y)
    for (int x = 0; x < r.Width; ++x) {
      const TColor32 want = ExpectedPixel(x, y, bits), got = r.Image.Pixel(x, y);
      // Alpha 1 marks a masked pixel that inverts the screen; it is transparent too.
      const bool ok = AlphaOf(want) == 0 ? AlphaOf(got) <= 1 : got == want;
      if (!ok && ++wrong < 4)
        ADD_FAILURE() << r.Width << "x" << r.Height << " at " << x << "," << y << std::hex << " got " << got << " want "
                      << want;
    }
  EXPECT_EQ(wrong, 0);
}

struct Expected {
  int w, h, colors, bits;
};
// The images of the test DLL in group order: MAINICON, ZED, 1, 7.
const Expected kImages[] = {{32, 32, 32, 32}, {16, 16, 256, 8},  {16, 16, 16, 4},    {32, 32, 256, 8},
                            {32, 32, 2, 1},   {48, 48, 257, 24}, {256, 256, 32, 32}, {32, 32, 32, 32}};

class ModuleIcons : public ::testing::TestWithParam<bool> {
 protected:
  std::string Dll() const { return GetParam() ? BuiltTestModules().dll64 : BuiltTestModules().dll32; }
  TStandaloneFormatServices services;
};

TEST_P(ModuleIcons, LoadsEveryImageOfEveryGroup) {
  REQUIRE_MODULE_TOOLS();
  ScriptedMessages messages;
  TImageDocument doc(services);
  const ModuleLoadResult result = LoadIconsFromModule(doc, Dll(), {-1}, messages);
  EXPECT_TRUE(result.problem.empty()) << result.problem;
  EXPECT_TRUE(messages.alerts.empty());
  ASSERT_EQ(doc.ImageCount(), 8);
  EXPECT_EQ(doc.DocKind, dkLibrary);
  EXPECT_EQ(doc.FileName, Dll());
  EXPECT_EQ(result.maxWidth, 256);
  int i = 0;
  for (tMultiRec* r = doc.Images.Head(); r; r = r->Next, ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r->Width, kImages[i].w);
    EXPECT_EQ(r->Height, kImages[i].h);
    EXPECT_EQ(r->Colors, kImages[i].colors);
    EXPECT_EQ(r->GroupIndex, i);
    EXPECT_EQ(r->Name, "Untitled");
    EXPECT_EQ(r->Position, i + 1);
    EXPECT_EQ(r->Selected, i == 0 ? 1 : 0);
    ExpectPattern(*r, kImages[i].bits);
  }
  // Images of one group share its UniqueId, other groups differ.
  EXPECT_EQ(doc.Images.At(2)->UniqueId, doc.Images.At(5)->UniqueId);
  EXPECT_NE(doc.Images.At(1)->UniqueId, doc.Images.At(2)->UniqueId);
  EXPECT_EQ(doc.Images.At(6)->UniqueId, doc.Images.At(7)->UniqueId);
  ASSERT_EQ(messages.progress.size(), 1u);
  EXPECT_EQ(messages.progress[0]->maximum, 4);
  EXPECT_EQ(messages.progress[0]->statuses.front(), "Loading Icon 1");
  EXPECT_TRUE(messages.progress[0]->finished);
}

TEST_P(ModuleIcons, StopKeepsTheImagesRead) {
  REQUIRE_MODULE_TOOLS();
  ScriptedMessages messages;
  messages.cancelAfterSteps = 2;
  TImageDocument doc(services);
  const ModuleLoadResult result = LoadIconsFromModule(doc, Dll(), {}, messages);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(doc.ImageCount(), 2);  // MAINICON and ZED
  EXPECT_EQ(doc.DocKind, dkLibrary);
}

TEST_P(ModuleIcons, ChoiceOfImages) {
  REQUIRE_MODULE_TOOLS();
  ScriptedMessages messages;
  struct {
    std::vector<int> choice;
    std::vector<int> images;
  } cases[] = {{{1, 3}, {1, 3}}, {{3, 1}, {3}}, {{7}, {7}}, {{0, 5, 6}, {0, 5, 6}}};
  for (const auto& c : cases) {
    TImageDocument doc(services);
    LoadIconsFromModule(doc, Dll(), c.choice, messages);
    std::vector<int> got;
    doc.Images.ForEach([&](const tMultiRec& r) { got.push_back(r.GroupIndex); });
    EXPECT_EQ(got, c.images);
  }
}

// With every image taken, the images of the groups to come are decoded side by side; what
// they give must be what reading each in its turn gives (an explicit choice of every image is
// read in turn): the same images, the same bytes kept, the same damage reported.
TEST_P(ModuleIcons, ImagesDecodedSideBySideAreThoseDecodedInTurn) {
  REQUIRE_MODULE_TOOLS();
  TempDir dir;
  std::vector<uint8_t> damaged = ReadBytes(Dll());
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const auto png = std::search(damaged.begin(), damaged.end(), std::begin(signature), std::end(signature));
  ASSERT_NE(png, damaged.end());
  png[60] ^= 0x55;  // inside the pixel data: its chunk's check fails
  WriteBytes(dir.File("damaged.dll"), damaged);
  // More images than are decoded ahead at once: 300 groups, PNG images among them.
  std::string rc;
  for (const char* icon : {"multi.ico", "large.ico"})
    std::filesystem::copy_file(BuiltTestModules().folder + "/" + icon, dir.File(icon));
  for (int g = 1; g <= 300; ++g) rc += std::to_string(g) + (g % 2 ? " ICON \"multi.ico\"\n" : " ICON \"large.ico\"\n");
  ASSERT_EQ(BuildDll(dir.Path(), rc, dir.File("many.dll"), GetParam()), "");
  for (const std::string& file : {Dll(), dir.File("damaged.dll"), dir.File("many.dll")}) {
    SCOPED_TRACE(file);
    ScriptedMessages aheadMessages, inTurnMessages;
    TImageDocument ahead(services), inTurn(services);
    const ModuleLoadResult a = LoadIconsFromModule(ahead, file, {-1}, aheadMessages);
    std::vector<int> every(static_cast<size_t>(a.imagesOffered));
    for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
    const ModuleLoadResult b = LoadIconsFromModule(inTurn, file, every, inTurnMessages);
    EXPECT_EQ(a.imagesRead, b.imagesRead);
    EXPECT_EQ(a.problem, b.problem);
    ASSERT_EQ(aheadMessages.alerts.size(), inTurnMessages.alerts.size());
    for (size_t i = 0; i < aheadMessages.alerts.size(); ++i)
      EXPECT_EQ(aheadMessages.alerts[i].text, inTurnMessages.alerts[i].text);
    ASSERT_EQ(ahead.ImageCount(), inTurn.ImageCount());
    for (int i = 0; i < ahead.ImageCount(); ++i) {
      SCOPED_TRACE("image " + std::to_string(i));
      fixtures::ExpectSameRecord(*ahead.Images.At(i), *inTurn.Images.At(i));
    }
    if (ahead.ImageCount() == 0) continue;
    WriteIconFile(ahead, dir.File("ahead.ico"));
    WriteIconFile(inTurn, dir.File("in_turn.ico"));
    EXPECT_EQ(ReadBytes(dir.File("ahead.ico")), ReadBytes(dir.File("in_turn.ico")));
  }
}

INSTANTIATE_TEST_SUITE_P(Bits, ModuleIcons, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("Pe64") : std::string("Pe32"); });

// A DLL with one 256 x 256 monochrome icon (16 KB stored, 256 KB decoded) and one group whose
// entries all name it.
std::string BuildAliasedIconDll(const TempDir& dir, uint16_t entries) {
  std::vector<uint8_t> icon(40 + 8 + 2 * 32 * 256, 0);
  const uint8_t header[] = {40, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 0, 1};  // 256 x 512, 1 plane, 1 bit
  std::copy(std::begin(header), std::end(header), icon.begin());
  for (size_t i = 48; i < 48 + 32 * 256; i += 3) icon[i] = 0x5A;
  std::vector<uint8_t> group = {0, 0, 1, 0, static_cast<uint8_t>(entries), static_cast<uint8_t>(entries >> 8)};
  for (int k = 0; k < entries; ++k) {
    const uint8_t entry[14] = {
        0, 0, 2, 0, 1, 0, 1, 0, static_cast<uint8_t>(icon.size()), static_cast<uint8_t>(icon.size() >> 8), 0, 0, 1, 0};
    group.insert(group.end(), std::begin(entry), std::end(entry));
  }
  WriteBytes(dir.File("icon.bin"), icon);
  WriteBytes(dir.File("group.bin"), group);
  const std::string dll = dir.File("aliased.dll");
  const std::string error = BuildDll(dir.Path(), "1 3 \"icon.bin\"\n1 14 \"group.bin\"\n", dll, true);
  EXPECT_EQ(error, "");
  return dll;
}

// Entries naming one icon decode it once; each still becomes a record of its own, and all of
// them count against the file's memory budget, so 65,535 entries are refused, not read.
TEST(ModuleIconBudget, EntriesNamingOneIconShareItsDecodingAndTheBudget) {
  REQUIRE_MODULE_TOOLS();
  TStandaloneFormatServices services;
  TempDir dir;
  {
    ScriptedMessages messages;
    TImageDocument doc(services);
    const ModuleLoadResult result = LoadIconsFromModule(doc, BuildAliasedIconDll(dir, 3), {-1}, messages);
    EXPECT_EQ(result.problem, "");
    ASSERT_EQ(doc.ImageCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(doc.Images.At(i)->Width, 256);
      EXPECT_EQ(doc.Images.At(i)->Colors, 2);
      EXPECT_EQ(doc.Images.At(i)->Image.Pixel(1, 255), doc.Images.At(0)->Image.Pixel(1, 255));
    }
    // Copies, not one shared bitmap.
    EXPECT_NE(&doc.Images.At(1)->Image, &doc.Images.At(2)->Image);
    doc.Images.At(1)->Image.SetPixel(1, 255, 0xFF112233);
    EXPECT_NE(doc.Images.At(2)->Image.Pixel(1, 255), 0xFF112233u);
  }
  {
    ScriptedMessages messages;
    TImageDocument doc(services);
    const ModuleLoadResult result = LoadIconsFromModule(doc, BuildAliasedIconDll(dir, 65535), {-1}, messages);
    const int fit = static_cast<int>(kMaxImageBytes / (256 * 256 * 4));
    EXPECT_NE(result.problem.find(ImageBudgetExceeded()), std::string::npos) << result.problem;  // refused
    EXPECT_EQ(result.imagesRead, fit);  // the images read before the limit stay
    EXPECT_EQ(doc.ImageCount(), fit);
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_NE(messages.alerts[0].text.find("aliased.dll: icon image " + std::to_string(fit + 1) +
                                           ": the images of "
                                           "the file need more than 256 MiB of memory"),
              std::string::npos)
        << messages.alerts[0].text;
    EXPECT_NE(messages.alerts[0].text.find("(" + std::to_string(fit) + " of 65535 images read)"), std::string::npos);
  }
  {
    // Opening the one group by its number reads the same way.
    TImageDocument doc(services);
    TFormatReadRequest request;
    request.Indices = {0};
    const std::string dll = dir.File("aliased.dll");
    const TFormatReadResult result = TFormatRegistry::Instance().ForFile(dll)->Read(doc, dll, request);
    EXPECT_TRUE(result.Damaged);
    EXPECT_NE(result.Problem.find(ImageBudgetExceeded()), std::string::npos) << result.Problem;
    EXPECT_EQ(doc.ImageCount(), static_cast<int>(kMaxImageBytes / (256 * 256 * 4)));
  }
}

// In a library whose icon resources all lie at one place, every image is that one image,
// each in a record of its own.
TEST(ModuleIconBudget, LibraryResourcesAtOnePlaceShareTheirDecoding) {
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  TImageDocument doc(services);
  for (int i = 0; i < 3; ++i) doc.Images.Append(fixtures::PatternRecord(16, 16, 16, i));
  TempDir dir;
  ASSERT_TRUE(WriteIconLibrary(doc, dir.File("same.icl"), {}, messages));
  auto bytes = ReadBytes(dir.File("same.icl"));
  // The resource table: the shift, then per type its id, count, 4 reserved bytes and 12 bytes
  // per resource (offset and length in units first).
  const uint32_t ne = GetLE32(&bytes[60]);
  size_t at = ne + GetLE16(&bytes[ne + 36]) + 2;
  while (GetLE16(&bytes[at]) != 0x8003) at += 8 + 12 * size_t{GetLE16(&bytes[at + 2])};
  ASSERT_EQ(GetLE16(&bytes[at + 2]), 3);
  for (size_t k = 1; k < 3; ++k) std::copy_n(&bytes[at + 8], 4, &bytes[at + 8 + 12 * k]);
  WriteBytes(dir.File("same.icl"), bytes);

  TImageDocument back(services);
  const ModuleLoadResult result = LoadIconsFromModule(back, dir.File("same.icl"), {-1}, messages);
  EXPECT_EQ(result.problem, "");
  ASSERT_EQ(back.ImageCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Images.At(i)->GroupIndex, i);
    EXPECT_EQ(back.Images.At(i)->Colors, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(back.Images.At(i)->Image.Pixel(x, y), back.Images.At(0)->Image.Pixel(x, y));
  }
  // The file really names one image three times: the second image written is gone.
  int differ = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) differ += back.Images.At(1)->Image.Pixel(x, y) != doc.Images.At(1)->Image.Pixel(x, y);
  EXPECT_GT(differ, 0);
}

// Damage is reported as damage in the named file: not as a failing disk ("Disk read error!")
// for tables that point past the end, nor as a lack of memory ("Can't allocate the DIB handle")
// for an image header claiming 60,000 x 60,000 pixels.
TEST(ModuleIconBudget, DamageIsReportedInTheUsersWords) {
  TStandaloneFormatServices services;
  TempDir dir;
  struct Case {
    std::string file;
    std::string text;
  };
  std::vector<Case> cases;
  {
    ScriptedMessages messages;
    TImageDocument doc(services);
    doc.Images.Append(fixtures::PatternRecord(16, 16, 16, 1));
    ASSERT_TRUE(WriteIconLibrary(doc, dir.File("cut.icl"), {}, messages));
    auto bytes = ReadBytes(dir.File("cut.icl"));
    const uint32_t ne = GetLE32(&bytes[60]);
    bytes.resize(ne + GetLE16(&bytes[ne + 36]) + 12);  // the resource table loses its end
    WriteBytes(dir.File("cut.icl"), bytes);
    std::filesystem::copy_file(dir.File("cut.icl"), dir.File("CUT.EXE"));
    cases.push_back(
        {dir.File("cut.icl"), "cut.icl: the file is damaged: its tables point past its end (0 of 0 images read)"});
    cases.push_back(
        {dir.File("CUT.EXE"), "CUT.EXE: the file is damaged: its tables point past its end (0 of 0 images read)"});
  }
  if (HaveProgram(kWindres) && BuiltTestModules().ok) {
    auto bytes = ReadBytes(BuildAliasedIconDll(dir, 1));
    const uint8_t header[] = {40, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 0, 1};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(header), std::end(header));
    ASSERT_NE(at, bytes.end());
    PutLE32(&*at + 4, 60000);
    PutLE32(&*at + 8, 120000);
    WriteBytes(dir.File("huge.dll"), bytes);
    cases.push_back(
        {dir.File("huge.dll"), "huge.dll: icon image 1: bad image size 60000 x 60000 (0 of 1 images read)"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScriptedMessages messages;
    TImageDocument doc(services);
    LoadIconsFromModule(doc, c.file, {-1}, messages);
    EXPECT_EQ(doc.ImageCount(), 0);
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].text, c.text);
  }
}

// Writes the pixels of the records as RGBA rows, for PIL to compare with.
void WriteRgba(const std::string& path, const tMultiRec& r) {
  std::ofstream out(path, std::ios::binary);
  for (int y = 0; y < r.Height; ++y)
    for (int x = 0; x < r.Width; ++x) {
      const TColor32 c = r.Image.Pixel(x, y);
      const char px[4] = {static_cast<char>(RedOf(c)), static_cast<char>(GreenOf(c)), static_cast<char>(BlueOf(c)),
                          static_cast<char>(AlphaOf(c))};
      out.write(px, 4);
    }
}

// A library written from a module's icons is listed by wrestool, its groups extracted by
// wrestool decode in PIL to our pixels, and it reads back with names and groups.
TEST(ModuleLibrary, WrittenLibraryReadsEverywhere) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  TImageDocument doc(services);
  LoadIconsFromModule(doc, BuiltTestModules().dll64, {-1}, messages);
  ASSERT_EQ(doc.ImageCount(), 8);
  // Names per group: MAINICON "Sun", ZED "Moon", group 1 "@" (no name), group 7 "Stars".
  const char* names[] = {"Sun", "Moon", "@", "@", "@", "@", "Stars", "Stars"};
  for (int i = 0; i < 8; ++i) doc.Images.At(i)->Name = names[i];
  doc.Modified = true;
  TempDir dir;
  const std::string path = dir.File("icons");
  std::string written;
  ASSERT_TRUE(WriteIconLibrary(doc, path, {}, messages, &written))
      << (messages.alerts.empty() ? "" : messages.alerts[0].text);
  EXPECT_EQ(written, path + ".ICL");
  EXPECT_EQ(doc.FileName, written);
  EXPECT_FALSE(doc.Modified);
  EXPECT_EQ(doc.Images.At(5)->GroupSize, 4);
  EXPECT_EQ(doc.Images.At(4)->GroupSize, 0);

  const int groupOf[] = {1, 2, 3, 3, 3, 3, 4, 4};
  TImageDocument back(services);
  const ModuleLoadResult result = LoadIconsFromModule(back, written, {-1}, messages);
  EXPECT_TRUE(result.problem.empty()) << result.problem;
  ASSERT_EQ(back.ImageCount(), 8);
  const char* readNames[] = {"Sun", "Moon", "Untitled", "Untitled", "Untitled", "Untitled", "Stars", "Stars"};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const tMultiRec& a = *doc.Images.At(i);
    const tMultiRec& b = *back.Images.At(i);
    EXPECT_EQ(b.Name, readNames[i]);
    EXPECT_EQ(b.GroupIndex, i);
    EXPECT_EQ(b.Width, a.Width);
    EXPECT_EQ(b.Colors, a.Colors);
    // An icon has no hot spot: the entry's planes and bit count are not read as one.
    EXPECT_EQ(b.HotSpotX, 0);
    EXPECT_EQ(b.HotSpotY, 0);
    // Monochrome images are written in black and white, the others keep their colours.
    for (int y = 0; a.Colors != 2 && y < a.Height; y += 3)
      for (int x = 0; x < a.Width; x += 3) {
        if (AlphaOf(a.Image.Pixel(x, y)) <= 1) {
          ASSERT_LE(AlphaOf(b.Image.Pixel(x, y)), 1);
        } else {
          ASSERT_EQ(b.Image.Pixel(x, y), a.Image.Pixel(x, y)) << x << "," << y;
        }
      }
    if (i > 0) {
      EXPECT_EQ(b.UniqueId == back.Images.At(i - 1)->UniqueId, groupOf[i] == groupOf[i - 1]);
    }
  }
  EXPECT_EQ(back.Images.At(3)->GroupEntryPos - back.Images.At(2)->GroupEntryPos, 14);

  // What other tools decode is what we read back.
  std::string out;
  ASSERT_EQ(RunCommand("wrestool -l '" + written + "'", &out), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 12) << out;
  ASSERT_EQ(RunCommand("cd '" + dir.Path() + "' && wrestool -x --type=14 -o . icons.ICL 2>/dev/null"), 0);
  // Group g of the library holds images first..first+k-1 of the document.
  std::string script = "from PIL import Image\nimport sys\nd = sys.argv[1]\n";
  for (int i = 0; i < 8; ++i) {
    const tMultiRec& r = *back.Images.At(i);
    WriteRgba(dir.File("img" + std::to_string(i) + ".rgba"), r);
    script += "a = Image.open(d + '/icons.ICL_14_" + std::to_string(groupOf[i]) + ".ico')\n";
    script += "f = [a.ico.frame(j) for j in range(len(a.ico.entry)) if a.ico.entry[j]['width'] == " +
              std::to_string(r.Width) + " and a.ico.entry[j]['bpp'] == " + std::to_string(BitsPerPixelOf(r.Colors)) +
              "][0].convert('RGBA')\n";
    script += "want = open(d + '/img" + std::to_string(i) + ".rgba', 'rb').read()\n";
    script += "got = f.tobytes()\n";
    script +=
        "bad = [p for p in range(0, len(want), 4) if (want[p+3] > 1 or got[p+3] > 1) and want[p:p+4] != "
        "got[p:p+4]]\n";
    script += "assert f.size == (" + std::to_string(r.Width) + ", " + std::to_string(r.Height) + ") and not bad, ('" +
              std::to_string(i) + "', len(bad))\n";
  }
  script += "print('ok')\n";
  WriteText(dir.File("check.py"), script);
  EXPECT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("check.py") + "' '" + dir.Path() + "' 2>&1", &out), 0)
      << out;
  EXPECT_EQ(out, "ok\n");
}

// The images of an icon file, each as the bytes its directory entry names.
std::vector<std::vector<uint8_t>> IconEntries(const std::vector<uint8_t>& file) {
  std::vector<std::vector<uint8_t>> entries;
  const size_t count = file.size() >= 6 ? GetLE16(file.data() + 4) : 0;
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
    const size_t size = GetLE32(file.data() + 6 + 16 * i + 8), offset = GetLE32(file.data() + 6 + 16 * i + 12);
    if (offset <= file.size() && size <= file.size() - offset)
      entries.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(offset),
                           file.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
  return entries;
}

// A module's icons written as an icon file keep their PNG images byte for byte: each is one
// of the images wrestool extracts.
TEST(ModuleIconFile, PngImagesAreCopiedAsStored) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  TImageDocument doc(services);
  LoadIconsFromModule(doc, BuiltTestModules().dll64, {-1}, messages);
  TempDir dir;
  WriteIconFile(doc, dir.File("all.ico"));
  ASSERT_EQ(RunCommand("cd '" + dir.Path() + "' && wrestool -x --type=14 -o . '" + BuiltTestModules().dll64 +
                       "' 2>/dev/null"),
            0);
  std::vector<std::vector<uint8_t>> extracted;
  for (const auto& file : std::filesystem::directory_iterator(dir.Path()))
    if (file.path().filename() != "all.ico")
      for (auto& entry : IconEntries(ReadBytes(file.path().string()))) extracted.push_back(std::move(entry));
  int pngs = 0;
  for (const std::vector<uint8_t>& entry : IconEntries(ReadBytes(dir.File("all.ico")))) {
    if (entry.size() < 8 || entry[1] != 'P' || entry[2] != 'N' || entry[3] != 'G') continue;
    ++pngs;
    EXPECT_NE(std::find(extracted.begin(), extracted.end(), entry), extracted.end()) << "PNG image " << pngs;
  }
  EXPECT_GE(pngs, 1);
}

TEST(ModuleLibrary, OtherFilesOfferedAsLibrariesAreRefusedWithAnAlert) {
  TStandaloneFormatServices services;
  TempDir dir;
  std::vector<uint8_t> pe(512, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[60] = 64;
  pe[64] = 'P';
  pe[65] = 'E';
  WriteBytes(dir.File("renamed.icl"), pe);
  WriteBytes(dir.File("text.icl"), std::vector<uint8_t>(100, 'x'));
  for (const char* name : {"renamed.icl", "text.icl"}) {
    ScriptedMessages messages;
    TImageDocument doc(services);
    LoadIconsFromModule(doc, dir.File(name), {-1}, messages);
    EXPECT_EQ(doc.ImageCount(), 0);
    ASSERT_EQ(messages.alerts.size(), 1u) << name;
    EXPECT_NE(messages.alerts[0].text.find("is not an icon library"), std::string::npos);
  }
}

// A damaged library keeps the images read before the damage and says so.
TEST(ModuleLibrary, PartialLoadIsReported) {
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  TImageDocument doc(services);
  for (int i = 0; i < 3; ++i) {
    auto r = fixtures::PatternRecord(16, 16, 16, i);
    r->Name = "N" + std::to_string(i);
    r->UniqueId = i + 1;
    doc.Images.Append(std::move(r));
  }
  TempDir dir;
  ASSERT_TRUE(WriteIconLibrary(doc, dir.File("d.icl"), {}, messages));
  auto bytes = ReadBytes(dir.File("d.icl"));
  bytes.resize(bytes.size() - 200);  // the last image loses its end
  WriteBytes(dir.File("d.icl"), bytes);
  TImageDocument back(services);
  const ModuleLoadResult result = LoadIconsFromModule(back, dir.File("d.icl"), {-1}, messages);
  EXPECT_EQ(result.imagesRead, 2);
  EXPECT_EQ(back.ImageCount(), 2);
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find("2 of 3 images read"), std::string::npos) << messages.alerts[0].text;
}

TEST(ModuleLibrary, RefusalsAndFailuresKeepTheOldFile) {
  TStandaloneFormatServices services;
  TempDir dir;
  const std::string path = dir.File("keep.icl");
  WriteText(path, "old library");
  {
    ScriptedMessages messages;
    TImageDocument doc(services);
    for (int i = 0; i < 256; ++i) doc.Images.Append(fixtures::PatternRecord(16, 16, 2, i));
    doc.Modified = true;
    EXPECT_FALSE(WriteIconLibrary(doc, path, {}, messages));
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_NE(messages.alerts[0].text.find("at most 255 images"), std::string::npos);
    EXPECT_TRUE(doc.Modified);
  }
  {
    // The user declines to replace the file.
    ScriptedMessages messages;
    messages.Answer(mrNo);
    TImageDocument doc(services);
    doc.Images.Append(fixtures::PatternRecord(16, 16, 16, 1));
    ModuleSaveSettings settings;
    settings.SavePrompt = true;
    EXPECT_FALSE(WriteIconLibrary(doc, path, settings, messages));
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "Replace existing: " + path + "?");
  }
  {
    // A folder cannot be written: the failure is shown, nothing is lost.
    ScriptedMessages messages;
    TImageDocument doc(services);
    doc.Images.Append(fixtures::PatternRecord(16, 16, 16, 1));
    doc.Modified = true;
    std::filesystem::create_directory(dir.File("folder.icl"));
    EXPECT_FALSE(WriteIconLibrary(doc, dir.File("folder.icl"), {}, messages));
    EXPECT_EQ(messages.alerts.size(), 1u);
    EXPECT_TRUE(doc.Modified);
  }
  EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'l', 'i', 'b', 'r', 'a', 'r', 'y'}));
}

TEST(ModuleIconRules, StoredColorCount) {
  auto header = [](uint16_t bits) {
    std::vector<uint8_t> h(40, 0);
    h[0] = 40;
    h[14] = static_cast<uint8_t>(bits);
    return h;
  };
  struct {
    uint8_t entry;
    uint16_t bits;
    int colors;
  } cases[] = {{4, 4, 16},   {8, 8, 256}, {24, 24, 257}, {16, 4, 16}, {0, 4, 16},    {0, 8, 256},
               {0, 24, 257}, {0, 32, 32}, {2, 1, 2},     {0, 1, 2},   {200, 8, 256}, {16, 32, 32}};
  for (const auto& c : cases)
    EXPECT_EQ(StoredIconColorCount(c.entry, header(c.bits)), c.colors) << int(c.entry) << " " << c.bits;
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(StoredIconColorCount(0, png), 32);
}

// A 16-bit NE program holds its icons the way a library does: a library renamed to ".EXE"
// is read through the resource reader and takes an edited icon in place.
TEST(ModuleIconRules, NeProgramsReadAndTakeIconsBack) {
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  TImageDocument doc(services);
  const int32_t codes[] = {16, 256, 32};
  for (int i = 0; i < 3; ++i) {
    auto r = fixtures::PatternRecord(32, 32, codes[i], i);
    r->UniqueId = i < 2 ? 7 : 8;
    r->Name = "Pair";
    doc.Images.Append(std::move(r));
  }
  TempDir dir;
  const std::string lib = dir.File("old.icl"), exe = dir.File("OLD.EXE");
  ASSERT_TRUE(WriteIconLibrary(doc, lib, {}, messages));
  std::filesystem::copy_file(lib, exe);
  // A ".NIL" library has no names.
  std::filesystem::copy_file(lib, dir.File("old.nil"));
  TImageDocument nil(services);
  LoadIconsFromModule(nil, dir.File("old.nil"), {-1}, messages);
  ASSERT_EQ(nil.ImageCount(), 3);
  EXPECT_EQ(nil.Images.At(0)->Name, "Untitled");

  TImageDocument program(services);
  const ModuleLoadResult result = LoadIconsFromModule(program, exe, {-1}, messages);
  EXPECT_TRUE(result.problem.empty()) << result.problem;
  ASSERT_EQ(program.ImageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(program.Images.At(i)->Colors, codes[i]);
  EXPECT_EQ(program.Images.At(0)->UniqueId, program.Images.At(1)->UniqueId);
  const auto before = ReadBytes(exe);
  tMultiRec* r = program.Images.At(2);
  fixtures::FillPattern(*r, 9);
  ModuleSaveSession session({}, messages);
  ASSERT_TRUE(ReplaceIconInModule(program, 2, session));
  const auto after = ReadBytes(exe);
  ASSERT_EQ(after.size(), before.size());
  TImageDocument back(services);
  LoadIconsFromModule(back, exe, {2}, messages);
  ASSERT_EQ(back.ImageCount(), 1);
  EXPECT_EQ(back.Images.Head()->Image.Pixel(5, 3), r->Image.Pixel(5, 3));
  EXPECT_NE(after, before);
}

#ifdef TESS_ROUNDTRIP
// The image counts of a module's icon groups in order, as wrestool lists them (a group
// resource is 6 bytes plus 14 per image).
std::vector<int> WrestoolGroupCounts(const std::string& file) {
  std::string out;
  EXPECT_EQ(RunCommand("wrestool -l --type=14 '" + file + "'", &out), 0) << out;
  std::vector<int> counts;
  for (size_t at = out.find("size="); at != std::string::npos; at = out.find("size=", at + 5))
    counts.push_back((std::stoi(out.substr(at + 5)) - 6) / 14);
  return counts;
}

// The test tool reads executables and libraries and writes libraries.
TEST(ModuleRoundTrip, ToolReadsModulesAndWritesLibraries) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  const std::string tool = TESS_ROUNDTRIP;
  TempDir dir;
  const std::string icl = dir.File("out.icl");
  std::string out;
  ASSERT_EQ(RunCommand("'" + tool + "' '" + BuiltTestModules().dll32 + "' '" + icl + "' 2>&1", &out), 0) << out;
  ASSERT_EQ(RunCommand("wrestool -l '" + icl + "'", &out), 0);
  // The groups of the program are the groups of the library: 4 groups of 8 icons.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 12) << out;
  const std::vector<int> groups = WrestoolGroupCounts(BuiltTestModules().dll32);
  EXPECT_EQ(groups, (std::vector<int>{1, 1, 4, 2}));
  EXPECT_EQ(WrestoolGroupCounts(icl), groups);
  // A library copied from that library keeps them too.
  ASSERT_EQ(RunCommand("'" + tool + "' '" + icl + "' '" + dir.File("copy.icl") + "' 2>&1", &out), 0) << out;
  EXPECT_EQ(WrestoolGroupCounts(dir.File("copy.icl")), groups);
  ASSERT_EQ(RunCommand("'" + tool + "' --list '" + icl + "'", &out), 0);
  // Read as Open reads a library: its icons have no hot spot.
  EXPECT_EQ(out.substr(0, out.find('\n')), "0 32 32 32 0 0");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8) << out;
  ASSERT_EQ(RunCommand("'" + tool + "' --list '" + BuiltTestModules().dll64 + "'", &out), 0);
  EXPECT_NE(out.find("6 256 256 32 0 0"), std::string::npos) << out;
  // Back to an icon file, and a damaged library is an error.
  ASSERT_EQ(RunCommand("'" + tool + "' '" + icl + "' '" + dir.File("one.ico") + "'"), 0);
  WriteBytes(dir.File("bad.icl"), std::vector<uint8_t>(200, 'x'));
  EXPECT_EQ(RunCommand("'" + tool + "' --list '" + dir.File("bad.icl") + "' 2>/dev/null"), 1);
}
#endif

// ---- Writing back into a module -------------------------------------------------------

class ReplaceIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram(kWindres) || !BuiltTestModules().ok) GTEST_SKIP() << "module tools missing";
    module = dir.File("Tools.dll");
    std::filesystem::copy_file(BuiltTestModules().dll64, module);
    original = ReadBytes(module);
    LoadIconsFromModule(doc, module, {-1}, messages);
    ASSERT_EQ(doc.ImageCount(), 8);
    settings.TempDir = dir.File("temp");
    std::filesystem::create_directory(settings.TempDir);
  }
  // The bytes that changed lie inside [position, position + size) of the icon with this id,
  // apart from the header's checksum of the whole file.
  void ExpectOnlyIconChanged(uint16_t id) {
    const auto now = ReadBytes(module);
    ASSERT_EQ(now.size(), original.size());
    TResourceFile res(module);
    const ResourceLocation at = res.IconAt(static_cast<uint16_t>(id - 1));
    const size_t checksum = GetLE32(&now[60]) + 24 + 64;
    size_t changed = 0;
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] == original[i] || (i >= checksum && i < checksum + 4)) continue;
      ++changed;
      ASSERT_TRUE(i >= at.position && i < at.position + at.size) << "byte " << i << " outside the icon";
    }
    EXPECT_GT(changed, 0u);
  }
  TempDir dir;
  std::string module;
  std::vector<uint8_t> original;
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  TImageDocument doc{services};
  ModuleSaveSettings settings;
};

TEST_F(ReplaceIcon, NewPixelsReachPefileAndWrestool) {
  REQUIRE_PROGRAM("wrestool");
  // Image 3 is the 32 x 32 256-colour image of group 1 (icon id 2 of the DLL); image 0 is
  // shown in the canvas and is edited there.
  tMultiRec* r = doc.Images.At(3);
  fixtures::FillPattern(*r, 5);
  // The writer keeps black and white at the ends of a 256-colour palette; leave those two
  // entries of the module's own palette unused so every pixel survives exactly.
  for (int y = 0; y < r->Height; ++y)
    for (int x = 0; x < r->Width; ++x) {
      const TColor32 c = r->Image.Pixel(x, y);
      if (c == r->Palette.Color32(0) || c == r->Palette.Color32(255)) r->Image.SetPixel(x, y, r->Palette.Color32(1));
    }
  r->Modified = 1;
  doc.Canvas.Clear(0xFF00FF00);  // all green, 32-bit image 0
  doc.Images.At(0)->Modified = 1;
  ModuleSaveSession session(settings, messages);
  ASSERT_TRUE(ReplaceIconInModule(doc, 3, session)) << (messages.alerts.empty() ? "" : messages.alerts[0].text);
  EXPECT_EQ(r->Modified, 0);
  EXPECT_TRUE(doc.Modified);  // image 0 is still to be written
  ExpectOnlyIconChanged(2);
  original = ReadBytes(module);
  ASSERT_TRUE(ReplaceIconInModule(doc, 0, session));
  EXPECT_FALSE(doc.Modified);
  // MAINICON's image: the id its group entry names.
  TResourceFile res(module);
  uint16_t mainId = 0;
  ASSERT_TRUE(res.Source().U16At(res.GroupIconAt(0).position + 6 + 12, mainId));
  ExpectOnlyIconChanged(mainId);

  // pefile reads the icon resources, PIL decodes them; wrestool's extraction agrees.
  WriteRgba(dir.File("want3.rgba"), *r);
  const std::string script = R"(
import io, struct, sys, pefile
from PIL import Image
d, module, ident3, ident0 = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
pe = pefile.PE(module)
def icon(ident):
    for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if t.id == 3:
            for e in t.directory.entries:
                if e.id == ident:
                    s = e.directory.entries[0].data.struct
                    return pe.get_data(s.OffsetToData, s.Size)
def decode(data):
    w, h2, bpp = struct.unpack_from('<iiH', data, 4)[0], struct.unpack_from('<i', data, 8)[0], struct.unpack_from('<H', data, 14)[0]
    ico = struct.pack('<HHHBBBBHHII', 0, 1, 1, w, h2 // 2, 0, 0, 1, bpp, len(data), 22) + data
    return Image.open(io.BytesIO(ico)).convert('RGBA')
want = open(d + '/want3.rgba', 'rb').read()
got = decode(icon(ident3)).tobytes()
bad = [p for p in range(0, len(want), 4) if (want[p+3] or got[p+3]) and want[p:p+4] != got[p:p+4]]
assert not bad, [(p // 4, want[p:p+4], got[p:p+4]) for p in bad]
g = decode(icon(ident0))
assert set(g.getdata()) == {(0, 255, 0, 255)}, set(g.getdata())
w = Image.open(d + '/Tools.dll_14_1.ico')
f = [w.ico.frame(j) for j in range(len(w.ico.entry)) if w.ico.entry[j]['bpp'] == 8][0].convert('RGBA').tobytes()
assert f == got
print('ok')
)";
  WriteText(dir.File("check.py"), script);
  ASSERT_EQ(RunCommand("cd '" + dir.Path() + "' && wrestool -x --type=14 --name=1 -o . Tools.dll"), 0);
  std::string out;
  EXPECT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("check.py") + "' '" + dir.Path() + "' '" + module +
                           "' 2 " + std::to_string(mainId) + " 2>&1",
                       &out),
            0)
      << out;
  EXPECT_EQ(out, "ok\n");
}

TEST_F(ReplaceIcon, MismatchesAreRefusedAndNothingIsWritten) {
  struct Case {
    int index;
    int colors, width;
    const char* text;
  } cases[] = {
      {3, 16, 32, "The icon must be in a 32x32x256 color format."},
      {2, 16, 24, "The icon must be in a 16x16x16 color format."},
      // Same size and depth, but the stored image is a PNG of a different length.
      {6, 32, 256, "Only an icon of exactly the stored size can be written back."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    messages.alerts.clear();
    tMultiRec* r = doc.Images.At(c.index);
    r->Colors = c.colors;
    if (c.width != r->Width) {
      r->Image.SetSize(c.width, r->Height);
      r->Width = c.width;
    }
    r->Modified = 1;
    doc.Modified = true;
    ModuleSaveSession session(settings, messages);
    EXPECT_FALSE(ReplaceIconInModule(doc, c.index, session));
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].caption, "Error Saving Icon");
    EXPECT_NE(messages.alerts[0].text.find(c.text), std::string::npos) << messages.alerts[0].text;
    EXPECT_EQ(r->Modified, 1);
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(ReadBytes(module), original);
  }
  // An index past the end writes and shows nothing.
  ModuleSaveSession session(settings, messages);
  messages.alerts.clear();
  EXPECT_FALSE(ReplaceIconInModule(doc, 8, session));
  EXPECT_TRUE(messages.alerts.empty());
}

TEST_F(ReplaceIcon, BackupHoldsTheOriginalAfterSeveralImages) {
  settings.SaveBackUp = true;
  for (int i : {2, 3, 4}) {
    fixtures::FillPattern(*doc.Images.At(i), i);
    doc.Images.At(i)->Modified = 1;
  }
  ModuleSaveSession session(settings, messages);
  for (int i : {2, 3, 4}) ASSERT_TRUE(ReplaceIconInModule(doc, i, session));
  EXPECT_EQ(session.BackupFile(), settings.TempDir + "/Backup of Tools.dll");
  EXPECT_EQ(ReadBytes(session.BackupFile()), original);
  EXPECT_NE(ReadBytes(module), original);
  EXPECT_EQ(ReadBytes(module).size(), original.size());
}

TEST_F(ReplaceIcon, LinkedModuleIsWrittenThroughTheLink) {
  const std::string link = dir.File("link.dll");
  std::filesystem::create_symlink(module, link);
  doc.FileName = link;
  fixtures::FillPattern(*doc.Images.At(4), 3);
  ModuleSaveSession session(settings, messages);
  ASSERT_TRUE(ReplaceIconInModule(doc, 4, session));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ExpectOnlyIconChanged(3);
}

TEST_F(ReplaceIcon, SaveAsExecutableWritesOnlyModifiedImages) {
  fixtures::FillPattern(*doc.Images.At(4), 9);  // 32 x 32 monochrome, icon id 3
  doc.Images.At(4)->Modified = 1;
  messages.Answer(mrYes);
  bool imageSave = false;
  SaveLibraryAs(doc, module, settings, messages, [&](const std::string&) { imageSave = true; });
  EXPECT_FALSE(imageSave);
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "Save Icon");
  ExpectOnlyIconChanged(3);
  // Declined: nothing happens.
  original = ReadBytes(module);
  fixtures::FillPattern(*doc.Images.At(4), 10);
  doc.Images.At(4)->Modified = 1;
  messages.Answer(mrNo);
  SaveLibraryAs(doc, module, settings, messages, [&](const std::string&) {});
  EXPECT_EQ(ReadBytes(module), original);
}

}  // namespace

namespace {

// The PE file's optional header checksum and what pefile computes for the file.
std::pair<std::string, std::string> PefileChecksums(const std::string& module) {
  std::string out;
  RunCommand(std::string(kPython) +
                 " -c \"import pefile, sys; p = pefile.PE(sys.argv[1]); "
                 "print(p.OPTIONAL_HEADER.CheckSum, p.generate_checksum())\" '" +
                 module + "' 2>&1",
             &out);
  const size_t blank = out.find(' ');
  if (blank == std::string::npos) return {out, ""};
  return {out.substr(0, blank), out.substr(blank + 1, out.find('\n') - blank - 1)};
}

// File position of a data directory entry (address, size) of a PE32 or PE32+ file.
size_t DataDirectoryAt(const std::vector<uint8_t>& pe, int index) {
  const size_t optional = GetLE32(&pe[60]) + 24;
  return optional + (GetLE16(&pe[optional]) == 0x20B ? 112 : 96) + 8 * static_cast<size_t>(index);
}

}  // namespace

TEST_F(ReplaceIcon, ThePeChecksumStaysTrueAndAbsentStaysAbsent) {
  const auto [stored, computed] = PefileChecksums(module);
  ASSERT_NE(stored, "0") << "the fixture should carry a checksum";
  ASSERT_EQ(stored, computed);
  const size_t field = GetLE32(&original[60]) + 24 + 64;
  for (const bool withChecksum : {true, false}) {
    SCOPED_TRACE(withChecksum);
    auto bytes = ReadBytes(module);
    if (!withChecksum) PutLE32(&bytes[field], 0);
    WriteBytes(module, bytes);
    tMultiRec* r = doc.Images.At(4);  // 32 x 32 monochrome, icon id 3
    fixtures::FillPattern(*r, withChecksum ? 11 : 12);
    r->Modified = 1;
    ModuleSaveSession session(settings, messages);
    ASSERT_TRUE(ReplaceIconInModule(doc, 4, session));
    ASSERT_NE(ReadBytes(module), bytes);
    const auto [after, expected] = PefileChecksums(module);
    if (withChecksum) {
      EXPECT_EQ(after, expected);
      EXPECT_NE(after, stored);
    } else {
      EXPECT_EQ(after, "0");
    }
  }
}

TEST_F(ReplaceIcon, ASignedModuleIsNamedInAWarningAndCancelWritesNothing) {
  // A certificate table at the end of the file, as signing tools append it.
  auto bytes = ReadBytes(module);
  const size_t entry = DataDirectoryAt(bytes, 4);
  PutLE32(&bytes[entry], static_cast<uint32_t>(bytes.size()));
  PutLE32(&bytes[entry + 4], 16);
  bytes.resize(bytes.size() + 16, 0x5A);
  WriteBytes(module, bytes);
  settings.SaveBackUp = true;
  for (int i : {3, 4}) {
    fixtures::FillPattern(*doc.Images.At(i), i + 20);
    doc.Images.At(i)->Modified = 1;
  }
  {
    messages.Answer(mrNo);  // Cancel
    ModuleSaveSession session(settings, messages);
    EXPECT_FALSE(ReplaceIconInModule(doc, 3, session));
    EXPECT_FALSE(ReplaceIconInModule(doc, 4, session));  // the whole save is cancelled
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, SignedModuleWarning(module));
    EXPECT_NE(messages.questions[0].text.find(module), std::string::npos);
    EXPECT_NE(messages.questions[0].text.find("signature will no longer be valid"), std::string::npos);
    EXPECT_EQ(ReadBytes(module), bytes);
    EXPECT_TRUE(std::filesystem::is_empty(settings.TempDir));  // no backup either
    EXPECT_EQ(doc.Images.At(3)->Modified, 1);
  }
  {
    messages.Answer(mrYes);
    ModuleSaveSession session(settings, messages);
    EXPECT_TRUE(ReplaceIconInModule(doc, 3, session));
    EXPECT_TRUE(ReplaceIconInModule(doc, 4, session));
    EXPECT_EQ(messages.questions.size(), 2u);  // asked once per save
    EXPECT_NE(ReadBytes(module), bytes);
  }
}

TEST_F(ReplaceIcon, BackupsOfModulesWithOneNameFromTwoFoldersAreBothKept) {
  settings.SaveBackUp = true;
  std::filesystem::create_directory(dir.File("other"));
  const std::string second = dir.File("other/Tools.dll");
  auto secondBytes = original;
  secondBytes.back() ^= 0xFF;  // another module of the same name
  WriteBytes(second, secondBytes);
  auto save = [&](const std::string& file, int seed) {
    TImageDocument d(services);
    LoadIconsFromModule(d, file, {-1}, messages);
    fixtures::FillPattern(*d.Images.At(4), seed);
    d.Images.At(4)->Modified = 1;
    ModuleSaveSession session(settings, messages);
    EXPECT_TRUE(ReplaceIconInModule(d, 4, session));
    return session.BackupFile();
  };
  const std::string first = save(module, 1);
  const std::string other = save(second, 2);
  EXPECT_EQ(first, settings.TempDir + "/Backup of Tools.dll");
  EXPECT_EQ(other, settings.TempDir + "/Backup of Tools (2).dll");
  EXPECT_EQ(ReadBytes(first), original);
  EXPECT_EQ(ReadBytes(other), secondBytes);
  // A later save of the first module replaces its own backup, as before.
  const auto before = ReadBytes(module);
  EXPECT_EQ(save(module, 3), first);
  EXPECT_EQ(ReadBytes(first), before);
  EXPECT_EQ(ReadBytes(other), secondBytes);
}

TEST_F(ReplaceIcon, AFailurePartWayLeavesTheProgramAsItWasAndRunnable) {
  ASSERT_EQ(::chmod(module.c_str(), 0755), 0);
  tMultiRec* r = doc.Images.At(4);
  fixtures::FillPattern(*r, 7);
  r->Modified = 1;
  {
    // The disk fills up halfway through the copy.
    ScopedFileSizeLimit full(original.size() / 2);
    ModuleSaveSession session(settings, messages);
    try {
      ReplaceIconInModule(doc, 4, session);
      ADD_FAILURE() << "the save succeeded";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, ioDiskFull);
      EXPECT_EQ(e.FileName, module);
    }
  }
  EXPECT_EQ(ReadBytes(module), original);
  EXPECT_EQ(r->Modified, 1);
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  if (::geteuid() != 0) {
    // A folder the user may not write to: the same.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    ModuleSaveSession session(settings, messages);
    EXPECT_THROW(ReplaceIconInModule(doc, 4, session), EInOutError);
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(ReadBytes(module), original);
  }
  ModuleSaveSession session(settings, messages);
  ASSERT_TRUE(ReplaceIconInModule(doc, 4, session));
  struct stat st {};
  ASSERT_EQ(::stat(module.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);  // still runnable
  ExpectOnlyIconChanged(3);
}

namespace {

// The file offset and size of each icon group's directory in the module's own order, as
// python3-pefile finds them.
std::vector<std::pair<uint64_t, uint64_t>> PefileGroupDirectories(const std::string& module) {
  std::string out;
  EXPECT_EQ(RunCommand(std::string(kPython) +
                           " -c \"import sys, pefile\n"
                           "pe = pefile.PE(sys.argv[1])\n"
                           "for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:\n"
                           "  if t.id == 14:\n"
                           "    for n in t.directory.entries:\n"
                           "      d = n.directory.entries[0].data.struct\n"
                           "      print(pe.get_offset_from_rva(d.OffsetToData), d.Size)\" '" +
                           module + "'",
                       &out),
            0)
      << out;
  std::vector<std::pair<uint64_t, uint64_t>> groups;
  std::istringstream lines(out);
  uint64_t offset = 0, size = 0;
  while (lines >> offset >> size) groups.emplace_back(offset, size);
  return groups;
}

}  // namespace

// A module cut inside its second icon group's directory opens with the first group's images
// and says the second group is damaged (as the open and tess-roundtrip report damage), both
// with every image and with icon numbers chosen; an icon number past the module's groups
// names how many there are.
TEST(ModuleDamage, ACutGroupIsDamageAndAMissingIconNumberIsNamed) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  TStandaloneFormatServices services;
  TempDir dir;
  const std::string whole = BuiltTestModules().dll64;
  const std::vector<int> counts = WrestoolGroupCounts(whole);
  const auto groups = PefileGroupDirectories(whole);
  ASSERT_EQ(groups.size(), counts.size());
  ASSERT_EQ(groups.size(), 4u);
  // Cut past the second directory's count, before its entries end; the first group's
  // directory and images lie before it.
  const uint64_t cut = groups[1].first + 8;
  ASSERT_LT(groups[0].first + groups[0].second, cut);
  std::vector<uint8_t> bytes = ReadBytes(whole);
  bytes.resize(cut);
  const std::string file = dir.File("cut.dll");
  WriteBytes(file, bytes);
  const TFileFormat& format = *TFormatRegistry::Instance().ForFile(file);
  auto chosen = [](int n) {
    std::vector<int> indices(101, 0);
    indices[0] = n;
    return indices;
  };
  {
    // Every image.
    ScriptedMessages messages;
    TImageDocument doc(services);
    TFormatReadRequest request;
    request.Messages = &messages;
    const TFormatReadResult result = format.Read(doc, file, request);
    EXPECT_EQ(doc.ImageCount(), counts[0]);
    EXPECT_TRUE(result.Damaged);
    EXPECT_EQ(result.Problem, "icon group 2 is damaged");
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].text, "cut.dll: icon group 2 is damaged (1 of 1 images read)");
#ifdef TESS_ROUNDTRIP
    std::string out;
    EXPECT_EQ(RunCommand("'" + std::string(TESS_ROUNDTRIP) + "' --list '" + file + "' 2>&1", &out), 1);
    EXPECT_NE(out.find("icon group 2 is damaged"), std::string::npos) << out;
#endif
  }
  {
    // The first group alone is whole; the second is the damage.
    TImageDocument doc(services);
    TFormatReadRequest request;
    request.Indices = chosen(0);
    const TFormatReadResult result = format.Read(doc, file, request);
    EXPECT_FALSE(result.Damaged);
    EXPECT_EQ(doc.ImageCount(), counts[0]);
    TImageDocument second(services);
    request.Indices = chosen(1);
    try {
      format.Read(second, file, request);
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to open cut.dll: icon group 2 is damaged.");
    }
  }
  // Icon 6 of the whole module, which has 4: the text says so; the last one opens.
  for (int n : {5, 4, 3}) {
    SCOPED_TRACE(n);
    TImageDocument doc(services);
    TFormatReadRequest request;
    request.Indices = chosen(n);
    if (n == 3) {
      format.Read(doc, whole, request);
      EXPECT_EQ(doc.ImageCount(), counts[3]);
      continue;
    }
    try {
      format.Read(doc, whole, request);
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), "Unable to open " + std::filesystem::path(whole).filename().string() +
                                           ": the file holds 4 icons and there is no icon " + std::to_string(n + 1) +
                                           ".");
    }
  }
}
