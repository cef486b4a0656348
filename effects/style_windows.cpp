/*
 * Runs the line width and fill style windows and carries their settings between the tool box, the
 * main window, the option panels and the active document. Each run fills the window from that
 * state, shows it, then writes the choices back, canvas settings first and ApplyToolChange after
 * them. The line width window applies whatever it holds when it closes; the fill window applies
 * only on result 1. The active document is compared again after the window closes, because it can
 * change while the window is up. List rows are remembered in BrushListIndex and FillPatternIndex
 * for the next opening.
 */
#include "effects/style_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <filesystem>

#include "commands/document_commands.h"
#include "common/mf_button.h"
#include "common/mf_shape.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "effects/color_palette.h"
#include "effects/fill_palette.h"
#include "effects/line_width_palette.h"
#include "effects/style_folder.h"
#include "paint/bitmap_layer.h"
#include "shell/brush_bitmaps.h"
#include "shell/main_form.h"

namespace {

// The document window's activation handling stays quiet while a window is up.
struct FocusSyncOff {
  TChildForm* c;
  // The child may be null, when no document is active; both ends then do nothing.
  explicit FocusSyncOff(TChildForm* child) : c(child) {
    if (c) c->SkipFocusSync = true;
  }
  ~FocusSyncOff() {
    if (c) c->SkipFocusSync = false;
  }
};

// The drawn tip of the paint brush variant in the brush list (-1: the variant has none).
int DrawnTipEntry(const ToolBoxState& tools) {
  // A variant counts only while DrawingTool is current; bvChalk left over under another tool gives
  // -1.
  if (tools.Tool != DrawingTool) return -1;
  switch (tools.Variant) {
    case bvChalk:
      return 6;
    case bvPencil:
      return 5;
    case bvCrayon:
      return 4;
    default:
      return -1;
  }
}

bool FileExists(const std::string& f) {
  std::error_code ec;
  return !f.empty() && std::filesystem::is_regular_file(f, ec);
}

}  // namespace

void TStyleWindows::LineWidth(QPoint at) {
  RunReported([&] { RunLineWidth(at); });
}

