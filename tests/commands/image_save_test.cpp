// Save, Save As and the animation exports on a document model, with the questions answered
// from a script and the written files checked by PIL, ImageMagick, tiffinfo and a RIFF walk.

#include "commands/image_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "fake_save_host.h"
#include "platform/folders.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Reads four bytes in little-endian order, as BMP and RIFF files store them. The top byte is cast
// before the shift because a uint8_t is promoted to int, where a value of 128 or more would run
// into the sign bit. An offset past the end makes at() throw, which fails the test.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}

// The script prints its findings as JSON. Error output is merged into the same text, so a Python
// error does not parse and the caller gets an empty object, whose missing numbers read as 0 and
// missing strings as empty.
QJsonObject Pil(const std::string& path) {
  std::string out;
  RunCommand("/usr/bin/python3 '" TESS_SOURCE_DIR "/tests/platform/imageio_check.py' '" + path + "' 2>&1", &out);
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

// The RGBA bytes of every frame as PIL decodes them.
std::vector<uint8_t> PilRgba(const std::string& path, const std::string& rawFile) {
  // The second argument names the file that receives the raw pixels. The printed text is dropped
  // here, since the bytes are read back from that file: four per pixel, row by row, one frame
  // after the other.
  RunCommand("/usr/bin/python3 '" TESS_SOURCE_DIR "/tests/platform/imageio_check.py' '" + path + "' '" + rawFile +
                 "' >/dev/null 2>&1",
             nullptr);
  return ReadBytes(rawFile);
}

// Each test gets a fresh folder, script of answers, settings, document and host. The savers made
// by Saver() all work on these same objects, so a test can make several in a row and see what one
// save left for the next.
class ImageSaveTest : public ::testing::Test {
 protected:
  // With the prompts switched off, the questions that remain are the ones a test is about. A
  // question without a scripted answer gets No, so nothing is replaced or made transparent by
  // accident.
  void SetUp() override {
    settings.TempDir = dir.Path();
    settings.SaveImageDir = dir.Path();
    settings.SavePrompt = false;
    settings.SaveBackUp = false;
    settings.PalPrompt = false;
    messages.defaultAnswer = mrNo;
  }

  // n images of w x h in the colour code, each a different pattern; delays 6, 12, 18... 1/60 s.
  void MakeDocument(int n, int w, int h, int colors, TDocKind kind = dkIcon) {
    // The images are added to those the document already has; a test that calls this again on the
    // same document has to clear Images first.
    doc.DocKind = kind;
    for (int i = 0; i < n; ++i) {
      tMultiRec& img = doc.AddImage(w, h, colors);
      // Red rises from 0 to 255 across the row, green depends on the row and the image, and blue
      // alternates between 200 and 40 like a chessboard. Image 1 starts at green 60 where image 0
      // starts at 0. The max keeps a picture one pixel wide from dividing by zero.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          img.Image.SetPixel(x, y,
                             MakeColor32(uint8_t(x * 255 / std::max(1, w - 1)), uint8_t((y * 37 + i * 60) & 255),
                                         uint8_t((x + y) & 1 ? 200 : 40)));
      img.Delay = 6 * (i + 1);
    }
    // The canvas is the working copy of the current image. Several tests paint on it after this
    // call and expect the save to write what they painted.
    doc.LoadImageIntoCanvas(0);
    doc.Modified = true;
  }

  // The saver works on the fixture's own document and host, so changes made to them after this
  // call still count: some tests set a host callback or a document flag only once the saver
  // exists.
  TImageSave Saver() { return TImageSave(doc, settings, &host); }

  TempDir dir;
  ScriptedMessages messages;
  MainSettings settings;
  Document doc;
  TFakeSaveHost host;
  // Both references point into host, and members are initialised in the order of their
  // declaration, so they have to stay below it.
  std::string& caption = host.Caption;
  std::vector<std::string>& mru = host.Mru;
};

TEST_F(ImageSaveTest, SaveWritesThePictureAndClearsModifiedAfterwards) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  MakeDocument(1, 40, 30, 257);
  doc.FileName = dir.File("pic.png");
  WriteText(doc.FileName, "old");
  // No option word is given in a plain Save, so the interlacing has to come from the settings; PIL
  // must report it below.
  settings.Interlace = true;
  messages.Answer(mrNo);  // not a transparent PNG
  EXPECT_TRUE(Saver().SaveImage());
  EXPECT_FALSE(doc.Modified);
  QJsonObject pil = Pil(doc.FileName);
  EXPECT_EQ(pil["format"].toString(), "PNG");
  EXPECT_EQ(pil["mode"].toString(), "RGB");
  EXPECT_EQ(pil["width"].toInt(), 40);
  EXPECT_EQ(pil["info"].toObject()["interlace"].toInt(), 1);
  // Exactly one question may be asked, the one about transparency. Its No is also why the mode
  // above is RGB, without an alpha channel.
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "PNG Format");
  EXPECT_EQ(mru, std::vector<std::string>{doc.FileName});
}

TEST_F(ImageSaveTest, AFailedWriteKeepsTheOldFileTheChangesAndTellsTheUser) {
  MakeDocument(1, 16, 16, 257);
  // The target is a folder: the finished temporary file cannot replace it.
  doc.FileName = dir.File("pic.bmp");
  // A folder that holds a file cannot be replaced by renaming a file over it, so the write itself
  // succeeds and only the last step fails. The file inside shows afterwards that the folder was
  // left alone.
  fs::create_directory(doc.FileName);
  WriteText(doc.FileName + "/inside", "kept");
  EXPECT_FALSE(Saver().SaveImage());
  EXPECT_TRUE(doc.Modified);
  ASSERT_FALSE(messages.alerts.empty());
  EXPECT_TRUE(fs::exists(doc.FileName + "/inside"));
  // Save As into a folder that is a plain file: nothing written, caption and list restored.
  WriteText(dir.File("plain"), "x");
  // A recognisable caption is set before the failing Save As. The name \"plain\" belongs to an
  // ordinary file, so no file can be created below it.
  caption = "before";
  EXPECT_FALSE(Saver().SaveImageAs(3, dir.File("plain/new.bmp")));
  EXPECT_TRUE(doc.Modified);
  EXPECT_EQ(doc.FileName, dir.File("pic.bmp"));
  // The list of recent files may be empty or end with another name, but the path that could not be
  // written must not be its last entry.
  EXPECT_TRUE(mru.empty() || mru.back() != dir.File("plain/new.bmp"));
}

TEST_F(ImageSaveTest, RefusedAndUnknownExtensionsWriteNothing) {
  MakeDocument(1, 8, 8, 257);
  doc.FileName = dir.File("a.psd");
  WriteText(doc.FileName, "x");
  EXPECT_FALSE(Saver().SaveImage());
  EXPECT_EQ(messages.alerts.back().text, "Sorry, at this time Tessarine is unable to save .PSD format files.");
  doc.FileName = dir.File("a.ps");  // a part of ".PSD.CUT.DXF.DICOM" is refused too
  WriteText(doc.FileName, "x");
  EXPECT_FALSE(Saver().SaveImage());
  EXPECT_EQ(messages.alerts.back().text, "Sorry, at this time Tessarine is unable to save .PS format files.");

  doc.FileName = dir.File("old.ico");
  // Save As refuses this extension with a message of its own, which lists the formats that can be
  // saved, while the plain Save above names the format it refuses.
  EXPECT_FALSE(Saver().SaveImageAs(3, dir.File("x.dicom")));
  EXPECT_EQ(messages.alerts.back().caption, "Save As");
  // rfind with position 0 can match only at the start of the text, so this asks whether the
  // message begins with these words; the list after them is left open.
  EXPECT_EQ(messages.alerts.back().text.rfind("You may only save images in", 0), 0u);
  EXPECT_FALSE(fs::exists(dir.File("x.dicom")));
  EXPECT_EQ(doc.FileName, dir.File("old.ico"));
  EXPECT_TRUE(doc.Modified);
  EXPECT_TRUE(mru.empty());
}

