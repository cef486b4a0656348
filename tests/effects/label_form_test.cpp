// The text window and its character map: inserting at the caret, the edge style's hold on the
// alignment, the extrusion settings carried in and out, the preview, and the map's pointer.

#include "effects/label_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>

#include "effects/char_form.h"
#include "paint/colors.h"

namespace {

TFont SampleFont() {
  TFont f;
  f.Name = "DejaVu Sans";
  f.Size = 14;
  f.Color = 0x0000FF;  // red in the device order
  return f;
}

void PlaceCaret(QTextEdit& edit, int line, int column) {
  QTextCursor c(edit.document()->findBlockByNumber(line));
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
  edit.setTextCursor(c);
}

bool SameImage(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

}  // namespace

TEST(LabelForm, InsertingPutsTheTextAtTheCaretAndTheCaretAfterIt) {
  struct Case {
    std::vector<std::string> lines;
    int line, column;
    std::string text;
    std::vector<std::string> expected;
    int caret;  // position in the text area
  } cases[] = {
      {{"hello"}, 0, 0, "A", {"Ahello"}, 1},
      {{"hello"}, 0, 5, "!", {"hello!"}, 6},
      // Later lines: one position per line end before the caret, not two.
      {{"ab", "cdef"}, 1, 2, "X", {"ab", "cdXef"}, 6},
      {{"ab", "", "xyz"}, 2, 1, "\xC3\xA9", {"ab", "", "x\xC3\xA9yz"}, 6},
      {{}, 0, 0, "Q", {"Q"}, 1},
  };
  for (const Case& c : cases) {
    TLabelForm form(SampleFont(), 0xFFF0F0F0);
    form.SetLines(c.lines);
    PlaceCaret(*form.Memo1, c.line, c.column);
    form.InsertTextAtPos(c.text);
    EXPECT_EQ(form.Lines(), c.expected) << c.text;
    EXPECT_EQ(form.Memo1->textCursor().position(), c.caret) << c.text;
  }
}

TEST(LabelForm, OnlyHardEdgedTextCanBeAligned) {
  TLabelForm form(SampleFont(), 0xFFF0F0F0);
  form.SetLines({"one", "two"});
  form.SpeedButton4->click();  // right
  EXPECT_EQ(form.Style().Alignment, 2);
  EXPECT_EQ(form.Memo1->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  form.ComboBox1->setCurrentIndex(2);  // "Smooth"
  form.ComboBox1Change();
  EXPECT_EQ(form.Style().Alignment, 0);
  EXPECT_TRUE(form.SpeedButton6->isChecked());
  EXPECT_EQ(form.Memo1->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  for (QToolButton* b : {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4}) EXPECT_FALSE(b->isEnabled());
  form.ComboBox1->setCurrentIndex(0);
  form.ComboBox1Change();
  for (QToolButton* b : {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4}) EXPECT_TRUE(b->isEnabled());
  // A text of another variant keeps edge and alignment and has no extrusion.
  form.LockToVariant();
  EXPECT_FALSE(form.ComboBox1->isEnabled());
  EXPECT_FALSE(form.SpeedButton5->isEnabled());
  EXPECT_TRUE(form.GroupBox1->isHidden());
}

TEST(LabelForm, TheStyleTravelsInAndOutWithTheFadeUnchanged) {
  for (bool fade : {false, true}) {
    TLabelForm form(SampleFont(), 0xFFF0F0F0);
    TypedTextStyle in;
    in.Edge = 0;
    in.Extrude = true;
    in.Depth = 37;
    in.Fade = fade;
    in.Color = 0xFF123456;
    in.DirX = 1;
    in.DirY = -1;
    in.Alignment = 1;
    form.SetStyle(in);
    EXPECT_EQ(form.Style(), in) << fade;
    EXPECT_TRUE(form.DirectionButtons[2]->isChecked());
    EXPECT_TRUE(form.SRCheckBox2->isHidden());
  }
  // The direction buttons' steps, in the buttons' order.
  const int steps[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  TLabelForm form(SampleFont(), 0xFFF0F0F0);
  EXPECT_EQ(form.Style().DirX, -1);  // the fourth is down at first
  EXPECT_EQ(form.Style().DirY, 1);
  for (int i = 0; i < 4; ++i) {
    form.DirectionButtons[size_t(i)]->click();
    EXPECT_EQ(form.Style().DirX, steps[i][0]) << i;
    EXPECT_EQ(form.Style().DirY, steps[i][1]) << i;
  }
  // A click on the group ticks "Extrude Text"; the depth stays within 1..255.
  EXPECT_FALSE(form.Style().Extrude);
  form.GroupBox1Click();
  EXPECT_TRUE(form.Style().Extrude);
  form.SpinEdit6->setValue(999);
  EXPECT_EQ(form.Style().Depth, 255);
}

TEST(LabelForm, ThePreviewFollowsTheStyleAndTheColourAndFontChoices) {
  TLabelForm form(SampleFont(), 0xFFF0F0F0);
  EXPECT_EQ(form.Image321->size(), QSize(60, 50));
  auto drawn = [&] {
    int n = 0;
    for (int y = 0; y < form.Preview.Height(); ++y)
      for (int x = 0; x < form.Preview.Width(); ++x) n += (form.Preview.Pixel(x, y) >> 24) != 0;
    return n;
  };
  EXPECT_GT(drawn(), 0) << "nothing drawn";
  const TBitmap32 before = form.Preview;
  form.SRCheckBox1->click();
  EXPECT_TRUE(form.Preview.ExtrudeText);
  EXPECT_FALSE(SameImage(form.Preview, before));

  // Without a document window the colour and font buttons do nothing.
  form.SpeedButton3->click();
  form.FontStyleButton->click();
  int refits = 0;
  form.OnRefit = [&] { ++refits; };
  form.ChooseColor = [](QPoint, TColor32 start) -> std::optional<TColor32> {
    EXPECT_EQ(start, 0xFF000000u);
    return 0xFF00FF00;
  };
  form.SpeedButton3->click();
  EXPECT_EQ(form.Style().Color, 0xFF00FF00u);
  EXPECT_EQ(form.Preview.ShadowColor, 0xFF00FF00u);
  TFont chosenFont;
  form.ChooseFont = [](const TFont& current) -> std::optional<TFont> {
    TFont f = current;
    f.Size = 30;
    return f;
  };
  form.OnFontChosen = [&](const TFont& f) { chosenFont = f; };
  form.FontStyleButton->click();
  EXPECT_EQ(chosenFont.Size, 30);
  EXPECT_EQ(form.Memo1->font().pointSize(), 30);
  EXPECT_EQ(form.Preview.Font.Size, 30);
  EXPECT_EQ(refits, 2);
}

TEST(LabelForm, CharactersInsertsTheClickedCharacter) {
  TLabelForm form(SampleFont(), 0xFFF0F0F0);
  form.SetLines({"ab"});
  PlaceCaret(*form.Memo1, 0, 1);
  form.ShowCharMap = [](TCharForm& map) {
    EXPECT_EQ(map.Label1->font().pointSize(), 48);
    map.ListBox1Click(TCharGrid::kCellWidth * 4 + 3, TCharGrid::kCellHeight * 1 + 2);  // item 33: "A"
    return map.result();
  };
  form.SpeedButton2->click();
  EXPECT_EQ(form.Lines(), (std::vector<std::string>{"aAb"}));
  // Closed from the sample: nothing is inserted.
  form.ShowCharMap = [](TCharForm& map) {
    map.SampleClick();
    return map.result();
  };
  form.SpeedButton2->click();
  EXPECT_EQ(form.Lines(), (std::vector<std::string>{"aAb"}));
}

TEST(CharForm, ThePointerShowsTheCharacterAndItsCode) {
  QFont font("DejaVu Sans");
  TCharForm map(font);
  struct Case {
    int x, y;
    const char* sample;
    const char* code;
  } cases[] = {
      {0, 0, " ", "#32"},
      {17, 15, " ", "#32"},
      {18, 0, "(", "#40"},
      {5, 16 * 7 + 3, "'", "#39"},
      {18 * 12, 0, "\xE2\x82\xAC", "#128"},  // the euro sign of the western code page
      {18 * 27 + 1, 16 * 7, "\xC3\xBF", "#255"},
  };
  for (const Case& c : cases) {
    map.ListBox1MouseMove(c.x, c.y);
    EXPECT_EQ(map.Label1->text().toStdString(), c.sample) << c.x << "," << c.y;
    EXPECT_EQ(map.Label2->text().toStdString(), c.code) << c.x << "," << c.y;
  }
  // The last, partial column holds no characters: the labels keep what they show.
  map.ListBox1MouseMove(18 * 28 + 2, 0);
  EXPECT_EQ(map.Label2->text().toStdString(), "#255");
  map.ListBox1Click(18 * 29, 20);
  EXPECT_EQ(map.result(), 0);
  EXPECT_EQ(map.SelectedCode(), -1);
  map.ListBox1Click(18 * 2 + 1, 16 * 3 + 1);
  EXPECT_EQ(map.result(), 1);
  EXPECT_EQ(map.SelectedCode(), 32 + 19);
}
