// Encapsulated PostScript files cut short: refused with the place of the cut, on the open road
// tess-roundtrip takes and in the import window File > Open shows, instead of opening as a
// blank default page or a part drawn as if whole. Whole files still open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/format_services.h"
#include "formats/open_document.h"
#include "platform/errors.h"
#include "platform/imageio/image_codecs.h"
#include "platform/messages.h"
#include "publish/bitmap_form_rules.h"
#include "tests/support/test_support.h"

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Hand-written files of the structuring conventions: a box given at the end in the trailer, and
// picture data inside a %%BeginData section.
const char* const kAtEnd =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%Pages: (atend)\n%%EndComments\n"
    "1 0 0 setrgbcolor 100 200 40 30 rectfill showpage\n%%Trailer\n%%BoundingBox: 100 200 140 230\n%%Pages: 1\n"
    "%%EOF\n";
const char* const kData =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 4 2\n%%EndComments\n%%BeginProlog\n/row 12 string def\n"
    "%%EndProlog\n4 2 scale\n%%BeginData: 3 Hex Lines\n4 2 8 [4 0 0 -2 0 2] {currentfile row readhexstring pop} "
    "false 3 colorimage\nff000000ff000000ffffffff\nff000000ff000000ffffffff\n%%EndData\nshowpage\n%%EOF\n";

struct Cut {
  std::string name;     // the file it comes from
  std::string bytes;    // what is left
  std::string message;  // the refusal, after "Invalid EPS file: "
};

// What the open road, the import window and tess-roundtrip say of a file; empty when it opens.
struct Verdicts {
  std::string open, window, tool;
};

Verdicts Judge(TempDir& dir, const std::string& bytes, int* width = nullptr, int* height = nullptr) {
  const std::string file = dir.File("cut.eps");
  WriteText(file, bytes);
  Verdicts v;
  ScriptedMessages messages;
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  TOpenRequest request;
  request.Messages = &messages;
  try {
    const TOpenResult opened = OpenDocumentFile(doc, file, request);
    if (opened.Read.Damaged) v.open = "damaged: " + opened.Read.Problem;
    if (width && doc.Images.Head()) *width = doc.Images.Head()->Width;
    if (height && doc.Images.Head()) *height = doc.Images.Head()->Height;
  } catch (const Exception& e) {
    v.open = e.what();
  }
  try {
    LoadImportSource(file);
  } catch (const Exception& e) {
    v.window = e.what();
  }
  std::string log;
  if (RunCommand(std::string(TESS_ROUNDTRIP) + " --list '" + file + "' 2>&1 >/dev/null", &log) != 0)
    v.tool = log.empty() ? "failed" : log;
  return v;
}

