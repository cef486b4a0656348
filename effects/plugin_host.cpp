/*
 * Lists the plug-in files of a folder and runs a chosen one on a picture in a separate runner
 * process. The picture goes out as a temporary 24-bit bitmap, the runner is started with the
 * plug-in path and that file, and the result is read back from the same file. The runner's output
 * is checked for format, size and length before use, and the caller's picture is replaced only as
 * the last step, so a failure before that leaves it unchanged and explains itself in the message.
 */
#include "effects/plugin_host.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <filesystem>

#include "common/shared_helpers.h"
#include "formats/decoded_image.h"
#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"

namespace fs = std::filesystem;

namespace {

// Empty means the default runner in the program folder, so setting an empty path brings the
// default back.
std::string gRunnerPath;

constexpr int kMaxSide = 65535;
// Applies together with kMaxSide: 65535 x 1024 still fits, 65535 x 1025 does not.
constexpr int64_t kMaxPixels = int64_t(64) << 20;  // 256 MiB of 32-bit pixels

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Does no bounds check; the caller must know that four bytes from at exist. The lowest byte comes
// first, as Put32 writes it.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace

// No result means the folder is unset or not a directory; an empty list means it holds no
// plug-ins. An error midway ends the walk and keeps the entries found so far.
std::optional<std::vector<std::string>> ListPlugins(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return std::nullopt;
  std::vector<std::string> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (Lower(p.extension().string()) != ".8bf") continue;
    // Has its own error code, so one unreadable file is skipped without ending the loop through
    // ec.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    // Blur.8bf becomes "Blur|Blur.8bf": the name to show before the bar, the file to run after it.
    entries.push_back(p.stem().string().substr(0, 255) + "|" + p.filename().string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string PluginDisplayName(const std::string& entry) { return entry.substr(0, entry.find('|')); }

std::string PluginRunnerPath() {
  return gRunnerPath.empty() ? (fs::path(ProgramFolder()) / "durodeviz").string() : gRunnerPath;
}

void SetPluginRunnerPath(const std::string& path) { gRunnerPath = path; }

std::vector<uint8_t> Bmp24Bytes(const TBitmap32& picture) {
  const int w = picture.Width(), h = picture.Height();
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16. With 2
  // rows the whole file is 54 + 32 = 86 bytes.
  const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
  const uint32_t size = stride * uint32_t(h);
  std::vector<uint8_t> b;
  b.reserve(54 + size);
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + size);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, size);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  // A positive height in the header means the bottom row comes first. Alpha is not written.
  for (int y = h - 1; y >= 0; --y) {
    const size_t row = b.size();
    for (int x = 0; x < w; ++x) {
      const TColor32 c = picture.Pixel(x, y);
      b.push_back(uint8_t(c));
      b.push_back(uint8_t(c >> 8));
      b.push_back(uint8_t(c >> 16));
    }
    b.resize(row + stride, 0);
  }
  return b;
}

TBitmap32 ReadRunnerBmp(const std::vector<uint8_t>& b) {
  auto bad = [](const std::string& why) { return EInOutError(100, "The plug-in's picture cannot be read: " + why); };
  // The 54 bytes cover each fixed header field read below, and keep b.size() - 14 from wrapping.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw bad("it is not a bitmap file");
  const uint32_t offset = Get32(b, 10), header = Get32(b, 14);
  if (header < 40 || header > b.size() - 14) throw bad("its header is cut short");
  const int32_t w = int32_t(Get32(b, 18)), rawH = int32_t(Get32(b, 22));
  const uint16_t planes = Get16(b, 26), bits = Get16(b, 28);
  const uint32_t compression = Get32(b, 30);
  if (planes != 1 || (bits != 24 && bits != 32) || !(compression == 0 || (compression == 3 && bits == 32)))
    throw bad("only uncompressed 24 and 32 bit pictures are taken");
  // Must come before the negation, since INT32_MIN has no positive counterpart in 32 bits.
  if (rawH == INT32_MIN) throw bad("its height is out of range");
  const bool topDown = rawH < 0;
  const int32_t h = topDown ? -rawH : rawH;
  // The product is taken in 64 bits because two sides of 65535 would overflow an int.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels)
    throw bad("its size is out of range");
  const uint64_t stride = (uint64_t(w) * (bits / 8) + 3) & ~uint64_t(3);
  // The offset is compared with the size first, so the subtraction cannot wrap. Passing this test
  // is what lets the pixel loop index b without further checks.
  if (offset < 14 + header || offset > b.size() || b.size() - offset < stride * uint64_t(h))
    throw bad("its pixels are cut short");
  TBitmap32 picture(w, h);
  for (int32_t y = 0; y < h; ++y) {
    // Rows are stored bottom-up unless the height was negative: with h 10, picture row 0 is then
    // file row 9.
    const size_t row = size_t(offset + stride * uint64_t(topDown ? y : h - 1 - y));
    for (int32_t x = 0; x < w; ++x) {
      const size_t p = row + size_t(x) * (bits / 8);
      // The fourth byte of a 32-bit pixel is ignored and each pixel becomes opaque.
      picture.SetPixel(x, y, 0xFF000000u | uint32_t(b[p + 2]) << 16 | uint32_t(b[p + 1]) << 8 | b[p]);
    }
  }
  return picture;
}

PluginRunResult RunPluginOnPicture(TBitmap32& picture, const std::string& folder, const std::string& entry,
                                   const PluginRunOptions& options) {
  PluginRunResult result;
  const size_t bar = entry.find('|');
  if (entry.empty() || bar == std::string::npos) {
    result.message = "No plug-in is chosen.";
    return result;
  }
  const std::string tempFolder = options.tempFolder.empty() ? UserTempFolder() : options.tempFolder;
  std::string file;
  if (!NumberedFileName(tempFolder, "bmp", file)) {
    result.message = "No temporary file could be made for the plug-in.";
    return result;
  }
  // The temporary picture goes whatever happens below.
  struct Remove {
    // Refers to the file string, which is declared earlier and so outlives this. The process is
    // declared later and is destroyed first, so the runner is gone before its file is removed.
    const std::string& f;
    ~Remove() {
      std::error_code ec;
      fs::remove(f, ec);
    }
  } remove{file};
  try {
    WriteFileAtomically(file, Bmp24Bytes(picture));
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }
  const std::string plugin = (fs::path(folder) / entry.substr(bar + 1)).string();
  const std::string runner = PluginRunnerPath();

  QProcess process;
  process.setProgram(QString::fromStdString(runner));
  process.setArguments({QString::fromStdString(plugin), QString::fromStdString(file)});
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start();
  if (!process.waitForStarted(10000)) {
    result.message = "The plug-in runner " + runner + " could not be started: " + process.errorString().toStdString();
    return result;
  }
  // Wait with the progress window, so Stop ends the runner and the windows keep repainting.
  std::unique_ptr<ProgressReporter> progress = Messages().BeginProgress("Applying plug-in");
  // Steps are 100 ms waits: a timeout of 30000 gives a maximum of 301.
  if (progress) progress->SetMaximum(options.timeoutMs / 100 + 1);
  int waited = 0;
  bool stopped = false, late = false;
  while (!process.waitForFinished(100)) {
    // waitForFinished also returns false when the process is no longer running; without this test
    // the loop would go on until the timeout.
    if (process.state() == QProcess::NotRunning) break;
    waited += 100;
    if (progress) {
      progress->Step();
      progress->ProcessEvents();
      if (progress->Cancelled()) stopped = true;
    }
    // Counts waits rather than clock time, so time spent in ProcessEvents is not included.
    if (waited >= options.timeoutMs) late = true;
    if (stopped || late) {
      process.kill();
      process.waitForFinished(5000);
      break;
    }
  }
  progress.reset();
  const std::string said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().toStdString();
  // Stopped and late are tested before the exit status, because a killed runner also reports an
  // abnormal exit and would be called a crash.
  if (stopped) {
    result.message = "The plug-in was stopped.";
    return result;
  }
  if (late) {
    result.message = "The plug-in runner took too long and was ended.";
    return result;
  }
  if (process.exitStatus() != QProcess::NormalExit) {
    result.message = "The plug-in runner crashed.";
    return result;
  }
  // The exit code means something only after a normal exit, hence the order. The runner's own
  // error text is preferred over the bare number.
  if (process.exitCode() != 0) {
    result.message =
        said.empty() ? "The plug-in runner failed with status " + std::to_string(process.exitCode()) + "." : said;
    return result;
  }
  try {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
      result.message = "The plug-in runner left no picture.";
      return result;
    }
    // The limit leaves room for the largest accepted picture at 4 bytes a pixel plus its headers.
    TBitmap32 back = ReadRunnerBmp(ReadBoundedFile(file, 16 + 4 * kMaxPixels + 1024));
    if (back.Width() != picture.Width() || back.Height() != picture.Height()) {
      result.message = "The plug-in runner left a picture of another size.";
      return result;
    }
    picture.Assign(back);
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }
  result.changed = true;
  return result;
}
