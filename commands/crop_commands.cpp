/*
 * Runs the crop on the active document window and brings that window in step with the result.
 * Crop1Click copies the rubber band's rectangle, kind and points, if there is a band, and lets
 * CropImage work on the document. It then removes whichever selection was used and refreshes the
 * tool, view, labels and undo buttons. The menu command, the button and the popup item all run
 * this one function.
 */
#include "commands/crop_commands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "commands/document_commands.h"
#include "commands/image_transforms.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/image_strip.h"
#include "editor/tools/floating_layer.h"
#include "paint/rubberband_layer.h"
#include "shell/main_form.h"
#include "shell/tool_box.h"

namespace {

// After a crop the selector tool is down in place of the pointer.
void SelectorDown(TMainForm& form) {
  if (!form.ToolBox) return;
  if (QToolButton* pointer = form.ToolBox->Button("PointerTool")) pointer->setChecked(false);
  if (QToolButton* selector = form.ToolBox->Button("SelectorTool")) selector->setChecked(true);
}

}  // namespace

bool Crop1Click(TMainForm& form, TDocumentCommands& commands) {
  TChildForm* child = commands.ActiveChild();
  if (child == nullptr) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CropSelection selection;
  TRubberbandLayer* band = child->Selection;
  if (band != nullptr) {
    selection.Rect = CropRectOfView(band->Location(), child->Magnification);
    selection.Kind = band->Kind;
    selection.PointCount = band->PointCount;
    // The copy is bounded by the points the band really holds, and a negative count copies none.
    const int n = std::clamp(band->PointCount, 0, int(band->Points.size()));
    selection.Points.assign(band->Points.begin(), band->Points.begin() + n);
  }
  const CropResult result =
      CropImage(child->doc, band != nullptr ? &selection : nullptr, child->FloatLayer, Host().Tools().PaperColor);
  if (result != CropResult::Nothing) {
    if (child->doc.DocKind == dkAnimation && form.CutPanel) form.CutPanel->hide();
    if (result == CropResult::Selection)
      child->FreeBand();
    else
      FreeFloatLayer(*child, *child);
    // Only an animation cut to its rubber band keeps the tool that was down.
    if (child->doc.DocKind != dkAnimation || result == CropResult::Floating) SelectorDown(form);
    child->ApplyToolChange();
    child->RepaintView();
    child->UpdateLabels();
    if (child->PaintBox3 != nullptr) child->PaintBox3->update();
    child->UpdateUndoButtons();
    Host().SetSaveButton(child->doc.Modified);
  }
  child->ImgView321Scroll();
  // Qt stacks override cursors, so a return added above without this call would leave the
  // hourglass up.
  QApplication::restoreOverrideCursor();
  return result != CropResult::Nothing;
}

void InstallCropCommands(TMainForm& form, TDocumentCommands& commands) {
  form.SetCommand("Crop1", [&form, &commands] { Crop1Click(form, commands); });
  if (auto* button = form.findChild<QToolButton*>("SpeedButton54")) {
    button->setEnabled(true);
    // With the commands object as context, Qt drops the connection when it is destroyed, before
    // the captured reference could dangle.
    QObject::connect(button, &QToolButton::clicked, &commands, [&form, &commands] { Crop1Click(form, commands); });
  }
  // "Crop Region" of the floating selection's menu.
  if (auto* menu = form.findChild<QMenu*>("PopupMenu2"))
    if (auto* item = menu->findChild<QAction*>("Crop2")) {
      item->setEnabled(true);
      QObject::connect(item, &QAction::triggered, &commands, [&form, &commands] { Crop1Click(form, commands); });
    }
}
