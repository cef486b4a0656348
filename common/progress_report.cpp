/*
 * Builds a small modeless window that a long operation drives from its own code. Between steps the
 * operation calls SetStatus, which paints at once, and ProcessEvents, which lets a click on Stop
 * or the Escape key reach StopClick. Nothing here interrupts the operation: the answer is only
 * stored in Cancelled, which the operation has to poll.
 */
#include "common/progress_report.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QStyle>

#include "common/dialog_look.h"
#include "common/message_boxes.h"

// Measures the whole remainder after each cut. With 10 pixels a character and maxWidth 30, "abcde"
// becomes "cde"; if even the last character is too wide, the result is empty.
QString FitStatusText(QString text, int maxWidth, const std::function<int(const QString&)>& widthOf) {
  while (!text.isEmpty() && widthOf(text) > maxWidth) {
    // A character may be two UTF-16 units; never split it.
    int n = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    text.remove(0, n);
  }
  return text;
}

TProgressReport::TProgressReport(QWidget* parent) : QDialog(parent) {
  setObjectName("ProgressReport");
  SetDialogFrame(this);
  setModal(false);
  setWindowTitle("Progress");
  QFont arial("Arial");
  arial.setPixelSize(11);
  setFont(arial);

  Prompt = new QFrame(this);
  Prompt->setObjectName("Prompt");
  Prompt->setFrameShape(QFrame::Panel);
  Prompt->setFrameShadow(QFrame::Sunken);
  Prompt->setGeometry(8, 8, 297, 25);
  Label1 = new QLabel(Prompt);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  Label1->setGeometry(8, 4, 285, 17);

  ProgressPanel = new QFrame(this);
  ProgressPanel->setObjectName("ProgressPanel");
  ProgressPanel->setFrameShape(QFrame::Panel);
  ProgressPanel->setGeometry(8, 40, 297, 41);
  ProgressBar = new QProgressBar(ProgressPanel);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setGeometry(6, 8, 257, 25);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setStyleSheet("QProgressBar { color: black; } QProgressBar::chunk { background: #800000; }");
  SpeedButton1 = new QToolButton(ProgressPanel);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setGeometry(264, 8, 25, 25);
  SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  SpeedButton1->setToolTip("Stop");
  CancelButton = new QPushButton("Stop", this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->hide();
  connect(SpeedButton1, &QToolButton::clicked, this, &TProgressReport::StopClick);
  connect(CancelButton, &QPushButton::clicked, this, &TProgressReport::StopClick);

  SetClientSizeCentred(this, 313, 102);
  // Shown last, with the controls in place; this already runs showEvent.
  show();
}

void TProgressReport::SetStatus(const QString& caption, const QString& text, int) {
  if (!caption.isEmpty()) setWindowTitle(caption);
  if (!text.isEmpty()) {
    QFontMetrics metrics(font());
    Label1->setText(FitStatusText(text, kStatusWidth, [&](const QString& t) { return metrics.horizontalAdvance(t); }));
  }
  // A plain update would wait for the event loop, which the running operation holds up.
  repaint();
}

void TProgressReport::ProcessEvents() { QApplication::processEvents(); }

void TProgressReport::StopClick() {
  // Hiding the button is not enough, since Escape also arrives here through reject. A No writes
  // false into Cancelled.
  if (!stoppable_) return;
  Cancelled = AskYesNo("Abort", "Do you want to cancel this function?");
}

void TProgressReport::SetStoppable(bool stoppable) {
  stoppable_ = stoppable;
  SpeedButton1->setVisible(stoppable);
}

// Escape is the hidden Stop button: it asks too, it does not close the window.
void TProgressReport::reject() { StopClick(); }

// A window hidden and shown again for another operation starts without the earlier answer.
void TProgressReport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Cancelled = false;
}
