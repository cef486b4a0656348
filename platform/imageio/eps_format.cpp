// Encapsulated PostScript (".EPS", ".EPSF", ".EPI"). An EPS file is a program: Ghostscript runs
// it in its safe mode into a bitmap in the program's temporary folder, which is read and
// deleted. The run has a time limit, a memory limit and a page cap (no side above 65,535
// pixels, no bitmap above 256 MiB); past them Ghostscript is stopped and the open says so. DOS EPS files (a binary
// header before the PostScript, with an optional preview) give their PostScript section.
//
// Writing needs no Ghostscript: EPSF-3.0 with the picture as 8-bit samples in hexadecimal, grey
// through `image` when every colour is grey, else RGB through `colorimage`. The bounding box is
// the picture's size in points (pixels x 72 / resolution); depths of 8 bits or less are first
// reduced to their palette as the other writers reduce them.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/binary_file.h"
#include "platform/folders.h"
#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDefaultTimeLimit = 20;  // seconds; a real picture takes well under one
// The time limit counts Ghostscript's own working time (its processor time): a busy machine
// gives it a smaller share of the processors, and a limit on the clock would refuse there a
// picture a quiet machine draws. The clock only stops a program that waits instead of working,
// after this many times the limit.
constexpr double kClockFactor = 3;
// A 24-bit bitmap of the largest picture the program takes, with its headers.
constexpr int64_t kMaxBitmapBytes = kMaxImageBytes / 4 * 3 + (int64_t{1} << 20);
// Ghostscript's address space: it draws a large page in bands of at most kBandBytes, and a
// PostScript program that allocates without end stops with a VM error at this size instead
// of taking the machine's memory.
constexpr int64_t kMaxGhostscriptMemory = int64_t{512} << 20;
constexpr int64_t kBandBytes = int64_t{16} << 20;

[[noreturn]] void Refuse(const std::string& what) { throw EInvalidImage("Invalid EPS file: " + what); }

// The PostScript of the file: the whole file, or the section a DOS EPS header points at.
// `rest` is what follows that section up to the next preview section or the end of the file
// (empty for a file without a header, or one whose section runs to the end): writers have
// given a length that ends inside the trailer, so that the bounding box it promised
// "(atend)" lies just after the section.
struct PostScriptSection {
  std::string_view ps;
  std::string_view rest;
  bool fromHeader = false;  // the section a DOS EPS header gives
};

PostScriptSection PostScriptOf(const uint8_t* data, size_t size) {
  if (size >= 4 && data[0] == 0xC5 && data[1] == 0xD0 && data[2] == 0xD3 && data[3] == 0xC6) {
    if (size < 30) Refuse("the file is cut short in its binary header");
    const uint64_t offset = GetLE32(data + 4), length = GetLE32(data + 8);
    if (offset < 30 || offset > size) Refuse("the PostScript section lies outside the file");
    // The header counts the section's bytes: fewer of them there means the file was cut.
    if (length > size - offset)
      Refuse("the file is cut short: the PostScript section its header gives lies partly outside the file");
    if (length == 0) Refuse("the file holds no PostScript section");
    uint64_t restEnd = size;
    // The previews (Windows metafile, TIFF): offset and length after the PostScript's.
    for (const size_t at : {12, 20}) {
      const uint64_t previewOffset = GetLE32(data + at), previewLength = GetLE32(data + at + 4);
      if (previewLength > 0 && previewOffset >= offset + length) restEnd = std::min(restEnd, previewOffset);
    }
    const char* text = reinterpret_cast<const char*>(data);
    return {{text + offset, static_cast<size_t>(length)},
            {text + offset + length, static_cast<size_t>(restEnd - offset - length)},
            true};
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.substr(0, 2) != "%!") Refuse("not an Encapsulated PostScript file");
  return {text, {}, false};
}

// A side of a page in whole points; sides beyond any integer (1e308, infinity) in exponent form.
std::string PointsText(double points) {
  if (points < 1e15) return std::to_string(static_cast<int64_t>(points));
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", points);
  return text;
}