TEST_F(ImageSaveTest, ReadOnlyFileIsOverwrittenOnlyWhenTheUserAgrees) {
  MakeDocument(1, 8, 8, 257);
  doc.FileName = dir.File("ro.bmp");
  WriteText(doc.FileName, "old");
  ::chmod(doc.FileName.c_str(), 0444);
  messages.Answer(mrNo);
  EXPECT_FALSE(Saver().SaveImage());
  EXPECT_TRUE(doc.Modified);
  // Three bytes are the length of the text \"old\", so the refused save has not touched the file.
  EXPECT_EQ(ReadBytes(doc.FileName).size(), 3u);
  messages.Answer(mrYes);
  EXPECT_TRUE(Saver().SaveImage());
  // The second save runs on the same document and file with the answer Yes; reading the bitmap
  // back with width 8 proves that the old text is gone.
  EXPECT_EQ(ReadImageFile(doc.FileName).Width(), 8);
  EXPECT_FALSE(doc.Modified);
}

// Save As and both animation saves replace the file through a rename, which a read-only file
// does not stop: each asks first, as Save does. The mode bits decide, not access(), which
// grants the super-user everything.
TEST_F(ImageSaveTest, EverySaveAsksBeforeReplacingAReadOnlyFile) {
  // The three rows are three ways into the saver with their own target: Save As with a path, Save
  // of an animation under the document's name, and an animation saved to a given path.
  struct Case {
    const char* name;
    TDocKind kind;
    int answersBefore;  // questions (Replace existing) before the read-only one
    // The saver is taken by reference to non-const, so the calls below need a named saver; the
    // temporary that Saver() returns would not bind.
    std::function<bool(TImageSave&, const std::string&)> save;
  } cases[] = {
      {"as.bmp", dkIcon, 1, [](TImageSave& s, const std::string& f) { return s.SaveImageAs(3, f); }},
      {"anim.gif", dkAnimation, 0, [](TImageSave& s, const std::string&) { return s.SaveAnimation(); }},
      {"animas.gif", dkAnimation, 1, [](TImageSave& s, const std::string& f) { return s.SaveAnimationTo(f); }},
  };
  MakeDocument(2, 8, 8, 257, dkAnimation);
  for (const Case& c : cases) {
    doc.DocKind = c.kind;
    const std::string file = dir.File(c.name);
    // SaveAnimation writes to the document's own name, so that case names the document after the
    // target. The two others receive the path as an argument and keep \"Untitled1\", which lets
    // the test see whether a refused save renames the document.
    doc.FileName = c.kind == dkAnimation && c.answersBefore == 0 ? file : dir.File("Untitled1");
    WriteText(file, "old");
    ::chmod(file.c_str(), 0444);

    messages.questions.clear();
    // The answers are used in the order they are queued: Yes to replacing the file where that is
    // asked, then No to the read-only question. One question more or less would shift them, which
    // the count below catches.
    for (int i = 0; i < c.answersBefore; ++i) messages.Answer(mrYes);
    messages.Answer(mrNo);
    TImageSave saver = Saver();
    EXPECT_FALSE(c.save(saver, file)) << c.name;
    ASSERT_EQ(messages.questions.size(), static_cast<size_t>(c.answersBefore + 1)) << c.name;
    EXPECT_NE(messages.questions.back().text.find("set to Read Only"), std::string::npos) << c.name;
    EXPECT_EQ(ReadBytes(file).size(), 3u) << c.name;
    struct stat st {};
    ::stat(file.c_str(), &st);
    // The refused save must also leave the mode at 0444; clearing the read-only state before
    // asking would show here.
    EXPECT_EQ(st.st_mode & 0777, 0444u) << c.name;
    // After a refusal the two cases with a path must not have taken the target's name. For
    // SaveAnimation the document had that name from the start, so its name is compared with an
    // empty string instead.
    EXPECT_NE(doc.FileName, c.answersBefore ? file : std::string()) << c.name;

    // The second attempt meets the same questions and gets Yes to each. The default goes back to
    // No at the end of the pass, so that the next file's first attempt is not waved through.
    messages.defaultAnswer = mrYes;
    TImageSave again = Saver();
    EXPECT_TRUE(c.save(again, file)) << c.name;
    EXPECT_GT(ReadBytes(file).size(), 3u) << c.name;
    messages.defaultAnswer = mrNo;
  }
}

TEST_F(ImageSaveTest, SkinFilesAreTheBitmapAsRawDeflate) {
  MakeDocument(1, 12, 9, 257);
  doc.FileName = dir.File("look.skn");
  WriteText(doc.FileName, "old");
  EXPECT_TRUE(Saver().SaveImage());
  std::vector<uint8_t> packed = ReadBytes(doc.FileName);
  // The limit is 12 * 9 * 4 + 200 = 632 bytes: four bytes for each pixel, more than 24-bit rows
  // need, and 200 for the headers. The data is raw deflate, without the zlib header.
  std::vector<uint8_t> bmp = InflateRaw(packed, 12 * 9 * 4 + 200);
  ASSERT_FALSE(bmp.empty());
  // The unpacked bytes have no file name to tell their format, so the extension is passed to the
  // decoder.
  RasterImage image = DecodeImage(bmp.data(), bmp.size(), ".bmp");
  EXPECT_EQ(image.Width(), 12);
  EXPECT_EQ(image.First().At(3, 4), doc.Canvas.Pixel(3, 4) | 0xFF000000u);
}

