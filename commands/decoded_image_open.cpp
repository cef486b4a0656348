/*
 * Finishes the window of a picture that a small-format reader has already decoded. DecodedKindOf
 * turns the format's name into a kind, OpenDecodedImage fills labels, caption, rulers and the
 * first undo snapshot from the loaded document, and PlaceDecodedWindow maximises the window or
 * gives it the size computed by DecodedWindowSize.
 */
#include "commands/decoded_image_open.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>

#include "editor/child_form.h"
#include "editor/ruler.h"
#include "formats/file_format.h"

namespace {

// The resolution the rulers show: these formats carry none, so the screen's, at least 75.
constexpr double kDecodedDpi = 96;

}  // namespace

TDecodedKind DecodedKindOf(const TFileFormat* format) {
  if (format == nullptr) return TDecodedKind::None;
  const std::string name = format->Name();
  if (name == "XBM") return TDecodedKind::Xbm;
  if (name == "XPM") return TDecodedKind::Xpm;
  if (name == "Palm") return TDecodedKind::Palm;
  if (name == "WBMP") return TDecodedKind::Wbmp;
  if (name == "OS/2") return TDecodedKind::Os2;
  return TDecodedKind::None;
}

void OpenDecodedImage(TChildForm& form, const std::string& file) {
  const tMultiRec* first = form.doc.Images.Head();
  // A document without images is labelled as having 2 colours.
  const int32_t colors = first ? first->Colors : 2;
  // The colour label: the colour count and "colors"; 24-bit pictures "16M Colors".
  int tag = colors <= 2 ? 0 : colors <= 16 ? 1 : colors == 32 ? 4 : colors > 256 ? 3 : 2;
  // For example, 16 gives tag 1 and "16 colors", 256 gives tag 2 and "256 colors", and anything
  // larger gives tag 3 and "16M Colors".
  QString caption = colors > 256 ? "16M Colors" : QString("%1 colors").arg(colors);
  form.ColorLabel->setText(caption);
  form.ColorLabel->setProperty("Tag", tag);
  form.ColorLabel->setFixedWidth(81);
  form.SizeLabel->setText(QString("%1 x %2").arg(form.doc.Canvas.Width()).arg(form.doc.Canvas.Height()));
  form.SizeLabel->setFixedWidth(81);
  form.SetCaption(QString::fromStdString(file));
  form.doc.FileName = file;
  const double dpi = std::max(75.0, kDecodedDpi);
  if (form.RsRuler1) form.RsRuler1->SetDpi(dpi);
  if (form.RsRuler2) form.RsRuler2->SetDpi(dpi);
  form.PushUndo();
  form.LoadPaintImage(file);
}

QSize DecodedWindowSize(const TChildForm& form, TDecodedKind kind, QSize room, int left, int top) {
  int width, height;
  if (kind == TDecodedKind::Os2) {
    width = static_cast<int>(std::trunc(form.doc.Canvas.Width() * form.Magnification)) + 248;
    height = static_cast<int>(std::trunc(form.doc.Canvas.Height() * form.Magnification)) + 130;
  } else {
    // At magnification 4 this gives 128 + 144 = 272 by 128 + 100 = 228, whatever the picture's
    // size.
    width = static_cast<int>(std::trunc(form.Magnification * 32)) + 144;
    height = static_cast<int>(std::trunc(form.Magnification * 32)) + 100;
  }
  width = std::min(width, room.width() - left);
  height = std::min(height, room.height() - top);
  // A corner beyond the room makes the remainder zero or negative, so each side is held at 1 or
  // more.
  return {std::max(1, width), std::max(1, height)};
}

void PlaceDecodedWindow(QMdiArea& area, QMdiSubWindow& window, TChildForm& form, TDecodedKind kind) {
  bool maximised = false;
  for (QMdiSubWindow* other : area.subWindowList())
    if (other != &window && other->isMaximized()) maximised = true;
  if (maximised) {
    for (QMdiSubWindow* other : area.subWindowList())
      if (other != &window) other->showNormal();
    window.showMaximized();
    return;
  }
  // The size depends on the window's x and y, so it must already be at its final position in the
  // area.
  const QSize room = area.viewport() ? area.viewport()->size() : area.size();
  window.resize(DecodedWindowSize(form, kind, room, window.x(), window.y()));
}