TEST(EpsCut, CutFilesAreRefusedWhereverTheCutFallsAndWholeOnesOpen) {
  ASSERT_TRUE(HaveProgram("gs"));
  TempDir dir;
  // Our own writer's file, and Ghostscript's of a small drawing (a long prolog before it).
  RasterImage picture(ImageFrame(12, 8, 0xFF3080C0u), 24);
  picture.dpiX = picture.dpiY = 72;
  const std::string ours = Text(WriteEps(picture, ".EPS"));
  WriteText(dir.File("drawing.ps"), "%!PS\n0 0 1 setrgbcolor 10 10 80 60 rectfill showpage\n");
  std::string log;
  ASSERT_EQ(RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=eps2write -sOutputFile='" + dir.File("gs.eps") +
                           "' '" + dir.File("drawing.ps") + "' 2>&1",
                       &log),
            0)
      << log;
  const std::string made = Text(ReadBytes(dir.File("gs.eps")));
  // The same picture as a program that does not name EPSF, drawn on a page of its box.
  const std::string plain = "%!PS-Adobe-3.0" + ours.substr(ours.find('\n'));

  // Each whole file opens without a word, at its bounding box's size, also where the box is
  // given at the end (which Ghostscript does not look for there itself).
  struct Whole {
    std::string name, bytes;
    int width, height;
  } wholes[] = {{"ours", ours, 12, 0},
                {"ours without EPSF", plain, 12, 0},
                {"gs", made, 80, 0},
                {"atend", kAtEnd, 40, 30},
                {"data", kData, 4, 2}};
  for (const Whole& w : wholes) {
    int width = 0, height = 0;
    const Verdicts v = Judge(dir, w.bytes, &width, &height);
    EXPECT_EQ(v.open, "") << w.name;
    EXPECT_EQ(v.window, "") << w.name;
    EXPECT_EQ(v.tool, "") << w.name;
    EXPECT_EQ(width, w.width) << w.name;
    if (w.height > 0) EXPECT_EQ(height, w.height) << w.name;
  }

  auto upTo = [](const std::string& s, const std::string& mark, int extra = 0) {
    return s.substr(0, s.find(mark) + size_t(extra));
  };
  const Cut cuts[] = {
      // The 42 bytes of the report: a box cut after its first number.
      {"ours", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100", "the file is cut short inside its bounding box"},
      {"ours", upTo(ours, "%%BoundingBox:", 22), "the file is cut short inside its bounding box"},
      {"ours", "%!PS-Adobe-3.0 EPSF-3.0", "the file is cut short in its first line"},
      {"ours", "%!PS-Adobe-3.0 EP", "the file is cut short in its first line"},
      {"ours", upTo(ours, "%%BoundingBox:"), "the file is cut short before its bounding box"},
      {"ours", upTo(ours, "%%BoundingBox:", 5), "the file is cut short before its bounding box"},
      {"ours", upTo(ours, "%%LanguageLevel"), "the file is cut short in its header comments"},
      {"ours", upTo(ours, "%%EndComments", 6), "the file is cut short in its header comments"},
      {"gs", upTo(made, "%%BoundingBox:", 20), "the file is cut short inside its bounding box"},
      {"gs", upTo(made, "%%Pages:"), "the file is cut short in its header comments"},
      {"gs", made.substr(0, made.size() / 4), "the file is cut short inside its %%BeginProlog section"},
      {"gs", upTo(made, "%%EndProlog"), "the file is cut short inside its %%BeginProlog section"},
      {"gs", upTo(made, "%%EndPageSetup"), "the file is cut short inside its %%BeginPageSetup section"},
      {"atend", upTo(kAtEnd, "%%Trailer"), "the file is cut short before its bounding box"},
      {"atend", upTo(kAtEnd, "%%Trailer", 10), "the file is cut short before its bounding box"},
      // Cut in the picture's samples, which Ghostscript draws as far as they go without a word.
      {"ours", upTo(ours, "grestore", -40), "the file is cut short inside its picture data"},
      {"ours", ours.substr(0, ours.find("colorimage") + 30), "the file is cut short inside its picture data"},
      {"ours without EPSF", plain.substr(0, plain.find("grestore") - 40),
       "the file is cut short inside its picture data"},
      {"data", upTo(kData, "%%EndData"), "the file is cut short inside its %%BeginData section"},
      {"data", upTo(kData, "%%EndData", 7), "the file is cut short inside its %%BeginData section"},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name + " cut to " + std::to_string(c.bytes.size()) + " bytes: " + c.message);
    const Verdicts v = Judge(dir, c.bytes);
    const std::string said = "Invalid EPS file: " + c.message;
    EXPECT_NE(v.open.find(said), std::string::npos) << v.open;
    EXPECT_NE(v.window.find(said), std::string::npos) << v.window;
    EXPECT_NE(v.tool.find(said), std::string::npos) << v.tool;
  }
}

// Cuts that leave a program Ghostscript runs without a word: python3-pil's file cut before or
// inside the samples its %ImageData comment announces, a program ended inside a line (the
// corpus's file, which promises nothing past its bounding box, cut at 256 and 5,974 bytes drew a
// blank page and half the drawing), a first line of 8 bytes, a DOS EPS header cut or counting
// more bytes than there are. The whole files, the corpus's among them, still open.
TEST(EpsCut, CutsGhostscriptRunsSilentlyAreRefusedByWhatTheFilePromised) {
  ASSERT_TRUE(HaveProgram("gs"));
  TempDir dir;
  std::string log;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "Image.new('RGB', (40, 30), (200, 30, 60)).save(sys.argv[1]); "
                       "Image.new('L', (40, 30), 128).save(sys.argv[2])\" '" +
                           dir.File("pil.eps") + "' '" + dir.File("pil-grey.eps") + "' 2>&1",
                       &log),
            0)
      << log;
  const std::string pil = Text(ReadBytes(dir.File("pil.eps")));
  const std::string pilGrey = Text(ReadBytes(dir.File("pil-grey.eps")));
  ASSERT_NE(pil.find("ImageData:"), std::string::npos);
  // A DOS EPS header (no preview) before a small program.
  const std::string program =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\n%%EndComments\n0 0 1 setrgbcolor 0 0 20 10 rectfill\n"
      "showpage\n%%EOF\n";
  std::string dos = "\xC5\xD0\xD3\xC6";
  for (const uint32_t v : {30u, static_cast<uint32_t>(program.size()), 0u, 0u, 0u, 0u})
    for (int i = 0; i < 4; ++i) dos += static_cast<char>((v >> (8 * i)) & 0xFF);
  dos += "\xFF\xFF" + program;
  ASSERT_EQ(dos.size(), 30 + program.size());

  struct Whole {
    std::string name, bytes;
    int width;
  };
  std::vector<Whole> wholes = {{"pil", pil, 40}, {"pil grey", pilGrey, 40}, {"dos", dos, 20}};
  const std::string corpus = CorpusDir();
  std::string drawing;  // the corpus's program without EPSF in its first line, or empty
  if (!corpus.empty()) {
    drawing = Text(ReadBytes(corpus + "/pillow/eps/reqd_showpage.eps"));
    ASSERT_EQ(drawing.size(), 11949u);
    wholes.push_back({"reqd_showpage", drawing, 553});
    wholes.push_back({"photoshop", Text(ReadBytes(corpus + "/pillow/1_boundingbox_after_imagedata.eps")), 72});
  }
  for (const Whole& w : wholes) {
    int width = 0;
    const Verdicts v = Judge(dir, w.bytes, &width);
    EXPECT_EQ(v.open, "") << w.name;
    EXPECT_EQ(v.window, "") << w.name;
    EXPECT_EQ(v.tool, "") << w.name;
    EXPECT_EQ(width, w.width) << w.name;
  }

  auto upTo = [](const std::string& s, const std::string& mark, int extra = 0) {
    return s.substr(0, s.find(mark) + size_t(extra));
  };
  const std::string begin = "false 3 colorimage\n";
  std::vector<Cut> cuts = {
      {"8 bytes", "%!PS-Ado", "the file is cut short in its first line"},
      {"pil", upTo(pil, "%%Page:"), "the file is cut short before its program"},
      {"pil", upTo(pil, "gsave"), "the file is cut short before its picture data"},
      {"pil", upTo(pil, begin), "the file is cut short before its picture data"},
      {"pil", upTo(pil, begin, int(begin.size())), "the file is cut short inside its picture data"},
      {"pil", upTo(pil, begin, int(begin.size()) + 500), "the file is cut short inside its picture data"},
      {"pil grey", upTo(pilGrey, "image\n", 6), "the file is cut short inside its picture data"},
      // The picture's samples all there, the file cut in the line after them.
      {"pil", upTo(pil, "grestore", 4), "the file is cut short in its last line"},
      {"dos", dos.substr(0, 20), "the file is cut short in its binary header"},
      {"dos", dos.substr(0, dos.size() - 8),
       "the file is cut short: the PostScript section its header gives lies partly outside the file"},
  };
  if (!drawing.empty()) {
    cuts.push_back({"reqd_showpage", drawing.substr(0, 256), "the file is cut short in its last line"});
    cuts.push_back({"reqd_showpage", drawing.substr(0, 5974), "the file is cut short in its last line"});
  }
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name + " cut to " + std::to_string(c.bytes.size()) + " bytes: " + c.message);
    const Verdicts v = Judge(dir, c.bytes);
    const std::string said = "Invalid EPS file: " + c.message;
    EXPECT_NE(v.open.find(said), std::string::npos) << v.open;
    EXPECT_NE(v.window.find(said), std::string::npos) << v.window;
    EXPECT_NE(v.tool.find(said), std::string::npos) << v.tool;
  }
}

