/*
 * Turns the frames a scan source delivers into one page of opaque 32-bit pixels, and supplies such
 * a source on top of libsane. ScanPages repeats ReadScanPage, which for each frame starts the
 * source, checks the parameters, gathers the bytes and only then unpacks them. The device methods
 * call through one process-wide table of function pointers that Load fills and Unload empties, so
 * a device can scan only between the two. Failure statuses from the source reach the caller
 * unchanged, while refusals made here give ssInval and a text in error.
 */
#include "platform/scan.h"

#include <dlfcn.h>
#include <sane/sane.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kReadChunk = 65536;
// Bytes a line may carry beyond its pixels (a device that wastes some at the line end).
constexpr int kMaxLinePadding = 1 << 16;

// Eight-bit value of a 16-bit sample, rounded as the common image tools round it, so a
// 16-bit scan reduced here matches theirs.
uint8_t Sample16To8(unsigned v) { return uint8_t(((v + 128u) - ((v + 128u) >> 8)) >> 8); }

// Sample s (0-based, counted along the line) of a line holding `depth`-bit samples.
unsigned SampleAt(const uint8_t* line, int64_t s, int depth) {
  switch (depth) {
    case 1:
      // Samples are packed from the top bit down: sample 10 lies in byte 10 >> 3 = 1, at shift 7 -
      // (10 & 7) = 5.
      return (line[s >> 3] >> (7 - (s & 7))) & 1u;
    case 8:
      return line[s];
    default: {
      // Copied rather than cast: with an odd BytesPerLine a line can begin at an odd address,
      // where a direct 16-bit read is undefined.
      uint16_t v;
      std::memcpy(&v, line + s * 2, 2);  // the device's samples are in this machine's order
      return v;
    }
  }
}

// The 8-bit level of a sample; one-bit grey marks black with 1, one-bit colour marks a lit
// channel with 1.
uint8_t Level(unsigned v, int depth, bool grey) {
  if (depth == 1) return grey ? (v ? 0 : 255) : (v ? 255 : 0);
  if (depth == 16) return Sample16To8(v);
  return uint8_t(v);
}

// The unpacking loop rests on these checks: a known format, a depth SampleAt can read, and lines
// long enough for their samples. The comma in each return sets error and still yields false.
bool ValidFrame(const TScanFrame& f, std::string& error) {
  if (f.Format < sfGray || f.Format > sfBlue) return error = "unknown frame kind", false;
  if (f.Depth != 1 && f.Depth != 8 && f.Depth != 16) return error = "unsupported sample depth", false;
  if (f.PixelsPerLine < 1 || f.PixelsPerLine > kMaxImageSide) return error = "line width out of range", false;
  if (f.Lines != -1 && (f.Lines < 1 || f.Lines > kMaxImageSide)) return error = "line count out of range", false;
  const int samples = f.Format == sfRgb ? 3 : 1;
  // Bits rounded up to whole bytes: a one-bit grey line of 10 pixels needs (10 + 7) / 8 = 2. The
  // product is taken in 64 bits so that it cannot overflow an int.
  const int64_t need = (int64_t(f.PixelsPerLine) * samples * f.Depth + 7) / 8;
  if (f.BytesPerLine < need || f.BytesPerLine > need + kMaxLinePadding)
    return error = "bytes per line do not match the line width", false;
  return true;
}

// Reads one frame to its end into data; at most maxBytes.
int ReadFrame(TScanSource& source, std::vector<uint8_t>& data, int64_t maxBytes, int& reads, const TScanLimits& limits,
              std::string& error) {
  data.clear();
  std::vector<uint8_t> chunk(kReadChunk);
  for (;;) {
    // The counter belongs to the caller, so the colour passes of one page share a single
    // allowance.
    if (++reads > limits.MaxReads) return error = "the device sends no end", ssInval;
    int length = 0;
    const int st = source.Read(chunk.data(), kReadChunk, length);
    // The end of a frame is the normal way out and becomes ssGood, even if no byte came; the
    // caller refuses a frame without a complete line.
    if (st == ssEof) return ssGood;
    if (st != ssGood) return error = ScanStatusText(st), st;
    if (length < 0 || length > kReadChunk) return error = "the device reported a wrong read length", ssInval;
    // Tested before the insert, so data never holds more than maxBytes.
    if (int64_t(data.size()) + length > maxBytes)
      return error = "the page is larger than announced or allowed", ssInval;
    data.insert(data.end(), chunk.begin(), chunk.begin() + length);
  }
}

}  // namespace

