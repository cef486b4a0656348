/*
 * Draws a picture at natural size, centred, stretched or tiled over the parent's backdrop. Changes
 * to the picture or to AutoSize pass through PictureChanged, which settles the control's size and
 * opacity; the other setters leave the size alone and request a repaint. Paint then picks one
 * layout, tiling first.
 */
#include "common/neo_image.h"

#include <memory>

TNeoImage::TNeoImage(QWidget* parent) : TNeoGraphicControl(parent) {
  picture_.OnChange = [this] { PictureChanged(); };
  resize(105, 105);
}

void TNeoImage::SetAutoSize(bool value) {
  autoSize_ = value;
  PictureChanged();
}

void TNeoImage::SetCenter(bool value) {
  center_ = value;
  update();
}

void TNeoImage::SetStretch(bool value) {
  stretch_ = value;
  update();
}

void TNeoImage::SetTile(bool value) {
  tile_ = value;
  if (value) autoSize_ = false;
  update();
}

void TNeoImage::SetTransparent(bool value) {
  transparent_ = value;
  update();
}

void TNeoImage::Setcolor(int64_t value) {
  color_ = value;
  update();
}

// The resize must come before the comparison, so that an auto-sized bitmap already matches the
// control and counts as opaque. A picture with no width or height leaves the size as it was.
void TNeoImage::PictureChanged() {
  if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0) resize(picture_.Width(), picture_.Height());
  opaque_ = picture_.Kind() == TPictureKind::Bitmap && picture_.Width() == width() && picture_.Height() == height();
  setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
  update();
}

TCanvas& TNeoImage::GetCanvas() {
  if (picture_.Kind() == TPictureKind::None || (picture_.Kind() != TPictureKind::Bitmap && picture_.Empty())) {
    TBitmap& bitmap = picture_.Bitmap();
    bitmap.SetSize(width(), height());
    return bitmap.Canvas();
  }
  if (picture_.Kind() != TPictureKind::Bitmap) throw EInvalidOperation("The image canvas needs a bitmap");
  return picture_.Bitmap().Canvas();
}

TColor TNeoImage::BackColor() const {
  if (color_ != -1) return static_cast<TColor>(color_);
  QWidget* parent = parentWidget();
  QColor c = parent ? parent->palette().color(parent->backgroundRole()) : palette().color(backgroundRole());
  return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

void TNeoImage::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = BackColor();
  if (picture_.Empty()) return;
  const int pw = picture_.Width(), ph = picture_.Height();

  // The transparent copy: the picture over its background colour, keyed on its top-left pixel.
  std::unique_ptr<TBitmap> copy;
  if (transparent_ && picture_.Kind() == TPictureKind::Bitmap) {
    TBitmap& source = picture_.Bitmap();
    copy = std::make_unique<TBitmap>(pw, ph, pf24bit);
    TCanvas& cc = copy->Canvas();
    cc.Brush.Style = bsSolid;
    cc.Brush.Color = BackColor();
    cc.FillRect({0, 0, pw, ph});
    TColor key = source.Canvas().Pixels(0, 0);
    cc.TransparentCopy({0, 0, pw, ph}, source.Canvas(), {0, 0, pw, ph}, key);
  }
  auto drawAt = [&](int x, int y) {
    if (copy)
      canvas.Draw(x, y, *copy);
    else
      picture_.Draw(canvas, x, y);
  };
  if (tile_) {
    // pw and ph must be above 0 or the loops never end. A picture 40 wide on a control 105 wide is
    // drawn at x = 0, 40 and 80, the last one cut off at the edge.
    for (int y = 0; y < height(); y += ph)
      for (int x = 0; x < width(); x += pw) drawAt(x, y);
  } else if (copy) {
    // A transparent copy stays at the top-left in natural size even when Stretch or Center is on.
    drawAt(0, 0);
  } else if (stretch_) {
    picture_.StretchDraw(canvas, {0, 0, width(), height()});
  } else if (center_) {
    // Negative for a picture larger than the control, which crops both sides: 205 wide on 105
    // starts at -50.
    drawAt((width() - pw) / 2, (height() - ph) / 2);
  } else {
    drawAt(0, 0);
  }
}
