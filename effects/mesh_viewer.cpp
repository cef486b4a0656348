/*
 * Shows a loaded mesh as a repeating tile and turns mouse positions back into cell numbers. The
 * mesh is drawn into one square cell bitmap, and painting, hit testing and saving share its side
 * and the shift. Loading, recolouring, resizing and zooming set rebuild_ and ask for a repaint,
 * and the bitmap is made again when next needed; scrolling and shifting only move the origin. The
 * zoom buttons and SetZoomFactor go through the percent edit, whose change handler sets the
 * factor.
 */
#include "effects/mesh_viewer.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "paint/form_bitmap.h"
#include "platform/numeric.h"

// The start position is clamped but raises no OnChanged, since a callback can only be set once the
// object exists.
TUpDown::TUpDown(Qt::Orientation orientation, int min, int max, int increment, int position, QWidget* parent)
    : QWidget(parent),
      orientation_(orientation),
      min_(min),
      max_(max),
      increment_(increment),
      position_(std::clamp(position, min, max)) {
  less_ = new QToolButton(this);
  more_ = new QToolButton(this);
  less_->setArrowType(orientation == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow);
  more_->setArrowType(orientation == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow);
  less_->setAutoRepeat(true);
  more_->setAutoRepeat(true);
  connect(less_, &QToolButton::clicked, this, [this] { Click(false); });
  connect(more_, &QToolButton::clicked, this, [this] { Click(true); });
}

void TUpDown::SetPosition(int position) {
  // Clamping comes before the comparison, so pushing against an end is no change. With 1..500 and
  // a step of 50, a click up from 480 gives 500, and the next one raises nothing.
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  if (OnChanged) OnChanged(position_);
}

void TUpDown::Click(bool up) { SetPosition(position_ + (up ? increment_ : -increment_)); }

void TUpDown::resizeEvent(QResizeEvent*) {
  // The second half takes what the division leaves over, so an odd size shows no gap: a height of
  // 41 is split into 20 and 21.
  if (orientation_ == Qt::Vertical) {
    more_->setGeometry(0, 0, width(), height() / 2);
    less_->setGeometry(0, height() / 2, width(), height() - height() / 2);
  } else {
    less_->setGeometry(0, 0, width() / 2, height());
    more_->setGeometry(width() / 2, 0, width() - width() / 2, height());
  }
}

// The square view of the cells; paints and mouse events go to the mesh.
class TMeshPaintBox : public QWidget {
 public:
  explicit TMeshPaintBox(TMesh* mesh) : QWidget(mesh), mesh_(mesh) {
    setObjectName("PaintBox1");
    // Without tracking, Qt sends moves only while a button is held, and the cell under a hovering
    // mouse would go unreported.
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override { mesh_->PaintCells(this); }
  void mouseMoveEvent(QMouseEvent* e) override {
    mesh_->MouseMoved(int(e->position().x()), int(e->position().y()), e->modifiers());
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The number handed on may be -1: a press outside every cell is reported too, so a handler has
    // to test for it.
    if (mesh_->OnCellClick)
      mesh_->OnCellClick(mesh_, mesh_->CellAtPoint(int(e->position().x()), int(e->position().y())), e->button(),
                         e->modifiers());
  }
  // The press handler is not called from here, so the second press of a double click raises only
  // OnCellDblClick; the first has already raised OnCellClick.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (mesh_->OnCellDblClick)
      mesh_->OnCellDblClick(mesh_, mesh_->CellAtPoint(int(e->position().x()), int(e->position().y())), e->button(),
                            e->modifiers());
  }

 private:
  TMesh* mesh_;
};