// The texts stand in the order of TScanStatus, so a status indexes its own text: 8 gives "Scanner
// cover is open". A new status has to be added at the same position in both.
std::string ScanStatusText(int status) {
  static const char* const kTexts[] = {"Success",
                                       "Operation not supported",
                                       "Operation was cancelled",
                                       "Device busy",
                                       "Invalid argument",
                                       "End of file reached",
                                       "Document feeder jammed",
                                       "Document feeder out of documents",
                                       "Scanner cover is open",
                                       "Error during device I/O",
                                       "Out of memory",
                                       "Access to resource has been denied"};
  if (status >= 0 && status < int(std::size(kTexts))) return kTexts[status];
  return "Unknown scanner status " + std::to_string(status);
}

// The first frame fixes width, depth, kind and height; later ones must be further colour passes
// that match it. The work is done in locals and moved into page at the end, with DpiX and DpiY
// left at 0. Cancel is not called on success, so the caller decides whether another page follows.
int ReadScanPage(TScanSource& source, TScannedPage& page, std::string& error, const TScanLimits& limits) {
  page = TScannedPage{};
  int width = 0, height = 0, depth = 8, reads = 0;
  bool grey = false, passes[3] = {false, false, false};
  std::vector<TColor32> pixels;
  std::vector<uint8_t> data;
  // Every failure leaves through here, a feeder's ssNoDocs included, so the source is already
  // cancelled when an error status is returned. The callers set error first, by the comma in their
  // return statements.
  auto fail = [&](int st) {
    source.Cancel();
    page = TScannedPage{};
    return st;
  };
  for (int frameIndex = 0;; ++frameIndex) {
    if (frameIndex >= 3) return error = "too many frames for one page", fail(ssInval);
    int st = source.Start();
    if (st != ssGood) return error = ScanStatusText(st), fail(st);
    TScanFrame f;
    st = source.GetParameters(f);
    if (st != ssGood) return error = ScanStatusText(st), fail(st);
    if (!ValidFrame(f, error)) return fail(ssInval);
    const bool pass = f.Format >= sfRed;
    if (frameIndex == 0) {
      width = f.PixelsPerLine;
      depth = f.Depth;
      grey = f.Format == sfGray;
    } else if (!pass || f.PixelsPerLine != width || f.Depth != depth || passes[f.Format - sfRed]) {
      // passes catches a colour sent twice. Because !pass is tested first, the index f.Format -
      // sfRed is formed only for passes and stays within 0 to 2.
      return error = "the colour passes of the page do not fit together", fail(ssInval);
    }
    if (!pass && !f.LastFrame) return error = "a single-pass frame that is not the last", fail(ssInval);
    // Every row of the page costs 4 bytes a pixel; no frame may bring more rows than fit.
    const int64_t maxRows = std::min<int64_t>(kMaxImageSide, limits.MaxBytes / (int64_t(width) * 4));
    if (maxRows < 1) return error = "the page is too large", fail(ssInval);
    // The first frame may fill the page limit; a later pass may bring no more rows than the first
    // one did.
    int64_t rowsAllowed = frameIndex == 0 ? maxRows : height;
    if (f.Lines > 0) {
      if (f.Lines > rowsAllowed) return error = "the page is too large", fail(ssInval);
      rowsAllowed = f.Lines;
    }
    // An announced height allows exactly its bytes. With an unknown height a broken last line is
    // tolerated: at 100 bytes a line and 50 rows allowed, up to 5099 bytes pass, but a 51st full
    // line is refused.
    st = ReadFrame(source, data, rowsAllowed * f.BytesPerLine + (f.Lines > 0 ? 0 : f.BytesPerLine - 1), reads, limits,
                   error);
    if (st != ssGood) return fail(st);
    // The division drops an incomplete last line: 1050 bytes at 100 a line give 10 rows. A frame
    // that ends before its announced height is accepted with the rows it brought.
    const int64_t rows = std::min<int64_t>(rowsAllowed, int64_t(data.size()) / f.BytesPerLine);
    if (rows < 1) return error = "the device sent no complete line", fail(ssInval);
    if (frameIndex == 0) {
      height = int(rows);
      // Starting from opaque black lets each colour pass replace its own channel and leave alpha
      // alone.
      pixels.assign(size_t(width) * height, 0xFF000000u);
    } else if (rows != height) {
      return error = "the colour passes of the page differ in height", fail(ssInval);
    }
    for (int y = 0; y < height; ++y) {
      // Input advances by BytesPerLine and output by width, which skips the padding at the line
      // ends.
      const uint8_t* line = data.data() + int64_t(y) * f.BytesPerLine;
      TColor32* out = pixels.data() + int64_t(y) * width;
      for (int x = 0; x < width; ++x) {
        if (f.Format == sfRgb) {
          const uint8_t r = Level(SampleAt(line, int64_t(x) * 3, depth), depth, false);
          const uint8_t g = Level(SampleAt(line, int64_t(x) * 3 + 1, depth), depth, false);
          const uint8_t b = Level(SampleAt(line, int64_t(x) * 3 + 2, depth), depth, false);
          out[x] = MakeColor32(r, g, b);
        } else if (f.Format == sfGray) {
          const uint8_t v = Level(SampleAt(line, x, depth), depth, true);
          out[x] = MakeColor32(v, v, v);
        } else {
          const uint8_t v = Level(SampleAt(line, x, depth), depth, false);
          const int shift = f.Format == sfRed ? 16 : f.Format == sfGreen ? 8 : 0;
          // Clears one channel and sets it, keeping those of earlier passes: green 0x80 on
          // 0xFF400000 gives 0xFF408000.
          out[x] = (out[x] & ~(0xFFu << shift)) | (TColor32{v} << shift);
        }
      }
    }
    if (pass) passes[f.Format - sfRed] = true;
    if (f.LastFrame) break;
  }
  // Catches a page whose last frame came too early, say after red and green. An sfRgb page has no
  // pass marked and goes through.
  if (!grey && (passes[0] || passes[1] || passes[2]) && !(passes[0] && passes[1] && passes[2]))
    return error = "a colour pass is missing", fail(ssInval);
  page.Width = width;
  page.Height = height;
  page.Pixels = std::move(pixels);
  // The pixels hold at most 8 bits a sample, whatever the device sent.
  page.BitsPerSample = depth == 1 ? 1 : 8;
  page.SamplesPerPixel = grey ? 1 : 3;
  if (grey) {
    const int levels = depth == 1 ? 2 : 256;
    for (int i = 0; i < levels; ++i) {
      // Spreads the levels over 0 to 255: two levels give 0x000000 and 0xFFFFFF, while 256 levels
      // give i itself in each channel.
      const uint32_t v = uint32_t(i * 255 / (levels - 1));
      page.ColorMap.push_back(v << 16 | v << 8 | v);
    }
  }
  return ssGood;
}