TEST_F(ImageSaveTest, SaveAsTakesTheWholeOptionWordOfTheSelector) {
  REQUIRE_PROGRAM("identify");
  REQUIRE_PROGRAM("tiffinfo");
  MakeDocument(1, 33, 21, 257);
  doc.FileName = dir.File("Untitled1");
  // The MF style together with FromSelector and ShowSaveOptions in the choice makes the saver take
  // its options from the packed word instead of asking.
  settings.UseMFStyle = true;
  struct Case {
    const char* file;
    // The pages hold the choices as the selector shows them; PackSaveOptions turns them into the
    // single word that travels in the choice.
    TSaveOptionPages pages;
    std::function<void(const std::string&)> check;
  };
  TSaveOptionPages jpeg;
  jpeg.JpegQuality = 75;
  jpeg.JpegSmoothness = 10;
  jpeg.JpegProgressive = true;
  TSaveOptionPages gif;
  gif.GifInterlace = true;
  gif.GifTransparent = true;
  TSaveOptionPages tif;
  // Index 4 is the Group 4 fax compression, as the text expected from tiffinfo shows.
  tif.TifCompression = 4;
  TSaveOptionPages bmp;
  // Version 3 gives the OS/2 2.x bitmap, recognised by the 64-byte info header whose size stands
  // right after the 14-byte file header.
  bmp.BmpVersion = 3;
  TSaveOptionPages png;
  png.PngInterlace = true;
  png.PngCompression = 0;
  std::vector<Case> cases = {
      {"q.jpg", jpeg,
       [](const std::string& f) {
         std::string q;
         RunCommand("identify -format %Q '" + f + "'", &q);
         EXPECT_EQ(q, "75");
         EXPECT_TRUE(ReadImageFile(f).options.jpegProgressive);
       }},
      {"t.gif", gif,
       [](const std::string& f) {
         RasterImage back = ReadImageFile(f);
         EXPECT_TRUE(back.options.transparent);
         EXPECT_TRUE(back.options.gifInterlace);
       }},
      {"g4.tif", tif,
       [](const std::string& f) {
         std::string info;
         RunCommand("tiffinfo '" + f + "' 2>&1", &info);
         EXPECT_NE(info.find("CCITT Group 4"), std::string::npos);
       }},
      {"os2.bmp", bmp, [](const std::string& f) { EXPECT_EQ(U32(ReadBytes(f), 14), 64u); }},
      {"i.png", png,
       [](const std::string& f) {
         auto b = ReadBytes(f);
         // A PNG starts with 8 bytes of signature and 8 of chunk length and type. Width and height
         // fill bytes 16 to 23, followed by depth, colour type, compression and filter, which puts
         // the interlace method at byte 28.
         EXPECT_EQ(b.at(28), 1);  // interlaced
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TImageSave saver = Saver();
    const std::string file = dir.File(c.file);
    // The callback holds references to this pass's file and case. That is sound because
    // SaveImageAs(0) calls it before returning, and the next pass installs a new one.
    host.OnChooseSaveFile = [&](const TSaveDialogRequest& request) {
      EXPECT_EQ(request.Title, "Save Icon");
      TSaveChoice choice;
      choice.FileName = file;
      choice.SaveOptions = PackSaveOptions(file, c.pages);
      choice.FromSelector = true;
      choice.ShowSaveOptions = true;
      return choice;
    };
    size_t questions = messages.questions.size();
    // Called without a path, Save As asks the host for the file; the tests that pass 3 and a path
    // go straight to the saving.
    EXPECT_TRUE(saver.SaveImageAs(0));
    // The count is compared with the one taken before the save, because the message script is
    // shared by all the cases.
    EXPECT_EQ(messages.questions.size(), questions) << "the option word answers every question";
    EXPECT_EQ(doc.FileName, file);
    c.check(file);
  }
}

// The first zlib stream's level and whether the file is interlaced, as pngcheck reports them.
struct PngTraits {
  bool interlaced = false;
  bool stored = false;  // no compression: every block stored as it is
};
PngTraits PngCheck(const std::string& file) {
  std::string out;
  RunCommand("pngcheck -v '" + file + "' 2>&1", &out);
  PngTraits t;
  // The word \"non-interlaced\" contains \"interlaced\", so the first search alone would match
  // both kinds of file.
  t.interlaced = out.find("interlaced") != std::string::npos && out.find("non-interlaced") == std::string::npos;
  // pngcheck words the level field of the zlib header this way when it has its lowest value, which
  // is what zlib writes for data it does not compress.
  t.stored = out.find("zlib: deflated, 32K window, superfast compression") != std::string::npos;
  EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
  return t;
}

TEST_F(ImageSaveTest, TransparentPngKeepsTheOtherChoicesOfItsTab) {
  REQUIRE_PROGRAM("pngcheck");
  settings.UseMFStyle = true;
  // depth: 256 colours (a palette file) and 32 bits (the program's own PNG writer).
  for (int colors : {256, 32}) {
    for (bool interlace : {true, false}) {
      for (int compression : {0, 2}) {
        SCOPED_TRACE(std::to_string(colors) + " colours, interlace " + std::to_string(interlace) + ", compression " +
                     std::to_string(compression));
        // Each of the eight combinations gets a document of its own, so the name and the canvas
        // left by one save cannot influence the next.
        Document picture;
        picture.DocKind = dkIcon;
        tMultiRec& img = picture.AddImage(40, 30, colors);
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) img.Image.SetPixel(x, y, MakeColor32(uint8_t(x * 6), uint8_t(y * 8), 90));
        picture.LoadImageIntoCanvas(0);
        picture.FileName = dir.File("Untitled1");
        TSaveOptionPages png;
        png.PngInterlace = interlace;
        png.PngCompression = compression;
        png.PngTransparent = true;
        // The name depends on the colours only, so the four combinations of interlacing and
        // compression write to the same file, and all but the first meet the Replace question.
        const std::string file = dir.File("t" + std::to_string(colors) + ".png");
        host.OnChooseSaveFile = [&](const TSaveDialogRequest&) {
          TSaveChoice choice;
          choice.FileName = file;
          choice.SaveOptions = PackSaveOptions(file, png);
          choice.FromSelector = true;
          choice.ShowSaveOptions = true;
          return choice;
        };
        messages.defaultAnswer = mrYes;  // replace the file of the case before
        ASSERT_TRUE(TImageSave(picture, settings, &host).SaveImageAs(0));
        // The default returns to No at once, so the Yes covers nothing but this save.
        messages.defaultAnswer = mrNo;
        const PngTraits t = PngCheck(file);
        // Transparency is on in all eight cases. What is checked is that the interlacing and the
        // compression chosen beside it still reach the file: compression 0 must be stored,
        // compression 2 must not.
        EXPECT_EQ(t.interlaced, interlace);
        EXPECT_EQ(t.stored, compression == 0);
      }
    }
  }
}

TEST_F(ImageSaveTest, SaveAsStartsInTheLastFolderButNeverTheProgramsOwn) {
  MakeDocument(1, 8, 8, 257, dkIcon);
  std::vector<std::string> started;
  host.OnChooseSaveFile = [&](const TSaveDialogRequest& request) {
    started.push_back(request.InitialDir);
    // A choice without a file name counts as a cancelled dialog. The saver has to return false,
    // and only the folder it offered is kept.
    return TSaveChoice{};  // cancelled
  };
  settings.SaveImageDir = dir.Path();
  EXPECT_FALSE(Saver().SaveImageAs(0));
  // The program's own folder stands for a setting nobody has changed; both the image and the
  // animation dialog must then start in the documents folder.
  settings.SaveImageDir = ProgramFolder();  // the settings' default
  EXPECT_FALSE(Saver().SaveImageAs(0));
  doc.DocKind = dkAnimation;
  EXPECT_FALSE(Saver().SaveAnimationAs());
  EXPECT_EQ(started, (std::vector<std::string>{dir.Path(), DocumentsFolder(), DocumentsFolder()}));
}

TEST_F(ImageSaveTest, NameWithoutExtensionGetsTheDefaultOne) {
  MakeDocument(1, 8, 8, 257);
  TImageSave saver = Saver();
  // The flag is set after the saver was made and still decides the extension, because the saver
  // works on this document and not on a copy.
  doc.MadeAsCursor = true;
  // The host writes icon and cursor files, so a few bytes of text are enough here; the test looks
  // only at the name the file gets.
  host.OnWriteDocumentFile = [](Document&, const std::string& f) {
    WriteText(f, "cursor");
    return true;
  };
  EXPECT_TRUE(saver.SaveImageAs(3, dir.File("arrow")));
  EXPECT_TRUE(fs::exists(dir.File("arrow.CUR")));
  // Deffileext 5 stands for PNG, and the extension is added in upper case. The PNG question has no
  // scripted answer, so the default No applies.
  settings.Deffileext = 5;
  EXPECT_TRUE(Saver().SaveImageAs(3, dir.File("pic")));
  EXPECT_EQ(ReadImageFile(dir.File("pic.PNG")).Width(), 8);
}

TEST_F(ImageSaveTest, DecliningTheReplaceQuestionLeavesTheImagesAlone) {
  MakeDocument(1, 16, 16, 16);  // many colours in a 16-colour image: optimisation would change it
  // The 256 pixels of the 16 x 16 image are copied into a vector, since a pointer to them would
  // show any later change on both sides of the comparison.
  const std::vector<TColor32> before(doc.Images[0]->Image.Bits(), doc.Images[0]->Image.Bits() + 256);
  WriteText(dir.File("x.bmp"), "existing");
  messages.Answer(mrNo);
  EXPECT_FALSE(Saver().SaveImageAs(3, dir.File("x.bmp")));
  // The colours are reduced to the image's depth before writing. That step has to wait until the
  // user agrees to replace the file, or a declined save would already have changed the picture.
  EXPECT_EQ(std::vector<TColor32>(doc.Images[0]->Image.Bits(), doc.Images[0]->Image.Bits() + 256), before);
  // Agreeing reduces the image to 16 colours and writes 4 bits.
  messages.Answer(mrYes);
  EXPECT_TRUE(Saver().SaveImageAs(3, dir.File("x.bmp")));
  RasterImage back = ReadImageFile(dir.File("x.bmp"));
  EXPECT_EQ(back.bitsPerPixel, 4);
}

TEST_F(ImageSaveTest, SaveWithTheDefaultPaletteReducesAJpegToIt) {
  MakeDocument(1, 16, 16, 16);
  settings.OptPal = true;
  // A PPM file has no palette and loses nothing, so its pixels show exactly what the reduction to
  // the default palette made of the picture.
  doc.FileName = dir.File("k.ppm");
  WriteText(doc.FileName, "old");
  EXPECT_TRUE(Saver().SaveImage());
  RasterImage back = ReadImageFile(doc.FileName);
  // Every pixel is one of the 16 standard colours.
  for (TColor32 c : back.First().pixels) {
    const uint8_t r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    // These four values are the only ones a channel takes in the 16 standard colours, for example
    // 128, 0, 0 for dark red and 192, 192, 192 for light grey.
    auto level = [](uint8_t v) { return v == 0 || v == 128 || v == 192 || v == 255; };
    EXPECT_TRUE(level(r) && level(g) && level(b)) << std::hex << c;
  }
}

TEST_F(ImageSaveTest, JpegOfASixteenColourImageIsNotReducedToItsPalette) {
  MakeDocument(1, 32, 32, 16);
  for (int y = 0; y < 32; ++y)  // a smooth picture of many colours
    for (int x = 0; x < 32; ++x) doc.Canvas.SetPixel(x, y, MakeColor32(uint8_t(x * 8), uint8_t(y * 8), 128));
  // The canvas is copied before the save, so the comparison does not depend on what the save does
  // to the canvas itself.
  const TBitmap32 original = doc.Canvas;
  EXPECT_TRUE(Saver().SaveImageAs(3, dir.File("x.jpg")));
  RasterImage back = ReadImageFile(dir.File("x.jpg"));
  EXPECT_EQ(back.bitsPerPixel, 24);
  // The picture keeps its many colours (a 16-colour reduction of this gradient is far coarser).
  double error = 0;
  // Sums the red differences over 32 * 32 = 1024 pixels. The limit of 3 on the average leaves room
  // for JPEG losses, while red limited to 0, 128, 192 and 255 would be about 24 off on average
  // even with the nearest value chosen each time.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      error += std::abs(int(RedOf(back.First().At(x, y))) - int(RedOf(original.Pixel(x, y))));
  EXPECT_LT(error / 1024, 3.0);
}

TEST_F(ImageSaveTest, TransparentPngKeepsTheAlphaOfA32BitImageAndThePaperRuleOfOthers) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  // The paper colour is stored with alpha 0, while the first test pixel has the same colour with
  // alpha 255. The match for images without alpha therefore has to ignore the alpha byte.
  const TColor32 paper = MakeColor32(10, 20, 30, 0);
  settings.PaperColor = paper;
  // An opaque paper-coloured pixel, then red, green, blue, grey and white at alpha 0, 1, 128,
  // 254 and 255.
  const TColor32 row[] = {
      paper | 0xFF000000u,         MakeColor32(255, 0, 0, 0),       MakeColor32(0, 255, 0, 1),
      MakeColor32(0, 0, 255, 128), MakeColor32(128, 128, 128, 254), MakeColor32(255, 255, 255, 255)};
  struct Case {
    // In the 32-bit row the opaque paper-coloured pixel stays at 255: such an image has its own
    // alpha, and the paper rule does not apply to it.
    int colors;
    std::vector<uint8_t> alpha;  // as PIL reads it back
  } cases[] = {
      {kColors32Bit, {255, 0, 1, 128, 254, 255}},
      // 24-bit and palette images: the paper colour, the pixels of alpha 0 and the one of alpha
      // 1 (there the mark of a pixel that inverts the screen, whatever colour it holds) are
      // transparent, everything else opaque.
      {kColors24Bit, {0, 0, 0, 255, 255, 255}},
      {256, {0, 0, 0, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colors);
    // MakeDocument adds to the images already there, so without this the second case would still
    // have the first case's image as image 0.
    doc.Images.Clear();
    MakeDocument(1, 6, 1, c.colors);
    for (int x = 0; x < 6; ++x) doc.Canvas.SetPixel(x, 0, row[x]);
    const std::string file = dir.File("soft" + std::to_string(c.colors) + ".png");
    // This choice carries no option word and does not come from the selector, so the saver has to
    // ask about transparency; the answer Yes is scripted below.
    host.OnChooseSaveFile = [&](const TSaveDialogRequest&) {
      TSaveChoice choice;
      choice.FileName = file;
      return choice;
    };
    messages.Answer(mrYes);  // a transparent PNG
    ASSERT_TRUE(Saver().SaveImageAs(0));
    ASSERT_EQ(messages.questions.back().caption, "PNG Format");
    const std::vector<uint8_t> rgba = PilRgba(file, dir.File("soft.rgba"));
    ASSERT_EQ(rgba.size(), 24u);
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE(x);
      EXPECT_EQ(rgba[x * 4 + 3], c.alpha[x]);
      // A pixel that shows keeps its colour.
      if (c.colors == kColors32Bit && c.alpha[x] > 0) {
        EXPECT_EQ(MakeColor32(rgba[x * 4], rgba[x * 4 + 1], rgba[x * 4 + 2], AlphaOf(row[x])), row[x]);
      }
    }
  }
}

