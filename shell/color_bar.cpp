/*
 * Runs the colour bar, whose quick colours, palette grid, spectrum, recent list and drop-down all
 * lead to SetCurrentColor. The pickers first store the colour in the host as primary or secondary.
 * SetCurrentColor then updates the fill preview, the mouse picture and the recent colours and
 * passes the colour to the document. UpdateColorBar takes up a change of document or depth: it
 * chooses the picker to show and refills quickShown_, from which clicks on the quick colours are
 * answered.
 */
#include "shell/color_bar.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QToolButton>
#include <functional>

#include "common/app_palette.h"
#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/mf_button.h"
#include "common/mf_shape.h"
#include "paint/blend.h"
#include "paint/colors.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"

namespace {

// The two types hold red and blue at opposite ends: pure red is 0xFFFF0000 as TColor32 and
// 0x0000FF as TColor. Buttons and Patterns take the second, so colours are converted on the way in
// and out.
TColor ToBgr(TColor32 c) { return Color32ToWinColor(c); }
TColor32 FromBgr(TColor c) { return WinColorToColor32(c); }

// A plain widget whose painting and mouse handling the bar supplies.
class PaintedBox : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(QPainter&)> OnPaint;
  // Qt sends the release to the widget that was pressed even when the pointer has left it, so the
  // position can lie outside and handlers must allow for that.
  std::function<void(Qt::MouseButton, QPoint)> OnMouseUp;
  // Moves without a pressed button arrive only where mouse tracking is turned on, as it is for the
  // grid and the spectrum.
  std::function<void(QPoint)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (OnPaint) OnPaint(p);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (OnMouseUp) OnMouseUp(e->button(), e->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (OnMouseMove) OnMouseMove(e->position().toPoint());
  }
};

const LogPalette& BarPalette() {
  // Built once, on first use, and returned while the application has no palette, so the grid has
  // 256 colours to show from the start. Callers fetch the palette again for each use, since the
  // application's one can be replaced.
  static LogPalette fallback = [] {
    LogPalette p;
    p.count = 256;
    p.entries = Default256Palette();
    return p;
  }();
  const PaletteHandle& app = AppPalette();
  return app ? *app : fallback;
}

// Our artwork of the mouse: a grey body with the two buttons, black left, white right.
void DrawMouse(TBitmap32& b) {
  // The same size as the Image5 widget, which draws the bitmap unscaled.
  b.SetSize(41, 44);
  b.Clear(0x00000000);
  // The image works on the bitmap's own pixels, so what the painter draws stays in b.
  QImage image = ImageOf(b);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(64, 64, 64));
  p.setBrush(QColor(200, 200, 200));
  p.drawEllipse(QRect(8, 4, 30, 38));
  p.setBrush(Qt::black);
  QPolygon left, right;
  // PaintMouseButton clips to these same polygons, so the colour it fills in later lands on the
  // buttons drawn here.
  for (const MousePoint& q : LeftButtonPolygon()) left << QPoint(q.X, q.Y);
  for (const MousePoint& q : RightButtonPolygon()) right << QPoint(q.X, q.Y);
  p.drawPolygon(left);
  p.setBrush(Qt::white);
  p.drawPolygon(right);
}

}  // namespace

// Hue runs down the rows, and each row goes from white through the full hue to black. At 57 by
// 225, half is 28: column 0 is white, column 28 the pure hue and column 56 black, while row 112
// has hue 112 * 359 / 224 = 179.
void DrawSpectrum(TBitmap32& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  for (int y = 0; y < h; ++y) {
    // The last row gets 359, the highest hue Qt accepts, and a bitmap one row high avoids a
    // division by zero.
    const QColor hue = QColor::fromHsv(h > 1 ? y * 359 / (h - 1) : 0, 255, 255);
    const TColor32 full = MakeColor32(uint8_t(hue.red()), uint8_t(hue.green()), uint8_t(hue.blue()));
    for (int x = 0; x < w; ++x) {
      const int half = std::max(1, w / 2);
      const TColor32 c = x <= half
                             ? CombineReg(full, 0xFFFFFFFFu, uint32_t(x * 255 / half))
                             : CombineReg(0xFF000000u, full, uint32_t((x - half) * 255 / std::max(1, w - 1 - half)));
      // The alpha is forced to full whatever the blend left there, so the spectrum is opaque.
      bitmap.SetPixel(x, y, c | 0xFF000000u);
    }
  }
}

