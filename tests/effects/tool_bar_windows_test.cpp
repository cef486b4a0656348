// The tool bar's clip-art and 3D style drop-downs on the real main window: their buttons wait
// disabled until the windows are installed, and what the user picks reaches the stamp's images,
// the active document and its canvas.

#include "effects/tool_bar_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <set>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/tools/floating_layer.h"
#include "effects/button_form.h"
#include "effects/clipart_form.h"
#include "effects/label_form.h"
#include "effects/palette_windows.h"
#include "formats/clipart_file.h"
#include "paint/bitmap_layer.h"
#include "paint/colors.h"
#include "platform/messages.h"
#include "shell/clipart_controls.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "tests/support/test_support.h"

namespace {

// Runs the real main form for one test. The form is deleted by hand in the destructor body, so it
// goes before the messages and the temporary folder, which are members and are destroyed after
// that body.
struct ToolBarWindow {
  ScriptedMessages messages;
  TempDir dir;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;

  ToolBarWindow() {
    form->DontSaveSettings = true;
    // The folder does not exist yet; ClipFile creates it when a test writes its first picture.
    form->ClipArtDir = dir.File("clip");
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
  }
  ~ToolBarWindow() {
    // Clearing Modified first means no document still counts as changed when the form is deleted.
    // The cast skips document windows that are not a TChildForm.
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
  }
  // A clip-art file: w x h, the left w div 2 columns in colour c, the rest the white mask.
  std::string ClipFile(const std::string& name, int w, int h, TColor32 c) {
    // The halving is integer division, so an odd width gives the picture the smaller part: w = 5
    // colours columns 0 and 1 and leaves 2, 3 and 4 white.
    TBitmap32 p(w, h);
    p.Clear(0xFFFFFFFF);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 2; ++x) p.SetPixel(x, y, c);
    // An existing folder is no error here, so a test can write several files one after another.
    std::filesystem::create_directories(form->ClipArtDir);
    const std::string file = form->ClipArtDir + "/" + name;
    p.SaveBmpFile(file);
    return file;
  }
};

// Clicks a row near its right end, away from the check box at the left, so the click counts as
// choosing the row and not as ticking it. The rectangle is in viewport coordinates; a row scrolled
// out of view has to be scrolled in first or the click misses it.
void ClickItem(QListWidget& list, int row) {
  const QRect r = list.visualItemRect(list.item(row));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(r.right() - 10, r.center().y()));
}

}  // namespace

TEST(ToolBarWindows, ButtonsWaitForTheirWindows) {
  ToolBarWindow w;
  // The palette windows go in first. The two buttons checked next must still be disabled after
  // that, which ties their enabling to InstallToolBarWindows alone.
  InstallPaletteWindows(*w.form, *w.commands);
  TOptionPanels& panels = *w.form->OptionPanels;
  EXPECT_FALSE(w.form->ClipartControls->SpeedButton40->isEnabled());
  EXPECT_FALSE(panels.SpeedButton23->isEnabled());
  InstallToolBarWindows(*w.form, *w.commands);
  EXPECT_TRUE(w.form->ClipartControls->SpeedButton40->isEnabled());
  EXPECT_TRUE(panels.SpeedButton23->isEnabled());
  // The colour drop-down installed before keeps its button.
  EXPECT_TRUE(panels.spSkinSpeedButton->isEnabled());
  EXPECT_TRUE(panels.Pickers()->HasColorPalette());
}