// Each page is a fresh object passed by reference, so onPage may move its pixels out. When a
// feeder runs empty, error holds the text for ssNoDocs, so judge the outcome by the returned
// status.
int ScanPages(TScanSource& source, bool feeder, const std::function<void(TScannedPage&)>& onPage, std::string& error) {
  for (int n = 0;; ++n) {
    TScannedPage page;
    const int st = ReadScanPage(source, page, error, {});
    if (st == ssNoDocs && n > 0) return ssNoDocs;
    if (st != ssGood) return st;
    onPage(page);
    // ReadScanPage leaves the source uncancelled after a good page. A single page is ended here;
    // with a feeder the next Start goes on to the next sheet.
    if (!feeder) {
      source.Cancel();
      return ssGood;
    }
  }
}

// ---- libsane opened at run time.

namespace {

// The header's prototypes are used only inside decltype, which gives the pointers their exact
// types without linking to libsane. A null handle means the library is not loaded.
struct SaneApi {
  void* handle = nullptr;
  decltype(&::sane_init) init = nullptr;
  decltype(&::sane_exit) exit = nullptr;
  decltype(&::sane_get_devices) get_devices = nullptr;
  decltype(&::sane_open) open = nullptr;
  decltype(&::sane_close) close = nullptr;
  decltype(&::sane_get_option_descriptor) get_option_descriptor = nullptr;
  decltype(&::sane_control_option) control_option = nullptr;
  decltype(&::sane_start) start = nullptr;
  decltype(&::sane_get_parameters) get_parameters = nullptr;
  decltype(&::sane_read) read = nullptr;
  decltype(&::sane_cancel) cancel = nullptr;
  int openDevices = 0;
};

SaneApi& Api() {
  static SaneApi api;
  return api;
}

template <typename F>
bool Bind(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

}  // namespace

struct TScanDevice::Impl {
  SANE_Handle handle = nullptr;