TColorBar::TColorBar(TMainForm& form, TOptionPanels& panels) : QObject(&form), form_(form), panels_(panels) {
  QWidget* bar = form.EPanel3;
  DrawMouse(Image5Bitmap);
  auto* mouse = new PaintedBox(bar);
  mouse->setObjectName("Image5");
  mouse->setToolTip("Switch left and right mouse button colors");
  mouse->setGeometry(2, 2, 41, 44);
  mouse->OnPaint = [this](QPainter& p) { p.drawImage(0, 0, ConstImageOf(Image5Bitmap)); };
  mouse->OnMouseUp = [this](Qt::MouseButton, QPoint) { Image5Click(); };
  Image5 = mouse;

  for (size_t i = 0; i < QuickColors().size(); ++i) {
    const QuickColor& q = QuickColors()[i];
    auto* b = new TMFButton(bar);
    b->setObjectName(q.Name);
    // Columns are 19 apart for buttons 17 wide, leaving gaps of 2, while rows touch at 12. Column
    // 1, row 1 lands at 33, 144.
    b->setGeometry(14 + 19 * q.Column, 132 + 12 * q.Row, 17, 12);
    b->SetBtnStyle(TBtnStyle::mf3DBorder);
    b->SetColor(ToBgr(q.Value));
    // Clicks take their colour from this array, not from the button, so the two must be set
    // together.
    quickShown_[i] = q.Value;
    connect(b, &TMFButton::OnMouseUp, this, [this, i](Qt::MouseButton m, QPoint) { NeoBtn8MouseUp(int(i), m); });
    NeoBtns[i] = b;
  }
  TransBtn = new TMFButton(bar);
  TransBtn->setObjectName("TransBtn");
  TransBtn->setToolTip("Transparent Color");
  TransBtn->setGeometry(14, 106, 18, 21);
  TransBtn->SetTransparent(true);
  TransBtn->SetPattern(7);
  connect(TransBtn, &TMFButton::OnMouseUp, this, [this](Qt::MouseButton m, QPoint) { TransBtnMouseUp(m); });
  InvBtn = new TMFButton(bar);
  InvBtn->setObjectName("InvBtn");
  InvBtn->setToolTip("Inverted Color");
  InvBtn->setGeometry(34, 106, 17, 21);
  InvBtn->SetTransparent(true);
  InvBtn->SetPattern(7);
  InvBtn->SetColor2(0x0000FF);
  connect(InvBtn, &TMFButton::OnMouseUp, this, [this](Qt::MouseButton m, QPoint) { InvBtnMouseUp(m); });

  SpeedButton1 = new QToolButton(bar);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setToolTip("Select from entire color palette");
  SpeedButton1->setText("...");
  SpeedButton1->setGeometry(46, 26, 36, 21);
  // Holds the palette set last used in the drop-down between popups; SpeedButton1Click reads it
  // and stores it back.
  SpeedButton1->setProperty("Tag", 0);
  SpeedButton1->setEnabled(false);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

  ComboBox2 = form.ComboBox2;
  // The main form's own list is used when it has one; otherwise the bar makes its own.
  if (!ComboBox2) ComboBox2 = new QComboBox(bar);
  ComboBox2->setParent(bar);
  ComboBox2->setGeometry(44, 2, 41, 22);
  ComboBox2->setMaxVisibleItems(8);
  ComboBox2->setIconSize(QSize(24, 12));
  // Changing the parent hides a widget, so it has to be shown again.
  ComboBox2->show();
  // Only the user's choice fires activated, so the setCurrentIndex in SetCurrentColor doesn't lead
  // back into ComboBox2Change.
  connect(ComboBox2, &QComboBox::activated, this, [this](int index) { ComboBox2Change(index); });

  MFPanel2 = new QWidget(bar);
  MFPanel2->setObjectName("MFPanel2");
  MFPanel2->hide();

  QWidget* below = form.EPanel1;
  auto* grid = new PaintedBox(below);
  grid->setObjectName("PaintBox2");
  // Eight columns and 32 rows of 7 pixels, plus one pixel for the closing line of the selection
  // frame: 57 by 225.
  grid->setGeometry(2, 2, 57, 225);
  grid->setMouseTracking(true);
  grid->OnPaint = [this](QPainter& p) {
    const LogPalette& pal = BarPalette();
    p.setPen(Qt::NoPen);
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 32; ++r) {
        // Entries run along the rows: entry 19 is row 2, column 3, filled from 22, 15 with its
        // frame starting at 21, 14.
        const TColor32 col = pal.Color32(r * 8 + c);
        p.fillRect(QRect(7 * c + 1, 7 * r + 1, 7, 7), QColor(RedOf(col), GreenOf(col), BlueOf(col)));
      }
    // The selection frame of the selected cell.
    const int s = Image1Tag;
    // A tag outside 0..255 means that no cell is selected, and no frame is drawn.
    if (s >= 0 && s < 256) {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(7 * (s % 8), 7 * (s / 8), 7, 7));
    }
  };
  grid->OnMouseUp = [this](Qt::MouseButton m, QPoint at) { PaintBox2MouseUp(m, at.x(), at.y()); };
  grid->OnMouseMove = [this](QPoint at) { PaintBox2MouseMove(at.x(), at.y()); };
  PaintBox2 = grid;
  // As large as the widget, so a mouse position can be used directly as a pixel position in the
  // bitmap.
  Image1Bitmap.SetSize(57, 225);
  DrawSpectrum(Image1Bitmap);
  auto* spectrum = new PaintedBox(below);
  spectrum->setObjectName("Image1");
  spectrum->setGeometry(2, 2, 57, 225);
  spectrum->setMouseTracking(true);
  spectrum->OnPaint = [this](QPainter& p) { p.drawImage(0, 0, ConstImageOf(Image1Bitmap)); };
  spectrum->OnMouseUp = [this](Qt::MouseButton m, QPoint at) { Image1MouseUp(m, at.x(), at.y()); };
  spectrum->OnMouseMove = [this](QPoint at) { Image1MouseMove(at.x(), at.y()); };
  // The spectrum lies on the same spot as the grid; UpdateColorBar decides which of them is seen.
  spectrum->hide();
  Image1 = spectrum;
  RefreshRecentItems();
}