// The bounding box comment's page in whole points, its lower left corner where the drawing's
// coordinates put it.
struct PageBox {
  double left = 0, bottom = 0;
  int64_t width = 0, height = 0;
};

// The page the bounding box comment asks for, in points, refused beyond the cap before any
// program runs. A file without one renders on Ghostscript's default page.
std::optional<PageBox> CheckBoundingBox(std::string_view ps) {
  // The comments come first; a box "(atend)" is read at the end of the file.
  size_t at = ps.find("%%BoundingBox:");
  while (at != std::string_view::npos) {
    const std::string line(ps.substr(at + 14, std::min<size_t>(200, ps.size() - at - 14)));
    double llx, lly, urx, ury;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &llx, &lly, &urx, &ury) == 4) {
      const double width = std::ceil(urx - llx), height = std::ceil(ury - lly);
      if (!(width >= 1 && height >= 1)) Refuse("its bounding box is empty");
      if (width > kMaxImageSide || height > kMaxImageSide || width * height * 4 > kMaxImageBytes)
        Refuse("its page of " + PointsText(width) + " x " + PointsText(height) + " points is too large");
      return PageBox{llx, lly, static_cast<int64_t>(width), static_cast<int64_t>(height)};
    }
    at = ps.find("%%BoundingBox:", at + 14);
  }
  return std::nullopt;
}

// Whether the first bounding box comment defers the box to the trailer ("(atend)").
bool HeaderBoxAtEnd(std::string_view ps) {
  const size_t at = ps.find("%%BoundingBox:");
  if (at == std::string_view::npos) return false;
  const std::string_view line = ps.substr(at, ps.find_first_of("\r\n", at) - at);
  return line.find("(atend)") != std::string_view::npos;
}

// Whether Ghostscript takes the program as Encapsulated PostScript: its first line names the
// EPSF version. Ghostscript then crops the page to the bounding box and shows the page itself
// when the program does not.
bool NamesEpsfVersion(std::string_view ps) {
  const std::string_view first = ps.substr(0, std::min(ps.find_first_of("\r\n"), ps.size()));
  return first.find("EPSF-") != std::string_view::npos;
}

// The lines of a PostScript program, each without its line end ("\r", "\n" or "\r\n").
std::vector<std::string_view> LinesOf(std::string_view ps) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < ps.size()) {
    const size_t end = std::min(ps.find_first_of("\r\n", at), ps.size());
    lines.push_back(ps.substr(at, end - at));
    at = end;
    if (at < ps.size() && ps[at] == '\r') ++at;
    if (at < ps.size() && ps[at] == '\n') ++at;
  }
  return lines;
}

bool StartsWith(std::string_view line, std::string_view start) { return line.substr(0, start.size()) == start; }

// Whether the line holds nothing but spaces.
bool Blank(std::string_view line) { return line.find_first_not_of(" \t\f") == std::string_view::npos; }

// Whether the program ends inside a line: its last line has no line end. Programs end with one
// (after their last operator or their %%EOF comment); a file cut at any other byte loses it.
// Bytes some writers put after the last line do not count: spaces, the padding of NUL bytes,
// the end-of-job (Ctrl-D) and DOS end-of-file (Ctrl-Z) marks. A last %%EOF comment needs no
// line end: several writers leave it without one.
bool EndsInsideALine(std::string_view ps) {
  size_t end = ps.size();
  while (end > 0 && std::string_view(" \t\f\0\x04\x1a", 6).find(ps[end - 1]) != std::string_view::npos) --end;
  if (end == 0 || ps[end - 1] == '\n' || ps[end - 1] == '\r') return false;
  const size_t lineEnd = ps.find_last_of("\r\n", end - 1);
  const size_t start = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
  return !StartsWith(ps.substr(start, end - start), "%%EOF");
}

