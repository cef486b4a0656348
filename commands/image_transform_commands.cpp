#include "commands/image_transform_commands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "commands/document_commands.h"
#include "commands/image_transforms.h"
#include "common/app_palette.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/image_strip.h"
#include "formats/clipart_file.h"
#include "formats/clipart_list.h"
#include "paint/bitmap_layer.h"
#include "paint/image_turn.h"
#include "platform/registry.h"
#include "shell/clipart_controls.h"
#include "shell/main_form.h"
#include "shell/settings.h"
#include "shell/tool_box.h"

namespace {

TransformDialogs& Dialogs() {
  static TransformDialogs dialogs;
  return dialogs;
}

bool StampToolDown(const TMainForm& form) {
  QToolButton* stamp = form.ToolBox ? form.ToolBox->Button("StampTool") : nullptr;
  return stamp != nullptr && stamp->isChecked();
}

// The floating selection's unturned copy, which absolute turns start from. The selection
// commands leave it in the shared scratch picture Image322 when they lift the selection; that
// picture also serves the clone tool and others, so it is taken as the layer's copy only when
// no clone is under way and it has the layer's size the first time a transform meets the
// layer. Otherwise the layer's picture as first met is kept here. A layer changed or made anew
// since the last transform (its pixels no longer those the transform left) is met afresh.
struct FloatingCopy {
  const TBitmapLayer* layer = nullptr;
  uint64_t after = 0;
  bool shared = false;
  TBitmap32 own;
};
FloatingCopy& LastFloatingCopy() {
  static FloatingCopy copy;
  return copy;
}

uint64_t Fingerprint(const TBitmap32& b) {
  uint64_t h = 1469598103934665603ull ^ (uint64_t(uint32_t(b.Width())) << 32 | uint32_t(b.Height()));
  const TColor32* p = b.Bits();
  for (int64_t i = 0, n = int64_t(b.Width()) * b.Height(); i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

TBitmap32* UnturnedCopy(TChildForm& child) {
  TBitmapLayer* layer = child.FloatLayer;
  if (layer == nullptr || !layer->Bitmap || layer->Bitmap->Empty()) return nullptr;
  FloatingCopy& c = LastFloatingCopy();
  if (c.layer != layer || c.after != Fingerprint(*layer->Bitmap)) {
    const TBitmap32& scratch = Host().Image322;
    c.layer = layer;
    c.shared = Host().CloneSource == nullptr && scratch.Width() == layer->Bitmap->Width() &&
               scratch.Height() == layer->Bitmap->Height();
    c.own = c.shared ? TBitmap32() : TBitmap32(*layer->Bitmap);
    c.own.OnChange = nullptr;
  }
  return c.shared ? &Host().Image322 : &c.own;
}

// After a transform of the floating selection: what it left, so the next one knows the layer.
void RememberFloating(TChildForm& child) {
  if (child.FloatLayer != nullptr && child.FloatLayer->Bitmap && LastFloatingCopy().layer == child.FloatLayer)
    LastFloatingCopy().after = Fingerprint(*child.FloatLayer->Bitmap);
}

TransformTarget TargetOf(TMainForm& form, TChildForm& child) {
  TransformTarget t(child.doc);
  t.Floating = child.FloatLayer;
  t.Unrotated = UnturnedCopy(child);
  if (StampToolDown(form) && !child.StampLayer.Empty()) t.Stamp = &child.StampLayer;
  t.ChannelCopy = &child.Source();
  t.Paper = Host().Tools().PaperColor;
  t.ToolChange = [&child] { child.ApplyToolChange(); };
  return t;
}

// The stamp's other copies follow the document's stamp picture: the main window's stamp
// layer, the current clip-art entry and the picture the clip-art tool lays.
void SpreadStamp(TMainForm& form, TChildForm& child) {
  TBitmap32 picture(child.StampLayer);
  picture.OnChange = nullptr;
  if (form.ClipartControls) form.ClipartControls->ShowStamp(picture);
  TClipartList& images = form.Bitmap32List2;
  if (form.StampImageIndex >= 0 && size_t(form.StampImageIndex) < images.size())
    images[size_t(form.StampImageIndex)].Bitmap = picture;
  child.Stamp() = picture;
  child.Stamp().OnChange = nullptr;
}

// What every command does after its change: the view, labels, rulers, preview pane, strip and
// the buttons that follow the document.
void ShowResult(TChildForm& child) {
  child.RepaintView();
  child.UpdateLabels();
  child.ImgView321Scroll();
  if (child.PaintBox3 != nullptr) child.PaintBox3->update();
  child.UpdateUndoButtons();
  Host().SetSaveButton(child.doc.Modified);
}

template <typename Run>
void OnActive(TDocumentCommands& commands, Run run) {
  if (TChildForm* child = commands.ActiveChild()) run(*child);
}

void ClearClick(TMainForm& form, TChildForm& child) {
  TransformTarget t = TargetOf(form, child);
  t.Stamp = nullptr;  // Clear has no stamp case
  ClearImage(t);
  RememberFloating(child);
  ShowResult(child);
}

void InPlaceClick(TMainForm& form, TChildForm& child, const std::function<TransformedWhat(TransformTarget&)>& run) {
  TransformTarget t = TargetOf(form, child);
  if (run(t) == TransformedWhat::Stamp) SpreadStamp(form, child);
  RememberFloating(child);
  ShowResult(child);
}

void RotateClick(TMainForm& form, TDocumentCommands& commands, TChildForm& child) {
  if (StampToolDown(form) && form.ClipartControls && !form.ClipartControls->StampLayer.Empty()) {
    RotateImageTo(form, commands, RecordedStampAngle(form) + 90);
    child.PaintBox2->update();
    QApplication::processEvents();
    return;
  }
  TransformTarget t = TargetOf(form, child);
  t.Stamp = nullptr;
  RotateImage90(t);
  RememberFloating(child);
  ShowResult(child);
}

// The last turn of the stamp: the picture it started from and what it gave, so that turning
// again starts from the unturned picture even where it cannot be read again.
struct StampTurn {
  int index = -1;
  TBitmap32 source, turned;
};
StampTurn& LastStampTurn() {
  static StampTurn turn;
  return turn;
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + int64_t(a.Width()) * a.Height(), b.Bits());
}

// The stamp's unturned picture: a clip-art file chosen in the brush list, the clip-art entry
// read again from the library, or the entry as it stands (before its last turn, when that turn
// is what it holds).
TBitmap32 UnturnedStamp(TMainForm& form, TChildForm& child) {
  TClipartList& images = form.Bitmap32List2;
  const bool entry = form.StampImageIndex >= 0 && size_t(form.StampImageIndex) < images.size();
  if (child.CustomStamp) {
    std::error_code ec;
    const std::string file = form.listbox1 ? form.listbox1->currentText().toStdString() : std::string();
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
      try {
        return LoadClipartFile(file);
      } catch (const std::exception&) {
      }
    }
  } else if (entry) {
    RegIniFile ini(kCompanyKey);
    const std::string library =
        ClipartLibraryFile(ini.ReadString(kSettingsSection, "LibraryFile", ""), form.ProgramDir);
    TClipartColors colors;
    colors.Palette = AppPalette().get();
    colors.ScreenColors = ScreenColors();
    TClipartList fresh;
    if (!library.empty() &&
        LoadClipartFromLibrary(fresh, 0, library, images[size_t(form.StampImageIndex)].Tag, true, colors) &&
        !fresh.empty())
      return fresh.front().Bitmap;
  }
  if (!entry) return TBitmap32();
  const TBitmap32& now = images[size_t(form.StampImageIndex)].Bitmap;
  const StampTurn& last = LastStampTurn();
  if (last.index == form.StampImageIndex && SamePixels(now, last.turned)) return last.source;
  return now;
}

void RotatebyDegreeClick(TMainForm& form, TChildForm& child) {
  if (!Dialogs().Rotate) return;
  TransformTarget t = TargetOf(form, child);
  const bool floating = t.Floating != nullptr && t.Floating->Bitmap && !t.Floating->Bitmap->Empty();
  const TBitmap32 picture = floating ? *t.Floating->Bitmap : child.doc.Canvas;
  // However the dialog ends, the window takes its focus changes again afterwards.
  struct SkipGuard {
    TChildForm& c;
    ~SkipGuard() { c.SkipFocusSync = false; }
  } guard{child};
  if (floating) child.SkipFocusSync = true;
  bool antiAlias = form.AntiAlias;
  std::optional<RotateDialogAnswer> answer = Dialogs().Rotate(picture, antiAlias);
  if (!answer) return;
  form.AntiAlias = antiAlias;
  if (QAction* item = form.MenuItem("AntiAliasRotation1")) item->setChecked(antiAlias);
  t.Stamp = nullptr;
  RotateByDegreeResult(t, answer->Turned, answer->Degrees, antiAlias);
  RememberFloating(child);
  ShowResult(child);
}

void TransformDialogClick(TChildForm& child,
                          const std::function<std::optional<TBitmap32>(const TBitmap32&, const TBitmap32&)>& dialog,
                          bool skew) {
  if (!dialog) return;
  const TBitmap32 picture(child.doc.Canvas);
  const TBitmap32 preview = PreviewPicture(picture);
  // A reduced preview leaves the canvas drawn with the nearest pixel.
  if (preview.Width() != picture.Width() || preview.Height() != picture.Height())
    child.doc.Canvas.SetStretchFilter(sfNearest);
  std::optional<TBitmap32> result = dialog(preview, picture);
  if (!result || result->Empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (skew)
    TakeSkewResult(child.doc, *result, &child.Source());
  else
    TakePerspectiveResult(child.doc, *result, &child.Source());
  child.ApplyToolChange();
  ShowResult(child);
  QApplication::restoreOverrideCursor();
}

void SetStampAngle(TMainForm& form, int degrees) {
  if (form.ClipartControls) form.ClipartControls->setProperty("StampAngle", degrees);
}

}  // namespace

int RecordedStampAngle(const TMainForm& form) {
  return form.ClipartControls ? form.ClipartControls->property("StampAngle").toInt() : 0;
}

void RotateImageTo(TMainForm& form, TDocumentCommands& commands, int degrees) {
  degrees = ReducedTurnAngle(degrees);
  TChildForm* child = commands.ActiveChild();
  if (StampToolDown(form)) {
    TClipartList& images = form.Bitmap32List2;
    TBitmap32 source;
    if (child != nullptr) {
      source = UnturnedStamp(form, *child);
    } else if (form.StampImageIndex >= 0 && size_t(form.StampImageIndex) < images.size()) {
      source = images[size_t(form.StampImageIndex)].Bitmap;
    }
    if (source.Empty()) return;
    TBitmap32 turned = TurnPicture(source, degrees, form.AntiAlias);
    turned.SetDrawMode(dmBlend);
    turned.SetMasterAlpha(255);
    LastStampTurn() = StampTurn{form.StampImageIndex, source, turned};
    if (form.StampImageIndex >= 0 && size_t(form.StampImageIndex) < images.size())
      images[size_t(form.StampImageIndex)].Bitmap = turned;
    if (form.ClipartControls) form.ClipartControls->ShowStamp(turned);
    if (child != nullptr) {
      SetStampAngle(form, degrees);
      child->StampLayer = turned;
      child->StampLayer.OnChange = nullptr;
      child->Stamp() = turned;
      child->Stamp().OnChange = nullptr;
      if (child->PaintBox2) child->PaintBox2->update();
    }
    return;
  }
  if (child == nullptr || child->FloatLayer == nullptr || !child->FloatLayer->Bitmap) return;
  TBitmap32 source;
  if (child->Typing) {
    // The typed text is drawn again at its size before it turns.
    child->FitTextLayer();
    source = *child->FloatLayer->Bitmap;
  } else if (TBitmap32* copy = UnturnedCopy(*child)) {
    source = *copy;
  }
  if (TurnFloating(child->FloatLayer, source, degrees, form.AntiAlias)) {
    RememberFloating(*child);
    child->RepaintView();
  }
}

void InstallImageTransformCommands(TMainForm& form, TDocumentCommands& commands) {
  form.SetCommand("Clear1", [&form, &commands] { OnActive(commands, [&](TChildForm& c) { ClearClick(form, c); }); });
  form.SetCommand("Invert1", [&form, &commands] {
    OnActive(commands,
             [&](TChildForm& c) { InPlaceClick(form, c, [](TransformTarget& t) { return InvertImage(t); }); });
  });
  // "Flip Horizontal" turns the picture upside down and "Flip Vertical" mirrors it.
  form.SetCommand("FlipHorizontal1", [&form, &commands] {
    OnActive(commands, [&](TChildForm& c) {
      InPlaceClick(form, c, [](TransformTarget& t) { return FlipImage(t, fdReverseRowOrder); });
    });
  });
  form.SetCommand("FlipVertical1", [&form, &commands] {
    OnActive(commands, [&](TChildForm& c) {
      InPlaceClick(form, c, [](TransformTarget& t) { return FlipImage(t, fdReverseRows); });
    });
  });
  form.SetCommand("Rotate1",
                  [&form, &commands] { OnActive(commands, [&](TChildForm& c) { RotateClick(form, commands, c); }); });
}

void InstallTransformDialogs(TMainForm& form, TDocumentCommands& commands, TransformDialogs dialogs) {
  Dialogs() = std::move(dialogs);
  QObject::connect(&commands, &QObject::destroyed, [] { Dialogs() = TransformDialogs{}; });
  if (Dialogs().Rotate)
    form.SetCommand("RotatebyDegree1",
                    [&form, &commands] { OnActive(commands, [&](TChildForm& c) { RotatebyDegreeClick(form, c); }); });
  if (Dialogs().Skew)
    form.SetCommand("Skew1", [&commands] {
      OnActive(commands, [&](TChildForm& c) { TransformDialogClick(c, Dialogs().Skew, true); });
    });
  if (Dialogs().Perspective)
    form.SetCommand("Perspective1", [&commands] {
      OnActive(commands, [&](TChildForm& c) { TransformDialogClick(c, Dialogs().Perspective, false); });
    });
}
