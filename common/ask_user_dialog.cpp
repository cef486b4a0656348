/*
 * Asks a question in a skinned modal box and returns the button chosen. The constructor builds the
 * widgets once at provisional positions; Prepare then measures the text, has LayoutAsk compute the
 * positions, and applies them together with the captions and the picture. Execute wraps Prepare
 * and the modal loop in an arrow cursor. Prepare records in callerPicture_ whether the caller gave
 * a picture, and showEvent reads it to decide whether the skin picture goes in.
 */
#include "common/ask_user_dialog.h"

#include <QApplication>
#include <QFont>
#include <algorithm>
#include <vector>

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "paint/resample.h"

QImage FitQuestionPicture(const PictureView& picture, int boxWidth, int boxHeight) {
  // Returning early here also keeps the divisions below away from a zero width or height.
  if (picture.empty()) return QImage();
  // The smaller ratio makes both sides fit. A 130x100 picture in a 65x82 box gives min(0.5, 0.82)
  // = 0.5, so 65x50; a 13x10 one is enlarged by 5 to the same size. Very thin pictures keep at
  // least one pixel per side.
  double fit = std::min(double(boxWidth) / picture.width, double(boxHeight) / picture.height);
  int w = std::max(1, int(picture.width * fit)), h = std::max(1, int(picture.height * fit));
  int n = picture.width * picture.height;
  // Resampling works from this copy, so the caller's pixels are not written.
  std::vector<TColor32> colour(picture.pixels, picture.pixels + n);
  std::vector<TColor32> resampled(size_t(w) * h);
  const ResampleFilterInfo& lanczos = ResampleFilters[5];
  // Colours weighted by alpha, so the brush's soft edges keep their colour.
  ResampleBitmap32WithAlpha(PixelView{w, h, resampled.data()}, w, h,
                            PixelView{picture.width, picture.height, colour.data()}, picture.width, picture.height,
                            lanczos.filter, lanczos.support);
  QImage out(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<TColor32*>(out.scanLine(y));
    std::copy(resampled.begin() + ptrdiff_t(size_t(y) * w), resampled.begin() + ptrdiff_t(size_t(y + 1) * w), line);
  }
  return out;
}

TAskUserDialog::TAskUserDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("AskUserDialog");
  SetDialogFrame(this);
  QFont arial("Arial");
  arial.setPixelSize(12);
  setFont(arial);
  // Must come before the widgets below, which take EPanel1 as their parent.
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  Test = new QLabel(EPanel1);
  Test->setObjectName("Test");
  Test->setTextFormat(Qt::PlainText);
  QFont bold("Arial");
  bold.setPixelSize(13);
  bold.setBold(true);  // wider than the balloon's text, so the balloon gets spare room
  Test->setFont(bold);
  Test->move(12, 64);
  Test->hide();

  Prompt = new TBalloon(EPanel1);
  Prompt->setObjectName("Prompt");
  Prompt->setGeometry(80, 16, 177, 41);
  Prompt->setFont(arial);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(8);
  PromptView = MakeBalloonView(EPanel1, Prompt, Prompt->geometry());

  Image1 = new QLabel(EPanel1);
  Image1->setObjectName("Image1");
  Image1->setGeometry(12, 12, kPictureWidth, kPictureHeight);
  Image1->setAttribute(Qt::WA_TranslucentBackground);

  YesButton = new QPushButton("Yes", EPanel1);
  YesButton->setObjectName("YesButton");
  YesButton->setGeometry(8, 92, 87, 28);
  YesButton->setDefault(true);
  NoButton = new QPushButton("&No", EPanel1);
  NoButton->setObjectName("NoButton");
  NoButton->setGeometry(100, 92, 87, 28);
  CancelButton = new QPushButton("Cancel", EPanel1);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setGeometry(192, 92, 87, 28);
  CancelButton->hide();
  // The code passed to done() becomes the result of exec(), and so of Execute.
  connect(YesButton, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(NoButton, &QPushButton::clicked, this, [this] { done(mrNo); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });

  SetClientSizeCentred(this, 289, 132);
}

void TAskUserDialog::Prepare(const QString& caption, const QString& text, const QString& yesCaption,
                             const QString& noCaption, const QString& cancelCaption, const PictureView& picture) {
  setWindowTitle(caption);
  AskLayoutInput in;
  // Fills the text and picture part of the layout input; the button size and the Cancel choice are
  // added before LayoutAsk can place anything.
  MeasureBalloonText(text, Test, Prompt, PromptView, Image1, in);
  in.buttonWidth = YesButton->width();
  in.buttonHeight = YesButton->height();
  // An empty Cancel caption is how a caller asks for a plain Yes/No question.
  in.withCancel = !cancelCaption.isEmpty();
  AskLayout out = LayoutAsk(in);

  PlaceBalloonView(PromptView, Prompt, out, out.promptWidth, out.promptHeight);
  Image1->move(Image1->x(), out.imageTop);
  Test->clear();
  SetClientSizeCentred(this, out.clientWidth, out.clientHeight);

  YesButton->setText(yesCaption);
  NoButton->setText(noCaption);
  CancelButton->setText(cancelCaption);
  YesButton->move(out.yesLeft, out.buttonTop);
  NoButton->move(out.noLeft, out.buttonTop);
  CancelButton->move(out.cancelLeft, out.buttonTop);
  CancelButton->setVisible(out.cancelVisible);

  // The user must see what the question is about: the caller's picture is shown as given,
  // fitted into the picture box, and the skin picture does not replace it.
  callerPicture_ = !picture.empty();
  if (callerPicture_) {
    QImage fitted = FitQuestionPicture(picture, kPictureWidth, kPictureHeight);
    Image1->setPixmap(QPixmap::fromImage(fitted));
    Image1->setAlignment(Qt::AlignCenter);
  }
}

int TAskUserDialog::Execute(const QString& caption, const QString& text, const QString& yesCaption,
                            const QString& noCaption, const QString& cancelCaption, const PictureView& picture) {
  // Override cursors form a stack in Qt, so each push needs exactly one restore, on the exception
  // path as well.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  int result = mrNo;
  try {
    Prepare(caption, text, yesCaption, noCaption, cancelCaption, picture);
    result = exec();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  return result;
}

// isVisibleTo checks whether the button was hidden explicitly, so the answer is right even while
// the dialog itself is not on screen, when isVisible would be false.
void TAskUserDialog::reject() { done(CancelButton->isVisibleTo(this) ? mrCancel : mrNo); }

void TAskUserDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!callerPicture_) {
    QImage skin = DialogBackPicture();
    if (!skin.isNull()) SetPictureSized(Image1, skin);
  }
  // Handles pending events, paints among them, before the show event returns.
  QApplication::processEvents();
}
