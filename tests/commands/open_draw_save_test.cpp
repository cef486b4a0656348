// The main road end to end, offscreen: a file written by our writers is opened through the
// open dispatcher, an image is chosen in the strip, a pencil line is drawn with the canvas's
// pointer handlers, undone and redone, saved through File > Save and read back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "browse/pick_icon_form.h"
#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "editor/child_form.h"
#include "editor/image_strip.h"
#include "formats/ani_format.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "platform/messages.h"
#include "tests/commands/command_window.h"
#include "tests/support/test_support.h"

namespace {

constexpr TColor32 kPaper = 0x00FFFFFF;  // transparent pixels as the readers give them

using MainWindow = CommandWindow;

// A 16 x 16 16-colour image in the standard colours with a transparent corner.
void FillSixteen(tMultiRec& img, const LogPalette& pal) {
  img.Palette = pal;
  // Colours run diagonally through the palette: (4, 3) gets entry 7 and (15, 15) gets 30 % 16 =
  // 14. Each drawn pixel is a palette entry, so a 16-colour file can hold the image without loss.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) img.Image.SetPixel(x, y, (x < 4 && y < 4) ? kPaper : pal.Color32((x + y) % 16));
}

// A 32 x 32 32-bit image with a soft alpha ramp.
void FillTrueColor(tMultiRec& img) {
  // Alpha runs from 128 at x = 0 to 128 + 31 * 4 = 252 at x = 31, so nothing wraps in a byte and
  // no ramp pixel equals the pencil's opaque black.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      img.Image.SetPixel(x, y, y < 2 ? kPaper : MakeColor32(uint8_t(x * 8), uint8_t(y * 8), 100, uint8_t(128 + x * 4)));
}

std::vector<TColor32> Pixels(const TBitmap32& b) {
  // Copies the pixels, so a snapshot stays as it was while the canvas changes; the pointer range
  // takes the rows as lying end to end without padding.
  return std::vector<TColor32>(b.Bits(), b.Bits() + b.Width() * b.Height());
}

// Draws a pencil line at magnification 4 on the current image, checks it, one new undo step,
// undo (restored, Undo disabled) and redo, then saves. Returns the canvas after the line.
std::vector<TColor32> DrawUndoRedoSave(MainWindow& w, TChildForm& f) {
  // Has to come before the pointer calls, since view() below counts four window units to an image
  // pixel.
  f.SetMagnification(4);
  const std::vector<TColor32> before = Pixels(f.doc.Canvas);
  const int steps = f.doc.Undo.UndoSteps(f.doc.CurrentIndex());
  // Callers must come with nothing to undo on the image, or Undo would still be enabled after the
  // single undo below.
  EXPECT_FALSE(w.host.UndoEnabled());
  // Aims at the middle of the magnified pixel: image pixel 3 becomes 14, inside its span of 12 to
  // 15.
  auto view = [](int image) { return image * 4 + 2; };
  f.PaintBox1MouseDown(Qt::LeftButton, 0, view(3), view(5));
  f.PaintBox1MouseMove(Qt::NoModifier, view(8), view(5));
  f.PaintBox1MouseMove(Qt::NoModifier, view(12), view(9));
  f.PaintBox1MouseUp(Qt::LeftButton, 0, view(12), view(9));
  // (5, 5) and (10, 7) lie between the pointer positions, so they are black only if the moves are
  // joined by lines rather than drawn as dots.
  for (auto [x, y] : {std::pair{3, 5}, {5, 5}, {8, 5}, {10, 7}, {12, 9}})
    EXPECT_EQ(f.doc.Canvas.Pixel(x, y), 0xFF000000u) << x << "," << y;
  // The neighbour under the first point must keep its colour, which catches a pencil that paints
  // too thick.
  EXPECT_EQ(f.doc.Canvas.Pixel(3, 6), before[6 * f.doc.Canvas.Width() + 3]);
  // Press, two moves and release are one stroke and must cost one step, not one for each event.
  EXPECT_EQ(f.doc.Undo.UndoSteps(f.doc.CurrentIndex()), steps + 1);
  EXPECT_TRUE(w.host.UndoEnabled());
  const std::vector<TColor32> drawn = Pixels(f.doc.Canvas);

  w.commands.Undo2Click();
  EXPECT_EQ(Pixels(f.doc.Canvas), before);
  EXPECT_FALSE(w.host.UndoEnabled());
  EXPECT_TRUE(w.host.RedoEnabled());
  w.commands.ToolButton6Click();
  EXPECT_EQ(Pixels(f.doc.Canvas), drawn);
  EXPECT_FALSE(w.host.RedoEnabled());

  EXPECT_TRUE(f.doc.Modified);
  // The answer must be waiting beforehand, because the question, if it comes, is asked inside
  // Save1Click.
  w.messages.Answer(mrYes);  // "Replace existing" when the save prompt is on
  EXPECT_TRUE(w.commands.Save1Click());
  EXPECT_FALSE(f.doc.Modified);
  EXPECT_TRUE(w.messages.alerts.empty()) << (w.messages.alerts.empty() ? "" : w.messages.alerts[0].text);
  return drawn;
}

TChildForm* Reopen(MainWindow& w, const std::string& file) {
  // Libraries show the icon picker first: take every icon.
  w.commands.ShowPickIcon = [](TPickIconForm& picker) {
    // The hook stands in for the dialog and its return value is the dialog's result: 1 for OK,
    // where picker_open_test.cpp uses 2 for Cancel.
    picker.SRCheckBox1->SetChecked(true);
    return 1;
  };
  w.commands.OpenImageFile(file);
  return w.commands.ChildForm;
}

}  // namespace

