// X bitmaps and pixmaps, Palm icons, wireless bitmaps and OS/2 icons opened through the open
// dispatcher: their windows' labels, Tags, captions and sizes; the XPM notation question and
// the Palm export with scripted answers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <memory>

#include "commands/decoded_image_open.h"
#include "commands/document_commands.h"
#include "commands/image_file_registration.h"
#include "commands/palm_icon_export.h"
#include "editor/child_form.h"
#include "formats/palm_icon_format.h"
#include "formats/wbmp_format.h"
#include "formats/xbm_format.h"
#include "formats/xpm_format.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

TBitmap32 Checker(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, (x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu);
  return b;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A bitmap array of one 32 x 32 icon of 16 colours, OS/2 1.x headers, nothing transparent.
std::vector<uint8_t> Os2Icon() {
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const uint32_t headers = 14 + (26 + 6) + (26 + 48);
  const uint32_t maskBits = headers, colourBits = headers + 4 * 64;
  b.insert(b.end(), {'B', 'A'});
  u32(40);
  u32(0);
  u32(0);
  auto header = [&](uint32_t offset, uint32_t height, uint32_t bits) {
    b.insert(b.end(), {'C', 'I'});
    u32(26);
    u16(0);
    u16(0);
    u32(offset);
    u32(12);
    u16(32);
    u16(height);
    u16(1);
    u16(bits);
    for (uint32_t i = 0; i < (1u << bits); ++i) b.insert(b.end(), {uint8_t(i * 16), 0, 0});
  };
  header(maskBits, 64, 1);
  header(colourBits, 32, 4);
  b.resize(colourBits, 0);  // the mask: nothing transparent
  for (int i = 0; i < 16 * 32; ++i) b.push_back(0x12);
  return b;
}

struct TOpenCase {
  const char* file;
  int width, height;
  const char* colours;
  int tag;
  int images;
};

class SmallFormatsOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    const TBitmap32 picture = Checker(24, 24);
    WriteText(dir.File("a.xbm"), EncodeXbm(picture, 0, 0));
    WriteText(dir.File("b.xpm"), EncodeXpm(picture, TXpmNotation::Hex));
    WriteText(dir.File("c.txt"), EncodePalmIcon(picture));
    WriteBytes(dir.File("d.wbmp"), EncodeWbmp(picture));
    WriteBytes(dir.File("e.ico"), Os2Icon());
    // Two icons (32 x 32 of 16 colours, 16 x 16 of 2), as .os2 and under an icon's name.
    const std::vector<uint8_t> two =
        ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_os2_icon/two_icons_1x.os2");
    WriteBytes(dir.File("f.os2"), two);
    WriteBytes(dir.File("g.ico"), two);
  }
  ScriptedMessages messages;
  TempDir dir;
};

TEST_F(SmallFormatsOpen, LabelsTagsAndCaptions) {
  TDocumentCommands commands(nullptr, nullptr);
  const TOpenCase cases[] = {
      {"a.xbm", 24, 24, "2 colors", 0, 1},  {"b.xpm", 24, 24, "256 colors", 2, 1}, {"c.txt", 24, 24, "2 colors", 0, 1},
      {"d.wbmp", 24, 24, "2 colors", 0, 1}, {"e.ico", 32, 32, "16 colors", 1, 1},  {"f.os2", 32, 32, "16 colors", 1, 2},
      {"g.ico", 32, 32, "16 colors", 1, 2},
  };
  for (const TOpenCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.File(c.file);
    messages.alerts.clear();
    commands.OpenImageFile(path);
    // The window takes its own file as the picture it paints with, read as Open read it:
    // nothing to tell the user.
    for (const auto& alert : messages.alerts) ADD_FAILURE() << alert.caption << ": " << alert.text;
    ASSERT_NE(commands.ChildForm, nullptr);
    std::unique_ptr<TChildForm> form(commands.ChildForm);
    EXPECT_EQ(form->doc.DocKind, dkIcon);
    EXPECT_EQ(form->doc.ImageCount(), c.images);
    EXPECT_EQ(form->SizeLabel->text().toStdString(), std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(form->ColorLabel->text().toStdString(), c.colours);
    EXPECT_EQ(form->ColorLabel->property("Tag").toInt(), c.tag);
    EXPECT_EQ(form->Caption().toStdString(), path);
    EXPECT_FALSE(form->doc.Modified);
    EXPECT_EQ(commands.MRUFileList1.front(), path);
  }
  // The OS/2 icon's palette triple (blue 16, green 0, red 0) is entry 1's blue.
  commands.OpenImageFile(dir.File("e.ico"));
  std::unique_ptr<TChildForm> os2(commands.ChildForm);
  EXPECT_EQ(os2->doc.Canvas.Pixel(0, 0), MakeColor32(0, 0, 16));
}

TEST_F(SmallFormatsOpen, WindowSizesAndTheMaximisedRule) {
  QMdiArea area;
  area.resize(1000, 800);
  area.show();
  TDocumentCommands commands(&area, nullptr);
  struct Case {
    const char* file;
    QSize size;
  };
  // The small formats: 32 + 144 by 32 + 100 at magnification 1; OS/2: the icon + 248, + 130.
  for (const Case& c : {Case{"a.xbm", {176, 132}}, Case{"d.wbmp", {176, 132}}, Case{"e.ico", {280, 162}}}) {
    SCOPED_TRACE(c.file);
    commands.OpenImageFile(dir.File(c.file));
    ASSERT_NE(commands.ChildForm, nullptr);
    QMdiSubWindow* sub = area.activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->widget(), commands.ChildForm);
    EXPECT_EQ(sub->size(), c.size);
  }
  area.activeSubWindow()->showMaximized();
  commands.OpenImageFile(dir.File("b.xpm"));
  EXPECT_TRUE(area.activeSubWindow()->isMaximized());
  for (QMdiSubWindow* sub : area.subWindowList())
    if (sub != area.activeSubWindow()) {
      EXPECT_FALSE(sub->isMaximized());
    }
  // Little room: the window keeps within the work area right of and below its corner.
  TChildForm* form = commands.ChildForm;
  EXPECT_EQ(DecodedWindowSize(*form, TDecodedKind::Xbm, QSize(150, 120), 10, 30), QSize(140, 90));
  EXPECT_EQ(DecodedWindowSize(*form, TDecodedKind::Xbm, QSize(1000, 800), 10, 30), QSize(176, 132));
  form->Magnification = 2.5f;
  EXPECT_EQ(DecodedWindowSize(*form, TDecodedKind::Xpm, QSize(1000, 800), 0, 0), QSize(224, 180));
  EXPECT_EQ(DecodedWindowSize(*form, TDecodedKind::Os2, QSize(1000, 800), 0, 0),
            QSize(int(form->doc.Canvas.Width() * 2.5f) + 248, int(form->doc.Canvas.Height() * 2.5f) + 130));
}