TEST_F(ImageSaveTest, SaveOfSeveralImagesToAOneImageFormatAsksFirst) {
  MakeDocument(5, 8, 8, 257);
  messages.Answer(mrNo);  // not a transparent PNG
  ASSERT_TRUE(Saver().SaveImageAs(3, dir.File("out.png")));
  EXPECT_EQ(doc.FileName, dir.File("out.png"));
  ASSERT_EQ(doc.ImageCount(), 5);
  // These bytes are the reference for the loop. The case answered No has to come first, because
  // the Yes case replaces the file and the reference no longer matches it.
  const std::vector<uint8_t> first = ReadBytes(doc.FileName);
  struct Case {
    ModalResult answer;
    bool written;
  } cases[] = {{mrNo, false}, {mrYes, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Changing one pixel makes sure that a file written now differs from the first one; otherwise
    // a save that did happen could look like one that did not.
    doc.Canvas.SetPixel(0, 0, MakeColor32(1, 2, 3));
    doc.Modified = true;
    const size_t asked = messages.questions.size();
    messages.Answer(c.answer);  // then No: not a transparent PNG
    EXPECT_EQ(Saver().SaveImage(), c.written);
    ASSERT_GT(messages.questions.size(), asked);
    // The question about the images has to be the first one after the count was taken, before the
    // PNG question, and its text has to name the number of images that are at stake.
    EXPECT_EQ(messages.questions[asked].caption, "Save");
    EXPECT_NE(messages.questions[asked].text.find("5 images"), std::string::npos);
    EXPECT_EQ(doc.Modified, !c.written);
    // Reads both ways: with No the file must equal the reference, with Yes it must differ from it.
    EXPECT_EQ(ReadBytes(doc.FileName) == first, !c.written);
    EXPECT_EQ(doc.ImageCount(), 5);
  }
  // A format that keeps every image asks nothing.
  host.OnWriteDocumentFile = [](Document&, const std::string& f) {
    WriteText(f, "icon");
    return true;
  };
  doc.FileName = dir.File("all.ico");
  WriteText(doc.FileName, "old");
  doc.Modified = true;
  const size_t asked = messages.questions.size();
  EXPECT_TRUE(Saver().SaveImage());
  EXPECT_EQ(messages.questions.size(), asked);
  // The four bytes of \"icon\" prove that the host's writer ran, and the unchanged question count
  // that all five images went out without a warning.
  EXPECT_EQ(ReadBytes(doc.FileName).size(), 4u);
}

TEST_F(ImageSaveTest, AnimationToAnUnknownExtensionWritesNothingAndStaysModified) {
  MakeDocument(2, 8, 8, 257, dkAnimation);
  doc.FileName = dir.File("anim.xyz");
  WriteText(doc.FileName, "old");
  EXPECT_FALSE(Saver().SaveAnimation());
  EXPECT_TRUE(doc.Modified);
  // The old text is still three bytes long, so the unknown extension was refused before the target
  // was opened for writing.
  EXPECT_EQ(ReadBytes(doc.FileName).size(), 3u);
  EXPECT_FALSE(messages.alerts.empty());
}

TEST_F(ImageSaveTest, AnimatedGifHasTheFramesDelaysAndLoopCount) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  MakeDocument(3, 20, 14, 256, dkAnimation);
  struct Case {
    // The setting counts how often the animation plays, with 0 for endless. The GIF extension
    // counts the repeats after the first pass, so 3 plays are stored as 2, and a single play needs
    // no repeat.
    int loop;
    int expected;  // -1: the looping extension is disabled
  } cases[] = {{0, 0}, {3, 2}, {1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    settings.Loop = c.loop;
    doc.FileName = dir.File("anim" + std::to_string(c.loop) + ".gif");
    WriteText(doc.FileName, "old");
    doc.Modified = true;
    messages.Answer(mrNo);  // not transparent
    EXPECT_TRUE(Saver().SaveAnimation());
    EXPECT_FALSE(doc.Modified);
    QJsonObject pil = Pil(doc.FileName);
    EXPECT_EQ(pil["frames"].toInt(), 3);
    QJsonArray durations = pil["durations"].toArray();
    ASSERT_EQ(durations.size(), 3);
    // 6, 12 and 18 sixtieths of a second are 10, 20 and 30 hundredths.
    EXPECT_EQ(durations[0].toInt(), 100);
    EXPECT_EQ(durations[1].toInt(), 200);
    EXPECT_EQ(durations[2].toInt(), 300);
    auto bytes = ReadBytes(doc.FileName);
    std::string text(bytes.begin(), bytes.end());
    if (c.expected < 0) {
      EXPECT_FALSE(pil["info"].toObject().contains("loop"));
      // For a single play the block is still in the file, but under a name that readers do not
      // know as the looping extension, so PIL finds no loop entry.
      EXPECT_NE(text.find("NATSCAPE2.0"), std::string::npos);
    } else {
      EXPECT_EQ(pil["info"].toObject()["loop"].toInt(), c.expected);
    }
  }
}

// Save of an animation as a GIF answered Yes: in every frame the pixels of alpha 0 are
// transparent whatever colour they hide, and so are the opaque ones of the paper colour.
TEST_F(ImageSaveTest, TransparentAnimatedGifClearsThePixelsOfAlphaZeroAndThePaperColour) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  MakeDocument(2, 8, 6, kColors32Bit, dkAnimation);
  settings.PaperColor = 0xFF123456u;
  // The marked pixels lie in column 0 of the first frame and column 1 of the second, so a mask
  // taken from one frame and used for both would fail.
  for (int i = 0; i < 2; ++i) {
    TBitmap32& frame = doc.Images[static_cast<size_t>(i)]->Image;
    frame.SetPixel(i, 0, 0x00000000u);  // clear over black, as files from elsewhere have it
    frame.SetPixel(i, 5, 0xFF123456u);
  }
  doc.LoadImageIntoCanvas(0);
  doc.FileName = dir.File("clear.gif");
  WriteText(doc.FileName, "old");
  messages.Answer(mrYes);  // a transparent GIF
  ASSERT_TRUE(Saver().SaveAnimation());
  ASSERT_EQ(messages.questions.back().caption, "GIF Format");
  const std::vector<uint8_t> rgba = PilRgba(doc.FileName, dir.File("clear.rgba"));
  ASSERT_EQ(rgba.size(), 2u * 8u * 6u * 4u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The frames follow each other, six rows of eight pixels each, and alpha is the fourth byte.
    // Pixel (1, 5) of frame 1 is at ((6 + 5) * 8 + 1) * 4 + 3 = 359.
    auto alpha = [&](int x, int y) { return rgba[static_cast<size_t>(((i * 6 + y) * 8 + x) * 4 + 3)]; };
    EXPECT_EQ(alpha(i, 0), 0);
    EXPECT_EQ(alpha(i, 5), 0);
    // A pixel with neither mark has to stay opaque, so a file that is transparent throughout does
    // not pass.
    EXPECT_EQ(alpha(7, 2), 255);
  }
}