// Ticks row 2, then row 0, then clicks row 1. The images must still come out as rows 0, 1, 2, so
// neither the order of ticking nor the final click decides their order.
TEST(ToolBarWindows, TickedAndClickedClipartIsLoadedInListOrderAndBecomesTheStamp) {
  ToolBarWindow w;
  TToolBarWindows& windows = InstallToolBarWindows(*w.form, *w.commands);
  w.ClipFile("a.bmp", 8, 3, 0xFFFF0000);
  w.ClipFile("b.bmp", 6, 3, 0xFF00FF00);
  w.ClipFile("c.bmp", 5, 3, 0xFF0000FF);  // odd: two columns of picture
  // The list is filled from the folder, so the three files have to be written before this call.
  w.form->ClipartControls->loadclipart();
  ASSERT_EQ(w.form->listbox1->count(), 3);
  TChildForm* child = w.commands->NewFile("stamped", 16, 16, 4, 0);
  ASSERT_NE(child, nullptr);

  int popups = 0;
  // Takes the place of the real popup: the test drives the form itself, and the value returned is
  // handled as the drop-down's result.
  windows.PopupClipart = [&](TClipartform& d, QPoint) {
    ++popups;
    d.resize(TClipartform::kWidth, 400);
    d.show();
    QApplication::processEvents();
    // Ticking keeps the drop-down open: once with the mouse on the check box, once by hand.
    const QRect first = d.CheckListBox1->visualItemRect(d.CheckListBox1->item(2));
    QTest::mouseClick(d.CheckListBox1->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 10, first.center().y()));
    EXPECT_EQ(d.CheckListBox1->item(2)->checkState(), Qt::Checked);
    // A result of 0 means the form has not been closed.
    EXPECT_EQ(d.ModalResult(), 0);
    // The tick has to change before the handler runs. The same handler called with no changed tick
    // closes the form with 1, as the "item" case of ClipartDropDownResults shows.
    d.CheckListBox1->setCurrentRow(0);
    d.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    d.CheckListBox1Click();
    EXPECT_EQ(d.ModalResult(), 0);
    // Row 1 was never ticked; the click alone has to add it to the two ticked rows and close the
    // drop-down.
    ClickItem(*d.CheckListBox1, 1);
    return d.ModalResult();
  };
  w.form->ClipartControls->SpeedButton40->click();
  EXPECT_EQ(popups, 1);

  const TClipartList& images = w.form->Bitmap32List2;
  ASSERT_EQ(images.size(), 3u);
  const TColor32 colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  // The white mask half is cut off when a file is loaded: 8 / 2 = 4, 6 / 2 = 3 and 5 / 2 = 2
  // columns remain.
  const int widths[] = {4, 3, 2};
  for (int i = 0; i < 3; ++i) {
    // Tag repeats the image's place in the list, counted from 0.
    EXPECT_EQ(images[size_t(i)].Tag, i);
    EXPECT_EQ(images[size_t(i)].Bitmap.Width(), widths[i]) << i;
    EXPECT_EQ(images[size_t(i)].Bitmap.Pixel(0, 0), colours[i]) << i;
  }
  // The stamp follows the clicked row, not the first image: the list box stands at 1, and the
  // document's stamp is 3 wide and green, as b.bmp is, while StampImageIndex is 0.
  EXPECT_EQ(w.form->StampImageIndex, 0);
  EXPECT_EQ(w.form->listbox1->currentIndex(), 1);
  EXPECT_EQ(child->Stamp().Width(), 3);
  EXPECT_EQ(child->Stamp().Pixel(0, 0), 0xFF00FF00);
  EXPECT_TRUE(child->StampLayerShown);
  EXPECT_EQ(w.form->ClipartControls->StampLayer.Pixel(0, 0), 0xFF00FF00);
}

