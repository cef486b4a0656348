// Scanner pages: assembly of what a device sends (through a scripted device) and pages of
// SANE's own "test" device checked against its command-line scanner.

#include "platform/scan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/platform/scan_fake.h"
#include "tests/support/test_support.h"

namespace {

uint32_t Px(uint8_t r, uint8_t g, uint8_t b) { return MakeColor32(r, g, b); }

// Each row scripts the frames a device sends and the page expected from them. The numbers in
// Params are format, last-frame flag, bytes a line, pixels a line, lines and bits a sample.
TEST(ScanPageAssembly, FrameKindsBecomeOpaquePixels) {
  struct Case {
    const char* name;
    std::vector<TFakeFrame> frames;
    int width, height;
    std::vector<TColor32> pixels;
    int samples, bits;
  };
  TFakeFrame grey1;  // one-bit grey: a set bit is black; 3 pixels padded to one byte
  grey1.Params = {sfGray, true, 1, 3, 2, 1};
  // The highest bit is the leftmost pixel: 101 reads black, white, black and 010 the reverse. The
  // five low bits of each byte are padding and must not become pixels.
  grey1.Data = {0b10100000, 0b01000000};
  TFakeFrame rgb8;
  rgb8.Params = {sfRgb, true, 6, 2, 1, 8};
  rgb8.Data = {10, 20, 30, 40, 50, 60};
  TFakeFrame rgb16;
  rgb16.Params = {sfRgb, true, 6, 1, 1, 16};
  // Copied in the machine's own byte order. Sixteen bits shrink to eight by dividing by 257:
  // 0x8080 is 32896, which gives 128. The page then reports 8 bits a sample, not 16.
  const uint16_t s16[3] = {0xFFFF, 0x8080, 0x0000};
  rgb16.Data.resize(6);
  std::memcpy(rgb16.Data.data(), s16, 6);
  TFakeFrame padded = GreyFrame(2, 2, {7, 8, 99, 9, 10, 99});  // a wasted byte at each line end
  // GreyFrame sets the line length to the width of 2; with 3, the reader must step by line length,
  // or a 99 would turn up as a pixel.
  padded.Params.BytesPerLine = 3;
  // One colour pass of two pixels with one byte for each. In the last row green sends 1, 2, blue
  // 3, 4 and red 5, 6, so the first pixel is (5, 1, 3): the format decides the channel, not the
  // order of arrival.
  auto pass = [](int format, bool last, std::vector<uint8_t> data) {
    TFakeFrame f;
    f.Params = {format, last, 2, 2, 1, 8};
    f.Data = std::move(data);
    return f;
  };
  const std::vector<Case> cases = {
      {"grey 8", {GreyFrame(2, 1, {0, 200})}, 2, 1, {Px(0, 0, 0), Px(200, 200, 200)}, 1, 8},
      {"grey 1",
       {grey1},
       3,
       2,
       {Px(0, 0, 0), Px(255, 255, 255), Px(0, 0, 0), Px(255, 255, 255), Px(0, 0, 0), Px(255, 255, 255)},
       1,
       1},
      {"colour 8", {rgb8}, 2, 1, {Px(10, 20, 30), Px(40, 50, 60)}, 3, 8},
      {"colour 16", {rgb16}, 1, 1, {Px(255, 128, 0)}, 3, 8},
      {"padded lines", {padded}, 2, 2, {Px(7, 7, 7), Px(8, 8, 8), Px(9, 9, 9), Px(10, 10, 10)}, 1, 8},
      {"three passes in any order",
       {pass(sfGreen, false, {1, 2}), pass(sfBlue, false, {3, 4}), pass(sfRed, true, {5, 6})},
       2,
       1,
       {Px(5, 1, 3), Px(6, 2, 4)},
       3,
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeScanSource source;
    source.Frames = c.frames;
    TScannedPage page;
    std::string error;
    ASSERT_EQ(ReadScanPage(source, page, error), ssGood) << error;
    EXPECT_EQ(page.Width, c.width);
    EXPECT_EQ(page.Height, c.height);
    EXPECT_EQ(page.Pixels, c.pixels);
    EXPECT_EQ(page.SamplesPerPixel, c.samples);
    EXPECT_EQ(page.BitsPerSample, c.bits);
  }
}

TEST(ScanPageAssembly, GreyPagesCarryAGreyMapAndColourPagesNone) {
  TFakeScanSource grey;
  grey.Frames = {GreyFrame(1, 1, {5})};
  TScannedPage page;
  std::string error;
  ASSERT_EQ(ReadScanPage(grey, page, error), ssGood);
  ASSERT_EQ(page.ColorMap.size(), 256u);
  EXPECT_EQ(page.ColorMap[0], 0u);
  EXPECT_EQ(page.ColorMap[128], 0x808080u);
  EXPECT_EQ(page.ColorMap[255], 0xFFFFFFu);
  TFakeScanSource colour;
  TFakeFrame f;
  f.Params = {sfRgb, true, 3, 1, 1, 8};
  f.Data = {1, 2, 3};
  colour.Frames = {f};
  // The page still holds the grey map from the first scan, so this also shows that a reused page
  // loses its old map.
  ASSERT_EQ(ReadScanPage(colour, page, error), ssGood);
  EXPECT_TRUE(page.ColorMap.empty());
}

TEST(ScanPageAssembly, ShortReadsAndUnknownHeight) {
  // One byte a read gives the same page as one read of everything.
  std::vector<uint8_t> data(6 * 5);
  // The values run from 0 to 203 without wrapping, so no two bytes are equal and a misplaced one
  // shows up.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  TFakeScanSource whole, trickle;
  whole.Frames = {GreyFrame(6, 5, data)};
  trickle.Frames = {GreyFrame(6, 5, data)};
  trickle.Frames[0].Chunk = 1;
  TScannedPage a, b;
  std::string error;
  ASSERT_EQ(ReadScanPage(whole, a, error), ssGood);
  ASSERT_EQ(ReadScanPage(trickle, b, error), ssGood);
  EXPECT_EQ(a.Pixels, b.Pixels);
  // A hand scanner announces no height: the page is as long as the complete lines sent, an
  // unfinished last line is dropped.
  TFakeScanSource hand;
  std::vector<uint8_t> partial = data;
  // Three extra bytes are half a line of six, so the page must stay at five lines.
  partial.resize(data.size() + 3);
  hand.Frames = {GreyFrame(6, -1, partial)};
  // Four does not divide the line length of six, so reads cross line ends and a line has to be
  // collected from several of them.
  hand.Frames[0].Chunk = 4;
  ASSERT_EQ(ReadScanPage(hand, b, error), ssGood);
  EXPECT_EQ(b.Height, 5);
  EXPECT_EQ(b.Pixels, a.Pixels);
}

TEST(ScanPageAssembly, DeviceFaultsEndThePageWithNothingKept) {
  for (int status : {ssJammed, ssIoError, ssCancelled, ssCoverOpen, ssNoMem}) {
    SCOPED_TRACE(status);
    TFakeScanSource source;
    source.Frames = {GreyFrame(4, 4, std::vector<uint8_t>(16, 1))};
    source.Frames[0].FailStatus = status;
    source.Frames[0].FailAfter = 9;  // two lines and a bit arrived
    TScannedPage page;
    std::string error;
    EXPECT_EQ(ReadScanPage(source, page, error), status);
    EXPECT_TRUE(page.Pixels.empty());
    EXPECT_EQ(page.Width, 0);
    // A fault in the middle of a frame must also cancel the scan, so that the device is not left
    // in a running one.
    EXPECT_GE(source.Cancels, 1);
  }
  // Here Start itself fails, before any parameters or data, and its status must come through
  // unchanged.
  TFakeScanSource refused;
  refused.Frames = {GreyFrame(1, 1, {0})};
  refused.Frames[0].StartStatus = ssDeviceBusy;
  TScannedPage page;
  std::string error;
  EXPECT_EQ(ReadScanPage(refused, page, error), ssDeviceBusy);
}

TEST(ScanPageAssembly, RefusesParametersAndDataItCannotTrust) {
  // Fills the frame with a chosen number of zero bytes, independent of the announced size, so that
  // a row can send too much or too little.
  auto frame = [](TScanFrame p, size_t bytes) {
    TFakeFrame f;
    f.Params = p;
    f.Data.assign(bytes, 0);
    return f;
  };
  auto pass = [&](int format, int width, bool last) { return frame({format, last, width, width, 1, 8}, width); };
  struct Case {
    const char* name;
    std::vector<TFakeFrame> frames;
  };
  // Where a row tests one number, the others fit it. Four pixels of depth 4 do fill 2 bytes, so
  // the depth alone is refused. Two RGB pixels need 6 bytes but the line has 5; two lines of 2
  // bytes make 4 but 6 are sent; with unknown height, 3 bytes do not complete a line of 4.
  const std::vector<Case> cases = {
      {"depth 4", {frame({sfGray, true, 2, 4, 1, 4}, 2)}},
      {"unknown frame kind", {frame({7, true, 4, 4, 1, 8}, 4)}},
      {"no pixels a line", {frame({sfGray, true, 0, 0, 1, 8}, 0)}},
      {"wider than any image", {frame({sfGray, true, 70000, 70000, 1, 8}, 70000)}},
      {"zero lines", {frame({sfGray, true, 4, 4, 0, 8}, 0)}},
      {"lines too short for the pixels", {frame({sfRgb, true, 5, 2, 1, 8}, 5)}},
      {"lines absurdly padded", {frame({sfGray, true, 1 << 20, 2, 1, 8}, 1 << 20)}},
      {"more data than announced", {frame({sfGray, true, 2, 2, 2, 8}, 6)}},
      {"no complete line", {frame({sfGray, true, 4, 4, -1, 8}, 3)}},
      {"a colour pass missing", {pass(sfRed, 2, false), pass(sfGreen, 2, true)}},
      {"a colour pass twice", {pass(sfRed, 2, false), pass(sfRed, 2, false), pass(sfBlue, 2, true)}},
      {"passes of other widths", {pass(sfRed, 2, false), pass(sfGreen, 3, false), pass(sfBlue, 2, true)}},
      {"grey frame that is not the last", {frame({sfGray, false, 2, 2, 1, 8}, 2), pass(sfRed, 2, true)}},
      {"too many frames",
       {pass(sfRed, 2, false), pass(sfGreen, 2, false), pass(sfBlue, 2, false), pass(sfRed, 2, true)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeScanSource source;
    source.Frames = c.frames;
    TScannedPage page;
    std::string error;
    // Bad parameters and bad data share one status, so the error text has to tell them apart and
    // may not be empty.
    EXPECT_EQ(ReadScanPage(source, page, error), ssInval);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(page.Pixels.empty());
  }
}

// A device that never ends its frame, or sends a page beyond the memory limit, is stopped.
TEST(ScanPageAssembly, EndlessAndOversizedPagesAreStopped) {
  class Endless : public TFakeScanSource {
   public:
    // Success with no bytes and no end of data makes no progress, so neither the page size nor the
    // data can stop the loop; the limit on reads has to.
    int Read(uint8_t*, int, int& length) override {
      length = 0;
      return ssGood;
    }
  } endless;
  endless.Frames = {GreyFrame(2, -1, {})};
  TScannedPage page;
  std::string error;
  TScanLimits limits;
  limits.MaxReads = 1000;
  EXPECT_EQ(ReadScanPage(endless, page, error, limits), ssInval);
  TFakeScanSource big;
  big.Frames = {GreyFrame(100, -1, std::vector<uint8_t>(100 * 50, 1))};
  // Resets the read limit of the endless case, so that the byte limit is what stops the next two
  // pages.
  limits = {};
  // Pixels count as four bytes each: 40 lines of 100 make 16000 bytes, while the 50 lines sent
  // need 20000.
  limits.MaxBytes = 100 * 4 * 40;  // room for 40 lines, 50 are sent
  EXPECT_EQ(ReadScanPage(big, page, error, limits), ssInval);
  TFakeScanSource announced;
  // The same size, but with the height announced, so the limit has to hold for known and unknown
  // heights alike.
  announced.Frames = {GreyFrame(100, 50, std::vector<uint8_t>(100 * 50, 1))};
  EXPECT_EQ(ReadScanPage(announced, page, error, limits), ssInval);
}

TEST(ScanPages, FeederRunsUntilEmptyAndAFaultKeepsTheEarlierPages) {
  auto run = [](TFakeScanSource& source, bool feeder, int& pages) {
    pages = 0;
    std::string error;
    return ScanPages(
        source, feeder, [&](TScannedPage&) { ++pages; }, error);
  };
  TFakeScanSource feeder;
  for (int i = 0; i < 3; ++i) feeder.Frames.push_back(GreyFrame(1, 1, {uint8_t(i)}));
  int pages = 0;
  // A feeder that has run out ends with the same status as one that was empty from the start; the
  // page count tells the two apart.
  EXPECT_EQ(run(feeder, true, pages), ssNoDocs);
  EXPECT_EQ(pages, 3);

  TFakeScanSource flatbed;
  for (int i = 0; i < 3; ++i) flatbed.Frames.push_back(GreyFrame(1, 1, {uint8_t(i)}));
  // Three frames are ready here too, but without a feeder the loop must stop after one page and
  // report success.
  EXPECT_EQ(run(flatbed, false, pages), ssGood);
  EXPECT_EQ(pages, 1);

  TFakeScanSource jam;
  for (int i = 0; i < 3; ++i) jam.Frames.push_back(GreyFrame(2, 2, {1, 2, 3, 4}));
  // The second page jams after two of its four bytes. The first was already handed over and stays
  // counted, the broken one is not delivered, and the third is not started.
  jam.Frames[1].FailStatus = ssJammed;
  jam.Frames[1].FailAfter = 2;
  EXPECT_EQ(run(jam, true, pages), ssJammed);
  EXPECT_EQ(pages, 1);

  TFakeScanSource empty;  // a feeder empty from the start is a fault, not a normal end
  EXPECT_EQ(run(empty, true, pages), ssNoDocs);
  EXPECT_EQ(pages, 0);
}

// ---- SANE's own test device, through libsane.

// A configuration folder that enables only the test backend, with the given options.
class TestDevice {
 public:
  explicit TestDevice(const std::string& options) {
    WriteText(dir_.File("dll.conf"), "test\n");
    // One device, so "test:0" is the name to open. At 50 dpi, 30 by 20 mm is roughly 59 by 39
    // pixels, which keeps scans quick. The caller's options come after these lines.
    WriteText(dir_.File("test.conf"), "number_of_devices 1\nresolution 50.0\nbr_x 30.0\nbr_y 20.0\n" + options);
    setenv("SANE_CONFIG_DIR", dir_.Path().c_str(), 1);
    // The backend reads its configuration when it is loaded, so a library left over from an
    // earlier test must go before the new folder can take effect.
    TScanLibrary::Instance().Unload();
  }
  // The folder member is destroyed after this body, so the library is unloaded while its
  // configuration still exists. A device must be declared after its TestDevice, so that it closes
  // before the unload.
  ~TestDevice() {
    TScanLibrary::Instance().Unload();
    unsetenv("SANE_CONFIG_DIR");
  }
  const std::string& Dir() const { return dir_.Path(); }

 private:
  TempDir dir_;
};

// Needs a live TestDevice for its configuration. The ASSERT macros cannot be used in a function
// that returns a value, so a failure is recorded here and callers must check for null.
std::unique_ptr<TScanDevice> OpenTestDevice() {
  EXPECT_TRUE(TScanLibrary::Instance().Load()) << "libsane is needed for these tests";
  std::string error;
  auto device = TScanLibrary::Instance().Open("test:0", error);
  EXPECT_TRUE(device) << error;
  return device;
}

// The command-line scanner's page as pixels (from its PNM output).
std::vector<TColor32> ReferencePage(const std::string& configDir, int& width, int& height) {
  std::string pnm;
  EXPECT_EQ(RunCommand("SANE_CONFIG_DIR='" + configDir + "' scanimage -d test:0 --format=pnm", &pnm), 0);
  std::istringstream in(pnm);
  std::string magic;
  in >> magic;
  // Reads the next header number, skipping white space and any comment lines that start with '#'.
  auto number = [&] {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string line;
      std::getline(in, line);
      in >> std::ws;
    }
    int v = 0;
    in >> v;
    return v;
  };
  width = number();
  height = number();
  // The bitmap format P4 has no maximum value in its header; asking for one would eat into the
  // pixels.
  const int maxval = magic == "P4" ? 1 : number();
  // Exactly one white-space byte ends the header. Skipping more could swallow pixel bytes that
  // happen to look like spaces.
  in.get();
  std::vector<TColor32> out;
  const size_t at = size_t(in.tellg());
  const uint8_t* d = reinterpret_cast<const uint8_t*>(pnm.data()) + at;
  const int bytes = maxval > 255 ? 2 : 1;
  auto sample = [&](size_t i) -> uint8_t {
    if (bytes == 1) return d[i];
    const unsigned v = unsigned(d[i * 2]) << 8 | d[i * 2 + 1];  // PNM is big-endian
    // Divides by 257 with rounding. For 32896: adding 128 gives 33024, less its upper part 129 is
    // 32895, and shifting by 8 leaves 128. 65535 gives 255.
    return uint8_t(((v + 128u) - ((v + 128u) >> 8)) >> 8);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (magic == "P4") {
        // Bitmap rows are padded to whole bytes, so a width of 59 takes 8 bytes. Pixel 10 sits in
        // byte 1, shifted down by 5, and a set bit is black.
        const uint8_t byte = d[size_t(y) * ((width + 7) / 8) + x / 8];
        const uint8_t v = (byte >> (7 - x % 8)) & 1 ? 0 : 255;
        out.push_back(Px(v, v, v));
      } else if (magic == "P5") {
        const uint8_t v = sample(size_t(y) * width + x);
        out.push_back(Px(v, v, v));
      } else {
        const size_t i = (size_t(y) * width + x) * 3;
        out.push_back(Px(sample(i), sample(i + 1), sample(i + 2)));
      }
    }
  return out;
}

TEST(SaneTestDevice, PagesMatchTheCommandLineScanner) {
  ASSERT_TRUE(HaveProgram("scanimage"));
  // The modes cover the frame kinds a device can send: colour in one frame, grey, one bit, three
  // passes starting with green, and 16 bits a sample.
  const char* kModes[] = {
      "mode Color\ntest-picture \"Color pattern\"\n",
      "mode Gray\ntest-picture \"Color pattern\"\n",
      "mode Gray\ndepth 1\ntest-picture \"Grid\"\n",
      "mode Color\nthree-pass true\nthree-pass-order GBR\ntest-picture \"Color pattern\"\n",
      "mode Color\ndepth 16\ntest-picture \"Color pattern\"\n",
  };
  for (const char* options : kModes) {
    SCOPED_TRACE(options);
    TestDevice config(options);
    int width = 0, height = 0;
    // The reference scan runs in a process of its own and is finished before the device is opened
    // here.
    const std::vector<TColor32> reference = ReferencePage(config.Dir(), width, height);
    auto device = OpenTestDevice();
    ASSERT_TRUE(device);
    TScannedPage page;
    std::string error;
    ASSERT_EQ(ReadScanPage(*device, page, error), ssGood) << error;
    EXPECT_EQ(page.Width, width);
    EXPECT_EQ(page.Height, height);
    EXPECT_EQ(page.Pixels, reference);
  }
}

TEST(SaneTestDevice, ShortReadsAndAHandScannerGiveWholePages) {
  // Seven bytes a read is far less than a line, so every line has to be put together from several
  // reads.
  TestDevice config("mode Gray\ntest-picture \"Grid\"\nread-limit true\nread-limit-size 7\n");
  auto device = OpenTestDevice();
  ASSERT_TRUE(device);
  TScannedPage limited;
  std::string error;
  ASSERT_EQ(ReadScanPage(*device, limited, error), ssGood) << error;
  // Ends the finished scan before an option is changed, so both pages come from one device and
  // differ in the read limit alone.
  device->Cancel();
  ASSERT_TRUE(device->SetOption("read-limit", "no"));
  TScannedPage whole;
  ASSERT_EQ(ReadScanPage(*device, whole, error), ssGood) << error;
  device->Cancel();
  EXPECT_EQ(limited.Pixels, whole.Pixels);

  ASSERT_TRUE(device->SetOption("hand-scanner", "yes"));
  TScannedPage hand;
  ASSERT_EQ(ReadScanPage(*device, hand, error), ssGood) << error;
  // Just the size is checked, not the pixels: a page has to come out although the device does not
  // announce its height.
  EXPECT_GT(hand.Width, 0);
  EXPECT_GT(hand.Height, 0);
}

TEST(SaneTestDevice, FeederGivesTenPagesThenRunsOut) {
  TestDevice config("mode Gray\n");
  auto device = OpenTestDevice();
  ASSERT_TRUE(device);
  ASSERT_TRUE(device->SetOption("source", "Automatic Document Feeder"));
  // Selecting the source is what makes the device a feeder; with the default source the options
  // test below expects false.
  ASSERT_TRUE(device->FeedsPages());
  int pages = 0;
  std::string error;
  EXPECT_EQ(ScanPages(
                *device, true, [&](TScannedPage&) { ++pages; }, error),
            ssNoDocs);
  EXPECT_EQ(pages, 10);
}

TEST(SaneTestDevice, ReadFaultsEndThePage) {
  for (const char* status : {"SANE_STATUS_JAMMED", "SANE_STATUS_IO_ERROR"}) {
    SCOPED_TRACE(status);
    TestDevice config("mode Gray\n");
    auto device = OpenTestDevice();
    ASSERT_TRUE(device);
    // The device now answers reads with this status, so the page cannot be completed and the
    // callback must not run.
    ASSERT_TRUE(device->SetOption("read-return-value", status));
    int pages = 0;
    std::string error;
    const int st = ScanPages(
        *device, false, [&](TScannedPage&) { ++pages; }, error);
    EXPECT_EQ(st, std::string(status) == "SANE_STATUS_JAMMED" ? ssJammed : ssIoError);
    EXPECT_EQ(pages, 0);
  }
}

TEST(SaneTestDevice, OptionsReadBackAndMissingLibraryIsReported) {
  {
    TestDevice config("mode Gray\n");
    auto device = OpenTestDevice();
    ASSERT_TRUE(device);
    const TScanChoice mode = device->Option("mode");
    ASSERT_TRUE(mode.Present);
    EXPECT_EQ(mode.Value, "Gray");
    EXPECT_NE(std::find(mode.Values.begin(), mode.Values.end(), "Color"), mode.Values.end());
    EXPECT_TRUE(device->SetOption("resolution", "75"));
    EXPECT_EQ(device->Resolution(), 75);
    EXPECT_FALSE(device->SetOption("no-such-option", "1"));
    EXPECT_FALSE(device->SetOption("resolution", "many"));
    EXPECT_FALSE(device->FeedsPages());
    std::string error;
    // The configuration sets up a single device, so index 99 does not exist and Open has to return
    // null with a reason.
    EXPECT_FALSE(TScanLibrary::Instance().Open("test:99", error));
    EXPECT_FALSE(error.empty());
  }
  setenv("TESS_LIBSANE", "libsane-that-is-not-there.so", 1);
  // The variable matters when the library is loaded, so one already in memory must go first or
  // Load would have nothing to look for.
  TScanLibrary::Instance().Unload();
  EXPECT_FALSE(TScanLibrary::Instance().Load());
  EXPECT_TRUE(TScanLibrary::Instance().Devices().empty());
  unsetenv("TESS_LIBSANE");
}

}  // namespace
