#pragma once
// The speech-balloon label: a rounded rectangle with a triangular stem on one side and
// word-wrapped text inside, centred vertically. Its outline/text and fill colours are
// per-user settings ("BalloonPen", "BalloonBknd" under Software\Marrowfine) read when each
// balloon is created; the program never writes them.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/pixels.h"

enum TBalloonStemPos { spLeft, spTop, spRight, spBottom };

// The body rectangle and the stem triangle for a client rectangle (left, top, right,
// bottom; right and bottom exclusive).
struct BalloonShape {
  int bodyLeft, bodyTop, bodyRight, bodyBottom;
  QPoint tip, base1, base2;
};
BalloonShape BalloonGeometry(int left, int top, int right, int bottom, TBalloonStemPos stemPos, int stemSize,
                             int stemWidth, int stemOffset);

// The size a balloon needs for a text of the given size: the text plus the margins, and
// the stem's length across.
inline int BalloonWidthFor(int textWidth, int xOffset, int stemSize) { return textWidth + 2 * xOffset + stemSize; }
inline int BalloonHeightFor(int textHeight, int yOffset) { return textHeight + 2 * yOffset; }

// A device colour (red in the low byte) as a Qt colour.
QColor ColorFromTColor(TColor color);

class TBalloon : public QWidget {
  Q_OBJECT
 public:
  explicit TBalloon(QWidget* parent = nullptr);

  Qt::Alignment Alignment() const { return alignment_; }
  void SetAlignment(Qt::Alignment alignment);
  QWidget* FocusControl() const { return focusControl_; }
  void SetFocusControl(QWidget* control);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool show);
  int CornerSize() const { return cornerSize_; }
  void SetCornerSize(int size);
  TColor BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor color);
  TColor PenColor() const { return penColor_; }
  int XOffset() const { return xOffset_; }
  void SetXOffset(int offset);
  int YOffset() const { return yOffset_; }
  void SetYOffset(int offset);
  TBalloonStemPos StemPos() const { return stemPos_; }
  void SetStemPos(TBalloonStemPos pos);
  int StemSize() const { return stemSize_; }
  void SetStemSize(int size);
  int StemWidth() const { return stemWidth_; }
  void SetStemWidth(int width);
  int StemOffset() const { return stemOffset_; }
  void SetStemOffset(int offset);
  const QString& Caption() const { return caption_; }
  // Re-measures the text and repaints.
  void SetCaption(const QString& caption);
  // Height of the text as last measured.
  int TextHeight() const { return textHeight_; }
  // The most characters of the caption drawn (256 unless set); 0 draws all of it, for the
  // message boxes whose reasons must show whole.
  int CaptionLimit() const { return captionLimit_; }
  void SetCaptionLimit(int limit);

  // The text as drawn: "&" kept literally unless accelerators are shown, at most
  // CaptionLimit characters.
  QString DisplayText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect TextRect() const;
  void Measure();
  void UpdateShortcut();

  Qt::Alignment alignment_ = Qt::AlignLeft;
  QPointer<QWidget> focusControl_;
  bool showAccelChar_ = false;
  int cornerSize_ = 16;
  TColor backgroundColor_ = 0xFFFFFF;
  TColor penColor_ = 0;
  int xOffset_ = 5;
  int yOffset_ = 3;
  TBalloonStemPos stemPos_ = spLeft;
  int stemSize_ = 12;
  int stemWidth_ = 4;
  int stemOffset_ = 0;
  QString caption_;
  int captionLimit_ = 256;
  int textHeight_ = 0;
  int shortcutId_ = 0;
};