// Pins the number each way of closing gives, and whether it also loads the current row. Choosing
// an item and pressing OK both give 1, but here, with nothing ticked, only the item loads its
// picture.
TEST(ToolBarWindows, ClipartDropDownResults) {
  TempDir dir;
  // Same layout as ClipFile makes: the left 2 of 4 columns hold the picture and the rest is white.
  TBitmap32 p(4, 2);
  p.Clear(0xFFFFFFFF);
  p.SetPixel(0, 0, 0xFF102030);
  p.SetPixel(1, 0, 0xFF102030);
  p.SetPixel(0, 1, 0xFF102030);
  p.SetPixel(1, 1, 0xFF102030);
  const std::string file = dir.File("x.bmp");
  p.SaveBmpFile(file);
  struct Case {
    const char* what;
    std::function<void(TClipartform&)> act;
    int result;
    bool loads;
  } cases[] = {
      {"item", [](TClipartform& d) { d.CheckListBox1Click(); }, 1, true},
      {"OK", [](TClipartform& d) { d.OKButton->click(); }, 1, false},
      {"folder", [](TClipartform& d) { d.SpeedButton3->click(); }, 3, true},
      {"attributes", [](TClipartform& d) { d.SpeedButton1->click(); }, 4, true},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh form in both rounds, so no result or loaded image carries over from
    // the case before.
    for (bool stamp : {false, true}) {
      TClipartform d({QString::fromStdString(file)});
      TClipartList images;
      // The form writes through this pointer into the local list. In the other round it stays
      // unset, and the local list must remain empty.
      if (stamp) d.StampImages = &images;
      d.CheckListBox1->setCurrentRow(0);
      c.act(d);
      EXPECT_EQ(d.ModalResult(), c.result) << c.what;
      // Without a stamp on the main window the choice only closes.
      EXPECT_EQ(images.size(), stamp && c.loads ? 1u : 0u) << c.what << stamp;
    }
  }
}

TEST(ToolBarWindows, ButtonStyleShowsTwentyNineDistinctStylesAndReachesTheCanvas) {
  TButtonForm form;
  ASSERT_EQ(form.ListBox1->count(), 29);
  // Holds the whole pixel content of each style seen so far. Inserting a picture that is already
  // there returns false in second, which is how two styles that look alike are found.
  std::set<std::vector<TColor32>> seen;
  for (int style = 0; style < TButtonForm::kStyles; ++style) {
    // One size for all styles, so the pixel lists have equal length and differ only through what
    // was drawn.
    TBitmap32 b = TButtonForm::StylePreview(style, 80, TButtonForm::kItemHeight);
    std::vector<TColor32> pixels;
    bool drawn = false;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        pixels.push_back(b.Pixel(x, y));
        // One pixel that is not the grey background is enough to count the style as drawn.
        drawn = drawn || b.Pixel(x, y) != 0xFF808080;
      }
    EXPECT_TRUE(drawn) << "style " << style << " left the grey untouched";
    EXPECT_TRUE(seen.insert(pixels).second) << "style " << style << " looks like an earlier one";
  }

  ToolBarWindow w;
  TToolBarWindows& windows = InstallToolBarWindows(*w.form, *w.commands);
  TChildForm* child = w.commands->NewFile("styled", 16, 16, 4, 0);
  ASSERT_NE(child, nullptr);
  windows.PopupButtonStyle = [](TButtonForm& d, QPoint) {
    d.show();
    QApplication::processEvents();
    // Row 12 may lie below the visible part of the list; without scrolling, its rectangle could
    // fall outside the viewport and the click would hit nothing.
    d.ListBox1->scrollToItem(d.ListBox1->item(12));
    ClickItem(*d.ListBox1, 12);
    return d.ModalResult();
  };
  w.form->OptionPanels->SpeedButton23->click();
  // The chosen row travels two ways: the button remembers it in its Tag property, and the active
  // document's canvas takes it as its style.
  EXPECT_EQ(w.form->OptionPanels->SpeedButton23->property("Tag").toInt(), 12);
  EXPECT_EQ(child->doc.Canvas.ButtonStyle, 12);
  // Dismissed: nothing changes.
  windows.PopupButtonStyle = [](TButtonForm&, QPoint) { return 2; };
  w.form->OptionPanels->SpeedButton23->click();
  EXPECT_EQ(child->doc.Canvas.ButtonStyle, 12);
}