TMesh::TMesh(QWidget* parent) : QFrame(parent), cellBitmap_(1, 1) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  resize(300, 300);
  PaintBox1 = new TMeshPaintBox(this);
  ScrollBar1 = new QScrollBar(Qt::Vertical, this);
  ScrollBar1->setObjectName("ScrollBar1");
  ScrollBar2 = new QScrollBar(Qt::Horizontal, this);
  ScrollBar2->setObjectName("ScrollBar2");
  for (QScrollBar* bar : {ScrollBar1, ScrollBar2}) bar->setRange(0, 100);
  // The bar counts in hundredths of a tile. Only the origin depends on the scroll, so a repaint is
  // enough and the cell bitmap stays as it is.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int v) {
    vertScroll_ = v / 100.0;
    PaintBox1->update();
  });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this](int v) {
    horzScroll_ = v / 100.0;
    PaintBox1->update();
  });

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Label1 = new QLabel("zoom factor (in %)", Panel1);
  Label1->setGeometry(8, 6, 120, 16);
  Edit1 = new QLineEdit("100", Panel1);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(8, 24, 120 - 17, 22);
  UpDown1 = new TUpDown(Qt::Vertical, 1, 500, 50, 100, Panel1);
  UpDown1->setObjectName("UpDown1");
  UpDown1->setGeometry(8 + 120 - 17, 24, 17, 22);
  // Writing the text runs ZoomEditChange, which sets the factor, so a click and a typed number
  // take the same way.
  UpDown1->OnChanged = [this](int position) { Edit1->setText(QString::number(position)); };
  connect(Edit1, &QLineEdit::textChanged, this, [this] { ZoomEditChange(); });
  UpDown2 = new TUpDown(Qt::Horizontal, -20, 20, 1, 0, Panel1);
  UpDown2->setObjectName("UpDown2");
  UpDown2->setGeometry(140, 24, 34, 22);
  UpDown2->setToolTip("Shift horizontally");
  // Positions stop at 20 while the divisor is 21, which keeps the shift under one whole tile: 20 /
  // 21 is about 0.952. ShiftedTile counts on this bound for its nine copies to fill the picture.
  UpDown2->OnChanged = [this](int position) {
    horzShift_ = position / 21.0;
    PaintBox1->update();
  };
  UpDown3 = new TUpDown(Qt::Vertical, -20, 20, 1, 0, Panel1);
  UpDown3->setObjectName("UpDown3");
  UpDown3->setGeometry(180, 14, 17, 40);
  UpDown3->setToolTip("Shift vertically");
  UpDown3->OnChanged = [this](int position) {
    vertShift_ = position / 21.0;
    PaintBox1->update();
  };
  auto button = [this](const char* name, const char* caption, int x, void (TMesh::*click)()) {
    auto* b = new QPushButton(caption, Panel1);
    b->setObjectName(name);
    b->setGeometry(x, 66, 76, 26);
    connect(b, &QPushButton::clicked, this, click);
    return b;
  };
  LoadButton = button("LoadButton", "Load Mesh", 8, &TMesh::LoadButtonClick);
  SaveButton = button("SaveButton", "Save Bitmap", 88, &TMesh::SaveButtonClick);
  CloseButton = button("CloseButton", "&Close", 168, &TMesh::CloseButtonClick);

  ChooseMeshFile = [this]() -> std::optional<std::string> {
    const QString name = QFileDialog::getOpenFileName(this, "Load Mesh", {}, "Mesh files (*.msh *.MSH)");
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
  };
  ChooseBitmapFile = [this]() -> std::optional<std::string> {
    const QString name = QFileDialog::getSaveFileName(this, "Save Bitmap", {}, "Bitmaps (*.bmp *.BMP)");
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
  };
  // Placed last because it moves the paint box, both bars and the panel, which must all exist by
  // then.
  Layout();
}

void TMesh::resizeEvent(QResizeEvent*) { Layout(); }

void TMesh::Layout() {
  const int bar = 16;
  // The floor of 1 keeps the box from collapsing in a tiny frame. At 300 x 300 the free space is
  // 284 wide and 300 - 104 - 16 = 180 high, so the box is 180 square.
  const int freeWidth = std::max(width() - bar, 1), freeHeight = std::max(height() - kPanelHeight - bar, 1);
  const int side = std::min(freeWidth, freeHeight);
  PaintBox1->setGeometry(0, 0, side, side);
  ScrollBar1->setGeometry(side, 0, bar, side);
  ScrollBar2->setGeometry(0, side, side, bar);
  Panel1->setGeometry(0, side + bar, kPanelWidth, kPanelHeight);
  rebuild_ = true;
  PaintBox1->update();
}