TColorBar::~TColorBar() = default;

// The drop-down is not owned, and null disables the button again.
void TColorBar::SetPaletteDropDown(ColorPaletteDropDown* dropDown) {
  dropDown_ = dropDown;
  SpeedButton1->setEnabled(dropDown_ != nullptr);
}

TMFButton* TColorBar::NeoBtn(const std::string& name) const {
  for (size_t i = 0; i < NeoBtns.size(); ++i)
    if (name == QuickColors()[i].Name) return NeoBtns[i];
  // The name must match exactly, and callers have to expect null for an unknown one.
  return nullptr;
}

void TColorBar::UpdateColorBar() {
  if (!host_->HasDocument()) return;
  const int d = host_->DepthIndex();
  // Depth index 0 starts again from black on white, whatever colours were in use.
  if (d == 0) {
    host_->SetSecondaryColor(0xFFFFFFFFu);
    host_->SetPrimaryColor(0xFF000000u);
    host_->SetActiveColor(0xFF000000u);
  }
  // Depth indexes 0 and 1 show neither picker, 2 shows the palette grid, and 3 or more the
  // spectrum.
  Image1->setVisible(d >= 3);
  PaintBox2->setVisible(d == 2);
  // Must come before BarPalette, so that the quick colours are worked out from the palette now in
  // force.
  RealizeAppPalette();
  const LogPalette& pal = BarPalette();
  for (size_t i = 0; i < NeoBtns.size(); ++i) {
    const QuickColor& q = QuickColors()[i];
    NeoBtns[i]->setVisible(QuickColorVisible(q, d));
    // The value depends on depth and palette, so it is stored as well as shown: a click then gives
    // the colour seen on the button.
    quickShown_[i] = QuickColorValue(q, d, pal);
    NeoBtns[i]->SetColor(ToBgr(quickShown_[i]));
    NeoBtns[i]->update();
  }
  if (PaintBox2->isVisible()) PaintBox2->update();
}

