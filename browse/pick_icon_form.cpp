#include "browse/pick_icon_form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "common/app_palette.h"
#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "formats/pick_icons.h"
#include "platform/messages.h"

namespace {

constexpr int kClientWidth = 523;
constexpr int kClientHeight = 165;
constexpr int kMargin = 10;  // from the scroll box's edges to the pictures
constexpr int kTileGap = 8;  // between two pictures, across and down
// Rows taller than this scroll instead of growing the window off a small screen.
constexpr int kMaxRowsHeight = 450;

// The program's 16 standard colours, which monochrome icons list as their palette.
LogPalette Default16() {
  LogPalette palette;
  palette.count = 16;
  palette.entries = Default16Palette();
  return palette;
}

}  // namespace

TPickPicture::TPickPicture(QWidget* parent, int position, int32_t tag) : QWidget(parent), Position(position), Tag(tag) {
  setCursor(Qt::PointingHandCursor);
}

void TPickPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!Bitmap.Empty()) painter.drawImage(2, 2, ConstImageOf(Bitmap));
}

void TPickPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Clicked(this);
}

void TPickPicture::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit DoubleClicked(this);
}

TPickIconForm::TPickIconForm(QWidget* parent) : QDialog(parent), ChosenIndices(101, -1) {
  ChosenIndices[0] = 0;
  setWindowTitle("Select an Icon");
  setFixedSize(kClientWidth, kClientHeight);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setWidgetResizable(false);
  Row = new QWidget;
  Row->resize(kClientWidth, 60);
  ScrollBox1->setWidget(Row);
  Bevel1 = new QFrame(Row);
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Raised);
  Bevel1->setGeometry(8, 8, 0, 0);

  ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int value) { ScrollBox1->horizontalScrollBar()->setValue(value); });

  SRCheckBox1 = new TSRCheckBox(this);
  SRCheckBox1->SetCaption("Load All Icons");
  Label1 = new QLabel(this);
  Button1 = new QPushButton("   OK    ", this);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
  Button2 = new QPushButton("Cancel", this);
  connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
  SizeToHeight(15);
}

std::vector<int> TPickIconForm::Chosen() const {
  if (SRCheckBox1->Checked()) return {-1};
  std::vector<int> chosen;
  for (int i : ChosenIndices)
    if (i >= 0) chosen.push_back(i);
  return chosen;
}

void TPickIconForm::SizeToHeight(int h) {
  const int w = width();
  setFixedSize(w, h + 150);
  ScrollBox1->setGeometry(0, 0, w, h + 46);
  ScrollBar1->setGeometry(0, h + 46, w, 17);
  SRCheckBox1->setGeometry(10, h + 70, 160, 17);
  Label1->setGeometry(10, h + 90, 320, 20);
  // From the right edge, so a narrower window keeps its buttons.
  Button1->setGeometry(w - 183, h + 80, 80, 25);
  Button2->setGeometry(w - 93, h + 80, 80, 25);
  const int step = std::max(1, maxWidth_);
  ScrollBar1->setSingleStep(step);
  ScrollBar1->setPageStep(step);
  ScrollBar1->setRange(0, std::max(0, Row->width() - ViewportWidth()));
}

int TPickIconForm::ViewportWidth() const {
  // Worked out from the window: the viewport's own width is not up to date before it is shown.
  int avail = width() - 2 * ScrollBox1->frameWidth();
  if (ScrollBox1->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    avail -= ScrollBox1->verticalScrollBar()->sizeHint().width();
  return avail;
}

void TPickIconForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (loaded_) LayOutPictures();
}

void TPickIconForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Loading after the window appeared keeps it from staying blank behind the progress window.
  if (!loaded_) {
    QTimer::singleShot(0, this, [this] { FormShow(); });
  } else {
    // Pictures loaded before the window showed were laid out without its frame.
    LayOutPictures();
  }
}

void TPickIconForm::FormShow() {
  if (loaded_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    LoadPickIcons();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    ShowExceptionMessage(e);
    return;
  }
  QApplication::restoreOverrideCursor();
}