bool TMesh::LoadFromFile(const std::string& fileName) {
  const bool loaded = LoadMeshFile(fileName, mesh_);
  if (loaded) {
    for (MeshCell& cell : mesh_.cells) cell.color = clWhite;
    ScrollBar1->setValue(0);
    ScrollBar2->setValue(0);
    // The fractions are cleared directly as well, because a bar already at 0 sends no signal: a
    // scroll of 0.004 leaves its bar at 0 and would otherwise survive the load. The zoom is set
    // the same way below.
    horzScroll_ = vertScroll_ = 0;
    Edit1->setText("100");
    zoom_ = 1.0;
    lastCell_ = -1;
  }
  rebuild_ = true;
  PaintBox1->update();
  return loaded;
}

// The leading :: picks the free function; without it the name would find this member instead.
void TMesh::DrawCells(TBitmap32& bitmap) const { ::DrawCells(mesh_, bitmap); }

TColor TMesh::CellColor(int k) const {
  // Cells are numbered from 1 outside and stored from 0, so cell 1 is element 0. A number out of
  // range reads as white.
  return k >= 1 && k <= int(mesh_.cells.size()) ? mesh_.cells[size_t(k - 1)].color : clWhite;
}

void TMesh::SetCellColor(int k, TColor color) {
  if (k < 1 || k > int(mesh_.cells.size())) return;
  mesh_.cells[size_t(k - 1)].color = color;
  rebuild_ = true;
  PaintBox1->update();
}

bool TMesh::LoadEnabled() const { return LoadButton->isEnabled(); }
void TMesh::SetLoadEnabled(bool on) { LoadButton->setEnabled(on); }
bool TMesh::SaveEnabled() const { return SaveButton->isEnabled(); }
void TMesh::SetSaveEnabled(bool on) { SaveButton->setEnabled(on); }
bool TMesh::CloseEnabled() const { return CloseButton->isEnabled(); }
void TMesh::SetCloseEnabled(bool on) { CloseButton->setEnabled(on); }

bool TMesh::ZoomScroll() const {
  return isEnabled() && ScrollBar1->isEnabled() && ScrollBar2->isEnabled() && Edit1->isEnabled();
}

void TMesh::SetZoomScroll(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, UpDown1, UpDown2, UpDown3, ScrollBar1, ScrollBar2})
    w->setEnabled(on);
}

void TMesh::SetHorzScroll(double value) {
  if (value < 0 || value > 1) return;
  ScrollBar2->setValue(int(Round(value * 100)));
  horzScroll_ = value;  // the bar's own change stored only its rounded step
  PaintBox1->update();
}

void TMesh::SetVertScroll(double value) {
  if (value < 0 || value > 1) return;
  ScrollBar1->setValue(int(Round(value * 100)));
  vertScroll_ = value;
  PaintBox1->update();
}

void TMesh::SetZoomFactor(double value) {
  if (value < 0) return;
  // 1.5 becomes "150". A value that rounds to 0 still reaches the edit, but ZoomEditChange ignores
  // percentages below 1 and the old factor stays.
  Edit1->setText(QString::number(Round(value * 100)));
}

void TMesh::ZoomEditChange() {
  bool ok = false;
  const int percent = Edit1->text().trimmed().toInt(&ok);
  if (!ok || percent < 1) return;
  if (percent <= 500) {
    // The callback is taken off while the buttons follow the edit; otherwise it would rewrite the
    // text being typed, turning "0150" into "150". Above 500 the buttons keep their last position.
    auto keep = std::move(UpDown1->OnChanged);
    UpDown1->SetPosition(percent);
    UpDown1->OnChanged = std::move(keep);
  }
  // With a box 180 wide, 4500 percent asks for 8100 pixels and is accepted, while 4600 percent
  // asks for 8280 and is refused.
  const double previous = zoom_;
  zoom_ = percent / 100.0;
  rebuild_ = true;
  // A tile beyond what the cell bitmap may hold counts as running out of resources: the
  // previous factor comes back and the bitmap is made again at it.
  if (double(PaintBox1->width()) * zoom_ > kMaxTileSide) zoom_ = previous;
  PaintBox1->update();
}