void TColorBar::PaintMouseButton(int target, TColor32 value) {
  QImage image = ImageOf(Image5Bitmap);
  QPainter p(&image);
  QPolygon poly;
  for (const MousePoint& q : IsLeftTarget(target) ? LeftButtonPolygon() : RightButtonPolygon())
    poly << QPoint(q.X, q.Y);
  // The clip keeps both the fill and the marks inside the button's outline, so the rectangle below
  // only has to be large enough to cover either button.
  p.setClipRegion(QRegion(poly, Qt::WindingFill));
  // Targets above 3 are filled with the paper colour instead of the value passed in; the switch
  // then adds a dot for transparent or a line for inverted.
  const TColor32 brush = target <= 3 ? value : TColor32(form_.PaperColor);
  p.fillRect(QRect(0, 0, 42, 32), QColor(RedOf(brush), GreenOf(brush), BlueOf(brush)));
  p.setPen(QPen(Qt::black, 1));
  switch (target) {
    case ctLeftTransparent:
      p.drawPoint(20, 9);
      break;
    case ctRightTransparent:
      p.drawPoint(30, 14);
      break;
    case ctLeftInverted:
      p.drawLine(17, 6, 27, 22);
      break;
    case ctRightInverted:
      p.drawLine(27, 3, 34, 32);
      break;
    default:
      break;
  }
  p.end();
  Image5->update();
}

void TColorBar::PaintFillPreview() {
  TBitmap32& preview = panels_.Image321Bitmap;
  const TColor32 left = FromBgr(panels_.Patterns->Color());
  const TColor32 right = FromBgr(panels_.Patterns->Color2());
  TBitmap32* canvas = host_->ActiveCanvas();
  const int intensity = panels_.trackbar5->value();
  // The order of the branches is the order of precedence: a gradient hides a texture, a texture
  // hides the channel mix, and the plain left colour is what remains.
  if (canvas && canvas->GradientFill && canvas->GradientStyle > 0) {
    preview.GradientStyle = canvas->GradientStyle;
    preview.GradientAngle = 0;
    preview.Clear(left);
    preview.FillGradient(preview, ToBgr(left), ToBgr(right), preview.Width() / 2, preview.Height() / 2);
  } else if (canvas && canvas->TextureFill && canvas->Texture && canvas->Texture->Width() > 0 &&
             canvas->Texture->Height() > 0) {
    // The texture's dark pixels show the right colour at full strength over the left one.
    const TBitmap32& tex = *canvas->Texture;
    // The texture is tiled by the remainders, which is why its width and height were checked to be
    // above zero. A level of 55 gives the right colour a weight of 200 out of 255.
    for (int y = 0; y < preview.Height(); ++y)
      for (int x = 0; x < preview.Width(); ++x) {
        const int level = Intensity(tex.Pixel(x % tex.Width(), y % tex.Height()));
        preview.SetPixel(x, y, CombineReg(right, left, uint32_t(255 - level)) | 0xFF000000u);
      }
  } else if (host_->HasDocument() && (host_->ChannelTab() == 1 || host_->ChannelTab() == 2)) {
    preview.Clear(CombineReg(left, TColor32(form_.PaperColor) | 0xFF000000u, uint32_t(255 - intensity)));
  } else {
    preview.Clear(left);
  }
  panels_.RepaintImage321();
}