TEST_F(SmallFormatsOpen, SaveAsXpmAsksForTheNotationAndLeavesThePalettes) {
  TDocumentCommands commands(nullptr, nullptr);
  SaveSettings().SavePrompt = false;
  SaveSettings().SaveBackUp = false;
  SaveSettings().PalPrompt = false;
  commands.OpenImageFile(dir.File("a.xbm"));
  std::unique_ptr<TChildForm> form(commands.ChildForm);
  form->doc.Canvas.SetPixel(0, 0, 0xFFFF0000u);
  form->doc.Modified = true;
  const LogPalette palette = form->doc.DocPalette;
  struct Case {
    int answer;
    const char* entry;
  };
  for (const Case& c : {Case{mrYes, "\"a c #FF0000\""}, Case{mrNo, "\"a c red\""}}) {
    const std::string file = dir.File(c.answer == mrYes ? "hex.xpm" : "names.xpm");
    const size_t asked = messages.questions.size();
    messages.Answer(c.answer);
    ASSERT_TRUE(commands.SaveDocumentAs(*form, file));
    ASSERT_GT(messages.questions.size(), asked);
    EXPECT_EQ(messages.questions[asked].caption, "Save XPM");
    EXPECT_EQ(messages.questions[asked].text, "Do you wish to save XPM format icons in RGB hex format?");
    EXPECT_NE(Text(ReadBytes(file)).find(c.entry), std::string::npos) << Text(ReadBytes(file));
    EXPECT_EQ(form->doc.DocPalette, palette);
  }
  // The other writers of the save routine by extension.
  for (const char* name : {"x.xbm", "x.wbmp"}) {
    ASSERT_TRUE(commands.SaveDocumentAs(*form, dir.File(name))) << name;
    commands.OpenImageFile(dir.File(name));
    std::unique_ptr<TChildForm> back(commands.ChildForm);
    EXPECT_EQ(back->doc.Canvas.Pixel(1, 0), 0xFF000000u) << name;
    // Red is nearer black than white: it shows black.
    EXPECT_EQ(back->doc.Canvas.Pixel(0, 0), 0xFF000000u) << name;
  }
}