void TStyleWindows::RunLineWidth(QPoint at) {
  ToolBoxState& tools = Host().Tools();
  TOptionPanels* panels = form_.OptionPanels;
  TLineWidthPalette palette(form_.BrushDir, &form_);
  // The main window's fields are what the tool box is rebuilt from.
  palette.LineWidth = form_.LineWidth;
  palette.GaugeBar1->setValue(form_.LineWidth);
  // The row comes from an earlier run and the folder may hold fewer files by now, so it is checked
  // against the list that was just built.
  if (BrushListIndex >= 0 && BrushListIndex < palette.ListBox1->count()) {
    palette.ListBox1->setCurrentRow(BrushListIndex);
    palette.ListBox1Click();
  }
  TChildForm* child = commands_.ActiveChild();
  FocusSyncOff quiet(child);
  if (child) {
    palette.Checkbox1->setChecked(tools.RandomRotate);
    palette.GaugeBar2->setValue(panels && panels->trackbar5 ? panels->trackbar5->value() : tools.Intensity);
    palette.GaugeBar3->setValue(form_.brushedge);
    // Clamped before the cast, because a negative alpha would turn into a huge unsigned value: -1
    // would become 4294967295 instead of 0.
    palette.Preview.SetMasterAlpha(uint32_t(std::clamp(child->Context().Alpha, 0, 255)));
    palette.BrushShape = child->BrushShape;
    palette.MFSpeedButton2->setEnabled(child->BrushShape == 7);
    // Shapes 0 to 6 are rendered by the palette; 7 is a tip taken from a picture. For 7 the stored
    // pencil or crayon tip is shown if that variant is current, otherwise the file of the
    // remembered brush row. Files() is indexed by list row, so both must keep the same order.
    if (child->BrushShape >= 0 && child->BrushShape < 7) {
      palette.PressShape(child->BrushShape);
      palette.RenderShapeTip(child->BrushShape);
    } else if (child->BrushShape == 7) {
      palette.PressShape(7);
      if (panels) palette.StampColor = panels->SwatchColor();
      const int drawn = DrawnTipEntry(tools);
      if (drawn == 5 || drawn == 4) {
        palette.ShowCustomTip(Bitmap32List1(drawn));
      } else if (BrushListIndex >= 0 && BrushListIndex < palette.ListBox1->count()) {
        TBitmap32 picture;
        picture.LoadPictureFile(palette.Files()[size_t(BrushListIndex)]);
        palette.ShowCustomTip(picture);
      }
    }
  }
  // Called directly because a Qt slider signals only real changes: a width equal to its initial
  // value would otherwise leave the handler unrun.
  palette.GaugeBar1Change();
  if (PopupLineWidth)
    PopupLineWidth(palette, at);
  else
    palette.Popup(at.x(), at.y());
  // There is no result to test here: closing the window in any way applies what it shows.
  palette.LineWidth = palette.GaugeBar1->value();

  const int width = palette.LineWidth;
  form_.LineWidth = tools.LineWidth = width;
  // The brush size edit shows it first: the tool box reads the size from there.
  if (panels && panels->Edit7) panels->Edit7->setText(QString::number(width));
  // In Qt an item can stay current after it is deselected, so the selection is tested too. With
  // nothing selected the index becomes -1 and BrushFileName keeps its old value.
  QListWidgetItem* item = palette.ListBox1->currentItem();
  BrushListIndex = item && item->isSelected() ? palette.ListBox1->row(item) : -1;
  if (BrushListIndex >= 0) BrushFileName = palette.Files()[size_t(BrushListIndex)];
  if (panels && panels->trackbar5) panels->trackbar5->setValue(palette.GaugeBar2->value());
  tools.Intensity = palette.GaugeBar2->value();
  // With child cleared, the tool box and main window fields above keep the new width and
  // intensity, but the settings read from the palette for a document are dropped.
  if (commands_.ActiveChild() != child) child = nullptr;  // closed meanwhile
  if (child) {
    child->doc.Canvas.Setlinewidth(width);
    child->doc.Canvas.RandomRotate = tools.RandomRotate = palette.Checkbox1->isChecked();
    child->Context().Alpha = palette.GaugeBar2->value();
    form_.brushedge = tools.BrushEdge = palette.GaugeBar3->value();
    child->BrushShape = form_.PenStyle = tools.PenStyle = palette.BrushShape;
  }
  // Chalk, pencil and crayon paint with their own tips; every other tool with the window's.
  const int drawn = DrawnTipEntry(tools);
  const TBitmap32& tip = drawn >= 0 ? Bitmap32List1(drawn) : palette.Tip;
  // Entry 0 holds the tip in use, and the brush and the saved file below both take it from there.
  // With the pencil, entry 5 is copied into it.
  Bitmap32List1(0).Assign(tip);
  if (child) {
    // A drawn tip is a picture, so the document needs shape 7 whatever the window returned.
    // PenStyle still holds the window's shape.
    if (drawn >= 0) child->BrushShape = 7;
    child->SetBrushTip(Bitmap32List1(0));
  }
  // A drawn tip is not saved, so the file keeps the last tip made in the window.
  if (drawn < 0 && !form_.BrushTipFile.empty()) Bitmap32List1(0).SaveBmpFile(form_.BrushTipFile);
  if (child) {
    child->ApplyToolChange();
    // The tool change re-made the brush from the tool box; the chosen tip stays.
    child->SetBrushTip(Bitmap32List1(0));
    if (drawn >= 0) child->BrushShape = 7;
    ReloadPaintImage(child);
  }
}

// Both windows call this after the canvas settings and ApplyToolChange, so the picture is loaded
// against the new width and fill.
void TStyleWindows::ReloadPaintImage(TChildForm* child) {
  const ToolBoxState& tools = Host().Tools();
  TOptionPanels* panels = form_.OptionPanels;
  // "Paint with Image" keeps its picture at the brush's size and fill.
  if (tools.Tool == DrawingTool && tools.Variant == bvPaintWithImage && panels && panels->edit2)
    child->LoadPaintImage(panels->edit2->currentText().toStdString());
}