// The picture data a %ImageData comment (Photoshop's, python3-pil's) announces: the samples
// follow the line that holds its start text alone. Returns why the file was cut before or
// inside them. Samples stored binary or in hexadecimal (codes 1 and 2; python3-pil writes 1
// for its hexadecimal) take at least a byte for each 8 bits; other codes are compressed and
// only their start is looked for.
std::optional<std::string> ImageDataCut(std::string_view ps, const std::vector<std::string_view>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!StartsWith(line, "%ImageData:") && !StartsWith(line, "%%ImageData:")) continue;
    line.remove_prefix(line.find(':') + 1);
    const std::string values(line.substr(0, std::min<size_t>(line.size(), 200)));
    long long columns = 0, rows = 0, depth = 0, mode = 0, pad = 0, block = 0, coding = 0;
    int used = 0;
    if (std::sscanf(values.c_str(), "%lld %lld %lld %lld %lld %lld %lld %n", &columns, &rows, &depth, &mode, &pad,
                    &block, &coding, &used) != 7)
      return std::nullopt;
    const size_t open = values.find('"', static_cast<size_t>(used));
    const size_t close = open == std::string::npos ? open : values.find('"', open + 1);
    if (close == std::string::npos || close == open + 1) return std::nullopt;
    const std::string_view start = std::string_view(values).substr(open + 1, close - open - 1);
    size_t dataLine = i + 1;
    auto trimmed = [](std::string_view l) {
      const size_t first = l.find_first_not_of(" \t"), last = l.find_last_not_of(" \t");
      return first == std::string_view::npos ? std::string_view() : l.substr(first, last - first + 1);
    };
    while (dataLine < lines.size() && trimmed(lines[dataLine]) != start) ++dataLine;
    if (dataLine == lines.size()) return "the file is cut short before its picture data";
    const int64_t channels = (mode == 1 ? 1 : mode == 2 || mode == 3 ? 3 : mode == 4 ? 4 : 0) + pad;
    const bool countable = (coding == 1 || coding == 2) && mode >= 1 && mode <= 4 && pad >= 0 && pad <= 64 &&
                           depth >= 1 && depth <= 16 && columns > 0 && rows > 0 && columns <= kMaxImageSide &&
                           rows <= kMaxImageSide;
    if (!countable) return std::nullopt;
    const int64_t bytes = rows * ((columns * depth + 7) / 8) * channels;
    const size_t after = static_cast<size_t>(lines[dataLine].data() + lines[dataLine].size() - ps.data());
    if (static_cast<int64_t>(ps.size() - after) < bytes) return "the file is cut short inside its picture data";
    return std::nullopt;
  }
  return std::nullopt;
}

