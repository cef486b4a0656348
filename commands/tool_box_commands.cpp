#include "commands/tool_box_commands.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "commands/document_commands.h"
#include "common/error_report.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/img_view32.h"
#include "editor/tools/tool_table.h"
#include "paint/brush_tips.h"
#include "paint/color_separation.h"
#include "shell/main_form.h"
#include "shell/tool_box.h"

namespace {

constexpr int kBrushSide = 100;

template <typename T>
T* Control(TMainForm& form, const char* name) {
  return form.findChild<T*>(name);
}

int TagOf(TMainForm& form, const char* tool) {
  QToolButton* b = form.ToolBox ? form.ToolBox->Button(tool) : nullptr;
  return b ? b->property("Tag").toInt() : 0;
}

// The variant a document records: the button's Tag, except for the tools that record a fixed
// number of their own.
int RecordedVariant(TMainForm& form, const ToolBoxTool& tool) {
  switch (tool.code) {
    case 6:
      return 6;  // pointer
    case 12:
      return 12;  // clone
    case 8:
      return 0;  // magnify
    default:
      return TagOf(form, tool.name);
  }
}

// The tool's own preparation of a document before its first press (the effect tools' source
// copy); tess-paint prepares its tools the same way.
void TakeOver(TMainForm& form, TChildForm& d, const ToolBoxTool& tool) {
  if (TTool* run = ToolFor(tool.code, TagOf(form, tool.name))) run->TakeOver(d);
}

// The current brush, as the brush drop-down leaves it in the exchange file.
struct BrushSetUp {
  TBitmap32 current;
};

void DefaultBrush(TBitmap32& brush, const ToolBoxState& tools) {
  RenderBrushTip(brush, 0xFFFFFFFF, 0xFF000000, tools.PenStyle == 1 ? tkBox : tkRound, tools.PenStyle,
                 257 - tools.BrushEdge, kBrushSide, kBrushSide);
}

void SetUpPaintBrush(TMainForm& form, TChildForm& d, const TBitmap32& current, int tag) {
  const ToolBoxState& tools = Host().Tools();
  if (auto* water = Control<QAbstractButton>(form, "srcheckbox2")) d.doc.Canvas.OnlyWater = water->isChecked();
  if (const TBitmap32* drawn = DrawnBrushTip(tag)) {
    // A drawn tip replaces the picture under the pointer at once; no half-made tip is shown.
    d.ImgView321->setUpdatesEnabled(false);
    d.BrushShape = 7;
    d.SetBrushTip(*drawn);
    d.TipVariant = tag;
    d.ImgView321->setUpdatesEnabled(true);
    return;
  }
  d.TipVariant = -1;
  if (tag == bvOil)
    d.BrushShape = 7;
  else if (tag != bvPaintWithImage)
    d.BrushShape = tools.PenStyle;
  d.SetBrushTip(current);
  if (tag == bvPaintWithImage) {
    auto* edit2 = form.edit2;
    const std::string file = edit2 ? edit2->currentText().toStdString() : tools.PaintImageFile;
    d.LoadPaintImage(file.empty() ? tools.PaintImageFile : file);
  }
}

void FlashHotSpot(TChildForm& d) {
  const tMultiRec* image = d.doc.Current();
  if (image) d.FlashPixel(image->HotSpotX, image->HotSpotY);
}

// The per-tool work of a release on one document.
void HandToolTo(TMainForm& form, TChildForm& d, const ToolBoxTool& tool, const TBitmap32& brush) {
  switch (tool.code) {
    case 5:   // retouch
    case 14:  // effects brush
      TakeOver(form, d, tool);
      d.ApplyToolChange();
      break;
    case 17:  // distort
      d.ApplyToolChange();
      TakeOver(form, d, tool);
      break;
    case 10:  // eraser
      d.ApplyToolChange();
      WhitenEraserTip(d.Tip());
      if (d.ToolVariant == evChannel) {
        auto* channel = Control<QComboBox>(form, "ComboBox3");
        d.Source() = ChannelSourcePicture(d.doc.Canvas, channel ? channel->currentIndex() : 0);
      }
      break;
    case 1:  // colour extractor
      d.ApplyToolChange();
      if (d.ToolVariant == 2 && form.ActiveDocument()) FlashHotSpot(d);
      break;
    case 0:  // paint brush
      d.ApplyToolChange();
      SetUpPaintBrush(form, d, brush, d.ToolVariant);
      break;
    case 6:   // pointer
    case 8:   // magnify
    case 12:  // clone
      break;
    default:  // rectangle, circle, line, scissor, fill, clip art, 3D object
      d.ApplyToolChange();
      break;
  }
}

void ToolReleased(TMainForm& form, TDocumentCommands& commands, BrushSetUp& brush, const ToolBoxTool& tool) {
  TChildForm* active = commands.ActiveChild();
  if (active && (tool.code == 8 || tool.code == 12 || tool.code == 1)) active->SkipFocusSync = true;
  if (tool.code == 0) {
    if (brush.current.Empty()) DefaultBrush(brush.current, Host().Tools());
    // A broken exchange file stops the hand-over before any document changes.
    SyncBrushExchangeFile(brush.current, form.BrushTipFile);
  }
  const int variant = RecordedVariant(form, tool);
  for (TChildForm* d : DocumentsLastToFirst(form)) {
    d->SkipFocusSync = false;
    d->CurrentTool = tool.code;
    d->ToolVariant = variant;
    HandToolTo(form, *d, tool, brush.current);
  }
}

void StartTyping(TMainForm& form, TChildForm& d) {
  d.ApplyToolChange();
  d.Typing = true;
  d.TypedText.clear();
  // Typed text is moved with the pointer tool; "Edit Text" opens it again.
  if (QToolButton* pointer = form.ToolBox ? form.ToolBox->Button("PointerTool") : nullptr) pointer->setChecked(true);
  if (auto* editText = Control<QWidget>(form, "SpeedButton4")) editText->show();
}

void ToolClicked(TMainForm& form, TDocumentCommands& commands, const ToolBoxTool&) {
  TChildForm* d = commands.ActiveChild();
  if (!d || !form.ToolBox) return;
  d->ApplyToolChange();
  d->SkipFocusSync = false;
  QToolButton* text = form.ToolBox->Button("TextTool");
  if (text) text->setProperty("Tag", 0);
  if (text && text->isChecked()) {
    StartTyping(form, *d);
    // The document keeps the text tool, so going back to it goes on typing. No further tool
    // change here: it would commit the text just started.
    d->CurrentTool = 11;
    d->ToolVariant = 0;
  } else {
    d->ApplyToolChange();
  }
  if (form.UseTablet)
    if (auto* intensity = Control<QAbstractSlider>(form, "trackbar5"); intensity && intensity->value() == 0)
      intensity->setValue(255);
}

}  // namespace