// Frames of at most 16 colours go out with 4-bit tables; a frame that shows more (drawn over the
// one before it, as a GIF's reader composes it) takes 8 bits and keeps every colour.
TEST_F(ImageSaveTest, SixteenColourGifHasFourBitPalettesUnlessAFrameShowsMore) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  // Both passes declare the images as 16-colour ones and differ only in the colours the pixels
  // really hold: shades of green in steps of 12, up to 180 with 16 of them and up to 228 with 20.
  for (const int shown : {16, 20}) {
    SCOPED_TRACE(shown);
    doc.Images.Clear();
    MakeDocument(2, 10, 10, 16, dkAnimation);
    for (auto& frame : doc.Images)
      for (int i = 0; i < 100; ++i) frame->Image.Bits()[i] = 0xFF000000u | uint32_t(12 * (i % shown)) << 8;
    doc.LoadImageIntoCanvas(0);
    doc.FileName = dir.File("a" + std::to_string(shown) + ".gif");
    // Calling the writer directly skips the question about transparency; the last argument, false,
    // asks for an opaque file.
    EXPECT_TRUE(Saver().WriteAnimatedGif(doc.FileName, 0, false));
    auto bytes = ReadBytes(doc.FileName);
    if (shown == 16) {
      // Byte 10 of a GIF holds the flags of the screen descriptor. Its low three bits give the
      // size of the global colour table as 2 to the power n + 1, so 3 means 16 entries.
      EXPECT_EQ(bytes[10] & 7, 3);
      EXPECT_EQ(ReadImageFile(doc.FileName).palette.count, 16);
      continue;
    }
    const std::vector<uint8_t> rgba = PilRgba(doc.FileName, dir.File("a.rgba"));
    ASSERT_EQ(rgba.size(), 2u * 100u * 4u);
    for (size_t i = 0; i < 200; ++i) {
      // The decoded frames lie one after the other with 100 pixels each: i / 100 is the frame and
      // i % 100 the pixel, so i = 137 is pixel 37 of the second frame.
      const TColor32 want = doc.Images[i / 100]->Image.Bits()[i % 100];
      ASSERT_EQ(MakeColor32(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]), want) << i;
    }
  }
}

TEST_F(ImageSaveTest, FrameStripAssemblesFramesWithinItsLimits) {
  MakeDocument(10, 64, 64, 32, dkAnimation);  // 32-bit frames make a 24-bit strip
  doc.FileName = dir.File("strip.bmp");
  messages.Answer(mrNo);  // horizontally
  EXPECT_TRUE(Saver().WriteFrameStrip(doc.FileName));
  RasterImage strip = ReadImageFile(doc.FileName);
  EXPECT_EQ(strip.Width(), 640);
  EXPECT_EQ(strip.Height(), 64);
  EXPECT_EQ(strip.bitsPerPixel, 24);
  // Frame 3 starts at column 64 * 3 = 192, so its pixel (5, 7) is found at (197, 7) of the strip.
  EXPECT_EQ(strip.First().At(64 * 3 + 5, 7), doc.Images[3]->Image.Pixel(5, 7) | 0xFF000000u);

  Document big;
  // One hundred frames of 64 rows make a strip 6400 high, which is over the limit. The saver has
  // to say so and return false without leaving a file.
  for (int i = 0; i < 100; ++i) big.AddImage(64, 64, 257);
  big.LoadImageIntoCanvas(0);
  TImageSave saver(big, settings);
  messages.Answer(mrYes);  // vertically: 64 x 6400
  EXPECT_FALSE(saver.WriteFrameStrip(dir.File("big.bmp")));
  EXPECT_EQ(messages.alerts.back().caption, "Error in saving Animation");
  EXPECT_FALSE(fs::exists(dir.File("big.bmp")));
}

// Records the window caption each time a question is asked.
struct CaptionAtQuestion : ScriptedMessages {
  // Keeps a reference to the caption, not a copy, so that each question records the text the
  // window shows at that moment.
  explicit CaptionAtQuestion(const std::string& c) : caption(c) {}
  int Ask(const std::string& c, const std::string& text, const std::string& yes, const std::string& no,
          const std::string& cancel, const PictureView& picture) override {
    seen.push_back(caption);
    // The answer still comes from the script of the base class; this class only adds the record.
    return ScriptedMessages::Ask(c, text, yes, no, cancel, picture);
  }
  const std::string& caption;
  std::vector<std::string> seen;
};