// Where a program shows, before it runs, that its file was cut. One that names EPSF: it ends
// inside its header comments (before or inside the bounding box every EPS file must give, or
// after it), with nothing but comments after them, before a bounding box or other value it
// promised "(atend)", or inside a section it opened with %%Begin... and never closed. Any
// program: its first line has no end, or it ends before or inside the picture data a %ImageData
// comment announced. Ghostscript would draw such a program on its default page, or draw part
// of it, without a word; the open refuses it instead. The comments of a program that does not
// name EPSF promise nothing more. (A program that ends inside a line is told after Ghostscript
// has run it, which names a cut inside the picture's samples more closely.)
std::optional<std::string> CutShortReason(std::string_view ps) {
  // A first line of PostScript ("%!...") with nothing after it, not even its line end, was cut
  // before it could name EPSF or anything else.
  if (StartsWith(ps, "%!") && ps.find_first_of("\r\n") == std::string_view::npos)
    return "the file is cut short in its first line";
  const std::vector<std::string_view> lines = LinesOf(ps);
  if (std::optional<std::string> data = ImageDataCut(ps, lines)) return data;
  if (!NamesEpsfVersion(ps)) return std::nullopt;
  // The header comments run from the second line to %%EndComments or the first line that is
  // not a comment.
  size_t body = lines.size();
  for (size_t i = 1; i < lines.size(); ++i)
    if (StartsWith(lines[i], "%%EndComments") || !StartsWith(lines[i], "%")) {
      body = i;
      break;
    }
  const bool headerEnds = body < lines.size();
  const bool boxLast = !lines.empty() && StartsWith(lines.back(), "%%BoundingBox:");
  if (!headerEnds && boxLast) return "the file is cut short inside its bounding box";
  bool promisesBox = false, promisesTrailer = false;
  for (size_t i = 0; i < body; ++i) {
    const bool atEnd = lines[i].find("(atend)") != std::string_view::npos;
    promisesTrailer |= atEnd;
    promisesBox |= atEnd && StartsWith(lines[i], "%%BoundingBox:");
  }
  const bool hasBox = CheckBoundingBox(ps).has_value();
  if (!headerEnds && !hasBox) return "the file is cut short before its bounding box";
  if (!headerEnds) return "the file is cut short in its header comments";
  // Header comments with nothing but comments after them: the program that draws was cut off.
  if (std::all_of(lines.begin() + static_cast<ptrdiff_t>(body), lines.end(),
                  [](std::string_view l) { return Blank(l) || StartsWith(l, "%"); }))
    return "the file is cut short before its program";
  bool trailer = false;
  std::vector<std::pair<std::string_view, int>> open;  // sections by name, with their depth
  for (size_t i = body; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (StartsWith(line, "%%Trailer")) trailer = true;
    const bool begins = StartsWith(line, "%%Begin"), ends = StartsWith(line, "%%End");
    if (!begins && !ends) continue;
    std::string_view name = line.substr(begins ? 7 : 5);
    name = name.substr(0, std::min(name.find_first_of(": \t"), name.size()));
    auto it = std::find_if(open.begin(), open.end(), [&](const auto& p) { return p.first == name; });
    if (begins) {
      if (it == open.end()) it = open.insert(open.end(), {name, 0});
      ++it->second;
    } else if (it != open.end() && it->second > 0) {
      --it->second;
    }
  }
  for (const auto& [name, depth] : open)
    if (depth > 0) return "the file is cut short inside its %%Begin" + std::string(name) + " section";
  if (promisesBox && !hasBox) return "the file is cut short before its bounding box";
  if (promisesTrailer && !trailer) return "the file is cut short before its trailer";
  return std::nullopt;
}

// A number for a PostScript operand, in the C locale's form.
std::string Operand(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = JoinFsPath(folders.substr(start, end - start), name);
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Removes its files whichever way the open ends.
struct TemporaryFiles {
  std::vector<std::string> paths;
  ~TemporaryFiles() {
    std::error_code error;
    for (const std::string& p : paths) fs::remove(p, error);
  }
};

enum class RunEnd { Finished, Failed, TimedOut };

// Runs the program with the arguments (no shell), its output into the file `output` (its
// errors thrown away), its files and memory capped; stops it when it has worked `seconds`, and
// kills it and its process group when it outlives kClockFactor times that on the clock.
RunEnd RunCapped(const std::string& program, const std::vector<std::string>& arguments, double seconds,
                 int64_t memoryBytes, const std::string& output) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw EInvalidImage("Unable to start Ghostscript: " + std::string(std::strerror(errno)));
  if (child == 0) {
    // Only async-signal-safe calls here: the program may have threads.
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) ::dup2(out, 1);
    const rlimit file = {static_cast<rlim_t>(kMaxBitmapBytes), static_cast<rlim_t>(kMaxBitmapBytes)};
    ::setrlimit(RLIMIT_FSIZE, &file);
    // SIGXCPU at the soft limit tells a time-out from a crash; at a hard limit equal to it
    // the system would send SIGKILL instead. It would also dump core: none is wanted.
    const rlim_t cpu = std::max<rlim_t>(1, static_cast<rlim_t>(std::ceil(seconds)));
    const rlimit cpuLimit = {cpu, cpu + 1};
    ::setrlimit(RLIMIT_CPU, &cpuLimit);
    const rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit memory = {static_cast<rlim_t>(memoryBytes), static_cast<rlim_t>(memoryBytes)};
    ::setrlimit(RLIMIT_AS, &memory);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kClockFactor);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return RunEnd::Failed;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return RunEnd::TimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU)) return RunEnd::TimedOut;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunEnd::Finished : RunEnd::Failed;
}