TEST(OpenDrawSave, TwoImageIcon) {
  TempDir dir;
  MainWindow w;
  // The capital extension makes the test also cover opening and saving a name that is not in lower
  // case.
  const std::string file = dir.File("Two.ICO");
  Document made;
  const LogPalette pal16 = StandardPalette16();
  FillSixteen(made.AddImage(16, 16, 16), pal16);
  FillTrueColor(made.AddImage(32, 32, 32));
  WriteDocumentFile(made, file);

  w.commands.OpenImageFile(file);
  TChildForm* f = w.commands.ChildForm;
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->doc.ImageCount(), 2);
  EXPECT_EQ(f->doc.DocKind, dkIcon);
  // Taken before the edit, so the last checks can show that saving a change to image 1 left image
  // 0 alone.
  const std::vector<TColor32> sixteen = Pixels(f->doc.Images[0]->Image);
  EXPECT_EQ(sixteen, Pixels(made.Images[0]->Image));
  f->PaintBox3->OnClick(1);  // the strip: choose the 32 x 32 image
  // The first image is 16 wide, so a width of 32 shows that the canvas now holds the second one.
  ASSERT_EQ(f->doc.Canvas.Width(), 32);
  EXPECT_EQ(Pixels(f->doc.Canvas), Pixels(made.Images[1]->Image));

  const std::vector<TColor32> drawn = DrawUndoRedoSave(w, *f);

  TChildForm* g = Reopen(w, file);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->doc.ImageCount(), 2);
  EXPECT_EQ(g->doc.Images[0]->Colors, 16);
  EXPECT_EQ(g->doc.Images[1]->Colors, 32);
  EXPECT_EQ(Pixels(g->doc.Images[0]->Image), sixteen);  // untouched
  EXPECT_EQ(Pixels(g->doc.Images[1]->Image), drawn);
}