// Two-colour frames each with colours of their own: the strip holds every frame as it is,
// as PIL reads it, and the question comes before the window changes.
TEST_F(ImageSaveTest, FrameStripKeepsEveryFramesColoursAndAsksBeforeAnythingChanges) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  const TColor32 grey = MakeColor32(128, 128, 128), colours[] = {MakeColor32(255, 0, 0), MakeColor32(0, 255, 0),
                                                                 MakeColor32(0, 0, 255), MakeColor32(0, 255, 0)};
  doc.DocKind = dkAnimation;
  for (TColor32 rectangle : colours) {
    tMultiRec& img = doc.AddImage(16, 12, 2);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) img.Image.SetPixel(x, y, x >= 3 && x < 11 && y >= 2 && y < 9 ? rectangle : grey);
  }
  doc.LoadImageIntoCanvas(0);
  // Depth index 0 means two colours. The strip as a whole needs more, so it cannot simply take
  // over the depth of the document.
  ASSERT_EQ(doc.DepthIndex, 0);
  doc.FileName = caption = dir.File("anim.ani");
  doc.Modified = true;
  const std::string file = dir.File("strip.bmp");

  // Made after the fixture's own script, this one receives the questions from here on, as the
  // counts below rely on.
  CaptionAtQuestion asked(caption);
  asked.Answer(mrCancel);
  EXPECT_FALSE(Saver().SaveAnimationTo(file));
  // One question offers both directions and Cancel, so declining has to end the save before the
  // name, the caption, the list or the disk is touched.
  ASSERT_EQ(asked.questions.size(), 1u);
  EXPECT_EQ(asked.questions[0].caption, "Saving Animation as BMP");
  EXPECT_EQ(asked.questions[0].cancelCaption, "Cancel");
  EXPECT_EQ(caption, dir.File("anim.ani")) << "Cancel changes nothing";
  EXPECT_EQ(doc.FileName, dir.File("anim.ani"));
  EXPECT_TRUE(mru.empty());
  EXPECT_TRUE(doc.Modified);
  EXPECT_FALSE(fs::exists(file));

  asked.Answer(mrNo);  // horizontally
  EXPECT_TRUE(Saver().SaveAnimationTo(file));
  // Two entries, one for each attempt, both with the old caption. In the successful save the
  // caption therefore changes only after the question has been answered.
  EXPECT_EQ(asked.seen, (std::vector<std::string>{dir.File("anim.ani"), dir.File("anim.ani")}));
  EXPECT_EQ(caption, file);
  const QJsonObject pil = Pil(file);
  EXPECT_EQ(pil["width"].toInt(), 64);
  EXPECT_EQ(pil["height"].toInt(), 12);
  // Byte 28 is the bit count of a BMP, 14 bytes into the info header. Grey, red, green and blue
  // are too many for one bit, and the next palette depth used is four.
  EXPECT_EQ(ReadBytes(file).at(28), 4) << "four colours take four bits";
  const std::vector<uint8_t> rgba = PilRgba(file, dir.File("strip.rgba"));
  ASSERT_EQ(rgba.size(), 64u * 12 * 4);
  for (int f = 0; f < 4; ++f) {
    int wrong = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        // The strip is 64 pixels wide and frame f starts at column 16 * f. Pixel (3, 1) of frame 2
        // is at (1 * 64 + 35) * 4 = 396.
        const uint8_t* p = &rgba[(size_t(y) * 64 + size_t(f * 16 + x)) * 4];
        // Counting the wrong pixels gives one message for each frame instead of up to 192.
        if (MakeColor32(p[0], p[1], p[2]) != doc.Images[size_t(f)]->Image.Pixel(x, y)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "frame " << f;
  }
}

struct AviFacts {
  uint32_t rate = 0, scale = 0, strfSize = 0, bits = 0, frames = 0;
  std::string handler;
};

// Walks the chunks of the file and collects the stream's header fields and the number of frames.
// The walk starts at 12, behind \"RIFF\", the size and the form type, and stops when fewer than 8
// bytes are left for a chunk header.
AviFacts WalkAvi(const std::string& path) {
  auto b = ReadBytes(path);
  AviFacts f;
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.begin() + at, b.begin() + at + 4);
    uint32_t size = U32(b, at + 4);
    if (id == "LIST") {
      // A list is entered, not skipped: 12 bytes take the walk past its id, size and type to the
      // first chunk inside.
      at += 12;
      continue;
    }
    if (id == "strh") {
      // Chunk data starts 8 bytes after the id. In the stream header the handler is at 4, the
      // scale at 20 and the rate at 24, which gives the offsets 12, 28 and 32.
      f.handler = std::string(b.begin() + at + 12, b.begin() + at + 16);
      f.scale = U32(b, at + 28);
      f.rate = U32(b, at + 32);
    } else if (id == "strf") {
      f.strfSize = size;
      // The format chunk is a bitmap info header, with its bit count 14 bytes in; the low byte is
      // enough for the depths used here.
      f.bits = b.at(at + 8 + 14);
    } else if (id == "00db" || id == "00dc") {
      ++f.frames;
    }
    // Chunks are padded to an even length and the size does not include the padding: a chunk of 7
    // bytes takes 8 + 7 + 1 = 16.
    at += 8 + size + (size & 1);
  }
  return f;
}

TEST_F(ImageSaveTest, AviExportFollowsTheSpeedDialogAndKeepsModifiedWhenCancelled) {
  MakeDocument(5, 16, 12, 16, dkAnimation);
  const std::string file = dir.File("v.avi");
  WriteText(file, "old video");
  {
    TImageSave saver = Saver();
    host.OnAskAviSpeed = [](int&, int&) { return false; };
    EXPECT_FALSE(saver.WriteAviFile(file));
    // Nine bytes are the length of \"old video\", so the target may not be opened for writing
    // before the dialog is confirmed.
    EXPECT_EQ(ReadBytes(file).size(), 9u) << "Cancel in the speed dialog writes nothing";
  }
  {
    TImageSave saver = Saver();
    host.OnAskAviSpeed = [](int& frames, int& seconds) {
      frames = 25;
      seconds = 2;
      return true;
    };
    messages.Answer(mrNo);  // uncompressed
    EXPECT_TRUE(saver.WriteAviFile(file));
    AviFacts f = WalkAvi(file);
    // The rate divided by the scale is the speed, so 25 frames in 2 seconds are stored as they
    // are, 25 over 2, without rounding to a whole number.
    EXPECT_EQ(f.rate, 25u);
    EXPECT_EQ(f.scale, 2u);
    EXPECT_EQ(f.bits, 4u);
    // The format holds the 40-byte header and a palette of 16 entries with four bytes each.
    EXPECT_EQ(f.strfSize, 40u + 64u);
    EXPECT_EQ(f.frames, 5u);
  }
  {
    TImageSave saver = Saver();
    host.OnAskAviSpeed = [](int& frames, int& seconds) {
      frames = 10;
      seconds = 0;  // clamped to one second
      return true;
    };
    messages.Answer(mrYes);  // compressed
    EXPECT_TRUE(saver.WriteAviFile(file));
    AviFacts f = WalkAvi(file);
    // A scale of 0 would leave the speed undefined, so zero seconds have to arrive in the file as
    // 1.
    EXPECT_EQ(f.scale, 1u);
    EXPECT_EQ(f.handler, "MJPG");
  }
  // Stop pressed after three frames: a file of three frames, and the document stays modified.
  doc.FileName = file;
  doc.Modified = true;
  // The speed callback of the block above is still set on the host, so the dialog is confirmed
  // again and the stop comes during the writing of the frames.
  messages.cancelAfterSteps = 3;
  messages.Answer(mrNo);
  TImageSave saver = Saver();
  // A stopped export counts as not saved, although the file it leaves can be walked and holds the
  // three frames finished before the stop.
  EXPECT_FALSE(saver.SaveAnimation());
  EXPECT_TRUE(doc.Modified);
  EXPECT_EQ(WalkAvi(file).frames, 3u);
}