void TColorBar::SetCurrentColor(int target, TColor32 value) {
  // Targets past ctDocumentRight leave both values as they are instead of taking the slider's.
  if (target <= ctDocumentRight) panels_.PaintIntensity = panels_.FillAlpha = panels_.trackbar5->value();
  if (IsLeftTarget(target)) {
    panels_.Patterns->SetColor(ToBgr(value));
    // Both flags are assigned on each call, so taking a plain colour clears an earlier transparent
    // or inverted state on that side. The other side keeps its own.
    form_.LeftTransparent = target == ctLeftTransparent;
    form_.LeftInverted = target == ctLeftInverted;
  } else {
    panels_.Patterns->SetColor2(ToBgr(value));
    form_.RightTransparent = target == ctRightTransparent;
    form_.RightInverted = target == ctRightInverted;
  }
  // Reads its two colours back from Patterns, so it has to follow the assignments above.
  PaintFillPreview();
  PaintMouseButton(target, value);
  MFPanel2Color = value;
  if (host_->HasDocument()) {
    host_->CarryColor(target, value, panels_.trackbar5->value());
    // PushRecentColor returns how many entries the list needs. Missing ones are added with a
    // placeholder text, which RefreshRecentItems blanks when it gives them their swatch.
    const int items = PushRecentColor(form_.RecentColors, ComboBox2->count(), value);
    while (ComboBox2->count() < items) ComboBox2->addItem("A");
    ComboBox2->setCurrentIndex(0);
    RefreshRecentItems();
    // Read after CarryColor, so that the frame in the grid follows the cell the host now holds.
    Image1Tag = host_->PaletteCell();
  }
  if (PaintBox2->isVisible()) PaintBox2->update();
}

