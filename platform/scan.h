#pragma once
// Scanners and cameras: the devices SANE knows, their few options a user sets (mode,
// resolution, source), and pages read as 32-bit pixels. libsane is opened when first needed,
// so the program runs (and says so) on a machine without it.
//
// A page is read through TScanSource, the handful of calls one scan needs; the device class
// is one, a test or the fuzzer may be another. ReadScanPage assembles what arrives (grey,
// one-bit, colour and three-pass frames, known or unknown height, short reads) into pixels
// and refuses parameters or data it cannot trust.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixels.h"

// SANE's status values, in its numbering.
enum TScanStatus : int {
  ssGood = 0,
  ssUnsupported = 1,
  ssCancelled = 2,
  ssDeviceBusy = 3,
  ssInval = 4,
  ssEof = 5,
  ssJammed = 6,
  ssNoDocs = 7,
  ssCoverOpen = 8,
  ssIoError = 9,
  ssNoMem = 10,
  ssAccessDenied = 11,
};
std::string ScanStatusText(int status);

// SANE's frame kinds.
enum TScanFrameFormat : int { sfGray = 0, sfRgb = 1, sfRed = 2, sfGreen = 3, sfBlue = 4 };

struct TScanFrame {
  int Format = sfGray;
  bool LastFrame = true;
  int BytesPerLine = 0;
  int PixelsPerLine = 0;
  int Lines = 0;  // -1: not known before the end (hand scanners)
  int Depth = 8;  // bits per sample: 1, 8 or 16
};

class TScanSource {
 public:
  virtual ~TScanSource() = default;
  virtual int Start() = 0;
  virtual int GetParameters(TScanFrame& frame) = 0;
  // Up to maxLength bytes into buffer; length gets the count. ssEof ends the frame.
  virtual int Read(uint8_t* buffer, int maxLength, int& length) = 0;
  virtual void Cancel() = 0;
};

struct TScannedPage {
  int Width = 0;
  int Height = 0;
  std::vector<TColor32> Pixels;  // opaque, rows from the top
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  // A grey page's map (entries 0xRRGGBB, darkest first); empty for colour pages.
  std::vector<uint32_t> ColorMap;
  int DpiX = 0, DpiY = 0;
};

struct TScanLimits {
  int64_t MaxBytes = kMaxImageBytes;  // pixels of the assembled page
  int MaxReads = 1 << 24;             // calls of Read in one page (a source returning 0 bytes forever)
};

// Reads one page: ssGood with the page filled, otherwise the status that ended it (the page
// is then left empty; nothing of a half page survives). Frames whose parameters do not fit
// together or exceed the limits give ssInval, and error tells why.
int ReadScanPage(TScanSource& source, TScannedPage& page, std::string& error, const TScanLimits& limits = {});

// ---- Devices through libsane.

struct TScanDeviceInfo {
  std::string Name, Vendor, Model, Type;
};

// A device's choice option: its current value and the values offered (empty for a range).
struct TScanChoice {
  std::string Value;
  std::vector<std::string> Values;
  int Min = 0, Max = 0;  // a number range (resolution)
  bool Present = false;
};

class TScanDevice : public TScanSource {
 public:
  ~TScanDevice() override;
  int Start() override;
  int GetParameters(TScanFrame& frame) override;
  int Read(uint8_t* buffer, int maxLength, int& length) override;
  void Cancel() override;

  // Sets an option by name from text (numbers for integer and fixed options, yes/no for
  // switches); false when the device has no such option or refuses the value.
  bool SetOption(const std::string& name, const std::string& value);
  TScanChoice Option(const std::string& name) const;
  // Whether the source feeds sheets: then pages follow until it has none left.
  bool FeedsPages() const;
  int Resolution() const;

 private:
  friend class TScanLibrary;
  struct Impl;
  explicit TScanDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class TScanLibrary {
 public:
  // Opens libsane and initialises it; false (and Loaded() false) when it is not installed.
  static TScanLibrary& Instance();
  bool Load();
  bool Loaded() const;
  // Closes every device and the library (the next Load starts afresh).
  void Unload();
  std::vector<TScanDeviceInfo> Devices();
  // Null with error set when the device cannot be opened.
  std::unique_ptr<TScanDevice> Open(const std::string& name, std::string& error);

 private:
  TScanLibrary() = default;
};

// Reads pages from a device until its feeder is empty (one page from a flatbed or camera),
// handing each finished page to onPage. Returns the status that ended the run: ssGood or
// ssNoDocs after a normal end, anything else after a fault (the pages before it were handed
// over; the broken one is not).
int ScanPages(TScanSource& source, bool feeder, const std::function<void(TScannedPage&)>& onPage, std::string& error);
