// The group conversion through tess-roundtrip --convert, checked against Pillow's reading of
// pictures made by Pillow and ImageMagick, and the core's naming rules.

#include "publish/group_conversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "paint/resample.h"
#include "platform/imageio/image_file_types.h"
#include "platform/registry.h"
#include "shell/settings.h"
#include "tests/publish/system_reason.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kChecker = "/usr/bin/python3 " + std::string(TESS_SOURCE_DIR) + "/tests/publish/conversion_check.py";

// The pictures every conversion starts from, made once by the outside tools; damaged.png is
// cut short and must fail without ending the run.
const std::vector<std::string> kSources = {"photo.jpg", "palette.gif", "eight.bmp",  "scan.tif",   "paint.pcx",
                                           "alpha.png", "multi.ico",   "magick.tga", "damaged.png"};

struct ToolRun {
  int code = 0;
  std::string output;
};

// `environment` comes before the tool's name ("NAME=value ...").
ToolRun Convert(const std::string& arguments, const std::string& environment = "") {
  ToolRun run;
  run.code =
      RunCommand(environment + " " + std::string(TESS_ROUNDTRIP) + " --convert " + arguments + " 2>&1", &run.output);
  return run;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

class GroupConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PROGRAM("/usr/bin/python3");
    REQUIRE_PROGRAM("convert");
    ASSERT_EQ(RunCommand(kChecker + " make " + Quoted(dir.Path())), 0);
    ASSERT_EQ(RunCommand("convert " + Quoted(dir.File("photo.jpg")) + " " + Quoted(dir.File("magick.tga"))), 0);
  }
  std::string Sources(const std::vector<std::string>& names) const {
    std::string text;
    for (const std::string& n : names) text += " " + Quoted(dir.File(n));
    return text;
  }
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir;
};

TEST_F(GroupConversion, EveryTypeAndColourChoiceMatchesTheOutsideReading) {
  struct Type {
    const char* name;
    const char* ext;
    ConvertType type;
  };
  const Type types[] = {{"bmp", ".bmp", ConvertType::Bmp}, {"gif", ".gif", ConvertType::Gif},
                        {"jpg", ".jpg", ConvertType::Jpg}, {"pcx", ".pcx", ConvertType::Pcx},
                        {"png", ".png", ConvertType::Png}, {"tif", ".tif", ConvertType::Tif},
                        {"ico", ".ico", ConvertType::Ico}};
  struct Colours {
    const char* key;
    ConvertColors colors;
  };
  const Colours choices[] = {{"2", ConvertColors::Two},
                             {"16", ConvertColors::Sixteen},
                             {"16win", ConvertColors::SixteenWindows},
                             {"256", ConvertColors::TwoFiftySix},
                             {"24", ConvertColors::TrueColor}};
  const char* const colourKeys[] = {"2", "16", "16win", "256", "24"};
  for (const Type& t : types) {
    for (const Colours& c : choices) {
      SCOPED_TRACE(std::string(t.name) + " colors=" + c.key);
      const std::string out = dir.File(std::string("out-") + t.name + "-" + c.key);
      // Icons go to a size of their own; the other types keep the source's size.
      const std::string size = t.type == ConvertType::Ico ? "24x20" : "0";
      const ToolRun run = Convert(std::string("case=lower dither=floyd colors=") + c.key + " size=24x20 " + t.name +
                                  " " + Quoted(out) + Sources(kSources));
      EXPECT_EQ(run.code, 1) << run.output;
      EXPECT_NE(run.output.find("failed " + dir.File("damaged.png") + ": "), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("converted 8 of 9\n"), std::string::npos) << run.output;
      std::string pairs;
      for (const std::string& s : kSources) {
        if (s == "damaged.png") continue;
        pairs += " " + Quoted(dir.File(s)) + " " + Quoted(out + "/" + fs::path(s).stem().string() + t.ext);
      }
      // GIF and JPEG take the colours they hold whatever was chosen, as the dialog shows.
      const std::string expected = colourKeys[static_cast<int>(EffectiveColors(t.type, c.colors))];
      std::string problems;
      EXPECT_EQ(RunCommand(kChecker + " check " + expected + " " + size + pairs, &problems), 0) << problems;
    }
  }
}