// The binary pixmap Ghostscript drew ("P6", width, height, 255, then RGB rows from the top),
// read a band of rows at a time into the picture: the file of a page at the size cap is as
// large as the picture, and holding it whole beside the picture would double the cost.
ImageFrame ReadDrawnPixmap(const std::string& path) {
  BinaryFile in(path, BinaryFile::Mode::Read);
  uint8_t head[512];
  const size_t got = in.ReadSome(head, sizeof head);
  size_t at = 0;
  // The next number of the header, past white space and comments.
  auto number = [&]() -> int64_t {
    for (;;) {
      while (at < got && std::isspace(head[at])) ++at;
      if (at < got && head[at] == '#') {
        while (at < got && head[at] != '\n') ++at;
        continue;
      }
      break;
    }
    int64_t v = 0;
    const size_t first = at;
    while (at < got && std::isdigit(head[at]) && v <= kMaxImageBytes) v = v * 10 + (head[at++] - '0');
    if (at == first || at >= got) Refuse("Ghostscript's drawing could not be read");
    return v;
  };
  if (got < 2 || head[0] != 'P' || head[1] != '6') Refuse("Ghostscript's drawing could not be read");
  at = 2;
  const int64_t width = number(), height = number(), maxValue = number();
  CheckImageSize(width, height, "EPS");
  if (maxValue != 255 || !std::isspace(head[at])) Refuse("Ghostscript's drawing could not be read");
  const int64_t start = static_cast<int64_t>(at) + 1;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  if (in.Size() - start < static_cast<int64_t>(rowBytes) * height) Refuse("Ghostscript's drawing is cut short");
  in.Seek(start);
  ImageFrame frame(static_cast<int>(width), static_cast<int>(height));
  const int bandRows =
      static_cast<int>(std::clamp<int64_t>((int64_t{4} << 20) / static_cast<int64_t>(rowBytes), 1, height));
  std::vector<uint8_t> band(rowBytes * static_cast<size_t>(bandRows));
  for (int y = 0; y < height; y += bandRows) {
    const int rows = std::min<int>(bandRows, static_cast<int>(height) - y);
    in.Read(band.data(), rowBytes * static_cast<size_t>(rows));
    TColor32* out = frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    const uint8_t* p = band.data();
    for (size_t i = 0, n = static_cast<size_t>(rows) * static_cast<size_t>(width); i < n; ++i, p += 3)
      out[i] = MakeColor32(p[0], p[1], p[2], 255);
  }
  return frame;
}

// Run before the program: the reads of picture data that meet the end of the file are noted
// in global memory, which the save and restore around an EPS program leave alone. An EPS file
// never reads past its own end (it may sit inside another document), so such a read means the
// file was cut inside its data: the image takes what there is and Ghostscript says nothing.
constexpr const char* kNoteDataEnd =
    "true setglobal /TessDataEnded [false] def false setglobal "
    "/readhexstring { //readhexstring exec dup not { TessDataEnded 0 true put } if } bind def "
    "/readstring { //readstring exec dup not { TessDataEnded 0 true put } if } bind def";
// Run after the program: says so on the output.
constexpr const char* kTellDataEnd = "TessDataEnded 0 get { (TESS-DATA-ENDED\n) print flush } if";
constexpr std::string_view kDataEndedMark = "TESS-DATA-ENDED";

