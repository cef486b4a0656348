/*
 * Draws a library document's icons as a grid and turns mouse, spinner and name field input into
 * changes of its selection, order and names. GridBox forwards its events to the view's handlers; a
 * press decides between rubber band and move, and the release carries it out. The handlers change
 * the document and ask for a repaint, and painting then brings the buttons, label, name field and
 * scroll bar into line. Drags between windows name their source by a token looked up in a
 * process-wide table. Image1Click switches a library window between canvas and grid.
 */
#include "editor/document_grid_view.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <map>
#include <unordered_set>

#include "common/bitmap32_qt.h"
#include "editor/child_form.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"
#include "shell/screen_cursors.h"

namespace {

// The grids of this process by token; a closed window leaves a null entry behind.
std::map<quint64, QPointer<TChildForm>>& GridWindows() {
  static std::map<quint64, QPointer<TChildForm>> windows;
  return windows;
}

// The token is kept as a dynamic property on the form, so a second call finds it and returns the
// same number. Counting starts at 1: the first window asked about gets 1, the next gets 2. The
// QPointer in the table turns null when the form is destroyed.
quint64 TokenOf(const TChildForm& form) {
  QVariant token = form.property("GridDragToken");
  if (token.isValid()) return token.toULongLong();
  static quint64 next = 1;
  const quint64 made = next++;
  const_cast<TChildForm&>(form).setProperty("GridDragToken", made);
  GridWindows()[made] = const_cast<TChildForm*>(&form);
  return made;
}

// The grid's drawing surface: paints and takes its pointer and drop events through the view.
class GridBox : public QWidget {
 public:
  GridBox(TDocumentGridView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setAcceptDrops(true);
    setMouseTracking(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    view_.PaintBox5Paint(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    view_.PaintBox5MouseDown(e->button(), e->modifiers() & Qt::ShiftModifier, int(e->position().x()),
                             int(e->position().y()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    view_.PaintBox5MouseMove(int(e->position().x()), int(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    view_.PaintBox5MouseUp(e->button(), e->modifiers() & Qt::ShiftModifier, int(e->position().x()),
                           int(e->position().y()));
  }
  // Refusing the enter event keeps Qt from delivering the drop, so a grid does not take back its
  // own icons.
  void dragEnterEvent(QDragEnterEvent* e) override {
    TChildForm* source = DocumentGridDragSource(e->mimeData());
    if (source != nullptr && source->ViewerPanel != &view_) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    if (view_.PaintBox5DragDrop(e->mimeData())) e->acceptProposedAction();
  }

 private:
  TDocumentGridView& view_;
};

QToolButton* BarButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

QMimeData* DocumentGridMimeData(const TChildForm& source) {
  auto* mime = new QMimeData();
  // For process 4120 and token 2 the payload is "4120:2"; DocumentGridDragSource splits it at the
  // colon.
  const QByteArray payload =
      QByteArray::number(QCoreApplication::applicationPid()) + ":" + QByteArray::number(TokenOf(source));
  mime->setData(kDocumentGridMimeType, payload);
  return mime;
}

TChildForm* DocumentGridDragSource(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasFormat(kDocumentGridMimeType)) return nullptr;
  const QList<QByteArray> parts = mime->data(kDocumentGridMimeType).split(':');
  if (parts.size() != 2) return nullptr;
  bool pidOk = false, tokenOk = false;
  const qint64 pid = parts[0].toLongLong(&pidOk);
  const quint64 token = parts[1].toULongLong(&tokenOk);
  // Each process counts its tokens from 1, so the same number may exist in another running copy;
  // the process id tells them apart.
  if (!pidOk || !tokenOk || pid != QCoreApplication::applicationPid()) return nullptr;
  // Uses find rather than the index operator, which would add an empty entry for an unknown token.
  auto it = GridWindows().find(token);
  return it == GridWindows().end() ? nullptr : it->second.data();
}

TDocumentGridView::TDocumentGridView(TChildForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("ViewerPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  EPanel5 = new QWidget(this);
  EPanel5->setObjectName("EPanel5");
  auto* bar = new QHBoxLayout(EPanel5);
  bar->setContentsMargins(2, 2, 2, 2);
  EditBtn = BarButton(EPanel5, "EditBtn", "Edit", "Edit the selected icon");
  SpeedButton8 = BarButton(EPanel5, "SpeedButton8", "+", "Add a new Icon to the icon library");
  SpeedButton9 = BarButton(EPanel5, "SpeedButton9", "2x", "Duplicate the selected icon ");
  SpeedButton7 = BarButton(EPanel5, "SpeedButton7", "-", "Delete the selected icon");
  OvcFourWaySpinner1 = new TFourWaySpinner(EPanel5);
  OvcFourWaySpinner1->setObjectName("OvcFourWaySpinner1");
  auto* resolution = new QLabel("Resolution :", EPanel5);
  Label5 = new QLabel(EPanel5);
  Label5->setObjectName("Label5");
  Label5->setMinimumWidth(130);
  Edit1 = new QLineEdit(EPanel5);
  Edit1->setObjectName("Edit1");
  for (QWidget* w :
       {static_cast<QWidget*>(EditBtn), static_cast<QWidget*>(SpeedButton8), static_cast<QWidget*>(SpeedButton9),
        static_cast<QWidget*>(SpeedButton7), static_cast<QWidget*>(OvcFourWaySpinner1),
        static_cast<QWidget*>(resolution), static_cast<QWidget*>(Label5)})
    bar->addWidget(w);
  bar->addWidget(Edit1, 1);
  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  PaintBox5 = new GridBox(*this, this);
  PaintBox5->setObjectName("PaintBox5");
  // The ghost is a child of the grid surface, so the cell origins computed from the layout serve
  // directly as its position.
  PaintBox7 = new QLabel(PaintBox5);
  PaintBox7->setObjectName("PaintBox7");
  PaintBox7->hide();
  GaugeBar2 = new QScrollBar(Qt::Vertical, this);
  GaugeBar2->setObjectName("GaugeBar2");
  GaugeBar2->setRange(0, 0);
  body->addWidget(PaintBox5, 1);
  body->addWidget(GaugeBar2);
  layout->addWidget(EPanel5);
  layout->addLayout(body, 1);

  connect(EditBtn, &QToolButton::clicked, this, [this] { form_.Image1Click(); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { form_.AddBtnClick(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { form_.SpeedButton4Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { form_.SpeedButton5Click(); });
  connect(OvcFourWaySpinner1, &TFourWaySpinner::Clicked, this, [this](SpinDirection d) { OvcFourWaySpinner1Click(d); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(GaugeBar2, &QScrollBar::valueChanged, PaintBox5, [this] { PaintBox5->update(); });
  StartDragOut = [this] {
    auto* drag = new QDrag(PaintBox5);
    drag->setMimeData(DocumentGridMimeData(form_));
    drag->exec(Qt::CopyAction);
  };
  TokenOf(form_);
}

// Built afresh from the present width and scroll value at each call, so a resize or scroll needs
// no cache to be reset.
LibraryGrid TDocumentGridView::Layout() const {
  return DocumentGridLayout(form_.doc, PaintBox5->width(), GaugeBar2->value());
}

// Painting also writes state: it marks the groups of selected icons, counts the selected icons it
// draws and updates the controls around the grid. Handlers that change the selection therefore
// just need to request a repaint.
void TDocumentGridView::PaintBox5Paint(QPainter& painter) {
  Document& doc = form_.doc;
  painter.fillRect(PaintBox5->rect(), palette().color(QPalette::Button));
  const bool any = doc.ImageCount() > 0;
  EditBtn->setEnabled(any);
  SpeedButton9->setEnabled(any);
  SpeedButton7->setEnabled(any);
  const LibraryGrid grid = Layout();
  MarkSelectedGroups(doc);
  const int n = doc.ImageCount();
  const int columns = grid.Columns();
  selectedDrawn_ = 0;
  // Collected over the whole list first, so that a visible group member gets its blue frame even
  // when the selected one is scrolled out of view.
  std::unordered_set<int32_t> framedGroups;
  for (int i = 0; i < n; ++i) {
    const tMultiRec& r = *doc.Images.At(i);
    if (r.Selected && r.UniqueId > 0) framedGroups.insert(r.UniqueId);
  }
  const QPen red(QColor(255, 0, 0)), blue(QColor(0, 0, 255));
  painter.setBrush(Qt::NoBrush);
  const tMultiRec* lastSelected = nullptr;
  // Starts at the first visible row: with scroll 2 and 5 columns the first icon drawn is number
  // 10.
  for (int i = grid.Scroll * columns; i < n; ++i) {
    const QPoint at = grid.IconOrigin(i);
    if (at.y() >= PaintBox5->height()) break;
    const tMultiRec& r = *doc.Images.At(i);
    painter.drawImage(at, ConstImageOf(r.Image));
    if (r.UniqueId > 0 && framedGroups.count(r.UniqueId) != 0) {
      painter.setPen(blue);
      // A one-pixel outline covers one pixel more than the width given. For a 32-pixel icon at x
      // 10 the blue frame runs from 7 to 44, two clear pixels away from the image on both sides;
      // the red one below runs from 6 to 45, just outside it.
      painter.drawRect(at.x() - 3, at.y() - 3, r.Width + 5, r.Height + 5);
    }
    if (r.Selected) {
      painter.setPen(red);
      painter.drawRect(at.x() - 4, at.y() - 4, r.Width + 7, r.Height + 7);
      lastSelected = &r;
      ++selectedDrawn_;
      // The text is set only when it differs, which leaves the cursor alone while the user types.
      // setText emits textChanged at once, and updatingName_ keeps Edit1Change from taking that as
      // a rename.
      if (i == GridIndex && Edit1->text() != QString::fromStdString(r.Name)) {
        updatingName_ = true;
        Edit1->setText(QString::fromStdString(r.Name));
        updatingName_ = false;
      }
    }
  }
  // The label tells the last selected icon drawn.
  if (lastSelected != nullptr) Label5->setText(QString::fromStdString(GridResolutionText(*lastSelected)));
  if (GridBanding) {
    // XOR with white inverts the pixels under the band's outline.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::white);
    painter.drawRect(QRect(BandStart, BandEnd).normalized());
  }
  // Read before setRange, which may clamp the bar's value. The value written back settles: setting
  // an unchanged value emits no signal, so no further repaint follows. With 3 rows the range is 0
  // to 2, letting the last row scroll to the top.
  const int scroll = GridBanding ? GaugeBar2->value() : grid.Scroll;
  GaugeBar2->setRange(0, std::max(0, grid.RowsFor(n) - 1));
  GaugeBar2->setValue(scroll);
  Edit1->setEnabled(selectedDrawn_ <= 1);
}

void TDocumentGridView::PaintBox5MouseDown(int button, bool /*shift*/, int x, int y) {
  BandStart = QPoint(x, y);
  GridMoveArmed = GridDropShown = GridBanding = false;
  if (form_.doc.ImageCount() == 0 || button != Qt::LeftButton) return;
  BandEnd = BandStart;
  const int hit = ClampIndex(Layout().HitIndex(x, y), form_.doc.ImageCount());
  // A press on the focus icon arms a move even if it is not selected; a release without a drop
  // then toggles it. Elsewhere an unselected icon starts a band.
  if (hit == GridIndex || form_.doc.Images.At(hit)->Selected) {
    GridIndex = hit;
    GridMoveArmed = true;
    PaintBox5->setCursor(ScreenCursor(5461));
  } else {
    GridBanding = true;
  }
}

void TDocumentGridView::PaintBox5MouseMove(int x, int y) {
  if (GridBanding) {
    BandEnd = QPoint(x, y);
    PaintBox5->update();
    return;
  }
  if (!GridMoveArmed || form_.doc.ImageCount() == 0) return;
  if (x < 0 || y < 0 || x > PaintBox5->width() || y > PaintBox5->height()) {
    // Disarmed before the drag starts, because QDrag::exec runs its own event loop and does not
    // return until the drag ends.
    GridMoveArmed = GridDropShown = false;
    PaintBox7->hide();
    if (StartDragOut) StartDragOut();
    return;
  }
  // Cleared on each move, so returning to the focus icon's cell cancels the drop and the release
  // counts as a click.
  GridDropShown = false;
  const LibraryGrid grid = Layout();
  const int hit = std::min(grid.HitIndex(x, y), form_.doc.ImageCount());
  if (hit == GridIndex) {
    PaintBox7->hide();
    return;
  }
  PaintBox7->move(grid.CellOrigin(x, y));
  GridDragRec = GridIndex;
  const tMultiRec& r = *form_.doc.Images.At(GridIndex);
  PaintBox7->setPixmap(QPixmap::fromImage(ConstImageOf(r.Image)));
  PaintBox7->resize(r.Width, r.Height);
  PaintBox7->show();
  GridDropShown = true;
}

// A release ends in one of three ways: a band selects its cells, a shown ghost moves the
// selection, and an armed press without a ghost toggles one icon.
void TDocumentGridView::PaintBox5MouseUp(int button, bool shift, int x, int y) {
  Document& doc = form_.doc;
  const int n = doc.ImageCount();
  if (button == Qt::LeftButton && n > 0) {
    const LibraryGrid grid = Layout();
    if (GridBanding) {
      // A click without movement is a band of one point.
      const int last = SelectBand(doc, grid, QRect(BandStart, QPoint(x, y)).normalized(), shift);
      if (last >= 0) GridIndex = last;
      GridBanding = false;
    } else {
      // A plain click clears the selection first, so the toggle below leaves the clicked icon
      // selected. With Shift the others stay, and a selected icon becomes unselected.
      if (!GridDropShown) {
        if (shift)
          Edit1->setEnabled(false);
        else if (GridMoveArmed)
          ClearGridSelection(doc);
      }
      const QPoint at = GridDropShown ? QPoint(x, y) : BandStart;
      GridIndex = ClampIndex(grid.HitIndex(at.x(), at.y()), n);
      PaintBox7->hide();
      if (GridMoveArmed && GridDropShown && GridDragRec >= 0) {
        // GridDragRec still holds the starting icon while GridIndex is already the target:
        // dragging icon 2 onto 5 passes 2 and 5, a forward move. The document is marked modified
        // only if something moved.
        if (MoveGridSelection(doc, GridDragRec, GridIndex)) form_.ImageListChanged();
      } else if (GridMoveArmed) {
        tMultiRec* r = doc.Images.At(GridIndex);
        r->Selected = r->GroupSelected = r->Selected ? 0 : 1;
      }
    }
  }
  GridDragRec = -1;
  GridMoveArmed = false;
  GridDropShown = false;
  PaintBox5->unsetCursor();
  PaintBox5->update();
}

bool TDocumentGridView::PaintBox5DragDrop(const QMimeData* mime) {
  TChildForm* source = DocumentGridDragSource(mime);
  if (source == nullptr || source == &form_) return false;
  form_.doc.StoreCurrentImage();
  AppendDroppedIcons(form_.doc, source->doc);
  form_.ImageListChanged();
  PaintBox5->update();
  return true;
}

void TDocumentGridView::Edit1Change() {
  if (updatingName_ || !Edit1->isEnabled() || form_.doc.ImageCount() == 0) return;
  RenameGridGroup(form_.doc, GridIndex, Edit1->text().toStdString());
}

void TDocumentGridView::OvcFourWaySpinner1Click(SpinDirection direction) {
  if (form_.doc.ImageCount() == 0) return;
  // At most one of the two steps is nonzero: Left gives -1 and 0, Down gives 0 and 1.
  const int sx = direction == SpinDirection::Left ? -1 : direction == SpinDirection::Right ? 1 : 0;
  const int sy = direction == SpinDirection::Up ? -1 : direction == SpinDirection::Down ? 1 : 0;
  GridIndex = SpinGridFocus(form_.doc, Layout(), GridIndex, sx, sy);
  PaintBox5->update();
}

// The width doubles as the state: Image1Click takes 12 as collapsed, so a change to that number
// must be made there too.
void TChildForm::SetStripExpanded(bool expanded) {
  StripPanel->setFixedWidth(expanded ? 104 : 12);
  for (QWidget* w : {static_cast<QWidget*>(PaintBox3), static_cast<QWidget*>(GaugeBar1), Panel3})
    w->setVisible(expanded);
  StripGrip->setVisible(!expanded);
}

namespace {

// In the grid view the left column is a bare 6-pixel border. Its labels, buttons and preview
// cannot shrink that far and would show slivers of themselves beside the grid, so they are
// hidden while the grid shows, and only those hidden here come back with the canvas.
constexpr const char* kHiddenForGrid = "hiddenForGrid";

void ShowLeftColumnContents(QWidget* column, bool shown) {
  for (QWidget* w : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // isHidden tests the widget's own flag; isVisible would also be false for children whose
    // window is not on screen yet.
    if (!shown && !w->isHidden()) {
      w->setProperty(kHiddenForGrid, true);
      w->hide();
    } else if (shown && w->property(kHiddenForGrid).toBool()) {
      // An invalid QVariant removes the property, so the next switch to the grid starts without
      // old marks.
      w->setProperty(kHiddenForGrid, QVariant());
      w->show();
    }
  }
}

}  // namespace

void TChildForm::Image1Click() {
  const bool library = doc.DocKind == dkLibrary;
  auto* outer = qobject_cast<QBoxLayout*>(layout());
  QWidget* canvasPanel = ImgView321->parentWidget();
  if (StripPanel->width() != 12) {
    SetStripExpanded(false);
    if (library) {
      if (ViewerPanel == nullptr) {
        ViewerPanel = new TDocumentGridView(*this, this);
        if (outer != nullptr) outer->insertWidget(outer->indexOf(canvasPanel) + 1, ViewerPanel, 1);
      }
      // Measured at each switch to the grid, since images may have changed while the canvas was
      // showing.
      UpdateCellSize(doc);
      ViewerPanel->show();
      canvasPanel->hide();
      EPanel1->setFixedWidth(6);
      ShowLeftColumnContents(EPanel1, false);
      TabSet1->hide();
      ViewerPanel->PaintBox5->update();
    }
    return;
  }
  SetStripExpanded(true);
  if (!library) return;
  canvasPanel->show();
  if (ViewerPanel != nullptr) ViewerPanel->hide();
  EPanel1->setFixedWidth(82);
  ShowLeftColumnContents(EPanel1, true);
  slider1->setFixedHeight(93);
  // The range must be current before setValue below, which clamps to it: 8 icons give 0 to 7.
  GaugeBar1->setRange(0, std::max(0, doc.ImageCount() - 1));
  // The first selected icon goes to the canvas; with none selected, no other image is loaded.
  for (int i = 0; i < doc.ImageCount(); ++i) {
    if (!doc.Images.At(i)->Selected) continue;
    doc.StoreCurrentImage();
    GaugeBar1->setValue(i);
    LoadImageIntoCanvas(i);
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // A maximised frame keeps its size; a window without an MDI frame is resized like a normal
    // one.
    if (frame == nullptr || !frame->isMaximized()) AutoResizeToImage(slider1->value());
    break;
  }
  UpdateLabels();
}

// The common last step after icons are moved within the grid or dropped from another window.
void TChildForm::ImageListChanged() {
  doc.Modified = true;
  UpdateLabels();
  UpdateUndoButtons();
  RefreshView();
}
