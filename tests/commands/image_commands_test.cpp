// The Image menu's colour commands, the Clear pop-up and the effects road's sources through
// the real main window: the dither items, a depth item on the active document, the palette
// editor's two items, the strip's depth menu, and where an effect's result goes back.

#include "commands/image_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <stdexcept>

#include "commands/document_commands.h"
#include "commands/effect_command.h"
#include "commands/import_handover.h"
#include "commands/main_form_commands.h"
#include "common/app_palette.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/image_command_links.h"
#include "editor/tools/floating_layer.h"
#include "paint/bitmap_layer.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "shell/tool_box.h"

namespace {

// Drives the image commands of a real main window and compares the pixels, labels, stored sizes
// and undo counts they leave. Each test builds an ImageWindow, makes 32 x 32 documents through
// NewDocument and triggers menu items, the strip's links or DoEffect with scripted dialogs. The
// finder for the floating picture and the palette editor are installed hooks whose callbacks may
// refer to test locals. Those locals die before the window does, so the destructor drops both
// hooks before it deletes the form.
struct ImageWindow {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;

  ImageWindow() {
    // The form already exists here, because its member initializer runs before this body. The
    // destructor mirrors the order: the form is deleted first, then EndAppPalette runs.
    StartAppPalette();
    form->DontSaveSettings = true;
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
  }
  ~ImageWindow() {
    SetFloatingPictureFinder(nullptr);
    InstallPaletteEditor(*form, *commands, nullptr);
    // Clears the modified mark of every child document before the form goes, since the tests leave
    // edited pictures behind.
    for (DocumentWindow* d : form->DocumentWindows())
      if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
    delete form;
    QApplication::processEvents();
    EndAppPalette();
  }
  // A new 32 x 32 document of the given depth index, filled with a gradient whose alpha
  // varies by column.
  TChildForm* NewDocument(int depthIndex = 4) {
    auto* child = dynamic_cast<TChildForm*>(form->NewFile("Untitled 1", 32, 32, depthIndex, 1));
    QApplication::processEvents();
    if (!child) return nullptr;
    // Columns 0 to 3 get alpha 0, later ones x * 8; red is x * 8, green 0 and blue y * 8. Pixel
    // (5, 4) is therefore 0x28280020. The mix of clear, partial and differing alpha lets the tests
    // see whether a command kept it.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        child->doc.Canvas.SetPixel(x, y, TColor32(x < 4 ? 0 : x * 8) << 24 | TColor32(x * 8) << 16 | y * 8);
    // Stores the drawn canvas in the current image, so that a command starts from the gradient in
    // both places.
    child->StoreCurrentImage();
    return child;
  }
};

TEST(ImageCommands, DitherItemsCheckExactlyTheClickedOne) {
  ImageWindow w;
  const char* items[] = {"None1", "Burkes1", "Bayer1", "Floyd1", "Median1"};
  EXPECT_EQ(w.form->MenuItem("Floyd1")->text(), "Floyd");
  EXPECT_FALSE(w.form->MenuItem("Median1")->isVisible());
  // The repeated 3 is the second click on a checked item, which a plain toggle would uncheck.
  // Index 4 is the hidden item: it isn't clicked, but must stay unchecked throughout.
  for (int clicked : {3, 3, 0, 1, 2}) {
    // Clicking the checked item again keeps it checked.
    w.form->RunCommand(items[clicked]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.form->MenuItem(items[i])->isChecked(), i == clicked) << items[i];
    EXPECT_EQ(CheckedDithermethod(*w.form), clicked);
  }
}

TEST(ImageCommands, DepthItemsRelabelTheActiveDocument) {
  ImageWindow w;
  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  w.form->RunCommand("N16Colors2");
  EXPECT_EQ(child->doc.Current()->Colors, 16);
  // 744 is the size of the icon image: 40 header bytes, 16 * 4 for the palette, 32 rows of 16
  // bytes for the 4-bit pixels and 32 rows of 4 bytes for the mask.
  EXPECT_EQ(child->doc.Current()->BytesInRes, 744);
  EXPECT_EQ(child->ColorLabel->text(), "16 Colors");
  EXPECT_EQ(child->doc.DepthIndex, 1);
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_TRUE(child->doc.CanUndo());
  // The program palette now holds the reduced palette.
  ASSERT_TRUE(AppPalette());
  EXPECT_EQ(*AppPalette(), child->doc.Current()->Palette);
  w.form->RunCommand("N167MColors32bitXP1");
  EXPECT_EQ(child->ColorLabel->text(), "32 bit xp");
  // Here there is no palette: 40 + 32 * 32 * 4 + 32 * 4 = 4264.
  EXPECT_EQ(child->doc.Current()->BytesInRes, 4264);
}

// An import's colour reductions are the menu's own depth commands: the same pixels, colour
// code, stored size and label as "16 Optimized Colors" and "2 Colors" chosen from the menu.
TEST(ImageCommands, ImportReductionsRunTheDepthCommands) {
  ImageWindow w;
  const struct {
    TImportReduce step;
    const char* item;
  } rows[] = {{TImportReduce::N16Colors, "N16Colors2"},
              {TImportReduce::N16WindowColors, "N16WindowColors1"},
              {TImportReduce::N2Colors, "N2Colors2"},
              {TImportReduce::N256Colors, "N256Colors2"}};
  for (const auto& row : rows) {
    TChildForm* byMenu = w.NewDocument();
    ASSERT_NE(byMenu, nullptr);
    // Must run before the second document is created, because RunCommand works on the active
    // document and a new one takes that place.
    w.form->RunCommand(row.item);
    TChildForm* byImport = w.NewDocument();
    ASSERT_NE(byImport, nullptr);
    // Starts from the same gradient as byMenu, so any difference below comes from the road taken
    // and not from the picture.
    ImportReduction().Reduce(*byImport, row.step);
    EXPECT_TRUE(byImport->doc.Canvas.EqualsBitmap(&byMenu->doc.Canvas)) << row.item;
    EXPECT_EQ(byImport->doc.Current()->Colors, byMenu->doc.Current()->Colors) << row.item;
    EXPECT_EQ(byImport->doc.Current()->BytesInRes, byMenu->doc.Current()->BytesInRes) << row.item;
    EXPECT_EQ(byImport->ColorLabel->text(), byMenu->ColorLabel->text()) << row.item;
  }
}

// The checked dither item decides how the depth commands dither.
TEST(ImageCommands, CheckedDitherReachesTheReduction) {
  for (auto [item, dither] : {std::pair{"None1", DitherMethod::None}, std::pair{"Floyd1", DitherMethod::FloydSteinberg},
                              std::pair{"Bayer1", DitherMethod::Bayer}}) {
    SCOPED_TRACE(item);
    // A fresh window per row keeps the dither item checked in one round from reaching the next.
    ImageWindow w;
    TChildForm* child = w.NewDocument();
    ASSERT_NE(child, nullptr);
    // The expected picture comes from a document outside any window, reduced by calling
    // ChangeColorDepth directly with the dither method named in the row.
    Document model;
    model.AddImage(32, 32, kColors32Bit);
    model.LoadImageIntoCanvas(0);
    // Copied before the menu command runs, while the child's canvas still holds the unreduced
    // gradient.
    model.Canvas.Assign(child->doc.Canvas);
    DepthOptions options;
    options.Dither = dither;
    ChangeColorDepth(model, DepthCommand::Optimized16, options);
    w.form->RunCommand(item);
    w.form->RunCommand("N16Colors2");
    EXPECT_TRUE(child->doc.Canvas.EqualsBitmap(&model.Canvas));
  }
}

TEST(ImageCommands, StripDepthMenuRunsOnItsOwnWindow) {
  ImageWindow w;
  TChildForm* first = w.NewDocument();
  TChildForm* second = w.NewDocument();
  ASSERT_TRUE(first && second && first != second);
  ASSERT_TRUE(ImageCommandLinks().DepthCommandAvailable("N2Colors2"));
  // The second document was created last, so a command that went to the active document would
  // change it instead of the first. It must still report the 32 it was created with.
  ImageCommandLinks().RunDepthCommand(*first, "N2Colors2");
  EXPECT_EQ(first->doc.Current()->Colors, 2);
  EXPECT_EQ(second->doc.Current()->Colors, 32);
}

TEST(ImageCommands, PaletteItemsWaitForTheEditor) {
  ImageWindow w;
  EXPECT_FALSE(w.form->CommandAvailable("N256UserDefinedColors1"));
  EXPECT_FALSE(w.form->CommandAvailable("SetPalette1"));
  TChildForm* child = w.NewDocument(2);
  ASSERT_NE(child, nullptr);
  LogPalette grey;
  grey.count = 256;
  // Every entry has equal red, green and blue, so a picture mapped to this palette can be
  // recognised by its grey pixels alone.
  for (int i = 0; i < 256; ++i) grey.entries[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  std::vector<int> asked;
  bool ok = false;
  // Stands in for the palette editor. It notes the colour count it was asked for, and an empty
  // answer means cancel. Since ok is captured by reference, the test can switch from cancelling to
  // accepting without installing it again.
  InstallPaletteEditor(*w.form, *w.commands, [&](int colors) -> std::optional<LogPalette> {
    asked.push_back(colors);
    if (!ok) return std::nullopt;
    return grey;
  });
  ASSERT_TRUE(w.form->CommandAvailable("SetPalette1"));
  const TBitmap32 before(child->doc.Canvas);
  w.form->RunCommand("SetPalette1");  // cancelled
  EXPECT_TRUE(child->doc.Canvas.EqualsBitmap(&before));
  ok = true;
  w.form->RunCommand("SetPalette1");
  for (int64_t i = 0; i < 32 * 32; ++i) {
    const TColor32 p = child->doc.Canvas.Bits()[i];
    EXPECT_TRUE(RedOf(p) == GreenOf(p) && GreenOf(p) == BlueOf(p));
    // Mapping to the palette replaces the colours but leaves each pixel's alpha as the gradient
    // set it.
    EXPECT_EQ(AlphaOf(p), AlphaOf(before.Bits()[i]));
  }
  EXPECT_EQ(child->doc.DocPalette, grey);
  EXPECT_EQ(child->ColorLabel->text().toStdString(), ColorCaption(256));
  w.form->RunCommand("N256UserDefinedColors1");
  EXPECT_EQ(child->doc.Current()->Colors, 256);
  // Three calls: the cancelled SetPalette1, the accepted one and N256UserDefinedColors1, which
  // asks for 256 colours.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2], 256);
}

// The five fill colours; a floating selection takes the fill alone and no undo step.
TEST(ImageCommands, ClearPopupFillsTheCanvasOrTheFloatingSelection) {
  ImageWindow w;
  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  QToolButton* clear = w.form->ToolButton(9);
  ASSERT_TRUE(clear && clear->menu());
  ASSERT_EQ(clear->menu()->actions().size(), 5);
  w.form->PaperColor = 0xFF112233u;
  child->PrimaryColor = 0x00AABBCCu;
  child->SecondaryColor = 0x80DDEEFFu;
  // The paper colour is filled with alpha 0 and the two drawing colours with alpha 255, whatever
  // alpha they carry: 0xFF112233 becomes 0x00112233 and 0x00AABBCC becomes 0xFFAABBCC. The last
  // two items are black and white.
  const TColor32 expected[] = {0x00112233u, 0xFFAABBCCu, 0xFFDDEEFFu, 0xFF000000u, 0xFFFFFFFFu};
  for (int i = 0; i < 5; ++i) {
    clear->menu()->actions()[i]->trigger();
    EXPECT_EQ(child->doc.Canvas.Pixel(5, 5), expected[i]) << i;
    // The fill must reach the stored image as well as the canvas.
    EXPECT_EQ(child->doc.Current()->Image.Pixel(31, 31), expected[i]) << i;
  }
  TBitmap32 floating(4, 4);
  floating.Clear(0xFF010203u);
  SetFloatingPictureFinder([&](TChildForm& c) { return &c == child ? &floating : nullptr; });
  const int steps = child->doc.Undo.UndoSteps(0);
  // Item 3 fills with black, while the canvas is still white from the last round of the loop, so
  // the two targets can't be confused.
  clear->menu()->actions()[3]->trigger();
  EXPECT_EQ(floating.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(child->doc.Canvas.Pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(child->doc.Undo.UndoSteps(0), steps);
}

// A stand-in effects dialog that inverts the colours of what it is given.
std::optional<EffectsDialogAnswer> Invert(const EffectsDialogRequest& r, bool keep) {
  EffectsDialogAnswer a;
  a.result.Assign(*r.source);
  // Flips the 24 colour bits and sets alpha to 255, so 0x40102030 becomes 0xFFEFDFCF. The source's
  // alpha is lost here on purpose: where a test expects it back, DoEffect has to restore it.
  for (int64_t i = 0, n = int64_t(a.result.Width()) * a.result.Height(); i < n; ++i)
    a.result.Bits()[i] = 0xFF000000u | (~a.result.Bits()[i] & 0xFFFFFFu);
  a.keepTransparency = keep;
  return a;
}

TEST(ImageCommands, EffectGoesBackWhereItsPictureCameFrom) {
  ImageWindow w;
  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  const TBitmap32 before(child->doc.Canvas);
  auto invert = [](const EffectsDialogRequest& r) { return Invert(r, true); };

  // The floating selection changes alone, keeping its alpha; the undo chain stays.
  TBitmap32 floating(3, 2);
  floating.Clear(0x40102030u);
  SetFloatingPictureFinder([&](TChildForm&) { return &floating; });
  const int steps = child->doc.Undo.UndoSteps(0);
  ASSERT_TRUE(DoEffect(*w.form, *w.commands, "Brightness", invert));
  EXPECT_EQ(floating.Pixel(1, 1), 0x40EFDFCFu);
  EXPECT_TRUE(child->doc.Canvas.EqualsBitmap(&before));
  EXPECT_EQ(child->doc.Undo.UndoSteps(0), steps);
  // Dropped so that the following effects no longer find the floating picture and go on to the
  // stamp, the alpha tab and the canvas.
  SetFloatingPictureFinder(nullptr);

  // The stamp: the layer and the clip-art list entry it came from.
  QToolButton* stampButton = w.form->ToolBox ? w.form->ToolBox->Button("StampTool") : nullptr;
  ASSERT_NE(stampButton, nullptr);
  {
    // Two entries with the second selected show that the result is written to StampImageIndex and
    // not simply to the first entry.
    w.form->Bitmap32List2.resize(2);
    w.form->StampImageIndex = 1;
    child->StampLayer.SetSize(2, 2);
    child->StampLayer.Clear(0x80FFFFFFu);
    child->StampLayerShown = true;
    stampButton->setCheckable(true);
    stampButton->setChecked(true);
    ASSERT_TRUE(DoEffect(*w.form, *w.commands, "Brightness", invert));
    EXPECT_EQ(child->StampLayer.Pixel(0, 0), 0x80000000u);
    EXPECT_TRUE(w.form->Bitmap32List2[1].Bitmap.EqualsBitmap(&child->StampLayer));
    EXPECT_TRUE(child->doc.Canvas.EqualsBitmap(&before));
    // Both stamp conditions are undone before the next part, which must reach the canvas's alpha
    // instead of the stamp layer.
    stampButton->setChecked(false);
    child->StampLayerShown = false;
  }

  // The alpha tab: the colours stay, the alpha becomes the processed grey's intensity.
  child->TabSet1->setCurrentIndex(1);
  ASSERT_TRUE(child->AlphaEditing());
  ASSERT_TRUE(DoEffect(*w.form, *w.commands, "Brightness", invert));
  for (int64_t i = 0; i < 32 * 32; ++i) {
    EXPECT_EQ(child->doc.Canvas.Bits()[i] & 0xFFFFFFu, before.Bits()[i] & 0xFFFFFFu);
    // Alpha is handed over as grey, inverted and read back: 0 becomes 255 and 248 becomes 7.
    EXPECT_EQ(AlphaOf(child->doc.Canvas.Bits()[i]), 255 - AlphaOf(before.Bits()[i]));
  }
  // One step since the count was taken at the start, so neither the floating picture nor the stamp
  // added any.
  EXPECT_EQ(child->doc.Undo.UndoSteps(0), steps + 1);
  child->TabSet1->setCurrentIndex(0);

  // The canvas: opaque once the dialog let go of the transparency.
  ASSERT_TRUE(
      DoEffect(*w.form, *w.commands, "Brightness", [](const EffectsDialogRequest& r) { return Invert(r, false); }));
  for (int64_t i = 0; i < 32 * 32; ++i) EXPECT_EQ(AlphaOf(child->doc.Canvas.Bits()[i]), 255);
  EXPECT_EQ(child->doc.Undo.UndoSteps(0), steps + 2);
}

// Without a finder set, the effect reaches the window's own floating layer, which the closing
// tool change then merges into the canvas at its place.
TEST(ImageCommands, EffectReachesTheWindowsFloatingLayer) {
  ImageWindow w;
  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  const TBitmap32 before(child->doc.Canvas);
  // The 4 x 3 bitmap lies at its own size over x 2 to 5 and y 2 to 4, as the right and bottom
  // edges are exclusive. Pixels (2, 2) and (5, 4) are its corners; (1, 1) and (6, 5) lie just
  // outside.
  TBitmapLayer& layer = NewFloatLayer(*child, *child, TFloatRect{2, 2, 6, 5}, 4, 3);
  layer.Bitmap->Clear(0xFF102030u);
  TBitmap32* seen = nullptr;
  ASSERT_TRUE(DoEffect(*w.form, *w.commands, "Brightness", [&](const EffectsDialogRequest& r) {
    // Kept merely to prove that the dialog was reached. It isn't dereferenced later, because the
    // layer is gone once DoEffect returns.
    seen = const_cast<TBitmap32*>(r.source);
    EXPECT_EQ(r.source->Width(), 4);
    EXPECT_EQ(r.source->Height(), 3);
    return Invert(r, true);
  }));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(child->FloatLayer, nullptr);
  EXPECT_EQ(child->doc.Canvas.Pixel(5, 4), 0xFFEFDFCFu);
  EXPECT_EQ(child->doc.Canvas.Pixel(2, 2), 0xFFEFDFCFu);
  EXPECT_EQ(child->doc.Canvas.Pixel(1, 1), before.Pixel(1, 1));
  EXPECT_EQ(child->doc.Canvas.Pixel(6, 5), before.Pixel(6, 5));
}

TEST(ImageCommands, EffectDialogThatThrowsStillClearsFocusSync) {
  ImageWindow w;
  TChildForm* child = w.NewDocument();
  ASSERT_NE(child, nullptr);
  bool quietWhileShown = false;
  // EXPECT_THROW lets the test go on after the exception, so the flag can be checked twice: set
  // while the dialog was up, cleared again after the throw.
  EXPECT_THROW(DoEffect(*w.form, *w.commands, "Brightness",
                        [&](const EffectsDialogRequest&) -> std::optional<EffectsDialogAnswer> {
                          quietWhileShown = child->SkipFocusSync;
                          throw std::runtime_error("dialog failed");
                        }),
               std::runtime_error);
  EXPECT_TRUE(quietWhileShown);
  EXPECT_FALSE(child->SkipFocusSync);
}

}  // namespace