// A DOS EPS file (binary header, then a TIFF preview and the PostScript) whose header gives a
// PostScript length that ends inside %%Trailer, the bounding box promised "(atend)" just after
// it: python3-pil's file. Every byte is there, so it opens at the size Ghostscript crops it to.
// Where what follows the section does not complete it, the refusal says the section ends early,
// not that the file is cut.
TEST(EpsCut, ADosEpsSectionEndingBeforeItsTrailerReadsOnToTheBox) {
  ASSERT_TRUE(HaveProgram("gs"));
  TempDir dir;
  const std::string file =
      Text(ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_eps_header/boundingbox_after_section_end.eps"));
  ASSERT_GE(file.size(), 30u);
  auto le32 = [&](size_t at) {
    return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 | uint32_t(uint8_t(file[at + 2])) << 16 |
           uint32_t(uint8_t(file[at + 3])) << 24;
  };
  const size_t sectionEnd = size_t{le32(4)} + le32(8);
  ASSERT_LT(sectionEnd, file.size()) << "the header's section ends before the file does";
  ASSERT_NE(file.find("%%BoundingBox: 0 0 72 48", sectionEnd), std::string::npos);

  // Ghostscript's own crop of the file.
  std::string log;
  ASSERT_EQ(RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile='" +
                           dir.File("gs.ppm") + "' '" + std::string(TESS_SOURCE_DIR) +
                           "/fuzz/seeds/fuzz_eps_header/boundingbox_after_section_end.eps' 2>&1",
                       &log),
            0)
      << log;
  std::string size;
  ASSERT_EQ(RunCommand("identify -format '%w %h' '" + dir.File("gs.ppm") + "'", &size), 0);
  EXPECT_EQ(size, "72 48");

  int width = 0, height = 0;
  const Verdicts whole = Judge(dir, file, &width, &height);
  EXPECT_EQ(whole.open, "");
  EXPECT_EQ(whole.window, "");
  EXPECT_EQ(whole.tool, "");
  EXPECT_EQ(std::to_string(width) + " " + std::to_string(height), size);

  // The bytes after the section stop before the box: the section is what ends early.
  const Verdicts shortRest = Judge(dir, file.substr(0, sectionEnd + 10));
  const std::string said = "Invalid EPS file: the PostScript section its header gives ends before its bounding box";
  for (const std::string& v : {shortRest.open, shortRest.window, shortRest.tool}) {
    EXPECT_NE(v.find(said), std::string::npos) << v;
    EXPECT_EQ(v.find("cut short"), std::string::npos) << v;
  }
}

}  // namespace