// An icon made at 16 or 256 optimised colours from a picture with a transparent background
// (alpha.png: many colours, none of them black) has black as the colour of every pixel under
// its AND mask, so that the screen shows through unchanged; read from the file's own bytes.
TEST_F(GroupConversion, OptimisedIconsWriteTransparentPixelsAsBlackUnderTheMask) {
  const std::string out = dir.File("out");
  for (const char* colours : {"16", "256"}) {
    SCOPED_TRACE(colours);
    const ToolRun run = Convert(std::string("case=lower colors=") + colours + " ico " + Quoted(out) +
                                Sources({"alpha.png"}));
    ASSERT_EQ(run.code, 0) << run.output;
    const std::vector<uint8_t> b = ReadBytes(out + "/alpha.ico");
    auto u16 = [&](size_t at) { return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const size_t header = u32(18);
    const uint32_t w = u32(header + 4), h = u32(header + 8) / 2, bpp = u16(header + 14);
    ASSERT_EQ(bpp, std::string(colours) == "16" ? 4u : 8u);
    const size_t table = header + 40, xorStart = table + 4 * (size_t(1) << bpp);
    const size_t xorRow = (w * bpp + 31) / 32 * 4, andRow = (w + 31) / 32 * 4, andStart = xorStart + h * xorRow;
    ASSERT_GE(b.size(), andStart + h * andRow);
    int masked = 0;
    for (size_t row = 0; row < h; ++row)
      for (size_t x = 0; x < w; ++x) {
        if (!(b[andStart + row * andRow + x / 8] & (0x80 >> (x % 8)))) continue;
        ++masked;
        const uint8_t packed = b[xorStart + row * xorRow + x * bpp / 8];
        const size_t index = bpp == 8 ? packed : (x % 2 ? packed & 15 : packed >> 4);
        const size_t e = table + 4 * index;
        ASSERT_EQ(b[e] | b[e + 1] | b[e + 2], 0) << "row " << row << " x " << x << " index " << index;
      }
    EXPECT_GT(masked, 0);
    fs::remove_all(out);
  }
}

TEST_F(GroupConversion, FirstPaletteModeMapsEveryLaterFileToTheFirstFilesColours) {
  const std::string out = dir.File("out");
  for (const char* type : {"bmp", "ico"}) {
    SCOPED_TRACE(type);
    const ToolRun run = Convert(std::string("case=lower colors=16 first-palette=1 ") + type + " " + Quoted(out) +
                                Sources({"alpha.png", "photo.jpg", "eight.bmp", "scan.tif"}));
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string ext = std::string(".") + type;
    std::string problems;
    EXPECT_EQ(RunCommand(kChecker + " palette " + Quoted(out + "/alpha" + ext) + " " + Quoted(out + "/photo" + ext) +
                             " " + Quoted(out + "/eight" + ext) + " " + Quoted(out + "/scan" + ext),
                         &problems),
              0)
        << problems;
    fs::remove_all(out);
  }
  // Without the mode each file gets colours of its own, which the check tells apart.
  ASSERT_EQ(Convert("case=lower colors=16 bmp " + Quoted(out) + Sources({"alpha.png", "photo.jpg"})).code, 0);
  EXPECT_NE(RunCommand(kChecker + " palette " + Quoted(out + "/alpha.bmp") + " " + Quoted(out + "/photo.bmp")), 0);
}

TEST_F(GroupConversion, OnlySourcesWithTransparencyGiveTransparentGifs) {
  const std::string out = dir.File("out");
  ASSERT_EQ(
      Convert("case=lower gif " + Quoted(out) + Sources({"multi.ico", "eight.bmp", "alpha.png", "photo.jpg"})).code, 0);
  for (const auto& [file, expected] : {std::pair{"multi.gif", "yes"}, std::pair{"eight.gif", "no"},
                                       std::pair{"alpha.gif", "yes"}, std::pair{"photo.gif", "no"}}) {
    std::string problems;
    EXPECT_EQ(RunCommand(kChecker + " transparent " + Quoted(out + "/" + file) + " " + expected, &problems), 0)
        << problems;
  }
}

// A disc on a transparent background keeps its background transparent where the type holds
// transparency and stands on the paper elsewhere (the user's paper colour, as in the dialog),
// at every colour choice; the disc itself is never lost to the background.
TEST_F(GroupConversion, TransparentBackgroundsStayTransparentOrBecomePaper) {
  ASSERT_EQ(RunCommand(kChecker + " circle " + Quoted(dir.Path())), 0);
  // The tool reads the user's settings in a configuration folder of its own here. Silver is
  // one of the sixteen standard colours, so every colour choice can keep it.
  const std::string config = dir.File("config");
  {
    Registry store(config + "/Marrowfine/registry.conf");
    RegIniFile ini(kCompanyKey, store);
    ini.WriteInteger(kSettingsSection, "PaperColor", static_cast<int>(0xFFC0C0C0u));
    ini.Flush();
  }
  const std::string environment = "XDG_CONFIG_HOME=" + Quoted(config);
  const std::pair<const char*, const char*> types[] = {{"bmp", "c0c0c0"},     {"gif", "transparent"}, {"jpg", "c0c0c0"},
                                                       {"pcx", "c0c0c0"},     {"png", "transparent"}, {"tif", "c0c0c0"},
                                                       {"ico", "transparent"}};
  for (const auto& [type, background] : types) {
    for (const char* colors : {"2", "16", "16win", "256", "24"}) {
      SCOPED_TRACE(std::string(type) + " colors=" + colors);
      const std::string out = dir.File(std::string("out-") + type + "-" + colors);
      const ToolRun run = Convert(
          std::string("case=lower size=32 colors=") + colors + " " + type + " " + Quoted(out) + Sources({"circle.png"}),
          environment);
      ASSERT_EQ(run.code, 0) << run.output;
      const ConvertType t = type == std::string("gif")   ? ConvertType::Gif
                            : type == std::string("jpg") ? ConvertType::Jpg
                                                         : ConvertType::Bmp;
      const std::string effective = t == ConvertType::Bmp ? colors : t == ConvertType::Gif ? "256" : "24";
      // No outside reader keeps the two colours of a one-bit PCX (Pillow reads black and white,
      // ImageMagick turns them over), so its paper cannot be told.
      if (type == std::string("pcx") && colors == std::string("2")) continue;
      std::string problems;
      EXPECT_EQ(
          RunCommand(kChecker + " background " + effective + " " + Quoted(out + "/circle." + type) + " " + background,
                     &problems),
          0)
          << problems;
    }
  }
}

TEST_F(GroupConversion, ADestinationThatCannotBeMadeIsRefusedAndNothingIsWritten) {
  WriteBytes(dir.File("blocker"), {1});  // a file where a folder of the path would have to be
  const std::string home = dir.File("home");
  fs::create_directories(home);
  const std::string out = dir.File("blocker/out");
  ToolRun run;
  run.code = RunCommand("HOME=" + Quoted(home) + " " + TESS_ROUNDTRIP + " --convert case=lower bmp " + Quoted(out) +
                            Sources({"photo.jpg"}) + " 2>&1",
                        &run.output);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("cannot create the destination folder " + out), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("converted"), std::string::npos) << run.output;
  for (const auto& e : fs::recursive_directory_iterator(home)) EXPECT_NE(e.path().stem().string(), "photo") << e.path();
  for (const auto& e : fs::directory_iterator(dir.Path()))
    EXPECT_NE(e.path().filename().string(), "photo.bmp") << e.path();
}

