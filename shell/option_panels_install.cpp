// The main window's part in the option rows: they are built into the bands the frame made.

#include <QLabel>

#include "shell/brush_controls.h"
#include "shell/clipart_controls.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"

void TMainForm::BuildToolPanels() {
  // The frame's placeholder caption of the line-width box gives way to the pen panel's own.
  for (QLabel* label : EPanel4->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label->text() == "Width:") label->hide();
  OptionPanels = new TOptionPanels(EPanel4, EPanel9, Edit7, edit2, edit3, CutPanel, this);
  EPanel4->resize(321 + 332, 27);
  EPanel4->setMinimumWidth(321 + 332);
  EPanel9->setMinimumWidth(122);
  ColorBar = new TColorBar(*this, *OptionPanels);
  BrushControls = new TBrushControls(*this, *OptionPanels);
  ClipartControls = new TClipartControls(*this, *OptionPanels);
  EPanel1->resize(86, 230);
}
