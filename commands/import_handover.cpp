#include "commands/import_handover.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

#include "commands/document_commands.h"
#include "common/app_palette.h"
#include "common/error_report.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/ruler.h"
#include "platform/quantize/quantize.h"

namespace {

TImportWindowFactory& Factory() {
  static TImportWindowFactory factory;
  return factory;
}

// The program's own quantiser standing in for the colour commands: the canvas is mapped to
// the table the command names and the image takes that command's colour code.
class TQuantizeReduction : public TImportReduction {
 public:
  void Reduce(TChildForm& form, TImportReduce step) override {
    Document& doc = form.doc;
    PixelView view = doc.Canvas.View();
    if (view.Empty()) return;
    int colors = 256;
    IndexedPixels indexed;
    switch (step) {
      case TImportReduce::N2Colors: {
        LogPalette bw;
        bw.count = 2;
        bw.entries[1] = {255, 255, 255, 0};
        indexed = ReduceToPalette(view, bw, DitherMethod::None);
        colors = 2;
        break;
      }
      case TImportReduce::N16Colors:
        indexed = ReduceColors(view, 16, DitherMethod::None);
        colors = 16;
        break;
      case TImportReduce::N16WindowColors: {
        LogPalette table;
        table.count = 16;
        table.entries = Default16Palette();
        indexed = ReduceToPalette(view, table, DitherMethod::None);
        colors = 16;
        break;
      }
      case TImportReduce::N256Colors:
        indexed = ReduceColors(view, 256, DitherMethod::None);
        break;
      case TImportReduce::N256WinColorsKeepDefault:
        return;  // the optimised table already stands; the default entries are a display matter
    }
    DrawIndexed(indexed, view);
    doc.DocPalette = indexed.palette;
    doc.DepthIndex = DepthIndexOf(colors);
    if (tMultiRec* r = doc.Current()) {
      r->Colors = colors;
      r->Palette = indexed.palette;
    }
    doc.StoreCurrentImage();
    form.ColorLabel->setText(QString::fromStdString(std::to_string(colors) + " colors"));
    form.RepaintView();
  }
};

TImportReduction*& InstalledReduction() {
  static TImportReduction* reduction = nullptr;
  return reduction;
}

}  // namespace