TEST_F(GroupConversion, AFailureReasonIsOneLine) {
  const std::string missing = dir.File("in/nonexist.png");
  const ToolRun run = Convert("case=lower bmp " + Quoted(dir.File("out")) + " " + Quoted(missing));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("failed " + missing + ": File not found! " + missing + "\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find('\r'), std::string::npos) << run.output;
}

// A target that cannot be made is no missing file: the line names it with the system's reason.
TEST_F(GroupConversion, ATargetThatCannotBeWrittenIsNamedWithTheSystemsReason) {
  const std::string reason = SystemReasonForCreating("/proc/photo.bmp");
  ASSERT_FALSE(reason.empty());
  const ToolRun run = Convert("case=lower bmp /proc" + Sources({"photo.jpg"}));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("failed " + dir.File("photo.jpg") + ": unable to save /proc/photo.bmp: " + reason + "\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("File not found"), std::string::npos) << run.output;
}

TEST_F(GroupConversion, NothingIsOverwrittenWithoutTheAnswerYes) {
  const std::string out = dir.File("made/on/demand");  // made with its parents
  const std::string sources = Sources({"photo.jpg", "eight.bmp"});
  ASSERT_EQ(Convert("case=upper png " + Quoted(out) + sources).code, 0);
  const std::vector<uint8_t> before = ReadBytes(out + "/photo.PNG");
  WriteBytes(out + "/photo.PNG", {1, 2, 3});

  ToolRun no = Convert("case=upper png " + Quoted(out) + sources);
  EXPECT_EQ(no.code, 1);
  EXPECT_NE(no.output.find("skipped " + dir.File("photo.jpg") + ": "), std::string::npos) << no.output;
  EXPECT_NE(no.output.find("converted 0 of 2\n"), std::string::npos) << no.output;
  EXPECT_EQ(ReadBytes(out + "/photo.PNG"), (std::vector<uint8_t>{1, 2, 3}));

  ToolRun yes = Convert("case=upper replace=yes png " + Quoted(out) + sources);
  EXPECT_EQ(yes.code, 0) << yes.output;
  EXPECT_EQ(ReadBytes(out + "/photo.PNG"), before);
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"eight.PNG", "photo.PNG"}));
}

