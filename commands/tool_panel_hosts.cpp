#include "commands/tool_panel_hosts.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>

#include "commands/document_commands.h"
#include "commands/image_transform_commands.h"
#include "editor/child_form.h"
#include "paint/bitmap_layer.h"
#include "paint/soft3d_layer.h"
#include "shell/main_form.h"

namespace {

// The drawing colours or the hollow choice changed: the document's 3D shape takes them and is
// drawn again through the main window's renderer, whose BeforeFlip hands the picture back to
// the layer. There is no texture choice on this window, so a solid shape is drawn lit.
void Rerender3DShape(TChildForm& child, TMainForm& form) {
  TBitmapLayer* layer = child.Object3DLayer();
  if (!layer) return;
  layer->LineColor = child.PrimaryColor;
  layer->FillColor = child.SecondaryColor;
  Rerender3DLayer(form.GMP1, *layer, child.doc.Canvas.Hollow, false);
}

}  // namespace

TBitmap32* TToolPanelHost::ActiveCanvas() {
  TChildForm* child = commands_.ActiveChild();
  return child ? &child->doc.Canvas : nullptr;
}

void TToolPanelHost::SetStatus(int, const std::string& text) {
  if (form_.spSkinStatusBar1) form_.spSkinStatusBar1->showMessage(QString::fromStdString(text));
}

void TToolPanelHost::ApplyIntensity(int position) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  // At 0 the brush paints the picture back as it was: it needs the canvas as it is now.
  if (position == 0) child->CopyCanvasToSource();
  child->Context().Alpha = position;
}

void TToolPanelHost::SetEffectSource(const TBitmap32& source) {
  if (TChildForm* child = commands_.ActiveChild()) child->Source() = source;
}

void TToolPanelHost::CanvasRestored() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  child->StoreCurrentImage();
  child->RepaintView();
}

void TToolPanelHost::FocusDocument() {
  if (TChildForm* child = commands_.ActiveChild()) child->setFocus();
}

void TToolPanelHost::SetPalette() {
  if (form_.CommandAvailable("SetPalette1")) form_.RunCommand("SetPalette1");
}

void TToolPanelHost::ForEachCanvas(const std::function<void(TBitmap32&)>& visit) {
  for (TChildForm* child : commands_.Children()) visit(child->doc.Canvas);
}

int TToolPanelHost::ChannelTab() {
  TChildForm* child = commands_.ActiveChild();
  return child && child->TabSet1 ? child->TabSet1->currentIndex() : 0;
}

int TToolPanelHost::DepthIndex() {
  TChildForm* child = commands_.ActiveChild();
  return child ? child->doc.DepthIndex : 4;
}

TColor32 TToolPanelHost::PaperColor() { return TColor32(form_.PaperColor); }

void TToolPanelHost::RotateImage(int degrees) { RotateImageTo(form_, commands_, degrees); }

bool TToolPanelHost::HasDocument() { return commands_.ActiveChild() != nullptr; }

TColor32 TToolPanelHost::PrimaryColor() {
  TChildForm* child = commands_.ActiveChild();
  return child ? child->PrimaryColor : 0xFF000000u;
}

TColor32 TToolPanelHost::SecondaryColor() {
  TChildForm* child = commands_.ActiveChild();
  return child ? child->SecondaryColor : 0xFFFFFFFFu;
}

void TToolPanelHost::SetPrimaryColor(TColor32 c) {
  if (TChildForm* child = commands_.ActiveChild()) {
    child->PrimaryColor = c;
    child->PrimaryColorIndex = child->doc.DocPalette.NearestIndex(c);
    child->FitTextLayer();
  }
}

void TToolPanelHost::SetSecondaryColor(TColor32 c) {
  if (TChildForm* child = commands_.ActiveChild()) {
    child->SecondaryColor = c;
    child->FitTextLayer();
  }
}

void TToolPanelHost::SetActiveColor(TColor32 c) {
  if (TChildForm* child = commands_.ActiveChild()) child->DrawColor = c;
}

int TToolPanelHost::PaletteCell() {
  TChildForm* child = commands_.ActiveChild();
  return child ? child->PaletteCell : 0;
}

void TToolPanelHost::SetPaletteCell(int cell) {
  if (TChildForm* child = commands_.ActiveChild()) child->PaletteCell = cell;
}

void TToolPanelHost::CarryColor(int target, TColor32, int intensity) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  // The transparent and inverted colours set their own intensity before they arrive.
  if (target <= 3) child->Context().Alpha = intensity;
  // The brush outline under the pointer shows the new colour. The tool box state is read from
  // the main window's controls at every call: once is enough.
  ToolBoxState& tools = Host().Tools();
  if (tools.ShowShadow) child->MakeToolBrush(tools);
  if (tools.Tool == DrawingTool && tools.Variant == bvPaintWithImage && form_.edit2)
    child->LoadPaintImage(form_.edit2->currentText().toStdString());
  Rerender3DShape(*child, form_);
  child->RepaintView();
}

void TToolPanelHost::PrepareSpecialColor(int intensity) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  child->CopyCanvasToSource();
  child->Context().Alpha = intensity;
}

void TToolPanelHost::ApplyLineWidth(int width) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  child->doc.Canvas.Setlinewidth(width);
  // The current brush at its new size, and the outline under the pointer with it.
  child->MakeToolBrush(Host().Tools());
  child->RepaintView();
}

void TToolPanelHost::ResetStyle() {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  TBitmap32& canvas = child->doc.Canvas;
  if (canvas.Fade) {
    canvas.Fade = false;
    child->Context().Alpha = form_.OptionPanels ? form_.OptionPanels->trackbar5->value() : 255;
  }
  canvas.TileTexture = true;
  canvas.TextureFill = false;
  canvas.GradientFill = false;
  canvas.Texture.reset();
  child->MakeToolBrush(Host().Tools());
  child->ApplyToolChange();
}

void TToolPanelHost::SetHollow(bool hollow) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  child->doc.Canvas.Hollow = hollow;
  Host().Tools().Hollow = hollow;
  child->FitTextLayer();
  Rerender3DShape(*child, form_);
}

void TToolPanelHost::SetFont(const QFont& font) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  TFont& f = child->doc.Canvas.Font;
  f.Name = font.family().toStdString();
  f.Size = font.pointSize() > 0 ? font.pointSize() : f.Size;
  f.Style = uint8_t((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
                    (font.strikeOut() ? fsStrikeOut : 0));
  f.Changed();
  // The text tool's font from now on; the text being typed takes it at once.
  Host().Tools().TextFont = FontOfQFont(font);
  child->FitTextLayer();
}

std::string TToolPanelHost::TypedText() {
  TChildForm* child = commands_.ActiveChild();
  return child ? child->TypedText : std::string();
}

void TToolPanelHost::SetTypedText(const std::string& text) {
  TChildForm* child = commands_.ActiveChild();
  if (!child) return;
  child->TypedText = text;
  child->FitTextLayer();
}