void TColorBar::RefreshRecentItems() {
  // Each item shows the slot's own colour, never its nearest palette entry: AppPaletteSize
  // follows the active document (256 or 16 after New or Open), not the display, so a snapped
  // item would show a colour that was never taken while choosing it still gives the one that
  // was.
  for (int i = 0; i < ComboBox2->count() && i < 8; ++i) {
    // As large as the list's icon size, so the swatch is shown without scaling.
    QPixmap swatch(24, 12);
    if (!host_->HasDocument()) {
      swatch.fill(Qt::transparent);
    } else {
      const TColor32 c = form_.RecentColors[size_t(i)];
      swatch.fill(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
    }
    ComboBox2->setItemIcon(i, QIcon(swatch));
    ComboBox2->setItemText(i, "");
  }
}

// Any button other than the left counts as the right one. The host gets the colour first, so it is
// already stored when SetCurrentColor calls CarryColor.
void TColorBar::TakeColor(Qt::MouseButton mouse, TColor32 color) {
  if (mouse == Qt::LeftButton) {
    host_->SetPrimaryColor(color);
    SetCurrentColor(ctLeft, color);
  } else {
    host_->SetSecondaryColor(color);
    SetCurrentColor(ctRight, color);
  }
}

void TColorBar::NeoBtn8MouseUp(int button, Qt::MouseButton mouse) {
  if (!host_->HasDocument() || button < 0 || button >= 16) return;
  TakeColor(mouse, quickShown_[size_t(button)]);
}

void TColorBar::Image5Click() {
  if (!host_->HasDocument()) return;
  // Both colours are read before either is written; otherwise the second assignment would copy the
  // first and both sides would end up the same.
  const TColor32 primary = host_->PrimaryColor(), secondary = host_->SecondaryColor();
  host_->SetPrimaryColor(secondary);
  host_->SetSecondaryColor(primary);
  SetCurrentColor(ctLeft, secondary);
  SetCurrentColor(ctRight, primary);
}

void TColorBar::SpecialColorUp(bool inverted, Qt::MouseButton mouse) {
  // The number serves twice, as the argument of PrepareSpecialColor and as the paint intensity: 0
  // for transparent, 1 for inverted.
  const int intensity = inverted ? 1 : 0;
  if (form_.MDIChildCount() > 0 && host_->HasDocument()) {
    host_->PrepareSpecialColor(intensity);
    const bool left = mouse == Qt::LeftButton;
    const int target =
        inverted ? (left ? ctLeftInverted : ctRightInverted) : (left ? ctLeftTransparent : ctRightTransparent);
    SetCurrentColor(target, TColor32(form_.PaperColor));
  }
  // Set last, because SetCurrentColor can write the slider's value into PaintIntensity. It is set
  // without a document too.
  panels_.PaintIntensity = intensity;
}

void TColorBar::TransBtnMouseUp(Qt::MouseButton mouse) { SpecialColorUp(false, mouse); }
void TColorBar::InvBtnMouseUp(Qt::MouseButton mouse) { SpecialColorUp(true, mouse); }

void TColorBar::ComboBox2Change(int index) {
  try {
    // Done before the checks, so the pointer is released even when no colour is taken.
    host_->ReleaseCursorClip();
    if (!host_->HasDocument() || index < 0 || index >= 8) return;
    // A copy, not a reference: SetCurrentColor pushes into RecentColors and may change this slot
    // while the colour is still needed.
    const TColor32 c = form_.RecentColors[size_t(index)];
    host_->SetPrimaryColor(c);
    SetCurrentColor(ctLeft, c);
    host_->SetActiveColor(c);
    // Both colours are read back from the host, so Patterns shows what the host holds for each
    // side.
    panels_.Patterns->SetColor(ToBgr(host_->PrimaryColor()));
    panels_.Patterns->SetColor2(ToBgr(host_->SecondaryColor()));
  } catch (const std::exception& e) {
    // A failure taking the colour is the user's to see, not to guess at.
    ShowExceptionMessage(e);
  }
}

void TColorBar::PaintBox2MouseUp(Qt::MouseButton mouse, int x, int y) {
  const GridCell cell = GridCellAt(x, y);
  if (!host_->HasDocument()) return;
  host_->SetPaletteCell(cell.Index());
  const LogPalette& pal = BarPalette();
  const TColor32 color = pal.Color32(cell.Index());
  // Several entries may have the same colour, so the nearest index can differ from the clicked
  // cell. It is compared with the tag of the previous selection, which must not have changed yet.
  const int nearest = pal.NearestIndex(color);
  // A click on the selected cell opens the palette editor first.
  if (Image1Tag >= 0 && Image1Tag == nearest) host_->SetPalette();
  TakeColor(mouse, color);
  // Must follow TakeColor, where SetCurrentColor sets the tag from the host's cell; the frame is
  // to stand on the nearest entry.
  Image1Tag = nearest;
  PaintBox2->update();
}

void TColorBar::PaintBox2MouseMove(int x, int y) {
  // Needs no document: the fallback palette answers while there is none.
  const TColor32 color = BarPalette().Color32(GridCellAt(x, y).Index());
  host_->SetStatus(2, ColorStatusText(color, form_.StatusIsHex));
}

void TColorBar::Image1MouseUp(Qt::MouseButton mouse, int x, int y) {
  // A release can come from outside the widget after a drag, and Pixel must not be asked for such
  // a position.
  if (!host_->HasDocument() || x < 0 || y < 0 || x >= Image1Bitmap.Width() || y >= Image1Bitmap.Height()) return;
  TakeColor(mouse, Image1Bitmap.Pixel(x, y) | 0xFF000000u);
}

void TColorBar::Image1MouseMove(int x, int y) {
  if (x < 0 || y < 0 || x >= Image1Bitmap.Width() || y >= Image1Bitmap.Height()) return;
  host_->SetStatus(2, ColorStatusText(Image1Bitmap.Pixel(x, y), form_.StatusIsHex));
}

void TColorBar::SpeedButton1Click() {
  if (!host_->HasDocument() || !dropDown_) return;
  const int depth = host_->DepthIndex();
  ColorPaletteDropDown::Request request;
  // Depth indexes 0 and 1 ask for 16 colours, the others for 256; the extra button is left out at
  // index 0 only.
  request.ImageColorCount = depth < 2 ? 16 : 256;
  request.ExtraButton = depth >= 1;
  request.Left = host_->PrimaryColor();
  request.Right = host_->SecondaryColor();
  request.PaletteSet = SpeedButton1->property("Tag").toInt();
  QPoint at = SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()));
  const ColorPaletteDropDown::Answer answer = dropDown_->Popup(at, request);
  // Result 5 opens the palette editor and ignores the colours in the answer. Anything else but 1
  // changes nothing, not even the remembered palette set.
  if (answer.Result == 5) {
    host_->SetPalette();
    return;
  }
  if (answer.Result != 1) return;
  SpeedButton1->setProperty("Tag", answer.PaletteSet);
  host_->SetPrimaryColor(answer.Left);
  host_->SetSecondaryColor(answer.Right);
  // The right side goes first so that the left colour is handled last and remains in
  // MFPanel2Color.
  SetCurrentColor(ctRight, answer.Right);
  SetCurrentColor(ctLeft, answer.Left);
}