TEST_F(GroupConversion, ASecondSourceOfTheSameNameDoesNotReplaceTheFirst) {
  fs::copy_file(dir.File("alpha.png"), dir.File("photo.png"));
  const std::string out = dir.File("out");
  const ToolRun run = Convert("case=lower bmp " + Quoted(out) + Sources({"photo.jpg", "photo.png"}));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("converted " + dir.File("photo.jpg") + " -> " + out + "/photo.bmp"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("skipped " + dir.File("photo.png") + ": "), std::string::npos) << run.output;
  // The picture is the first source's: the check against it passes, against the second fails.
  EXPECT_EQ(RunCommand(kChecker + " check 256 0 " + Quoted(dir.File("photo.jpg")) + " " + Quoted(out + "/photo.bmp")),
            0);
  EXPECT_NE(RunCommand(kChecker + " check 256 0 " + Quoted(dir.File("photo.png")) + " " + Quoted(out + "/photo.bmp")),
            0);
}

TEST_F(GroupConversion, StopLeavesOnlyTheFilesDoneAndSaysWhen) {
  const std::string out = dir.File("out");
  const ToolRun run = Convert("case=lower stop-after=2 tif " + Quoted(out) +
                              Sources({"photo.jpg", "eight.bmp", "scan.tif", "paint.pcx"}));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("stopped after 2 of 4\n"), std::string::npos) << run.output;
  EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"eight.tif", "photo.tif"}));  // no temporary file left
}

TEST_F(GroupConversion, ATargetThatCannotBeWrittenFailsAndTheRunGoesOn) {
  const std::string out = dir.File("out");
  fs::create_directories(out + "/photo.bmp");  // a folder where the file would go
  const ToolRun run = Convert("case=lower replace=yes bmp " + Quoted(out) + Sources({"photo.jpg", "eight.bmp"}));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("failed " + dir.File("photo.jpg") + ": "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("converted 1 of 2\n"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_regular_file(out + "/eight.bmp"));
}

// Replace=yes replaces files, not read-only ones: the mode bits decide, as the tests may run
// as the super-user, who could write them. The run goes on with the next file.
TEST_F(GroupConversion, AReadOnlyTargetIsNotReplacedEvenOnYes) {
  // Every writer says the file is read-only.
  const struct {
    const char* type;
    const char* reason;
  } cases[] = {{"png", "read-only"}, {"tif", "read-only"}, {"bmp", "read-only"}, {"ico", "read-only"}};
  for (const auto& [type, reason] : cases) {
    SCOPED_TRACE(type);
    const std::string out = dir.File(std::string("out-") + type);
    fs::create_directories(out);
    const std::string locked = out + "/photo." + type;
    WriteBytes(locked, {1, 2, 3});
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    const ToolRun run = Convert(std::string("case=lower replace=yes ") + type + " " + Quoted(out) +
                                Sources({"photo.jpg", "eight.bmp"}));
    EXPECT_EQ(run.code, 1);
    const size_t failed = run.output.find("failed " + dir.File("photo.jpg") + ": ");
    ASSERT_NE(failed, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(reason, failed), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("converted 1 of 2\n"), std::string::npos) << run.output;
    EXPECT_EQ(ReadBytes(locked), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{std::string("eight.") + type, std::string("photo.") + type}));
  }
}

