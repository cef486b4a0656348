// The main window's one timer serves the active document: animation playback, the
// auto-scroll of a dragged selection and the clip-art flow.
#include <QTimer>
#include <QToolButton>

#include "shell/auto_scroll.h"
#include "shell/document_window.h"
#include "shell/main_form.h"
#include "shell/tool_box.h"

void TMainForm::Timer1Timer() {
  // The next interval counts from the end of this tick, whatever the job took.
  Timer1->stop();
  if (DocumentWindow* d = ActiveDocument()) {
    AutoScrollState scroll;
    QToolButton* stamp = ToolBox ? ToolBox->Button("StampTool") : nullptr;
    if (d->DocumentKind() > 0 && d->AnimationPlaying()) {
      d->ShowNextFrame();
    } else if (d->SelectionScroll(scroll)) {
      Timer1->setInterval(300);
      d->SetSelectionScroll(AutoScrollStep(scroll));
    } else if (stamp && stamp->isChecked() && (StampWhileIdle || StampFlowRate > 0) && d->CanvasButtonDown()) {
      // With the mouse standing still the image keeps coming; otherwise the rate only limits
      // how often a mouse move may place one.
      if (StampWhileIdle)
        d->PlaceStampAgain(StampPoint.x(), StampPoint.y());
      else
        PlaceStampRequest = true;
    }
  }
  Timer1->start();
}
