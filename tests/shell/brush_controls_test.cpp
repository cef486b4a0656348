/*
 * Checks the text and number helpers behind the brush controls, then the controls themselves, then
 * the conversion between QFont and TFont. BrushControlsTest builds a whole TMainForm over a
 * registry file in a temporary folder and gives it a FakeBrushHost in the document's place. Its
 * tests set widgets or host fields, call a handler directly and compare what the host recorded;
 * the font dialog's test calls the host itself instead.
 */
#include "shell/brush_controls.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>

#include "browse/skin_font_dialog.h"
#include "common/epanel.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

// The whole text must be digits, so a sign, a leading space or a trailing letter gives no value at
// all, which differs from a typed 0. A number too long for an int must still come out as 300.
TEST(BrushSize, DigitsOnlyAndAtMost300) {
  struct Case {
    const char* text;
    std::optional<int> width;
  };
  for (const Case& c :
       {Case{"450", 300}, Case{"300", 300}, Case{"12", 12}, Case{"0", 0}, Case{"007", 7}, Case{"99999999999999", 300},
        Case{"4a", std::nullopt}, Case{"", std::nullopt}, Case{"-5", std::nullopt}, Case{" 5", std::nullopt}})
    EXPECT_EQ(BrushSizeOfText(c.text), c.width) << '"' << c.text << '"';
}

// Both results drop the fraction: for 50, 50 and width 20, x is 50 * 20 / 110 = 9 and y is 50 * 20
// / 100 = 10. The horizontal value reaches the full width at 110, the vertical one at 100.
TEST(GradientBrush, ExtentsDivideTheHorizontalValueBy110) {
  struct Case {
    int h, v, width, x, y;
  };
  for (const Case& c : {Case{50, 50, 20, 9, 10}, Case{55, 50, 100, 50, 50}, Case{110, 100, 7, 7, 7},
                        Case{0, 0, 300, 0, 0}, Case{50, 50, 0, 0, 0}})
    EXPECT_EQ(GradientExtents(c.h, c.v, c.width), std::make_pair(c.x, c.y)) << c.h << " " << c.v << " " << c.width;
}

// Empty lines must survive both ways, the last one too: "end\r" is two lines, and an empty text is
// one empty line, not an empty list.
TEST(TextLines, JoinedWithCarriageReturnsAndSplitBack) {
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  for (const Case& c : {Case{{"one", "two", "three"}, "one\rtwo\rthree"}, Case{{"single"}, "single"}, Case{{""}, ""},
                        Case{{"a", "", "b"}, "a\r\rb"}, Case{{"end", ""}, "end\r"}}) {
    EXPECT_EQ(JoinTextLines(c.lines), c.text);
    EXPECT_EQ(SplitTextLines(c.text), c.lines);
  }
}

class FakeBrushHost : public BrushControlsHost {
 public:
  std::vector<int> widths;
  int resets = 0;
  std::vector<bool> hollow;
  std::string typed = "first\rsecond";
  bool textWindow = false;
  std::vector<std::string> shownLines;
  bool HasDocument() override { return true; }
  void ApplyLineWidth(int w) override { widths.push_back(w); }
  void ResetStyle() override { ++resets; }
  void SetHollow(bool h) override { hollow.push_back(h); }
  std::string TypedText() override { return typed; }
  void SetTypedText(const std::string& t) override { typed = t; }
  bool HasTextWindow() const override { return textWindow; }
  TypedTextStyle style;
  std::vector<bool> editing;
  std::optional<TypedTextEdit> EditText(const TypedTextEdit& text) override {
    shownLines = text.Lines;
    shownStyle = text.Style;
    // Marks the moment the window shows, in the same list that SetTextEditing fills, so a test can
    // check the order of the two.
    editing.push_back(true);
    TypedTextEdit out{{"a", "b", "c"}, text.Style};
    // A value unlike the default, so a test can tell that the edited style was handed back.
    out.Style.Edge = 3;
    return out;
  }
  TypedTextStyle shownStyle;
  TypedTextStyle TextStyle() override { return style; }
  void SetTextStyle(const TypedTextStyle& s) override { style = s; }
  void SetTextEditing(bool on) override { editing.push_back(on); }
};

class BrushControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the form is built, so that registry access during its construction already goes
    // to the temporary folder.
    Registry::SetUserFile(dir.File("registry.conf"));
    form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
    form->BrushControls->SetHost(&host);
  }
  void TearDown() override {
    // The controls hold a plain pointer to the host, so it is taken away while both still exist.
    // The form is then destroyed before the registry is switched to another file.
    form->BrushControls->SetHost(nullptr);
    form->DontSaveSettings = true;
    form.reset();
    Registry::SetUserFile(dir.File("unused.conf"));
  }
  void Type(const QString& text) {
    QLineEdit* edit = form->OptionPanels->Edit7;
    edit->setText(text);
    form->BrushControls->Edit7Change();
  }
  TempDir dir;
  ScriptedMessages messages;
  FakeBrushHost host;
  std::unique_ptr<TMainForm> form;
};