TEST(GroupConversionTool, UsageErrorsSayWhatIsWrong) {
  for (const auto& [arguments, message] :
       {std::pair{"colors=7 bmp out x.png", "bad value for colors: 7"},
        std::pair{"shade=1 bmp out x.png", "unknown key: shade"}, std::pair{"svg out x.png", "bad value for TYPE: svg"},
        std::pair{"size=0 ico out x.png", "bad value for size: 0"}, std::pair{"bmp", "usage"}}) {
    const ToolRun run = Convert(arguments);
    EXPECT_EQ(run.code, 1) << arguments;
    EXPECT_NE(run.output.find(message), std::string::npos) << arguments << ": " << run.output;
  }
}

// A large photograph made into an icon is decoded at an eighth of its size when that is still
// twice the icon's: the icon stays close to the one a full decode gives, and to Pillow's.
TEST_F(GroupConversion, ALargePhotoMakesNearlyTheIconOfAFullDecode) {
  const std::string photo = dir.File("large.jpg");
  ASSERT_EQ(RunCommand("convert -size 1536x1152 -seed 5 plasma:fractal -quality 90 " + Quoted(photo)), 0);
  const int w = 96, h = 72;
  auto icon = [&](const RasterImage& picture) {
    std::vector<TColor32> out(size_t{w} * h);
    const ImageFrame& f = picture.First();
    ResampleBitmap(PixelView{w, h, out.data()}, w, h, f.View(), f.width, f.height, Lanczos3Filter, 3.0f);
    return out;
  };
  const RasterImage reduced = ReadImageFileReduced(photo, 2 * w, 2 * h);
  ASSERT_EQ(reduced.Width(), 192);
  ASSERT_EQ(reduced.Height(), 144);
  const std::vector<TColor32> fast = icon(reduced), full = icon(ReadImageFile(photo));
  double total = 0;
  for (size_t i = 0; i < full.size(); ++i)
    total += std::abs(RedOf(fast[i]) - RedOf(full[i])) + std::abs(GreenOf(fast[i]) - GreenOf(full[i])) +
             std::abs(BlueOf(fast[i]) - BlueOf(full[i]));
  EXPECT_LT(total / (3.0 * full.size()), 2.0);

  const std::string out = dir.File("large-out");
  const ToolRun run = Convert("case=lower colors=24 size=96x72 ico " + Quoted(out) + " " + Quoted(photo));
  ASSERT_EQ(run.code, 0) << run.output;
  std::string problems;
  EXPECT_EQ(RunCommand(kChecker + " check 24 96x72 " + Quoted(photo) + " " + Quoted(out + "/large.ico"), &problems), 0)
      << problems;
}

TEST(GroupConversionNames, ExtensionsFollowTheNameCase) {
  struct Case {
    ConvertType type;
    int nameCase;
    const char* extension;
  };
  for (const Case& c :
       {Case{ConvertType::Bmp, 0, ".bmp"}, Case{ConvertType::Gif, 1, ".GIF"}, Case{ConvertType::Jpg, 2, ".Jpg"},
        Case{ConvertType::Pcx, 3, ".PCX"}, Case{ConvertType::Png, -1, ".PNG"}, Case{ConvertType::Tif, 2, ".Tif"},
        Case{ConvertType::Ico, 0, ".ico"}})
    EXPECT_EQ(ConvertExtension(c.type, c.nameCase), c.extension);

  GroupConversionChoices choices;
  choices.type = ConvertType::Png;
  choices.nameCase = 2;
  choices.destination = "/pictures/out";
  EXPECT_EQ(ConversionTarget("/home/a/photo.jpeg", choices), "/pictures/out/photo.Png");
  EXPECT_EQ(ConversionTarget("/home/a/archive.tar.gz", choices), "/pictures/out/archive.tar.Png");
}

}  // namespace