void TPickIconForm::LoadPickIcons() {
  loaded_ = true;
  MessageService& messages = Messages != nullptr ? *Messages : ::Messages();
  TPickIconList list = LoadPickIconList(FileName, Paper, Default16(), messages);
  if (!list.Caption.empty()) setWindowTitle(QString::fromStdString(list.Caption));
  maxWidth_ = list.MaxWidth;
  for (size_t k = 0; k < list.Icons.size(); ++k) {
    TPickedIcon& icon = list.Icons[k];
    auto* picture = new TPickPicture(Row, int(k), PickIconTag(icon.Width, icon.Height, icon.Colors));
    picture->Bitmap = std::move(icon.Image);
    picture->resize(icon.Width + 4, icon.Height + 4);
    connect(picture, &TPickPicture::Clicked, this, &TPickIconForm::Image1Click);
    connect(picture, &TPickPicture::DoubleClicked, this, &TPickIconForm::Image1DblClick);
    picture->show();
    pictures_.push_back(picture);
  }
  if (!pictures_.empty())
    Label1->setText(QString::fromStdString(PickIconLabel(0, int(pictures_.size()), pictures_[0]->Tag)));
  LayOutPictures();
  if (!list.Problem.empty())
    messages.Alert("Select an Icon", std::filesystem::path(FileName).filename().string() + ": " + list.Problem);
}

int TPickIconForm::PlacePictures(int avail) {
  // Each picture takes its own size, so small icons beside a large one leave no wide gaps; a
  // row ends where the next picture would pass the right margin.
  int x = kMargin, y = kMargin, rowHeight = 0;
  for (TPickPicture* picture : pictures_) {
    if (x > kMargin && x + picture->width() > avail - kMargin) {
      x = kMargin;
      y += rowHeight + kTileGap;
      rowHeight = 0;
    }
    picture->move(x, y);
    x += picture->width() + kTileGap;
    rowHeight = std::max(rowHeight, picture->height());
  }
  return y + rowHeight;
}

void TPickIconForm::LayOutPictures() {
  if (layingOut_) return;
  layingOut_ = true;
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  int avail = ViewportWidth();
  int bottom = PlacePictures(avail);
  // The window is laid out for rows h high, h counted as for a single row of icons h high.
  int h = std::max(15, bottom - kMargin - 4);
  const int tallest = MaxRowsHeight();
  if (h > tallest) {
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    avail = ViewportWidth();
    bottom = PlacePictures(avail);
    h = tallest;
  }
  int widest = 0;
  for (TPickPicture* picture : pictures_) widest = std::max(widest, picture->width());
  // A picture wider than the window is reached with the horizontal bar.
  Row->resize(std::max(avail, widest + 2 * kMargin), bottom + 26);
  FrameChosen();
  SizeToHeight(h);
  // The window grew downwards from where it opened, maybe past the screen's bottom.
  KeepWindowOnScreen();
  layingOut_ = false;
}

int TPickIconForm::MaxRowsHeight() const {
  const QScreen* screen = this->screen();
  if (!screen) return kMaxRowsHeight;
  // The window is the rows plus 150 pixels of controls, plus its frame once it has one.
  const int frame = frameGeometry().height() - height();
  return std::clamp(screen->availableGeometry().height() - frame - 150, 15, kMaxRowsHeight);
}

void TPickIconForm::KeepWindowOnScreen() {
  if (!isVisible() || !screen()) return;
  const QRect area = screen()->availableGeometry();
  const QRect outer = frameGeometry();
  const int x = std::max(area.left(), std::min(outer.x(), area.x() + area.width() - outer.width()));
  const int y = std::max(area.top(), std::min(outer.y(), area.y() + area.height() - outer.height()));
  if (x != outer.x() || y != outer.y()) move(x, y);
}

void TPickIconForm::FrameChosen() {
  if (clicked_ != nullptr) {
    Bevel1->setGeometry(clicked_->x() - 2, clicked_->y() - 2, clicked_->width() + 6, clicked_->height() + 6);
  } else if (!pictures_.empty()) {
    const TPickPicture* first = pictures_[0];
    Bevel1->setGeometry(first->x() - 2, first->y() - 2, first->Bitmap.Width() + 6, first->Bitmap.Height() + 6);
  }
}

void TPickIconForm::Choose(TPickPicture* picture) {
  SRCheckBox1->SetChecked(false);
  std::fill(ChosenIndices.begin(), ChosenIndices.end(), -1);
  ChosenIndices[0] = picture->Position;
  clicked_ = picture;
  FrameChosen();
}

void TPickIconForm::Image1Click(TPickPicture* picture) {
  Choose(picture);
  Label1->setText(QString::fromStdString(PickIconLabel(picture->Position, int(pictures_.size()), picture->Tag)));
}

void TPickIconForm::Image1DblClick(TPickPicture* picture) {
  Choose(picture);
  done(1);
}