// Whether the start of a program's output holds `mark`.
bool OutputHolds(const std::string& path, std::string_view mark) {
  try {
    BinaryFile in(path, BinaryFile::Mode::Read);
    char head[4096];
    const size_t got = in.ReadSome(head, sizeof head);
    return std::string_view(head, got).find(mark) != std::string_view::npos;
  } catch (const EInOutError&) {
    return false;
  }
}

std::string Points(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

}  // namespace

std::string_view CheckedEpsProgram(const uint8_t* data, size_t size) {
  const PostScriptSection section = PostScriptOf(data, size);
  std::string_view ps = section.ps;
  std::optional<std::string> cut = CutShortReason(ps);
  if (cut && section.fromHeader) {
    // The header's section ends early. Where the file goes on, the program runs on to the next
    // section or the end of the file when that makes it whole.
    const std::string_view longer(section.ps.data(), section.ps.size() + section.rest.size());
    if (!section.rest.empty() && !CutShortReason(longer)) {
      ps = longer;
      cut.reset();
    } else {
      // Every byte the header counts is there: its section is what ends too soon.
      const std::string_view said = "the file is cut short";
      if (StartsWith(*cut, said)) cut = "the PostScript section its header gives ends" + cut->substr(said.size());
    }
  }
  if (cut) Refuse(*cut);
  CheckBoundingBox(ps);
  return ps;
}

RasterImage RenderEps(const uint8_t* data, size_t size, double timeLimitSeconds) {
  return RenderEps(data, size, timeLimitSeconds, kMaxGhostscriptMemory);
}