// Two-colour frames with colours of their own, written as an uncompressed clip and decoded
// by FFmpeg: every frame shows its own picture.
TEST_F(ImageSaveTest, AviOfTwoColourFramesKeepsEveryFramesColours) {
  REQUIRE_PROGRAM("ffmpeg");
  const TColor32 grey = MakeColor32(128, 128, 128), red = MakeColor32(255, 0, 0), green = MakeColor32(0, 255, 0),
                 blue = MakeColor32(0, 0, 255), black = MakeColor32(0, 0, 0), white = MakeColor32(255, 255, 255);
  const struct Case {
    const char* what;
    std::vector<std::pair<TColor32, TColor32>> frames;  // background, rectangle
    // The depth the clip must be written with. The colours of all frames count together: grey,
    // red, green and blue go beyond two and take 8 bits, while black and white alone still fit in
    // 1.
    int bits;
  } cases[] = {
      // An animation of steps 0 1 2 1: a red, a green and a blue rectangle on grey.
      {"four colours between the frames", {{grey, red}, {grey, green}, {grey, blue}, {grey, green}}, 8},
      {"two colours, the second only in the second frame", {{white, white}, {white, black}, {black, white}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Document animation;
    animation.DocKind = dkAnimation;
    for (const auto& [background, rectangle] : c.frames) {
      tMultiRec& img = animation.AddImage(16, 12, 2);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
          img.Image.SetPixel(x, y, x >= 3 && x < 11 && y >= 2 && y < 9 ? rectangle : background);
    }
    animation.LoadImageIntoCanvas(0);
    // Both animations are two-colour documents, so the depth index alone cannot tell the first
    // case, which needs more, from the second.
    ASSERT_EQ(animation.DepthIndex, 0);
    host.OnAskAviSpeed = [](int& frames, int& seconds) {
      frames = 25;
      seconds = 2;
      return true;
    };
    messages.Answer(mrNo);  // uncompressed
    const std::string file = dir.File("two.avi"), raw = dir.File("two.rgb");
    TImageSave saver(animation, settings, &host);
    ASSERT_TRUE(saver.WriteAviFile(file));
    EXPECT_EQ(WalkAvi(file).bits, static_cast<uint32_t>(c.bits));
    // FFmpeg decodes the clip to plain RGB, three bytes per pixel with no header, so the size
    // gives the number of frames. The -y lets the second case overwrite the first one's output.
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + file + "' -f rawvideo -pix_fmt rgb24 '" + raw + "'"), 0);
    const std::vector<uint8_t> got = ReadBytes(raw);
    ASSERT_EQ(got.size(), c.frames.size() * 16 * 12 * 3);
    for (size_t f = 0; f < c.frames.size(); ++f) {
      int wrong = 0;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
          const TColor32 want = animation.Images[f]->Image.Pixel(x, y);
          // Frame f starts after f * 12 rows of 16 pixels. The first pixel of frame 1 is at 12 *
          // 16 * 3 = 576.
          const uint8_t* p = &got[((f * 12 + size_t(y)) * 16 + size_t(x)) * 3];
          if (MakeColor32(p[0], p[1], p[2]) != (want | 0xFF000000u)) ++wrong;
        }
      EXPECT_EQ(wrong, 0) << "frame " << f;
    }
  }
}

}  // namespace

namespace {

TEST_F(ImageSaveTest, BackupAndTheSaveOptionsDialog) {
  MakeDocument(1, 8, 8, 16);
  doc.FileName = dir.File("x.bmp");
  WriteText(doc.FileName, "previous");
  settings.SaveBackUp = true;
  settings.PalPrompt = true;
  int shown = 0;
  TImageSave saver = Saver();
  // The callback plays the user who ticks both boxes and confirms. Both answers have to end up in
  // the settings, since a later save reads them from there.
  host.OnShowSaveOptionsDialog = [&](TSaveOptionsAnswer& answer) {
    ++shown;
    answer.DoNotPromptAgain = true;
    answer.UseDefaultPalette = true;
  };
  EXPECT_TRUE(saver.SaveImage());
  EXPECT_EQ(shown, 1);
  // \"Do not prompt again\" switches PalPrompt off, and the choice of the default palette is kept
  // in OptPal for later saves.
  EXPECT_FALSE(settings.PalPrompt);
  EXPECT_TRUE(settings.OptPal);
  // The backup holds the content the file had before this save, so it has to be made before the
  // target is replaced.
  auto backup = ReadBytes(dir.File("Backup of x.bmp"));
  EXPECT_EQ(std::string(backup.begin(), backup.end()), "previous");
  // With the default palette kept, the 16-colour bitmap carries the program's 16 colours.
  RasterImage back = ReadImageFile(doc.FileName);
  EXPECT_EQ(back.bitsPerPixel, 4);
  // Entry 9 is pure red in the program's palette. A palette made from the colours of this picture
  // would not be expected to have it there.
  EXPECT_EQ(back.palette.Color32(9), 0xFFFF0000u);
  // 24-bit and 2-colour images get no Save Options dialog.
  settings.PalPrompt = true;
  for (int colors : {257, 32, 2}) {
    Document other;
    other.AddImage(4, 4, colors);
    other.LoadImageIntoCanvas(0);
    other.FileName = doc.FileName;
    // A separate host adds to the same counter, so a dialog for any of the three depths would
    // raise it above the one shown earlier.
    TFakeSaveHost counting;
    counting.OnShowSaveOptionsDialog = [&](TSaveOptionsAnswer&) { ++shown; };
    TImageSave s(other, settings, &counting);
    EXPECT_TRUE(s.SaveImage());
  }
  EXPECT_EQ(shown, 1);
}

// A 32-bit picture written where its transparency cannot go: the fully transparent areas show
// the paper colour whatever colour they hide; a half-transparent pixel keeps its own colour.
TEST_F(ImageSaveTest, TransparentAreasWrittenWithoutTransparencyShowThePaperColour) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  const TColor32 paper = 0xFF20A040u;
  settings.PaperColor = paper;
  MakeDocument(1, 8, 4, kColors32Bit);
  // Rows: transparent hiding black (as files from elsewhere have it), transparent hiding
  // white, half-transparent red, opaque blue.
  const TColor32 rows[] = {0x00000000u, 0x00FFFFFFu, 0x80FF0000u, 0xFF0000FFu};
  // The half-transparent red comes out as full red, neither mixed with the paper nor replaced by
  // it; only pixels of alpha 0 take the paper colour.
  const TColor32 expected[] = {paper, paper, 0xFFFF0000u, 0xFF0000FFu};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) doc.Canvas.SetPixel(x, y, rows[y]);
  for (const char* name : {"flat.bmp", "flat.png"}) {
    SCOPED_TRACE(name);
    doc.FileName = dir.File(name);
    WriteText(doc.FileName, "old");
    messages.Answer(mrNo);  // PNG: not a transparent one
    ASSERT_TRUE(Saver().SaveImage());
    EXPECT_EQ(Pil(doc.FileName)["mode"].toString(), "RGB");
    const std::vector<uint8_t> rgba = PilRgba(doc.FileName, dir.File("flat.rgba"));
    ASSERT_EQ(rgba.size(), 8u * 4u * 4u);
    for (int y = 0; y < 4; ++y) {
      SCOPED_TRACE(y);
      // Each row was painted in one colour, so its first pixel stands for the whole row.
      const uint8_t* p = &rgba[static_cast<size_t>(y) * 8 * 4];
      EXPECT_EQ(MakeColor32(p[0], p[1], p[2], p[3]), expected[y]);
    }
  }
}

TEST_F(ImageSaveTest, TransparentGifAndPngUseThePaperColour) {
  MakeDocument(1, 10, 10, 257);
  settings.PaperColor = 0xFF123456;
  // One column gets the paper colour. The pixel beside it, (3, 5), keeps the pattern's colour of
  // red 85, green 185 and blue 40, so the two checks below tell a matching pixel from one that
  // does not match.
  for (int y = 0; y < 10; ++y) doc.Canvas.SetPixel(2, y, 0xFF123456);
  for (const char* name : {"t.gif", "t.png"}) {
    SCOPED_TRACE(name);
    doc.FileName = dir.File(name);
    WriteText(doc.FileName, "x");
    messages.Answer(mrYes);
    EXPECT_TRUE(Saver().SaveImage());
    RasterImage back = ReadImageFile(doc.FileName);
    EXPECT_EQ(AlphaOf(back.First().At(2, 5)), 0);
    EXPECT_EQ(AlphaOf(back.First().At(3, 5)), 255);
  }
}

}  // namespace