TEST(OpenDrawSave, CursorKeepsItsHotSpot) {
  TempDir dir;
  MainWindow w;
  const std::string file = dir.File("arrow.cur");
  Document made;
  tMultiRec& img = made.AddImage(32, 32, 32);
  FillTrueColor(img);
  // The two coordinates differ, so a reader or writer that swaps them is caught.
  img.HotSpotX = 5;
  img.HotSpotY = 7;
  WriteDocumentFile(made, file);

  TChildForm* f = Reopen(w, file);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->doc.ImageCount(), 1);
  EXPECT_EQ(f->doc.Images[0]->HotSpotX, 5);
  const std::vector<TColor32> drawn = DrawUndoRedoSave(w, *f);

  TChildForm* g = Reopen(w, file);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->doc.Images[0]->HotSpotX, 5);
  EXPECT_EQ(g->doc.Images[0]->HotSpotY, 7);
  EXPECT_EQ(g->doc.Images[0]->Colors, 32);
  EXPECT_EQ(Pixels(g->doc.Images[0]->Image), drawn);
  std::vector<uint8_t> bytes = ReadBytes(file);
  // 22 bytes are the 6-byte file header and one 16-byte directory entry. Byte 2 is the low byte of
  // the type word, 1 for icons and 2 for cursors.
  ASSERT_GE(bytes.size(), 22u);
  EXPECT_EQ(bytes[2], 2);  // still a cursor file
}

TEST(OpenDrawSave, AnimationKeepsFramesAndRates) {
  TempDir dir;
  MainWindow w;
  const std::string file = dir.File("walk.ani");
  Document made;
  made.DocKind = dkAnimation;
  made.AnimTitle = "Walk";
  made.AnimAuthor = "Tess";
  for (int i = 0; i < 3; ++i) {
    tMultiRec& frame = made.AddImage(32, 32, 32);
    FillTrueColor(frame);
    // The frames otherwise share one picture; red 0, 60 and 120 here tells them apart, so mixed-up
    // frames are noticed. The pencil line ends at (12, 9) and does not reach this pixel.
    frame.Image.SetPixel(20, 20, MakeColor32(uint8_t(i * 60), 0, 0));
    frame.Delay = 10 * (i + 1);
  }
  WriteDocumentFile(made, file);

  TChildForm* f = Reopen(w, file);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->doc.ImageCount(), 3);
  EXPECT_EQ(f->doc.DocKind, dkAnimation);
  const std::vector<TColor32> first = Pixels(f->doc.Images[0]->Image);
  f->PaintBox3->OnClick(1);
  const std::vector<TColor32> drawn = DrawUndoRedoSave(w, *f);

  TChildForm* g = Reopen(w, file);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->doc.ImageCount(), 3);
  EXPECT_EQ(g->doc.AnimTitle, "Walk");
  EXPECT_EQ(g->doc.AnimAuthor, "Tess");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g->doc.Images[i]->Delay, 10 * (i + 1));
  EXPECT_EQ(Pixels(g->doc.Images[0]->Image), first);
  EXPECT_EQ(Pixels(g->doc.Images[1]->Image), drawn);
}

TEST(OpenDrawSave, IconLibrary) {
  TempDir dir;
  MainWindow w;
  const std::string file = dir.File("set.icl");
  Document made;
  made.DocKind = dkLibrary;
  FillSixteen(made.AddImage(16, 16, 16), StandardPalette16());
  made.Images[0]->Name = "FIRST";
  FillTrueColor(made.AddImage(32, 32, 32));
  made.Images[1]->Name = "SECOND";
  WriteDocumentFile(made, file);

  // A library goes through the picker, so even the first open uses Reopen, whose hook takes both
  // icons.
  TChildForm* f = Reopen(w, file);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->doc.ImageCount(), 2);
  EXPECT_EQ(f->doc.DocKind, dkLibrary);
  // An opened library goes to the front of MRUFileList2, while picture_named_icon_open_test.cpp
  // finds its icon file in MRUFileList1.
  EXPECT_EQ(w.commands.MRUFileList2.front(), file);
  const std::vector<TColor32> sixteen = Pixels(f->doc.Images[0]->Image);
  EXPECT_EQ(sixteen, Pixels(made.Images[0]->Image));
  f->PaintBox3->OnClick(1);
  const std::vector<TColor32> drawn = DrawUndoRedoSave(w, *f);

  TChildForm* g = Reopen(w, file);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->doc.ImageCount(), 2);
  EXPECT_EQ(g->doc.Images[0]->Colors, 16);
  EXPECT_EQ(g->doc.Images[1]->Colors, 32);
  EXPECT_EQ(Pixels(g->doc.Images[0]->Image), sixteen);
  EXPECT_EQ(Pixels(g->doc.Images[1]->Image), drawn);
}