// The picture types the program reads but never writes: every kind of document gets the save
// routine's own answer (Save: the "unable to save" warning, also before the file exists; Save
// As: that warning for .PSD and .CUT, the list of written types for .DXF and .DICOM), and
// nothing is written.
TEST_F(SmallFormatsOpen, ReadOnlyPictureTypesAreRefusedWithTheSaveRoutinesText) {
  TDocumentCommands commands(nullptr, nullptr);
  SaveSettings().SavePrompt = false;
  SaveSettings().SaveBackUp = false;
  SaveSettings().PalPrompt = false;
  commands.OpenImageFile(dir.File("a.xbm"));
  std::unique_ptr<TChildForm> form(commands.ChildForm);
  form->doc.Modified = true;
  const std::string onlyFormats =
      "You may only save images in *.ICO *.BMP *.PCX *.JPG *.PNG *.TIF *.TGA *.GIF\r*.EMF *.WMF *.EPS *.RLE *.DIB "
      "*.PBM *.FAX formats.";
  struct Case {
    TDocKind kind;
    const char* name;
    const char* caption;
    std::string text;
  } cases[] = {
      {dkIcon, "refuse.dicom", "Save As", onlyFormats},
      {dkAnimation, "refuse.dicom", "Save As", onlyFormats},
      {dkLibrary, "refuse.DICOM", "Save As", onlyFormats},
      {dkLibrary, "refuse.dxf", "Save As", onlyFormats},
      {dkAnimation, "refuse.psd", "Warning", "Sorry, at this time Tessarine is unable to save .PSD format files."},
      {dkLibrary, "refuse.cut", "Warning", "Sorry, at this time Tessarine is unable to save .CUT format files."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(int(c.kind)));
    form->doc.DocKind = c.kind;
    messages.alerts.clear();
    EXPECT_FALSE(commands.SaveDocumentAs(*form, dir.File(c.name)));
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].caption, c.caption);
    EXPECT_EQ(messages.alerts[0].text, c.text);
    EXPECT_FALSE(fs::exists(dir.File(c.name)));
    EXPECT_TRUE(form->doc.Modified);
  }
  // Save of an icon document named after such a type refuses before looking for the file.
  form->doc.DocKind = dkIcon;
  form->SetCaption(QString::fromStdString(dir.File("gone.dicom")));
  form->doc.FileName = dir.File("gone.dicom");
  messages.alerts.clear();
  EXPECT_FALSE(commands.SaveByKind(*form));
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Warning");
  EXPECT_EQ(messages.alerts[0].text, "Sorry, at this time Tessarine is unable to save .DICOM format files.");
  EXPECT_FALSE(fs::exists(dir.File("gone.dicom")));
}

TEST_F(SmallFormatsOpen, PalmExportWithScriptedAnswers) {
  TDocumentCommands commands(nullptr, nullptr);
  commands.OpenImageFile(dir.File("a.xbm"));
  std::unique_ptr<TChildForm> form(commands.ChildForm);
  std::string shownFilter;
  std::string answer = dir.File("palm");
  auto choose = [&](const std::string& filter) {
    shownFilter = filter;
    return answer;
  };
  // A name without an extension gets ".Txt".
  ASSERT_TRUE(SaveAsPalmPilotDateBookicon(form.get(), false, choose));
  EXPECT_EQ(shownFilter, "*.TXT files|*.TXT|All files (*.*)|*.*");
  const std::string written = dir.File("palm.Txt");
  EXPECT_EQ(Text(ReadBytes(written)), EncodePalmIcon(form->doc.Canvas));
  // An existing file: No keeps it, Yes replaces it.
  form->doc.Canvas.Clear(0xFFFFFFFFu);
  messages.Answer(mrNo);
  EXPECT_FALSE(SaveAsPalmPilotDateBookicon(form.get(), true, choose));
  EXPECT_EQ(shownFilter.rfind("Text files|*.TXT;", 0), 0u) << shownFilter;
  ASSERT_FALSE(messages.questions.empty());
  EXPECT_EQ(messages.questions.back().caption, "File already exists");
  EXPECT_EQ(messages.questions.back().text, written + "\r already exists on the system, Overwrite?");
  EXPECT_NE(Text(ReadBytes(written)), EncodePalmIcon(form->doc.Canvas));
  messages.Answer(mrYes);
  EXPECT_TRUE(SaveAsPalmPilotDateBookicon(form.get(), false, choose));
  EXPECT_EQ(Text(ReadBytes(written)), EncodePalmIcon(form->doc.Canvas));
  // A read-only file asks once more, by its mode bits (the super-user may write any file).
  ::chmod(written.c_str(), 0444);
  form->doc.Canvas.Clear(0xFF000000u);
  messages.Answer(mrYes);
  messages.Answer(mrNo);
  EXPECT_FALSE(SaveAsPalmPilotDateBookicon(form.get(), false, choose));
  EXPECT_NE(messages.questions.back().text.find("set to Read Only"), std::string::npos);
  EXPECT_NE(Text(ReadBytes(written)), EncodePalmIcon(form->doc.Canvas));
  messages.Answer(mrYes);
  messages.Answer(mrYes);
  EXPECT_TRUE(SaveAsPalmPilotDateBookicon(form.get(), false, choose));
  EXPECT_EQ(Text(ReadBytes(written)), EncodePalmIcon(form->doc.Canvas));
  // Cancel writes nothing; no document writes the line end alone.
  answer.clear();
  EXPECT_FALSE(SaveAsPalmPilotDateBookicon(form.get(), false, choose));
  SavePalmIcon(nullptr, dir.File("empty.txt"));
  EXPECT_EQ(Text(ReadBytes(dir.File("empty.txt"))), "\r\n");
}

}  // namespace
