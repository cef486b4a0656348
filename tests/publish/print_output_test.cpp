// tess-print end to end: pages printed to Qt's PDF printer and through a private print
// scheduler to a queue, read back with poppler and compared with the exported page.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/full_disk.h"
#include "tests/support/private_print_scheduler.h"
#include "tests/support/test_support.h"

namespace {

std::string Checks() { return std::string("/usr/bin/python3 ") + TESS_SOURCE_DIR + "/tests/publish/page_checks.py "; }

std::string Output(const std::string& command, int expectedCode = 0) {
  std::string out;
  EXPECT_EQ(RunCommand(command + " 2>&1", &out), expectedCode) << command << "\n" << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A 32 x 32 icon picture: red with a blue band at the left.
std::string MakePicture(const TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  Output(
      "/usr/bin/python3 -c \"from PIL import Image\n"
      "im = Image.new('RGBA', (32, 32), (255, 0, 0, 255))\n"
      "im.paste((0, 0, 255, 255), (0, 0, 8, 32))\n"
      "im.save('" +
      path + "')\"");
  return path;
}

struct Difference {
  int width = 0, height = 0;
  double mean = 1e9;
  int worst = 0;
};

Difference Parse(const std::string& line) {
  Difference d;
  std::istringstream in(line);
  in >> d.width >> d.height >> d.mean >> d.worst;
  return d;
}

// The layout's resolution is the active document's, which the exported page's file keeps.
int PageDpi(const std::string& png) {
  std::istringstream info(Output(Checks() + "info " + png));
  std::string format;
  int w = 0, h = 0, dpi = 0;
  info >> format >> w >> h >> dpi;
  return dpi;
}

std::string PdfPages(const std::string& pdf) {
  const std::string info = Output("pdfinfo " + pdf);
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? std::string() : info.substr(at, info.find('\n', at) - at);
}

}  // namespace

TEST(PrintOutput, PdfCopiesMatchTheExportedPage) {
  for (const char* tool : {"pdfinfo", "pdftoppm", "/usr/bin/python3"}) ASSERT_TRUE(HaveProgram(tool)) << tool;
  TempDir dir;
  const std::string picture = MakePicture(dir, "red.png");
  const std::string keys = "copies=2 grid=3 header='Page header' footer='Page footer' ";
  Output(std::string(TESS_PRINT) + " " + keys + dir.File("out.pdf") + " " + picture);
  Output(std::string(TESS_PRINT) + " " + keys + "transparent=no " + dir.File("page.png") + " " + picture);
  const int dpi = PageDpi(dir.File("page.png"));
  ASSERT_GT(dpi, 0);
  // Both copies are pages of the one file (separate jobs into one file would each replace the
  // one before), and each page is the exported page.
  const std::string pdf = dir.File("out.pdf");
  EXPECT_EQ(PdfPages(pdf), "Pages:           2");
  EXPECT_NE(Output("pdfinfo " + pdf).find("Title:           red.png"), std::string::npos);
  for (const char* page : {"1", "2"}) {
    SCOPED_TRACE(std::string("page ") + page);
    Output("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile -f " + page + " -l " + page + " " + pdf + " " +
           dir.File("printed"));
    const Difference d = Parse(Output(Checks() + "diff " + dir.File("page.png") + " " + dir.File("printed.png")));
    EXPECT_EQ(d.width, dpi * 17 / 2);
    EXPECT_LT(d.mean, 0.5);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out-2.pdf")));

  // Paper and sheet keys: a landscape page of 8 x 5 inches at 50 DPI with every image of the file.
  Output(std::string(TESS_PRINT) + " paper=8x5 dpi=50 sheet=1 " + dir.File("sheet.pdf") + " " + picture);
  EXPECT_NE(Output("pdfinfo " + dir.File("sheet.pdf")).find("576 x 360"), std::string::npos);
}

// A printout shows the icon's own pixels: each picture goes into the PDF losslessly (no JPEG),
// so the PDF rendered at the page's resolution is the exported page pixel for pixel (a magenta
// disc and black grid lines, nothing in between); the header and footer are text, not pixels.
TEST(PrintOutput, PicturesAreLosslessAndTextIsText) {
  for (const char* tool : {"pdfimages", "pdffonts", "pdftotext", "pdftoppm", "/usr/bin/python3"})
    ASSERT_TRUE(HaveProgram(tool)) << tool;
  TempDir dir;
  const std::string disc = dir.File("disc.png");
  Output(
      "/usr/bin/python3 -c \"from PIL import Image, ImageDraw\n"
      "im = Image.new('RGBA', (64, 64), (0, 0, 0, 0))\n"
      "ImageDraw.Draw(im).ellipse((4, 4, 60, 60), fill=(200, 0, 200, 255))\n"
      "im.save('" +
      disc + "')\"");
  Output(std::string(TESS_PRINT) + " grid=3 " + dir.File("grid.pdf") + " " + disc);
  Output(std::string(TESS_PRINT) + " grid=3 transparent=no " + dir.File("grid.png") + " " + disc);
  const std::string list = Output("pdfimages -list " + dir.File("grid.pdf"));
  EXPECT_EQ(list.find("jpeg"), std::string::npos) << list;
  const int dpi = PageDpi(dir.File("grid.png"));
  ASSERT_GT(dpi, 0);
  Output("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile " + dir.File("grid.pdf") + " " +
         dir.File("printed"));
  const Difference d = Parse(Output(Checks() + "diff " + dir.File("grid.png") + " " + dir.File("printed.png")));
  EXPECT_GT(d.width, 0);
  EXPECT_EQ(d.worst, 0) << "mean " << d.mean;

  Output(std::string(TESS_PRINT) + " header='Printed header' footer='Printed footer' " + dir.File("text.pdf") + " " +
         disc);
  const std::string text = Output("pdftotext " + dir.File("text.pdf") + " -");
  EXPECT_NE(text.find("Printed header"), std::string::npos) << text;
  EXPECT_NE(text.find("Printed footer"), std::string::npos) << text;
  const std::string fonts = Output("pdffonts " + dir.File("text.pdf"));
  EXPECT_GE(std::count(fonts.begin(), fonts.end(), '\n'), 2) << fonts;
  // One picture, the icon's: the text is not in a picture of the page.
  const std::string images = Output("pdfimages -list " + dir.File("text.pdf"));
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
}

// grid=N prints grid lines N pixels apart whatever N is, also the size the dialog starts with.
TEST(PrintOutput, GridKeyAlwaysPrintsGridLines) {
  ASSERT_TRUE(HaveProgram("/usr/bin/python3"));
  TempDir dir;
  const std::string picture = MakePicture(dir, "red.png");
  Output(std::string(TESS_PRINT) + " transparent=no " + dir.File("plain.png") + " " + picture);
  for (const char* size : {"3", "7"}) {
    SCOPED_TRACE(std::string("grid=") + size);
    const std::string page = dir.File(std::string("grid") + size + ".png");
    Output(std::string(TESS_PRINT) + " transparent=no grid=" + size + " " + page + " " + picture);
    const Difference d = Parse(Output(Checks() + "diff " + dir.File("plain.png") + " " + page));
    EXPECT_GT(d.worst, 0) << "no grid lines";
  }
}

// An OS/2 icon file of two icons, named .os2 or under an icon's name, prints as the editor opens
// it: no message, one page whose sheet holds both icons (the green one of 16 colours and the
// black and white one), the same page for both names.
TEST(PrintOutput, Os2IconFilePrintsBothIcons) {
  for (const char* tool : {"pdfinfo", "pdftoppm", "/usr/bin/python3"}) ASSERT_TRUE(HaveProgram(tool)) << tool;
  TempDir dir;
  const std::vector<uint8_t> file =
      ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_os2_icon/two_icons_1x.os2");
  std::vector<std::string> counts;
  for (const char* name : {"two.os2", "two.ico"}) {
    SCOPED_TRACE(name);
    WriteBytes(dir.File(name), file);
    const std::string pdf = dir.File("page.pdf");
    const std::string out = Output(std::string(TESS_PRINT) + " sheet=1 " + pdf + " " + dir.File(name));
    EXPECT_EQ(out.find("tess-print:"), std::string::npos) << out;
    EXPECT_EQ(PdfPages(pdf), "Pages:           1");
    Output("pdftoppm -r 96 -png -singlefile " + pdf + " " + dir.File("printed"));
    // Green pixels (the first icon, 32 x 32) and black ones (the second's, 16 x 16).
    const std::string count = Output(
        "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
        "px = list(Image.open(sys.argv[1]).convert('RGB').getdata())\n"
        "print(sum(1 for r, g, b in px if g > 200 and r < 80 and b < 80), "
        "sum(1 for r, g, b in px if max(r, g, b) < 60))\" " +
        dir.File("printed.png"));
    std::istringstream in(count);
    int green = 0, black = 0;
    in >> green >> black;
    EXPECT_GT(green, 32 * 32 * 9 / 10) << count;
    EXPECT_GT(black, 16 * 16 / 4) << count;
    counts.push_back(count);
  }
  EXPECT_EQ(counts[0], counts[1]);
}

// A file of several icons prints every one of them with the default keys, on as many pages as
// they take; sheet=1 the same, sheet=0 the current icon alone. An exported picture holds the
// first page and says how many icons are on the others.
TEST(PrintOutput, EveryIconOfAFilePrintsOnAsManyPagesAsItTakes) {
  for (const char* tool : {"icotool", "pdfinfo", "pdftoppm", "/usr/bin/python3"})
    ASSERT_TRUE(HaveProgram(tool)) << tool;
  TempDir dir;
  const std::string picture = MakePicture(dir, "red.png");
  std::string pictures;
  for (int i = 0; i < 13; ++i) pictures += " " + picture;
  const std::string library = dir.File("thirteen.ico");
  Output("icotool -c -o " + library + pictures);
  Output(std::string(TESS_PRINT) + " transparent=no " + dir.File("page.png") + " " + library);
  const int dpi = PageDpi(dir.File("page.png"));
  ASSERT_GT(dpi, 0);
  // Red pixels of every page: each icon prints at twice its size, 24 x 32 red pixels.
  auto redOf = [&](const std::string& pdf, int& pages) {
    const std::string count = PdfPages(pdf);
    pages = std::atoi(count.substr(count.find(':') + 1).c_str());
    long red = 0;
    for (int page = 1; page <= pages; ++page) {
      Output("pdftoppm -r " + std::to_string(dpi) + " -png -f " + std::to_string(page) + " -l " + std::to_string(page) +
             " -singlefile " + pdf + " " + dir.File("printed"));
      red += std::atol(Output("/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
                              "px = Image.open(sys.argv[1]).convert('RGB').getdata()\n"
                              "print(sum(1 for r, g, b in px if r > 200 and g < 80 and b < 80))\" " +
                              dir.File("printed.png"))
                           .c_str());
    }
    return red;
  };
  for (const char* keys : {"", "sheet=1 "}) {
    SCOPED_TRACE(keys);
    const std::string pdf = dir.File("all.pdf");
    const std::string out = Output(std::string(TESS_PRINT) + " " + keys + pdf + " " + library);
    EXPECT_EQ(out.find("tess-print:"), std::string::npos) << out;
    int pages = 0;
    EXPECT_EQ(redOf(pdf, pages), 13 * 24 * 32 * 4);
    EXPECT_GT(pages, 1);
  }
  int pages = 0;
  Output(std::string(TESS_PRINT) + " sheet=0 " + dir.File("one.pdf") + " " + library);
  EXPECT_LT(redOf(dir.File("one.pdf"), pages), 2 * 24 * 32 * 4);
  EXPECT_EQ(pages, 1);

  const std::string note = Output(std::string(TESS_PRINT) + " transparent=no " + dir.File("page2.png") + " " + library);
  EXPECT_NE(note.find("tess-print: note: "), std::string::npos) << note;
  EXPECT_NE(note.find("print on the pages after it"), std::string::npos) << note;
}

TEST(PrintOutput, ErrorsEndWithExitOne) {
  TempDir dir;
  const std::string picture = MakePicture(dir, "red.png");
  struct Case {
    std::string args, message;
  } cases[] = {
      {"colour=1 out.pdf " + picture, "unknown key colour"},
      {"copies=0 " + dir.File("x.pdf") + " " + picture, "bad value for copies"},
      {"grid=2 " + dir.File("x.pdf") + " " + picture, "bad value for grid"},
      {"sheet=yes " + dir.File("x.pdf") + " " + picture, "bad value for sheet"},
      {"transparent=maybe " + dir.File("x.png") + " " + picture, "bad value for transparent"},
      {dir.File("missing/x.pdf") + " " + picture, "copy 1 of 1"},
      {dir.File("x.xyz") + " " + picture, ".XYZ"},
      {"dpi=999999 " + dir.File("x.pdf") + " " + picture, "more than can be rendered"},
      {dir.File("x.pdf") + " " + dir.File("nothing.png"), "nothing.png"},
      {dir.File("x.pdf"), "usage"},
  };
  for (const Case& c : cases) {
    const std::string out = Output(std::string(TESS_PRINT) + " " + c.args, 1);
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
  }
}

TEST(PrintOutput, CopiesThroughAPrivateScheduler) {
  for (const char* tool : {"/usr/sbin/cupsd", "lpadmin", "lpstat", "pdfinfo", "pdftoppm"})
    ASSERT_TRUE(HaveProgram(tool)) << tool;
  PrivateScheduler cups;
  const std::string why = cups.Start();
  ASSERT_EQ(why, "");
  TempDir dir;
  const std::string picture = MakePicture(dir, "red.png");
  Output(std::string(TESS_PRINT) + " copies=2 printer:tessq " + picture);
  Output(std::string(TESS_PRINT) + " transparent=no " + dir.File("page.png") + " " + picture);
  auto waitFor = [&](long jobs) {
    std::string completed;
    PollUntil([&] {
      RunCommand("lpstat -W completed -o tessq", &completed);
      return std::count(completed.begin(), completed.end(), '\n') >= jobs;
    });
    return completed;
  };
  const std::string completed = waitFor(2);
  ASSERT_EQ(std::count(completed.begin(), completed.end(), '\n'), 2) << completed;
  EXPECT_NE(completed.find("tessq-1"), std::string::npos);
  EXPECT_NE(completed.find("tessq-2"), std::string::npos);

  // The printable area of the queue's page: a page stretched over the whole paper covers it.
  const int dpi = PageDpi(dir.File("page.png"));
  Output(std::string(TESS_PRINT) + " stretch=1 printer:tessq " + picture);
  const std::string three = waitFor(3);
  ASSERT_EQ(std::count(three.begin(), three.end(), '\n'), 3) << three;
  Output("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile " + cups.jobs + "/job-3.pdf " + dir.File("area"));
  const std::string area = Output(Checks() + "bbox " + dir.File("area.png"));

  for (int job : {1, 2}) {
    const std::string pdf = cups.jobs + "/job-" + std::to_string(job) + ".pdf";
    EXPECT_EQ(ReadBytes(cups.jobs + "/job-" + std::to_string(job) + ".title"),
              (std::vector<uint8_t>{'r', 'e', 'd', '.', 'p', 'n', 'g'}));
    EXPECT_EQ(PdfPages(pdf), "Pages:           1");
    Output("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile " + pdf + " " + dir.File("printed"));
    const Difference d =
        Parse(Output(Checks() + "placed " + dir.File("page.png") + " " + dir.File("printed.png") + " " + area));
    EXPECT_LT(d.mean, 1.0) << "job " << job << " on " << area;
  }
}

// Printing into a file replaces it as a save does: a read-only file, or anything there but a
// regular file, is refused before the job starts with a message naming what stands there, whoever runs
// the program (root may write any file: the mode decides), and stays as it was; a file that may
// be replaced gets a new file under its name once the job has finished, so another name of the
// old file (a hard link) still holds the old bytes.
TEST(PrintOutput, PrintingIntoAFileReplacesItAsASaveDoes) {
  ASSERT_TRUE(HaveProgram("pdfinfo"));
  const std::string denied = "Access denied! The file is set to Read Only";
  std::vector<std::string> runners = {""};
  if (::geteuid() == 0 && RunCommand("command -v setpriv >/dev/null") == 0)
    runners.push_back("setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp ");
  for (const std::string& runner : runners) {
    SCOPED_TRACE(runner.empty() ? "as the one who runs the tests" : "as nobody, owner of the folder");
    TempDir dir;
    const std::string picture = MakePicture(dir, "red.png");
    const std::string ro = dir.File("ro.pdf");
    WriteText(ro, "old\n");
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    const std::string folder = dir.File("folder.pdf");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir.File("fifo.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    if (!runner.empty()) ASSERT_EQ(RunCommand("chown -R nobody: '" + dir.Path() + "'"), 0);

    // The outer bound only keeps a failing build, which would wait on the FIFO, from hanging.
    // Each refusal names what stands there, on one line.
    const std::pair<std::string, std::string> refusals[] = {
        {ro, denied},
        {folder, "The name is that of a folder, not a file!"},
        {fifo, "The name is that of a device, FIFO or socket, not a regular file!"}};
    for (const auto& [target, reason] : refusals) {
      SCOPED_TRACE(target);
      const std::string out = Output(PatienceTimeout() + runner + TESS_PRINT + " " + target + " " + picture, 1);
      EXPECT_NE(out.find("Printing on " + target + " failed at copy 1 of 1: " + reason), std::string::npos) << out;
      EXPECT_EQ(out.find('\r'), std::string::npos) << out;
    }
    EXPECT_EQ(ReadBytes(ro), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
    struct stat st {};
    ASSERT_EQ(::stat(ro.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string page = dir.File("page.pdf");
    WriteText(page, "old\n");
    ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
    ASSERT_EQ(::link(page.c_str(), dir.File("other-name").c_str()), 0);
    if (!runner.empty()) ASSERT_EQ(RunCommand("chown -R nobody: '" + dir.Path() + "'"), 0);
    Output(runner + TESS_PRINT + " " + page + " " + picture);
    EXPECT_EQ(PdfPages(page), "Pages:           1");
    EXPECT_EQ(ReadBytes(dir.File("other-name")), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
    ASSERT_EQ(::stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Nothing else is left in the folder: no temporary file of a refused or finished job.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"fifo.pdf", "folder.pdf", "other-name", "page.pdf", "red.png", "ro.pdf"}));
  }
}

// A job that does not fit on the disk leaves the old file as it was and ends with the disk-full
// message: Qt's printer writes what it can and ends the job as finished, so the file must be
// checked before it takes the old one's name. With room again, the same job prints.
TEST(PrintOutput, AFullDiskKeepsTheOldFileAndSaysSo) {
  REQUIRE_PROGRAM("pdfinfo");
  SmallFilesystem disk;
  SKIP_OR_FAIL_WITHOUT_FULL_DISK(disk);
  TempDir dir;
  const std::string picture = MakePicture(dir, "red.png");
  const std::string old = disk.File("old.pdf");
  Output("timeout 300 " + std::string(TESS_PRINT) + " " + old + " " + picture);
  const std::vector<uint8_t> before = ReadBytes(old);
  ASSERT_EQ(PdfPages(old), "Pages:           1");
  ASSERT_TRUE(disk.Fill());

  const std::string out = Output("timeout 300 " + std::string(TESS_PRINT) + " stretch=1 " + old + " " + picture, 1);
  EXPECT_NE(out.find("Printing on " + old + " failed at copy 1 of 1: The disk is full!"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(old), before);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(disk.File("")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "old.pdf"})) << "a temporary file was left";

  std::filesystem::remove(disk.File("filler"));
  Output("timeout 300 " + std::string(TESS_PRINT) + " stretch=1 " + old + " " + picture);
  EXPECT_EQ(PdfPages(old), "Pages:           1");
  EXPECT_NE(ReadBytes(old), before);
}

// A sheet stretched over the page leaves the header and footer their own bands: printed, the
// header's text lies above every icon and the footer's below, and all 20 icons are there.
TEST(PrintOutput, StretchedSheetLeavesHeaderAndFooterTheirRoom) {
  for (const char* tool : {"icotool", "pdftoppm", "/usr/bin/python3"}) ASSERT_TRUE(HaveProgram(tool)) << tool;
  TempDir dir;
  const std::string picture = MakePicture(dir, "red.png");
  std::string pictures;
  for (int i = 0; i < 20; ++i) pictures += " " + picture;
  const std::string library = dir.File("twenty.ico");
  Output("icotool -c -o " + library + pictures);
  Output(std::string(TESS_PRINT) + " sheet=1 stretch=1 header='Page header' footer='Page footer' " +
         dir.File("sheet.pdf") + " " + library);
  Output("pdftoppm -r 96 -png -singlefile " + dir.File("sheet.pdf") + " " + dir.File("printed"));
  std::istringstream bands(Output(Checks() + "bands " + dir.File("printed.png")));
  int redTop = 0, redBottom = 0, red = 0, headTop = 0, headBottom = 0, head = 0, footTop = 0, footBottom = 0, foot = 0;
  bands >> redTop >> redBottom >> red >> headTop >> headBottom >> head >> footTop >> footBottom >> foot;
  ASSERT_GT(head, 0) << "no header printed";
  ASSERT_GT(foot, 0) << "no footer printed";
  // Each icon prints twice its size: 24 x 32 red pixels, four times over.
  EXPECT_GT(red, 20 * 24 * 32 * 4 * 9 / 10) << "icons missing";
  EXPECT_LT(headBottom, redTop) << "the header lies over the icons";
  EXPECT_GT(footTop, redBottom) << "the footer lies over the icons";
}