// Follows the text dialog from filling to storing: what the form shows on opening, what OK writes
// back and in which order the hooks run, what Cancel leaves alone, and which controls the tool's
// variants lock.
TEST(ToolBarWindows, EditTextCarriesTheLinesAndTheStyleOfTheFloatingText) {
  ToolBarWindow w;
  TOptionPanels& panels = *w.form->OptionPanels;
  EXPECT_FALSE(panels.SpeedButton4->isEnabled());
  TToolBarWindows& windows = InstallToolBarWindows(*w.form, *w.commands);
  EXPECT_TRUE(panels.SpeedButton4->isEnabled());
  TChildForm* child = w.commands->NewFile("texted", 16, 16, 4, 0);
  ASSERT_NE(child, nullptr);
  // The document parts its lines with a carriage return, while the dialog's memo uses a line feed.
  // The test checks the conversion both ways.
  child->TypedText = "first\rsecond";

  // A floating text layer as the text tool leaves it.
  TBitmap32 layer;
  // Edge, depth and direction start at values other than those the dialog sets later, so a field
  // that was not written back shows up.
  layer.TextEdge = 0;
  layer.ExtrudeText = true;
  layer.ExtrudeDepth = 9;
  layer.Fade = false;
  layer.ShadowColor = 0xFF336699;
  layer.ExtrudeDirX = 1;
  layer.ExtrudeDirY = 1;
  std::vector<std::string> calls;
  // The hooks are replaced so the test can supply its own layer and record each call in order.
  // Only this child gets the layer; another window would get null.
  windows.Text.Layer = [&](TChildForm& c) { return &c == child ? &layer : nullptr; };
  windows.Text.Refit = [&](TChildForm&) { calls.push_back("refit"); };
  windows.Text.Redraw = [&](TChildForm&) { calls.push_back("redraw"); };
  windows.Text.SetEditingMark = [&](TChildForm&, bool on) { calls.push_back(on ? "mark" : "unmark"); };
  windows.Text.FontChanged = [&](TChildForm&, const TFont& f) { calls.push_back("font " + std::to_string(f.Size)); };

  // Takes the place of running the dialog: returning 1 means OK and 0 means Cancel.
  windows.ShowText = [&](TLabelForm& d) {
    EXPECT_EQ(d.Lines(), (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(d.SRCheckBox1->isChecked());
    EXPECT_EQ(d.SpinEdit6->value(), 9);
    // Button 0 stands for the direction (1, 1) set on the layer above; button 1, clicked below,
    // comes back as (-1, -1).
    EXPECT_TRUE(d.DirectionButtons[0]->isChecked());
    EXPECT_FALSE(d.GroupBox1->isHidden());
    d.Memo1->setPlainText("one\ntwo\nthree");
    d.ComboBox1->setCurrentIndex(3);
    d.ComboBox1Change();
    d.SpinEdit6->setValue(12);
    d.DirectionButtons[1]->click();
    // The font choice is replaced before the button is clicked, because the click is what asks for
    // it. It keeps the current font and changes only the size.
    d.ChooseFont = [](const TFont& current) -> std::optional<TFont> {
      TFont f = current;
      f.Size = 21;
      return f;
    };
    d.FontStyleButton->click();
    return 1;
  };
  // Dropping earlier entries makes the first and last ones belong to this single edit.
  calls.clear();
  w.form->BrushControls->SpeedButton4Click();
  EXPECT_EQ(child->TypedText, "one\rtwo\rthree");
  EXPECT_EQ(layer.TextEdge, 3);
  EXPECT_EQ(layer.ExtrudeDepth, 12);
  EXPECT_EQ(layer.ExtrudeDirX, -1);
  EXPECT_EQ(layer.ExtrudeDirY, -1);
  EXPECT_FALSE(layer.Fade) << "the fade the user cannot change comes back as it was";
  EXPECT_EQ(layer.ShadowColor, 0xFF336699u);
  // The new size has to reach both the canvas, for text typed later, and the layer that is being
  // edited.
  EXPECT_EQ(child->doc.Canvas.Font.Size, 21);
  EXPECT_EQ(layer.Font.Size, 21);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "mark");
  EXPECT_EQ(calls.back(), "unmark");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "font 21"), calls.end());
  const auto redraw = std::find(calls.begin(), calls.end(), "redraw");
  ASSERT_NE(redraw, calls.end());
  // The entry just before the first redraw must be a refit: the layer takes its new size before it
  // is painted.
  EXPECT_EQ(*(redraw - 1), "refit");

  // Cancel leaves text and layer alone but still clears the mark.
  windows.ShowText = [](TLabelForm& d) {
    d.Memo1->setPlainText("dropped");
    return 0;
  };
  calls.clear();
  w.form->BrushControls->SpeedButton4Click();
  EXPECT_EQ(child->TypedText, "one\rtwo\rthree");
  // The whole list is compared, so a refit, redraw or font call after Cancel would fail here too.
  EXPECT_EQ(calls, (std::vector<std::string>{"mark", "unmark"}));

  // The text tool's other variants keep edge and alignment and have no extrusion.
  QToolButton* textTool = w.form->ToolBoxButtons.at("TextTool");
  textTool->setChecked(true);
  textTool->setProperty("Tag", 1);
  bool locked = false;
  windows.ShowText = [&](TLabelForm& d) {
    // This form is never shown, so its children would count as not visible in either case.
    // isHidden tells whether the group box itself was hidden.
    locked = !d.ComboBox1->isEnabled() && d.GroupBox1->isHidden();
    return 0;
  };
  w.form->BrushControls->SpeedButton4Click();
  EXPECT_TRUE(locked);
  textTool->setProperty("Tag", 0);
  w.form->BrushControls->SpeedButton4Click();
  EXPECT_FALSE(locked);
}