void TStyleWindows::FillStyle() {
  RunReported([&] { RunFillStyle(); });
}

void TStyleWindows::RunFillStyle() {
  TOptionPanels* panels = form_.OptionPanels;
  TFillPalette dialog(form_.TextureDir, &form_);
  dialog.OnHelp = [this](int topic) { form_.ShowHelpContext(topic); };
  TChildForm* child = commands_.ActiveChild();
  FocusSyncOff quiet(child);
  dialog.ChooseColors = [panels, &dialog, child](QPoint at, TColor32 left,
                                                 TColor32 right) -> std::optional<std::pair<TColor32, TColor32>> {
    // Live: picks also go to the document's drawing colours.
    TColorPalette palette(&dialog);
    if (child) {
      palette.SpeedButton8->setVisible(child->doc.DepthIndex == 1 || child->doc.DepthIndex == 3);
      palette.NeoBtn1->SetColor(Color32ToWinColor(child->PrimaryColor));
      palette.NeoBtn1->SetColor2(Color32ToWinColor(child->SecondaryColor));
      palette.SetColorCount(panels && panels->PanelHost().ChannelTab() == 2 ? 256 : 257);
    } else {
      palette.NeoBtn1->SetColor(Color32ToWinColor(left));
      palette.NeoBtn1->SetColor2(Color32ToWinColor(right));
      palette.SetColorCount(257);
    }
    // Preset to the colours on show, so closing the palette without a pick still returns a valid
    // pair.
    palette.LeftColor = palette.NeoBtn1->Color();
    palette.RightColor = palette.NeoBtn1->Color2();
    palette.CurrentColor = palette.NeoBtn1->Color();
    palette.Popup(at.x(), at.y());
    return std::pair{WinColorToColor32(palette.LeftColor), WinColorToColor32(palette.RightColor)};
  };
  if (child) {
    const TBitmap32& canvas = child->doc.Canvas;
    dialog.TilePattern1->setChecked(canvas.TileTexture);
    dialog.RadioButton2->setChecked(canvas.Hollow);
    dialog.RadioButton1->setChecked(!canvas.Hollow);
    dialog.CheckBox1->setChecked(canvas.GradientFill);
    dialog.FillColor = child->PrimaryColor;
    dialog.FillColor2 = child->SecondaryColor;
    dialog.DrawSolid();
    dialog.ShowAngle(false);
    // The canvas keeps its gradient style while gradient fill is off, and the dialog shows it
    // again. With style 14 and the fill off, 14 is pressed but the angle stays hidden; it appears
    // only if the fill is on and the style has an angle.
    if (canvas.GradientStyle > 0) {
      dialog.FillStyle = canvas.GradientStyle;
      dialog.GradientCentre = {canvas.GradientCenterX, canvas.GradientCenterY};
      dialog.Trackbar4->setValue(canvas.GradientAngle);
      dialog.PressStyle(canvas.GradientStyle);
      if (canvas.GradientFill) dialog.ShowAngle(TFillPalette::StyleHasAngle(canvas.GradientStyle));
    }
    dialog.CheckBox2->setChecked(canvas.TextureFill);
  }
  if (FillPatternIndex >= 0 && FillPatternIndex < dialog.ListBox1->count())
    dialog.ListBox1->setCurrentRow(FillPatternIndex);
  dialog.DrawCurrentState(false);
  const int result = ShowFillStyle ? ShowFillStyle(dialog) : (dialog.exec() == QDialog::Accepted ? 1 : 2);
  if (result != 1) return;
  // Stored before the document check, so an accepted row is remembered even with no document open.
  FillPatternIndex = dialog.ListBox1->currentRow();
  if (commands_.ActiveChild() != child || !child) return;
  TBitmap32& canvas = child->doc.Canvas;
  const std::string pattern = dialog.SelectedPattern();
  const bool patternOn = dialog.CheckBox2->isChecked(), hollow = dialog.RadioButton2->isChecked(),
             gradientOn = dialog.CheckBox1->isChecked(), tile = dialog.TilePattern1->isChecked();
  canvas.TileTexture = tile;
  // If the pattern file is gone the canvas keeps its earlier texture, while TextureFill still
  // follows the tick.
  if (FileExists(pattern)) canvas.SetTextureFile(pattern);
  canvas.TextureFill = patternOn;
  canvas.Hollow = hollow;
  canvas.GradientFill = gradientOn;
  // Without the gradient the stored style, angle and centre stay as they were, ready for the next
  // opening.
  if (gradientOn) {
    canvas.GradientStyle = dialog.FillStyle;
    canvas.GradientAngle = dialog.Trackbar4->value();
    canvas.GradientCenterX = dialog.GradientCentre.X;
    canvas.GradientCenterY = dialog.GradientCentre.Y;
  }
  Host().Tools().Hollow = hollow;
  if (panels && panels->radiobutton2 && panels->RadioButton1) {
    panels->radiobutton2->setChecked(hollow);
    panels->RadioButton1->setChecked(!hollow);
  }
  // The drawing objects selected for editing take the same fill and are redrawn.
  TLayerCollection& layers = child->ObjectLayers();
  for (int i = 0; i < layers.Count(); ++i) {
    auto* object = dynamic_cast<TBitmapLayer*>(layers.Items(i));
    if (!object || !object->Editing || !object->Bitmap) continue;
    TBitmap32& b = *object->Bitmap;
    b.TextureFill = patternOn;
    b.Hollow = hollow;
    b.TileTexture = tile;
    if (FileExists(pattern)) b.SetTextureFile(pattern);
    b.GradientFill = gradientOn;
    if (gradientOn) {
      b.GradientStyle = dialog.FillStyle;
      b.GradientAngle = dialog.Trackbar4->value();
    }
    object->SetVisible(true);
    // The mouse bit is added to the layer's present options, so its other option bits survive.
    object->SetLayerOptions(object->LayerOptions() | LOB_MOUSE_EVENTS);
    object->Changed();
  }
  // At intensity 0 the brush paints the canvas as it is now.
  if (Host().Tools().Intensity == 0) child->CopyCanvasToSource();
  child->ApplyToolChange();
  ReloadPaintImage(child);
  if (panels) {
    // The tool bar's style preview: the swatch's gradient, the pattern over its colour, or the colour.
    TBitmap32& p = panels->Image321Bitmap;
    const TColor32 c1 = panels->SwatchColor(), c2 = panels->SwatchColor2();
    // A gradient wins over a pattern, and a pattern over the plain colour. The gradient is centred
    // on the preview itself, not at the chosen centre: a width of 40 puts it at X 20. If loading
    // the pattern leaves no Texture, the plain colour already laid down remains.
    if (gradientOn) {
      p.GradientStyle = dialog.FillStyle;
      p.GradientAngle = dialog.Trackbar4->value();
      p.Clear(0xFF000000);
      p.FillGradient(p, Color32ToWinColor(c1), Color32ToWinColor(c2), p.Width() / 2, p.Height() / 2);
      p.ResetAlpha();
    } else if (patternOn && FileExists(pattern)) {
      p.SetTextureFile(pattern);
      p.ClearToColor(c1);
      if (p.Texture) p.FillRegionWithTexture(0, 0, 255, nullptr, c2, p.BoundsRect());
    } else {
      p.ClearToColor(c1);
    }
    panels->RepaintImage321();
  }
}

TStyleWindows& InstallStyleWindows(TMainForm& form, TDocumentCommands& commands) {
  auto* windows = new TStyleWindows(form, commands);
  if (form.OptionPanels) form.OptionPanels->SetStylePickers(windows);
  QPointer<TOptionPanels> panels(form.OptionPanels);
  // The windows object lives as long as the commands, so the returned reference ends with them.
  // The panels are told to forget it before the delete; the QPointer becomes null if they were
  // destroyed first.
  QObject::connect(&commands, &QObject::destroyed, [=] {
    if (panels) panels->SetStylePickers(nullptr);
    delete windows;
  });
  return *windows;
}