namespace {

TEST_F(ImageSaveTest, AnimationSaveAsOffersTheRightNameAndWritesGifWithoutTheQuestion) {
  MakeDocument(2, 8, 8, 256, dkAnimation);
  doc.FileName = dir.File("Anim1");
  // With this setting an animation is offered and written as a GIF. The test expects no question
  // at all, not even the one about transparency.
  settings.Aniasgif = true;
  TImageSave saver = Saver();
  std::string offered;
  host.OnChooseSaveFile = [&](const TSaveDialogRequest& request) {
    offered = request.FileName;
    EXPECT_EQ(request.Title, "Save animation as...");
    TSaveChoice choice;
    choice.FileName = dir.File("walk");  // no extension: a GIF with the skinned dialog
    return choice;
  };
  EXPECT_TRUE(saver.SaveAnimationAs());
  EXPECT_EQ(offered, "Anim1.gif");
  EXPECT_TRUE(messages.questions.empty());
  EXPECT_EQ(ReadImageFile(dir.File("walk.GIF")).frames.size(), 2u);
  EXPECT_EQ(doc.FileName, dir.File("walk.GIF"));
  EXPECT_FALSE(doc.Modified);
  // Cancelling the dialog changes nothing.
  doc.Modified = true;
  // The same saver is used again with an empty choice; the name taken over by the first save has
  // to stay.
  host.OnChooseSaveFile = [](const TSaveDialogRequest&) { return TSaveChoice{}; };
  EXPECT_FALSE(saver.SaveAnimationAs());
  EXPECT_TRUE(doc.Modified);
  EXPECT_EQ(doc.FileName, dir.File("walk.GIF"));
}

}  // namespace

TEST_F(ImageSaveTest, WpgAndEpsAreWrittenAtTheDocumentsDepthAndResolution) {
  // The depth of the one bitmap of a WPG file.
  auto wpgDepth = [](const std::vector<uint8_t>& f) {
    // The records start after the 16-byte file header. Each has a type byte and a length, and the
    // walk jumps from one to the next until it meets the bitmap.
    size_t at = 16;
    while (at + 2 <= f.size()) {
      const int type = f[at];
      size_t length = f[at + 1], head = 2;
      // A length byte of 0xFF announces a 16-bit length. If that has its top bit set, its other 15
      // bits are the high half of a longer one: the words 0x8001 and 0x1234 give 0x11234. The head
      // grows from 2 to 4 to 6 bytes with it.
      if (length == 0xFF) {
        length = f[at + 2] | f[at + 3] << 8, head = 4;
        if (length & 0x8000) length = (length & 0x7FFF) << 16 | f[at + 4] | f[at + 5] << 8, head = 6;
      }
      // The depth is a 16-bit word 14 bytes into the record's data, behind the position, the width
      // and the height.
      if (type == 0x14) return f[at + head + 14] | f[at + head + 15] << 8;
      at += head + length;
    }
    // No case expects -1, so a file without a bitmap record fails the comparison.
    return -1;
  };
  struct Case {
    int depthIndex;  // 2, 16, 256 colours, 24 bits
    int wpgBits;     // 24 bits go as 256 colours
  };
  MakeDocument(1, 24, 12, 257);
  doc.FileName = dir.File("old.ico");
  for (const Case& c : {Case{0, 1}, Case{1, 4}, Case{2, 8}, Case{3, 8}}) {
    SCOPED_TRACE(c.depthIndex);
    // Only the document's depth index changes between the cases while the image keeps its 24-bit
    // code, so the writers have to go by the index.
    doc.DepthIndex = c.depthIndex;
    const std::string wpg = dir.File("p" + std::to_string(c.depthIndex) + ".wpg");
    const std::string eps = dir.File("p" + std::to_string(c.depthIndex) + ".EPS");
    ASSERT_TRUE(Saver().SaveImageAs(3, wpg));
    ASSERT_TRUE(Saver().SaveImageAs(3, eps));
    EXPECT_EQ(wpgDepth(ReadBytes(wpg)), c.wpgBits);
    const std::vector<uint8_t> bytes = ReadBytes(eps);
    const std::string text(bytes.begin(), bytes.end());
    // 24 x 12 pixels at 96 dpi are 18 x 9 points.
    EXPECT_NE(text.find("%%BoundingBox: 0 0 18 9\n"), std::string::npos);
  }
}

// TIFF holds an alpha channel: a 32-bit image keeps its own, transparent and translucent pixels
// as they are, whatever compression is chosen, except the fax compressions, which hold black
// and white only (transparent pixels in the paper colour). An image of another depth keeps its
// transparent pixels transparent and the others opaque. Pillow reads every file back.
TEST_F(ImageSaveTest, TiffKeepsTheAlphaOfA32BitImage) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("tiffinfo");
  settings.PaperColor = 0xFF808080u;
  struct Case {
    int colors;
    int compression;   // TifCompression index
    const char* mode;  // as Pillow opens the file
    // Chooses how the pixels are compared below and whether tiffinfo has to report an alpha
    // channel.
    bool keepsAlpha;
  };
  const Case cases[] = {
      {32, 0, "RGBA", true}, {32, 5, "RGBA", true}, {32, 6, "RGBA", true}, {32, 4, "1", false}, {257, 0, "RGBA", true}};
  MakeDocument(1, 20, 12, 32);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colors) + " colours, compression " + std::to_string(c.compression));
    // The same picture is used for all cases; only its depth code is replaced before it is loaded
    // into the canvas again.
    doc.Images[0]->Colors = c.colors;
    doc.LoadImageIntoCanvas(0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        const TColor32 rgb = doc.Canvas.Pixel(x, y) & 0x00FFFFFFu;
        // A clear 4 x 4 corner and rows 8 and 9 with alpha rising across.
        const uint8_t alpha = x < 4 && y < 4 ? 0 : y >= 8 && y < 10 ? uint8_t(x * 255 / 19) : 255;
        // The alpha is set anew for all the pixels in each pass. In rows 8 and 9 it runs from 0 at
        // x = 0 over 134 at x = 10 to 255 at x = 19, so clear, translucent and opaque pixels all
        // occur.
        doc.Canvas.SetPixel(x, y, rgb | uint32_t{alpha} << 24);
      }
    // Puts the painted canvas back into the image. The next pass loads the canvas from there, and
    // without this it would lose what was painted.
    doc.StoreCurrentImage();
    settings.TifCompression = c.compression;
    doc.FileName = dir.File("pic" + std::to_string(n) + ".tif");
    WriteText(doc.FileName, "old");
    ASSERT_TRUE(Saver().SaveImage());
    QJsonObject pil = Pil(doc.FileName);
    EXPECT_EQ(pil["mode"].toString(), c.mode);
    if (c.keepsAlpha) {
      std::string info;
      RunCommand("tiffinfo '" + doc.FileName + "' 2>&1", &info);
      // Unassociated alpha means that the colours are stored as they are, not multiplied by the
      // alpha, so translucent pixels can come back exactly.
      EXPECT_NE(info.find("unassoc-alpha"), std::string::npos) << info;
    }
    // The counter moves on only here, after the picture's name was made from it, so both files of
    // a case carry the same number.
    const std::vector<uint8_t> rgba = PilRgba(doc.FileName, dir.File("pic" + std::to_string(n++) + ".rgba"));
    ASSERT_EQ(rgba.size(), 20u * 12u * 4u);
    if (c.compression == 4) continue;  // black and white only
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        TColor32 want = doc.Canvas.Pixel(x, y);
        // At other depths a pixel is either clear or opaque: alpha 134 has to come back as 255,
        // alpha 0 stays 0.
        if (c.colors != 32 && AlphaOf(want) != 0) want |= 0xFF000000u;
        const uint8_t* p = rgba.data() + 4 * (y * 20 + x);
        const TColor32 got = MakeColor32(p[0], p[1], p[2], p[3]);
        if (c.keepsAlpha) {
          // For a clear pixel only the alpha is compared, because the colour it hides does not
          // show; the others must match in all four channels.
          if (AlphaOf(want) == 0)
            ASSERT_EQ(AlphaOf(got), 0) << x << "," << y;
          else
            ASSERT_EQ(got, want) << x << "," << y;
        } else {
          ASSERT_EQ(got, AlphaOf(want) == 0 ? 0xFF808080u : want | 0xFF000000u) << x << "," << y;
        }
      }
  }
}