TEST_F(BrushControlsTest, TypedSizesReachTheDocument) {
  Type("450");
  EXPECT_EQ(form->LineWidth, 300);
  Type("4a");
  EXPECT_EQ(form->LineWidth, 300);
  Type("0");
  EXPECT_EQ(form->LineWidth, 0);
  // Three texts but two calls: "4a" is refused before it reaches the host, and the width before it
  // stays in force.
  EXPECT_EQ(host.widths, (std::vector<int>{300, 0}));
}

TEST_F(BrushControlsTest, ResetStyleChecksSolid) {
  form->OptionPanels->radiobutton2->setChecked(true);
  form->BrushControls->SpeedButton3Click();
  EXPECT_TRUE(form->OptionPanels->RadioButton1->isChecked());
  EXPECT_FALSE(form->OptionPanels->radiobutton2->isChecked());
  EXPECT_EQ(host.resets, 1);
  form->BrushControls->RadioButton2Click();
  form->BrushControls->RadioButton1Click();
  // Exactly two entries, so neither checking the button by code nor the style reset told the host
  // of a hollow change; the two click handlers did.
  EXPECT_EQ(host.hollow, (std::vector<bool>{true, false}));
}

TEST_F(BrushControlsTest, EditTextWaitsForItsWindowAndJoinsTheLines) {
  EXPECT_FALSE(form->OptionPanels->SpeedButton4->isEnabled());
  host.textWindow = true;
  // Handing over the same host again makes the controls look at HasTextWindow anew, which enables
  // the button.
  form->BrushControls->SetHost(&host);
  EXPECT_TRUE(form->OptionPanels->SpeedButton4->isEnabled());
  form->BrushControls->SpeedButton4Click();
  EXPECT_EQ(host.shownLines, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(host.typed, "a\rb\rc");
  // The style goes to the window and back; the editing mark is up only while it shows.
  EXPECT_EQ(host.shownStyle, TypedTextStyle{});
  EXPECT_EQ(host.style.Edge, 3);
  // The first true is the mark being set, the second is the window showing, and the false is the
  // mark being taken down afterwards.
  EXPECT_EQ(host.editing, (std::vector<bool>{true, true, false}));
}

// The main window's font dialog tiles the main window's background behind its lower area and
// leaves no copy of the picture behind.
TEST_F(BrushControlsTest, TheFontDialogShowsTheMainWindowsBackground) {
  QImage picture(5, 5, QImage::Format_RGB32);
  picture.fill(0xFF8040C0);
  form->EBackImage1->SetPicture(picture);
  // Listing a folder that does not exist would throw, so it is made before the first listing.
  std::filesystem::create_directories(UserTempFolder());
  auto tempFiles = [] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(UserTempFolder())) names.push_back(e.path().string());
    return names;
  };
  const std::vector<std::string> before = tempFiles();
  bool shown = false;
  // Must be arranged before ChooseFont, which does not return until the dialog is closed. The
  // callback rejects the dialog to let it return.
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<TspFontDlgForm*>(w);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->EPanel1->BackImage(), dialog->EBackImage1);
    EXPECT_EQ(dialog->EBackImage1->Picture().pixel(4, 4), 0xFF8040C0u);
    dialog->reject();
  });
  // The qualified name runs the base class's own ChooseFont. A rejected dialog gives no font, and
  // the shown flag proves that the checks in the callback really ran.
  EXPECT_FALSE(host.BrushControlsHost::ChooseFont(QFont("DejaVu Sans", 10)));
  EXPECT_TRUE(shown);
  EXPECT_EQ(tempFiles(), before);
}

}  // namespace

// The skinned font dialog speaks the paint library's font: family, size and the four styles
// survive the way there and back.
TEST(BrushControlsFont, FontDescriptionsRoundTrip) {
  const struct {
    int size;
    bool bold, italic, underline, strike;
  } cases[] = {{8, false, false, false, false},
               {12, true, false, true, false},
               {36, false, true, false, true},
               {72, true, true, true, true}};
  for (const auto& c : cases) {
    QFont q("DejaVu Sans", c.size);
    q.setBold(c.bold);
    q.setItalic(c.italic);
    q.setUnderline(c.underline);
    q.setStrikeOut(c.strike);
    const TFont f = FontOfQFont(q);
    EXPECT_EQ(f.Name, "DejaVu Sans");
    EXPECT_EQ(f.Size, c.size);
    // Of the four styles, bold and strike-out are checked in the TFont itself; italic and
    // underline are checked after the way back.
    EXPECT_EQ((f.Style & fsBold) != 0, c.bold);
    EXPECT_EQ((f.Style & fsStrikeOut) != 0, c.strike);
    const QFont back = QFontOfFont(f);
    EXPECT_EQ(back.pointSize(), c.size);
    EXPECT_EQ(back.bold(), c.bold);
    EXPECT_EQ(back.italic(), c.italic);
    EXPECT_EQ(back.underline(), c.underline);
    EXPECT_EQ(back.strikeOut(), c.strike);
  }
  // A negative Size is converted by its magnitude, so -20 gives 20 points.
  TFont height;
  height.Size = -20;  // a character height
  EXPECT_EQ(QFontOfFont(height).pointSize(), 20);
}