std::vector<TChildForm*> DocumentsLastToFirst(TMainForm& form) {
  std::vector<TChildForm*> out;
  for (QMdiSubWindow* sub : form.MDIArea()->subWindowList(QMdiArea::StackingOrder))
    if (auto* d = qobject_cast<TChildForm*>(sub->widget())) out.push_back(d);
  return out;
}

void WhitenEraserTip(TBitmap32& tip) {
  TColor32* p = tip.Bits();
  for (int64_t i = 0, n = int64_t(tip.Width()) * tip.Height(); i < n; ++i)
    if (TipHasColor(p[i])) p[i] = 0x00FFFFFFu;
}

TBitmap32 ChannelSourcePicture(const TBitmap32& canvas, int channel) {
  TBitmap32 out;
  if (channel >= 1 && channel <= 10) {
    TBitmap source;
    canvas.AssignTo(source);
    source.SetPixelFormat(pf24bit);
    out.Assign(*MakeColorSeparation(uint8_t(15 + channel), true, false, source));
    return out;
  }
  out = canvas;
  out.OnChange = nullptr;
  TColor32* p = out.Bits();
  for (int64_t i = 0, n = int64_t(out.Width()) * out.Height(); i < n; ++i) {
    const TColor32 grey = TColor32(TipIntensity(p[i]));
    p[i] = (p[i] & 0xFF000000u) | grey << 16 | grey << 8 | grey;
  }
  return out;
}

void SyncBrushExchangeFile(TBitmap32& brush, const std::string& file) {
  if (file.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    brush.SaveBmpFile(file);
    return;
  }
  TBitmap32 picture;
  picture.LoadPictureFile(file);
  TBitmap32 stretched(kBrushSide, kBrushSide);
  picture.StretchDrawTo(stretched, MakeRect(0, 0, kBrushSide, kBrushSide),
                        MakeRect(0, 0, picture.Width(), picture.Height()));
  brush = stretched;
}

void InstallToolBoxHandlers(TMainForm& form, TDocumentCommands& commands) {
  TToolBox* box = form.ToolBox;
  if (!box) return;
  auto brush = std::make_shared<BrushSetUp>();
  box->OnClick = [&form, &commands](const ToolBoxTool& tool) { ToolClicked(form, commands, tool); };
  box->OnRelease = [&form, &commands, brush](const ToolBoxTool& tool) {
    try {
      ToolReleased(form, commands, *brush, tool);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  };
  box->OnVariant = [&form](const ToolBoxTool&) {
    for (TChildForm* d : DocumentsLastToFirst(form)) d->ApplyToolChange();
  };
}