// Installed as the program installs it, the text window edits the text the window is typing:
// the layer is refitted to the new lines and drawn again; a lifted area is no text.
TEST(ToolBarWindows, EditTextReachesTheWindowsTypedText) {
  ToolBarWindow w;
  TToolBarWindows& windows = InstallToolBarWindows(*w.form, *w.commands);
  TChildForm* child = w.commands->NewFile("typed", 32, 32, 4, 0);
  ASSERT_NE(child, nullptr);
  // An 8 x 8 layer floats over the document while nothing is being typed, so the next check must
  // find no text layer.
  TBitmapLayer& lifted = NewFloatLayer(*child, *child, TFloatRect{1, 1, 9, 9}, 8, 8);
  EXPECT_EQ(windows.Text.Layer(*child), nullptr);

  // Typing, text and colour are set before fitting, which reads them to size and fill the layer.
  // The layer that already floats is reused, as the pointer check after it shows.
  child->Typing = true;
  child->TypedText = "ab";
  child->PrimaryColor = 0xFF000000u;
  child->FitTextLayer();
  ASSERT_EQ(windows.Text.Layer(*child), lifted.Bitmap.get());
  // Measured while the text is one line, as the yardstick for the three lines entered below.
  const int oneLine = lifted.Bitmap->Height();
  windows.ShowText = [](TLabelForm& d) {
    d.Memo1->setPlainText("one\ntwo\nthree");
    d.SpinEdit6->setValue(7);
    return 1;
  };
  w.form->BrushControls->SpeedButton4Click();
  EXPECT_EQ(child->TypedText, "one\rtwo\rthree");
  // The edit must keep the same layer object; the reference taken at the start is still used
  // below.
  ASSERT_EQ(child->FloatLayer, &lifted);
  // Two pixels of slack allow for rounding: if one line were 20 high, three lines would need at
  // least 58.
  EXPECT_GE(lifted.Bitmap->Height(), 3 * oneLine - 2);
  EXPECT_EQ(lifted.Bitmap->ExtrudeDepth, 7);
  int drawn = 0;
  for (int y = 0; y < lifted.Bitmap->Height(); ++y)
    for (int x = 0; x < lifted.Bitmap->Width(); ++x) drawn += AlphaOf(lifted.Bitmap->Pixel(x, y)) != 0;
  EXPECT_GT(drawn, 0) << "the new text is drawn into the layer";
  // Typing ends before the layer is freed, so the window is not left typing into a layer that is
  // gone.
  child->Typing = false;
  FreeFloatLayer(*child, *child);
}