RasterImage RenderEps(const uint8_t* data, size_t size, double timeLimitSeconds, int64_t memoryLimitBytes) {
  const std::string_view ps = CheckedEpsProgram(data, size);
  const std::optional<PageBox> box = CheckBoundingBox(ps);
  const std::string gs = FindProgram("gs");
  if (gs.empty()) throw EInvalidImage("PostScript pictures are drawn by Ghostscript (gs), which is not installed");

  static std::atomic<int> counter{0};
  const std::string folder = UserTempFolder();
  std::error_code error;
  fs::create_directories(folder, error);
  const std::string stem =
      JoinFsPath(folder, "eps" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
  TemporaryFiles files;
  files.paths = {stem + ".eps", stem + ".ppm", stem + ".out"};
  WriteFileAtomically(files.paths[0], std::vector<uint8_t>(ps.begin(), ps.end()));
  std::vector<std::string> arguments = {"-q",
                                        "-dSAFER",
                                        "-dBATCH",
                                        "-dNOPAUSE",
                                        "-dEPSCrop",
                                        "-r72",
                                        "-dMaxBitmap=" + std::to_string(kBandBytes),
                                        "-sDEVICE=ppmraw",
                                        "-sOutputFile=" + files.paths[1]};
  if (NamesEpsfVersion(ps) && !(box && HeaderBoxAtEnd(ps))) {
    arguments.insert(arguments.end(), {"-c", kNoteDataEnd, "-f", files.paths[0], "-c", kTellDataEnd});
  } else {
    // Ghostscript runs any other program as a document: on its default page, drawn only when
    // the program shows it. Such a picture is drawn as Ghostscript draws an EPS file: on a
    // page of its bounding box, shown once at the end whether or not the program shows it.
    // So is an EPS file whose box is given at the end: Ghostscript crops only to a box in
    // the header comments, and would draw the whole default page.
    std::string before = std::string(kNoteDataEnd) + " /showpage {} def";
    if (box) {
      arguments.push_back("-g" + std::to_string(box->width) + "x" + std::to_string(box->height));
      before = Operand(-box->left) + " " + Operand(-box->bottom) + " translate " + before;
    }
    arguments.insert(arguments.end(), {"-c", before, "-f", files.paths[0], "-c",
                                       std::string(kTellDataEnd) + " systemdict /showpage get exec"});
  }
  const RunEnd end = RunCapped(gs, arguments, timeLimitSeconds, memoryLimitBytes, files.paths[2]);
  if (end == RunEnd::TimedOut)
    throw EInvalidImage("Ghostscript did not finish the PostScript picture within " +
                        std::to_string(static_cast<int>(std::lround(timeLimitSeconds))) + " seconds and was stopped");
  // A program a DOS EPS header gives has the length the header counts, whatever its last line.
  const bool sized = ps.data() != reinterpret_cast<const char*>(data);
  const bool endsInsideALine = !sized && EndsInsideALine(ps);
  const uintmax_t bitmapSize = fs::file_size(files.paths[1], error);
  if (end != RunEnd::Finished || error || bitmapSize == 0) {
    // A name or string the cut split is an error to Ghostscript; the cut is what to tell.
    if (end == RunEnd::Failed && endsInsideALine) Refuse("the file is cut short in its last line");
    throw EInvalidImage("Ghostscript could not draw the PostScript picture");
  }
  if (bitmapSize > static_cast<uintmax_t>(kMaxBitmapBytes)) Refuse("its page is too large");
  if (OutputHolds(files.paths[2], kDataEndedMark)) Refuse("the file is cut short inside its picture data");
  if (endsInsideALine) Refuse("the file is cut short in its last line");
  RasterImage image(ReadDrawnPixmap(files.paths[1]), 24);
  image.dpiX = image.dpiY = 72;
  image.compression = "postscript";
  return image;
}

RasterImage ReadEps(const uint8_t* data, size_t size) { return RenderEps(data, size, kDefaultTimeLimit); }

std::vector<uint8_t> WriteEps(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  const int width = frame.width, height = frame.height;
  // The samples the depth leaves: the palette's colours for 8 bits or less.
  std::vector<TColor32> pixels = frame.pixels;
  if (image.bitsPerPixel <= 8) {
    const int bits = image.bitsPerPixel <= 1 ? 1 : image.bitsPerPixel <= 4 ? 4 : 8;
    const IndexedPixels indexed = IndexFrame(image, frame, bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = indexed.palette.Color32(indexed.indices[i]);
  }
  bool grey = true;
  for (TColor32 c : pixels)
    if (RedOf(c) != GreenOf(c) || GreenOf(c) != BlueOf(c)) {
      grey = false;
      break;
    }
  const double dpiX = image.dpiX > 0 ? image.dpiX : 72, dpiY = image.dpiY > 0 ? image.dpiY : 72;
  const double pointsX = width * 72.0 / dpiX, pointsY = height * 72.0 / dpiY;
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string out;
  out += "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Tessarine\n";
  out += "%%BoundingBox: 0 0 " + std::to_string(static_cast<int64_t>(std::ceil(pointsX - 1e-6))) + " " +
         std::to_string(static_cast<int64_t>(std::ceil(pointsY - 1e-6))) + "\n";
  out += "%%HiResBoundingBox: 0 0 " + Points(pointsX) + " " + Points(pointsY) + "\n";
  out += "%%LanguageLevel: 1\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n";
  out += "gsave\n" + Points(pointsX) + " " + Points(pointsY) + " scale\n";
  out += "/line " + w + (grey ? "" : " 3 mul") + " string def\n";
  out += w + " " + h + " 8 [" + w + " 0 0 -" + h + " 0 " + h + "] {currentfile line readhexstring pop} ";
  out += grey ? "image\n" : "false 3 colorimage\n";
  static const char hex[] = "0123456789abcdef";
  size_t column = 0;
  auto put = [&](uint8_t v) {
    out += hex[v >> 4];
    out += hex[v & 15];
    if (++column == 32) {
      out += '\n';
      column = 0;
    }
  };
  out.reserve(out.size() + pixels.size() * (grey ? 2 : 6) * 33 / 32 + 64);
  for (TColor32 c : pixels) {
    put(RedOf(c));
    if (!grey) {
      put(GreenOf(c));
      put(BlueOf(c));
    }
  }
  if (column != 0) out += '\n';
  out += "grestore\nshowpage\n%%Trailer\n%%EOF\n";
  return {out.begin(), out.end()};
}
