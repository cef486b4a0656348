// The transforms through the real main window: the Image items and the upper buttons on the
// active document, the rotation slider on the floating selection, the dialogs' items behind
// fake dialogs (disabled until installed, Cancel changing nothing), and Crop from its three
// places.

#include "commands/image_transform_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

#include "commands/crop_commands.h"
#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "common/app_palette.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "paint/bitmap_layer.h"
#include "paint/image_turn.h"
#include "paint/rubberband_layer.h"
#include "platform/messages.h"
#include "shell/clipart_controls.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"

namespace {

struct TransformWindow {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;

  TransformWindow() {
    StartAppPalette();
    form->DontSaveSettings = true;
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
  }
  ~TransformWindow() {
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
    Host().Image322 = TBitmap32();
    EndAppPalette();
  }
  // A w x h document whose pixels all differ; the top row red.
  TChildForm* NewDocument(int w, int h) {
    auto* child = dynamic_cast<TChildForm*>(form->NewFile("Untitled 1", w, h, 4, 1));
    QApplication::processEvents();
    if (!child) return nullptr;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        child->doc.Canvas.SetPixel(
            x, y, y == 0 ? 0xFFFF0000u : MakeColor32(uint8_t(x * 5), uint8_t(y * 5), 7, uint8_t(100 + x)));
    child->StoreCurrentImage();
    child->doc.ClearUndo();
    child->doc.Modified = false;
    return child;
  }
  QAction* Item(const char* name) const { return form->MenuItem(name); }
};

bool Same(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

TEST(ImageTransformCommands, ItemsAndUpperButtonsTransformTheCanvas) {
  TransformWindow w;
  TChildForm* child = w.NewDocument(32, 16);
  ASSERT_NE(child, nullptr);
  w.form->RefreshCommandStates();
  for (const char* item : {"Clear1", "Invert1", "FlipHorizontal1", "FlipVertical1", "Rotate1"})
    EXPECT_TRUE(w.Item(item)->isEnabled()) << item;
  // The upper buttons Rotate, Invert, Clear, Flip Horz and Flip Vert.
  for (int n = 7; n <= 11; ++n) EXPECT_TRUE(w.form->ToolButton(n)->isEnabled()) << n;

  const TBitmap32 start(child->doc.Canvas);
  // "Flip Horizontal" turns the picture upside down: the red top row ends at the bottom.
  w.form->ToolButton(10)->click();
  EXPECT_EQ(child->doc.Canvas.Pixel(5, 15), 0xFFFF0000u);
  EXPECT_NE(child->doc.Canvas.Pixel(5, 0), 0xFFFF0000u);
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_EQ(child->doc.Undo.UndoSteps(0), 2);
  w.form->RunCommand("FlipHorizontal1");
  EXPECT_TRUE(Same(child->doc.Canvas, start));

  // Rotate: the sides exchange, the label follows, the top-right pixel is at the top-left.
  w.form->ToolButton(7)->click();
  ASSERT_EQ(child->doc.Canvas.Width(), 16);
  ASSERT_EQ(child->doc.Canvas.Height(), 32);
  EXPECT_EQ(child->SizeLabel->text(), "16 x 32");
  EXPECT_EQ(child->doc.Canvas.Pixel(0, 0), start.Pixel(31, 0));
  EXPECT_EQ(child->doc.Current()->Width, 16);
  for (int i = 0; i < 3; ++i) w.form->RunCommand("Rotate1");
  EXPECT_TRUE(Same(child->doc.Canvas, start));

  w.form->ToolButton(8)->click();  // Invert
  EXPECT_EQ(child->doc.Canvas.Pixel(3, 2), start.Pixel(3, 2) ^ 0x00FFFFFFu);
  w.form->RunCommand("Invert1");
  EXPECT_TRUE(Same(child->doc.Canvas, start));

  w.form->RunCommand("Clear1");
  EXPECT_EQ(AlphaOf(child->doc.Canvas.Pixel(4, 4)), 0);
}

TEST(ImageTransformCommands, FloatingSelectionTakesTheTransformsAndTheRotationSlider) {
  TransformWindow w;
  TChildForm* child = w.NewDocument(40, 40);
  ASSERT_NE(child, nullptr);
  TBitmapLayer& layer = NewFloatLayer(*child, *child, {5, 6, 25, 16}, 20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) layer.Bitmap->SetPixel(x, y, MakeColor32(uint8_t(x * 10), uint8_t(y * 20), 0, 200));
  Host().Image322 = *layer.Bitmap;
  const TBitmap32 canvas(child->doc.Canvas);

  // Flip Vertical mirrors the layer and its unturned copy; the canvas stays.
  w.form->RunCommand("FlipVertical1");
  EXPECT_EQ(layer.Bitmap->Pixel(0, 0), MakeColor32(190, 0, 0, 200));
  EXPECT_EQ(Host().Image322.Pixel(0, 0), MakeColor32(190, 0, 0, 200));
  EXPECT_TRUE(Same(child->doc.Canvas, canvas));
  EXPECT_FALSE(child->doc.Modified);

  // The slider turns the unturned copy by its absolute angle; the flip stays.
  ASSERT_NE(w.form->OptionPanels, nullptr);
  TBitmap32 mirrored(Host().Image322);
  w.form->OptionPanels->Trackbar4->setValue(30);
  w.form->OptionPanels->TrackBar4Change();  // the slider let go
  EXPECT_TRUE(Same(*layer.Bitmap, TurnPicture(mirrored, 30, w.form->AntiAlias)));
  EXPECT_EQ(layer.Location().Left, 5);
  w.form->OptionPanels->Trackbar4->setValue(60);
  w.form->OptionPanels->TrackBar4Change();
  EXPECT_TRUE(Same(*layer.Bitmap, TurnPicture(mirrored, 60, w.form->AntiAlias)));
  EXPECT_EQ(layer.Location().Right - layer.Location().Left, layer.Bitmap->Width());
  EXPECT_TRUE(Same(child->doc.Canvas, canvas));
  EXPECT_EQ(child->doc.Undo.UndoSteps(0), 1);
}

// A floating selection made while the scratch picture holds something else (here a clone's
// copy of another size): the slider still turns the selection's own picture, absolutely.
TEST(ImageTransformCommands, SliderTurnsTheLayersOwnPictureWhenTheScratchIsNotItsCopy) {
  TransformWindow w;
  TChildForm* child = w.NewDocument(40, 40);
  ASSERT_NE(child, nullptr);
  Host().Image322 = TBitmap32(40, 40);
  Host().Image322.Clear(0xFF0000FFu);
  TBitmapLayer& layer = NewFloatLayer(*child, *child, {2, 2, 14, 8}, 12, 6);
  layer.Bitmap->Clear(0xC000FF00u);
  const TBitmap32 lifted(*layer.Bitmap);
  for (int angle : {30, 60}) {
    w.form->OptionPanels->Trackbar4->setValue(angle);
    w.form->OptionPanels->TrackBar4Change();
    EXPECT_TRUE(Same(*layer.Bitmap, TurnPicture(lifted, angle, w.form->AntiAlias))) << angle;
  }
  // The scratch picture is left alone.
  EXPECT_EQ(Host().Image322.Width(), 40);
  EXPECT_EQ(Host().Image322.Pixel(0, 0), 0xFF0000FFu);
}

TEST(ImageTransformCommands, StampTakesInvertAndQuarterTurnsFromItsUnturnedPicture) {
  TransformWindow w;
  TChildForm* child = w.NewDocument(16, 16);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(w.form->ClipartControls, nullptr);
  QToolButton* stampTool = w.form->ToolBox->Button("StampTool");
  ASSERT_NE(stampTool, nullptr);
  stampTool->setChecked(true);
  TBitmap32 picture(6, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      picture.SetPixel(x, y, MakeColor32(uint8_t(x * 40), uint8_t(y * 80), 5, uint8_t(50 + x)));
  w.form->Bitmap32List2.assign(1, TClipartItem{picture, 0});
  w.form->StampImageIndex = 0;
  w.form->ClipartControls->ShowStamp(picture);
  child->StampLayer = picture;
  child->CustomStamp = true;
  const TBitmap32 canvas(child->doc.Canvas);

  // Invert reaches the document's stamp, the main window's stamp layer and the clip-art entry.
  w.form->RunCommand("Invert1");
  TBitmap32 inverted(picture);
  InvertPictureColors(inverted);
  EXPECT_TRUE(Same(child->StampLayer, inverted));
  EXPECT_TRUE(Same(w.form->ClipartControls->StampLayer, inverted));
  EXPECT_TRUE(Same(w.form->Bitmap32List2[0].Bitmap, inverted));
  w.form->RunCommand("Invert1");

  // Each quarter turn adds 90 to the recorded angle and turns the unturned picture by it.
  const int turns[] = {90, 180, 270, 360, 90};
  for (int want : turns) {
    w.form->RunCommand("Rotate1");
    EXPECT_EQ(RecordedStampAngle(*w.form), want);
    EXPECT_TRUE(Same(child->StampLayer, TurnPicture(picture, want, w.form->AntiAlias))) << want;
    EXPECT_TRUE(Same(w.form->Bitmap32List2[0].Bitmap, child->StampLayer)) << want;
  }
  // The canvas is not touched and nothing is recorded.
  EXPECT_TRUE(Same(child->doc.Canvas, canvas));
  EXPECT_FALSE(child->doc.Modified);
  EXPECT_EQ(child->doc.Undo.UndoSteps(0), 1);
  stampTool->setChecked(false);
}

TEST(ImageTransformCommands, DialogItemsWaitForTheirDialogsAndCancelChangesNothing) {
  TransformWindow w;
  TChildForm* child = w.NewDocument(300, 100);
  ASSERT_NE(child, nullptr);
  w.form->RefreshCommandStates();
  for (const char* item : {"RotatebyDegree1", "Skew1", "Perspective1"}) EXPECT_FALSE(w.Item(item)->isEnabled()) << item;

  // Fake dialogs: each records what it was shown and answers as told.
  bool ok = false, skipSeen = false;
  int previewW = 0, previewH = 0, pictureW = 0;
  TransformDialogs dialogs;
  dialogs.Rotate = [&](const TBitmap32& picture, bool& antiAlias) -> std::optional<RotateDialogAnswer> {
    skipSeen = child->SkipFocusSync;
    if (!ok) return std::nullopt;
    antiAlias = !antiAlias;
    TBitmap32 opaque(picture);
    opaque.ResetAlpha();
    return RotateDialogAnswer{TurnPicture(opaque, 90, false), 90};
  };
  auto shown = [&](const TBitmap32& preview, const TBitmap32& picture) -> std::optional<TBitmap32> {
    previewW = preview.Width();
    previewH = preview.Height();
    pictureW = picture.Width();
    if (!ok) return std::nullopt;
    TBitmap32 out(picture.Width() + 20, picture.Height());
    out.Clear(0xFF0000FFu);
    return out;
  };
  dialogs.Skew = shown;
  dialogs.Perspective = shown;
  InstallTransformDialogs(*w.form, *w.commands, dialogs);
  w.form->RefreshCommandStates();
  for (const char* item : {"RotatebyDegree1", "Skew1", "Perspective1"}) EXPECT_TRUE(w.Item(item)->isEnabled()) << item;

  const TBitmap32 start(child->doc.Canvas);
  const bool antiAlias = w.form->AntiAlias;
  for (const char* item : {"RotatebyDegree1", "Skew1"}) w.form->RunCommand(item);
  EXPECT_TRUE(Same(child->doc.Canvas, start));
  EXPECT_FALSE(child->doc.Modified);
  EXPECT_EQ(w.form->AntiAlias, antiAlias);
  EXPECT_FALSE(child->SkipFocusSync);
  // The skew dialog saw the reduced preview and the full picture.
  EXPECT_EQ(previewW, 225);
  EXPECT_EQ(previewH, 100);
  EXPECT_EQ(pictureW, 300);

  ok = true;
  w.form->RunCommand("Skew1");
  // The canvas keeps its size and shows the middle of the result.
  EXPECT_EQ(child->doc.Canvas.Width(), 300);
  EXPECT_EQ(child->doc.Canvas.Pixel(0, 0), 0xFF0000FFu);
  EXPECT_TRUE(child->doc.Modified);

  // With a floating selection the window skips its focus changes while the dialog is open.
  TBitmapLayer& layer = NewFloatLayer(*child, *child, {0, 0, 10, 4}, 10, 4);
  layer.Bitmap->Clear(0x80FF0000u);
  w.form->RunCommand("RotatebyDegree1");
  EXPECT_TRUE(skipSeen);
  EXPECT_FALSE(child->SkipFocusSync);
  EXPECT_EQ(w.form->AntiAlias, !antiAlias);
  EXPECT_EQ(layer.Bitmap->Width(), 4);
  EXPECT_EQ(layer.Bitmap->Pixel(1, 1), 0x80FF0000u);
}

TEST(ImageTransformCommands, CropFromTheMenuTheCutPanelAndTheFloatingMenu) {
  TransformWindow w;
  auto* button = w.form->findChild<QToolButton*>("SpeedButton54");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isEnabled());
  auto* menu = w.form->findChild<QMenu*>("PopupMenu2");
  ASSERT_NE(menu, nullptr);
  QAction* region = menu->findChild<QAction*>("Crop2");
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(region->isEnabled());

  TChildForm* child = w.NewDocument(16, 16);
  ASSERT_NE(child, nullptr);
  // Without a selection or a floating selection nothing is cut.
  EXPECT_FALSE(Crop1Click(*w.form, *w.commands));
  EXPECT_EQ(child->doc.Canvas.Width(), 16);

  // The floating selection's menu item: the icon becomes the layer's picture.
  TBitmapLayer& layer = NewFloatLayer(*child, *child, {2, 2, 8, 7}, 6, 5);
  layer.Bitmap->Clear(0xFF00FF00u);
  region->trigger();
  EXPECT_EQ(child->doc.Canvas.Width(), 6);
  EXPECT_EQ(child->doc.Canvas.Height(), 5);
  EXPECT_EQ(child->doc.Canvas.Pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(child->FloatLayer, nullptr);
  EXPECT_EQ(child->SizeLabel->text(), "6 x 5");
  EXPECT_TRUE(child->doc.Modified);

  // A selection at display scale, cut through the button.
  TChildForm* other = w.NewDocument(16, 16);
  ASSERT_NE(other, nullptr);
  const TBitmap32 start(other->doc.Canvas);
  TRubberbandLayer& band = other->AddSelectionLayer();
  band.Kind = 8;
  const float m = other->Magnification;
  band.SetLocation({2 * m, 3 * m, 10 * m, 12 * m});
  button->click();
  EXPECT_EQ(other->doc.Canvas.Width(), 8);
  EXPECT_EQ(other->doc.Canvas.Height(), 9);
  EXPECT_EQ(other->doc.Canvas.Pixel(0, 0), start.Pixel(2, 3));
  EXPECT_EQ(other->Selection, nullptr);
}

}  // namespace