void TMesh::UpdateCellBitmap() {
  // With no mesh the flag stays set, so the first call after a load still builds the bitmap.
  if (!rebuild_ || !mesh_.loaded) return;
  const int side = TileSide();
  cellBitmap_.SetSize(side, side);
  cellBitmap_.Clear(0xFFFFFFFFu);
  DrawColoredCells(mesh_, cellBitmap_);
  // The canvas leaves alpha 0 where it draws; the tile is an opaque picture.
  for (int y = 0; y < side; ++y) {
    TColor32* row = cellBitmap_.ScanLine(y);
    for (int x = 0; x < side; ++x) row[x] |= 0xFF000000u;
  }
  rebuild_ = false;
}

// The clamp is needed besides the check on zooming, since the box can grow later while the factor
// stays.
int TMesh::TileSide() const { return std::clamp(int(Round(PaintBox1->width() * zoom_)), 1, kMaxTileSide); }

QPoint TMesh::TileOrigin() const {
  const int t = TileSide();
  // The scroll moves the picture against its own direction. With a tile of 200, a shift position
  // of 5 and a scroll of 0.5, x is (5 / 21 - 0.5) * 200, about -52.
  return {int(Round((horzShift_ - horzScroll_) * t)), int(Round((vertShift_ - vertScroll_) * t))};
}

void TMesh::PaintCells(QWidget* box) {
  QPainter painter(box);
  painter.fillRect(box->rect(), palette().window());
  if (!mesh_.loaded) return;
  // This must come before the image is taken and the side is read, so that the nine copies lie
  // edge to edge.
  UpdateCellBitmap();
  const QImage tile = ConstImageOf(cellBitmap_);
  const int t = TileSide();
  const QPoint origin = TileOrigin();
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) painter.drawImage(origin.x() + i * t, origin.y() + j * t, tile);
}

int TMesh::CellAtPoint(int x, int y) const {
  if (!mesh_.loaded) return -1;
  const int t = TileSide();
  const QPoint origin = TileOrigin();
  const int dx = x - origin.x(), dy = y - origin.y();
  // This bound also keeps dx + t from going negative, where % would give a negative remainder.
  // With t = 200, a dx of -30 lies in the left neighbour and becomes u = 170, or 850 thousandths;
  // v = 50 becomes 750.
  if (dx < -t || dx >= 2 * t || dy < -t || dy >= 2 * t) return -1;
  const int u = (dx + t) % t, v = (dy + t) % t;
  // Back from tile pixels to thousandths, y counted from the bottom as the vertices are.
  return CellAt(mesh_, u * 1000.0 / t, (t - v) * 1000.0 / t);
}

void TMesh::MouseMoved(int x, int y, Qt::KeyboardModifiers shift) {
  const int cell = CellAtPoint(x, y);
  if (cell == lastCell_) return;
  // Stored before the callback runs, so each change of cell is reported once, including the change
  // to -1 on leaving the cells.
  lastCell_ = cell;
  if (OnCellMouseMove) OnCellMouseMove(this, cell, shift, x, y);
}

TBitmap32 TMesh::ShiftedTile() {
  if (!mesh_.loaded) return {};
  UpdateCellBitmap();
  const int t = TileSide();
  TBitmap32 out(t, t);
  // Only the shift counts here. The scroll is a matter of the view and leaves the saved picture
  // alone.
  const int ox = int(Round(horzShift_ * t)), oy = int(Round(vertShift_ * t));
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) cellBitmap_.DrawToAt(out, ox + i * t, oy + j * t);
  return out;
}

bool TMesh::SaveBitmap(const std::string& fileName) {
  if (!mesh_.loaded) return false;
  TBitmap bitmap;
  bitmap.Assign(ShiftedTile());
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SaveToFile(fileName);
  return true;
}

void TMesh::LoadButtonClick() {
  if (!ChooseMeshFile) return;
  // Errors from reading the file end here as a message, because Qt does not support exceptions
  // passing out of a slot. A cancelled question does nothing.
  if (const auto name = ChooseMeshFile()) try {
      LoadFromFile(*name);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
}

void TMesh::SaveButtonClick() {
  if (!mesh_.loaded || !ChooseBitmapFile) return;
  if (const auto name = ChooseBitmapFile()) try {
      SaveBitmap(*name);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
}

void TMesh::CloseButtonClick() {
  hide();
  if (OnCloseClick) OnCloseClick(this);
}