  // The option's number and descriptor, or -1.
  int Find(const std::string& name, const SANE_Option_Descriptor*& d) const {
    SaneApi& api = Api();
    // Option 0 of a SANE device holds the option count, so named options start at 1. A null
    // descriptor ends the list, and the bound stops a backend that never returns one. Callers must
    // test the returned number before touching d.
    for (int i = 1; i < 1000; ++i) {
      d = api.get_option_descriptor(handle, i);
      if (!d) return -1;
      if (d->name && name == d->name) return i;
    }
    return -1;
  }
};

TScanDevice::TScanDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TScanDevice::~TScanDevice() {
  SaneApi& api = Api();
  // After Unload the table is empty and close is null, so a device that outlives the library makes
  // no call into it.
  if (impl_ && impl_->handle && api.close) {
    api.cancel(impl_->handle);
    api.close(impl_->handle);
    --api.openDevices;
  }
}

int TScanDevice::Start() { return Api().start(impl_->handle); }

int TScanDevice::GetParameters(TScanFrame& frame) {
  // Zeroed first, because the fields are copied into frame whatever the status; they count only
  // when st is ssGood.
  SANE_Parameters p{};
  const int st = Api().get_parameters(impl_->handle, &p);
  frame.Format = p.format;
  frame.LastFrame = p.last_frame != 0;
  frame.BytesPerLine = p.bytes_per_line;
  frame.PixelsPerLine = p.pixels_per_line;
  frame.Lines = p.lines;
  frame.Depth = p.depth;
  return st;
}

int TScanDevice::Read(uint8_t* buffer, int maxLength, int& length) {
  SANE_Int got = 0;
  const int st = Api().read(impl_->handle, buffer, maxLength, &got);
  length = got;
  return st;
}

void TScanDevice::Cancel() {
  // Backends that read the device in a thread of their own end that thread with asynchronous
  // cancellation. Cancelled while it is inside the allocator (freeing its buffer on the way
  // out, say) it leaves the allocator locked for good and the next allocation of the program
  // waits forever; the SANE test backend does so now and then at the end of a page. A short
  // pause lets a reader that has finished, or filled its pipe, come to rest first: a page
  // takes seconds, the pause is not noticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Api().cancel(impl_->handle);
}

bool TScanDevice::SetOption(const std::string& name, const std::string& value) {
  const SANE_Option_Descriptor* d = nullptr;
  const int i = impl_->Find(name, d);
  if (i < 0 || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
  // The flags returned in info are not examined, so a value the backend rounded still counts as
  // set.
  SANE_Int info = 0;
  try {
    switch (d->type) {
      case SANE_TYPE_BOOL: {
        SANE_Bool b = (value == "yes" || value == "true" || value == "1") ? SANE_TRUE : SANE_FALSE;
        return Api().control_option(impl_->handle, i, SANE_ACTION_SET_VALUE, &b, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_INT: {
        SANE_Int v = std::stoi(value);
        return Api().control_option(impl_->handle, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_FIXED: {
        SANE_Fixed v = SANE_FIX(std::stod(value));
        return Api().control_option(impl_->handle, i, SANE_ACTION_SET_VALUE, &v, &info) == SANE_STATUS_GOOD;
      }
      case SANE_TYPE_STRING: {
        if (d->size < 1) return false;
        // The buffer has the size the option declares, and its last byte stays zero because
        // strncpy gets one less. Longer text is cut: with size 4, "Color" is sent as "Col".
        std::vector<char> text(size_t(d->size), '\0');
        std::strncpy(text.data(), value.c_str(), text.size() - 1);
        return Api().control_option(impl_->handle, i, SANE_ACTION_SET_VALUE, text.data(), &info) == SANE_STATUS_GOOD;
      }
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;  // not a number
  }
}

TScanChoice TScanDevice::Option(const std::string& name) const {
  TScanChoice out;
  const SANE_Option_Descriptor* d = nullptr;
  const int i = impl_->Find(name, d);
  if (i < 0 || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size < 1 || d->size > 4096) return out;
  std::vector<char> buffer(size_t(d->size) + 1, '\0');
  if (Api().control_option(impl_->handle, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
    return out;
  out.Present = true;
  // Fixed values carry 16 fraction bits, and the fraction is cut off: 98304 is 1.5 and becomes 1.
  auto number = [&](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(w)) : int(w); };
  if (d->type == SANE_TYPE_STRING) {
    out.Value = buffer.data();
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
      for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s) out.Values.push_back(*s);
  } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
    SANE_Word w;
    std::memcpy(&w, buffer.data(), sizeof w);
    out.Value = std::to_string(number(w));
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
      out.Min = number(d->constraint.range->min);
      out.Max = number(d->constraint.range->max);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
      const SANE_Word* list = d->constraint.word_list;
      // The first word of a SANE word list is its length: {3, 75, 150, 300} yields "75", "150" and
      // "300".
      for (int k = 1; k <= list[0] && k < 1000; ++k) out.Values.push_back(std::to_string(number(list[k])));
    }
  } else if (d->type == SANE_TYPE_BOOL) {
    SANE_Bool b;
    std::memcpy(&b, buffer.data(), sizeof b);
    out.Value = b ? "yes" : "no";
  }
  return out;
}

bool TScanDevice::FeedsPages() const {
  std::string source = Option("source").Value;
  std::transform(source.begin(), source.end(), source.begin(), [](unsigned char c) { return std::tolower(c); });
  return source.find("feeder") != std::string::npos || source.find("adf") != std::string::npos;
}

int TScanDevice::Resolution() const {
  try {
    return std::stoi(Option("resolution").Value);
  } catch (const std::exception&) {
    return 0;
  }
}

TScanLibrary& TScanLibrary::Instance() {
  static TScanLibrary library;
  return library;
}

// Pointers are gathered in a local table and copied to the shared one only after every function
// was found and sane_init succeeded. A failed attempt therefore leaves the shared table empty, and
// the next call tries again.
bool TScanLibrary::Load() {
  SaneApi& api = Api();
  if (api.handle) return true;
  const char* file = std::getenv("TESS_LIBSANE");
  void* lib = dlopen(file && *file ? file : "libsane.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  SaneApi loaded;
  loaded.handle = lib;
  const bool all = Bind(lib, "sane_init", loaded.init) && Bind(lib, "sane_exit", loaded.exit) &&
                   Bind(lib, "sane_get_devices", loaded.get_devices) && Bind(lib, "sane_open", loaded.open) &&
                   Bind(lib, "sane_close", loaded.close) &&
                   Bind(lib, "sane_get_option_descriptor", loaded.get_option_descriptor) &&
                   Bind(lib, "sane_control_option", loaded.control_option) && Bind(lib, "sane_start", loaded.start) &&
                   Bind(lib, "sane_get_parameters", loaded.get_parameters) && Bind(lib, "sane_read", loaded.read) &&
                   Bind(lib, "sane_cancel", loaded.cancel);
  SANE_Int version = 0;
  if (!all || loaded.init(&version, nullptr) != SANE_STATUS_GOOD) {
    dlclose(lib);
    return false;
  }
  api = loaded;
  return true;
}

bool TScanLibrary::Loaded() const { return Api().handle != nullptr; }

void TScanLibrary::Unload() {
  SaneApi& api = Api();
  if (!api.handle) return;
  // sane_exit must run while the library is still mapped; resetting the table afterwards makes
  // Loaded false and lets Load start again.
  api.exit();
  dlclose(api.handle);
  api = SaneApi{};
}

std::vector<TScanDeviceInfo> TScanLibrary::Devices() {
  std::vector<TScanDeviceInfo> out;
  if (!Load()) return out;
  const SANE_Device** list = nullptr;
  if (Api().get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return out;
  auto text = [](const char* s) { return std::string(s ? s : ""); };
  // The strings are copied because SANE owns the list and may replace it on the next
  // sane_get_devices call.
  for (int i = 0; list[i] && i < 1000; ++i)
    out.push_back({text(list[i]->name), text(list[i]->vendor), text(list[i]->model), text(list[i]->type)});
  return out;
}

std::unique_ptr<TScanDevice> TScanLibrary::Open(const std::string& name, std::string& error) {
  if (!Load()) {
    error = "The scanner library is not installed.";
    return nullptr;
  }
  auto impl = std::make_unique<TScanDevice::Impl>();
  const int st = Api().open(name.c_str(), &impl->handle);
  if (st != SANE_STATUS_GOOD) {
    error = ScanStatusText(st);
    return nullptr;
  }
  ++Api().openDevices;
  // The constructor is private and open to this class as a friend, which make_unique could not
  // use.
  return std::unique_ptr<TScanDevice>(new TScanDevice(std::move(impl)));
}