void SetImportWindowFactory(TImportWindowFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TImportWindow> CreateImportWindow(QWidget* owner) {
  if (Factory()) return Factory()(owner);
  return std::make_unique<TWholePictureImport>();
}

TImportReduction& ImportReduction() {
  static TQuantizeReduction own;
  return InstalledReduction() ? *InstalledReduction() : own;
}

void SetImportReduction(TImportReduction* reduction) { InstalledReduction() = reduction; }

namespace {

TChildForm* HandOver(TDocumentCommands& commands, TImportWindow& window, const TImportPicture& given,
                     TImportCaller caller, const TImportFile* file) {
  const TImportRow& row = ImportRowOf(caller);
  const TImportPicture& picture0 = given;
  // 1. Presets.
  window.SizeIndex = 2;
  window.Choice.ColorIndex = 2;
  window.PictureWidth = picture0.Bitmap.Width();
  window.PictureHeight = picture0.Bitmap.Height();
  window.SetSource(picture0);
  window.Choice.Result = window.ShowModal(picture0.Bitmap);
  // The window may have cropped the picture, applied effects or shown another frame.
  const TImportPicture& picture = window.Picture() ? *window.Picture() : picture0;
  window.Choice.PaperColor = Host().Tools().PaperColor;
  // A capture that was called off leaves an empty picture: nothing to build from, whatever
  // the window answered.
  const bool empty = picture.Bitmap.Width() < 1 || picture.Bitmap.Height() < 1;
  if (empty || (window.Choice.Result != irEdit && window.Choice.Result != irOk)) return nullptr;
  // 2. A fresh program palette and the new window.
  CreateSystemPalette(AppPalette());
  auto form = std::make_unique<TChildForm>();
  // A whole picture from a file keeps the file's name; everything else is a new "Untitled".
  const bool named = file != nullptr && window.Choice.Result == irEdit;
  form->SetCaption(QString::fromStdString(named ? file->FileName : ImportedCaption(commands.UntitledCounter)));
  // 3.-5. The image, its palettes and its colour label.
  LogPalette scratch;
  LogPalette& app = AppPalette() ? *AppPalette() : scratch;
  const TImportOutcome out = BuildImportedImage(form->doc, picture, window.Choice, caller, app);
  if (!named) ++commands.UntitledCounter;
  const LogPalette docPalette = form->doc.DocPalette;
  form->ShowDocument(0);
  form->doc.DocPalette = docPalette;
  form->doc.DepthIndex = out.DepthIndex;
  form->SizeLabel->setText(QString("%1 x %2").arg(form->doc.Canvas.Width()).arg(form->doc.Canvas.Height()));
  form->SizeLabel->setFixedWidth(81);
  form->ColorLabel->setText(QString::fromStdString(out.ColorCaption));
  form->RsRuler1->SetDpi(out.RulerX);
  form->RsRuler2->SetDpi(out.RulerY);
  if (row.FullLayout) form->Panel3->setVisible(false);
  commands.ChildForm = form.get();
  TChildForm* raw = form.release();
  QMdiArea* area = commands.Area();
  QMdiSubWindow* sub = area ? area->addSubWindow(raw) : nullptr;
  if (sub) raw->show();
  // 6. Colour reductions.
  for (TImportReduce step : out.Reductions) ImportReduction().Reduce(*raw, step);
  // 7. The start state is the first undo step.
  raw->ColorLabel->setFixedWidth(81);
  raw->PushUndo();
  // 8. Window size: the icon at the window's magnification plus the panels around it.
  if (sub && file == nullptr) {
    const int w = ImportedWindowSide(raw->Magnification, 144, area->viewport()->width() - sub->x());
    const int h = ImportedWindowSide(raw->Magnification, 100, area->viewport()->height() - sub->y());
    sub->resize(w, h);
  } else if (sub) {
    // A file's image may be large: the window fits the image at its magnification.
    const auto side = [&](int pixels, int extra, int room) {
      const int s = int(double(pixels) * double(raw->Magnification)) + extra;
      return room > 0 ? std::min(s, room) : s;
    };
    sub->resize(side(raw->doc.Canvas.Width(), 154, area->viewport()->width() - sub->x() - 4),
                side(raw->doc.Canvas.Height(), 130, area->viewport()->height() - sub->y() - 50));
  }
  Host().UpdateColorBar();
  // 9. Modified; a 32-bit result shows its channels.
  raw->doc.Modified = true;
  raw->ApplyToolChange();
  raw->TabSet1->setVisible(out.ChannelTabs);
  raw->RepaintView();
  // 10. Maximised like the others.
  if (sub) {
    bool anyMaximised = false;
    for (QMdiSubWindow* other : area->subWindowList())
      if (other != sub && other->isMaximized()) anyMaximised = true;
    if (Host().Tools().MaxImage || anyMaximised) {
      try {
        for (QMdiSubWindow* other : area->subWindowList())
          if (other != sub && other->isMaximized()) other->showNormal();
      } catch (const std::exception& e) {
        ShowExceptionMessage(e);
      }
      sub->showMaximized();
    }
    area->setActiveSubWindow(sub);
  }
  raw->Activate();
  return raw;
}

}  // namespace

TChildForm* NewFileFromImport(TDocumentCommands& commands, TImportWindow& window, const TImportPicture& picture,
                              TImportCaller caller) {
  return HandOver(commands, window, picture, caller, nullptr);
}

TChildForm* NewFileFromImport(TDocumentCommands& commands, TImportWindow& window, const TImportPicture& picture,
                              const TImportFile& file) {
  return HandOver(commands, window, picture, TImportCaller::PictureFile, &file);
}
