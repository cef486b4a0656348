/*
 * Connects the size commands to the shared TEnlargeForm dialog. Each command takes the active
 * document window, shows or hides the dialog's controls to suit its own question, and goes on only
 * when the dialog is accepted. Enlarge, Resize and Resample meet in RunSizeChange, while Magnify
 * calls MagnifyDocument itself; a successful change of either sort ends in FinishSizeChange, which
 * brings the window back in step with its document. The same dialog, with its controls put to
 * other uses, asks for a frame count.
 */
#include "commands/canvas_size_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSpinBox>

#include "commands/canvas_size.h"
#include "commands/document_commands.h"
#include "common/balloon.h"
#include "common/message_boxes.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/enlarge_form.h"
#include "editor/image_strip.h"
#include "shell/main_form.h"

namespace {

// The hourglass for the life of the scope, however it ends.
struct BusyCursor {
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
  // supplies it even when ChangeCanvasSize throws.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// What every size change ends with: the size label, pending layers and panels in step with
// the new canvas, the rulers from the view's scroll position, the view and strip repainted.
void FinishSizeChange(TChildForm& child) {
  child.ApplyToolChange();
  child.UpdateLabels();
  child.ImgView321Scroll();
  child.RepaintView();
  if (child.PaintBox3 != nullptr) child.PaintBox3->update();
  child.UpdateUndoButtons();
  Host().SetSaveButton(child.doc.Modified);
}

// The dialog with the canvas's size in both boxes.
void StartWithCanvasSize(TEnlargeForm& form, const TChildForm& child) {
  form.SpinEdit1->setValue(child.doc.Canvas.Width());
  form.SpinEdit2->setValue(child.doc.Canvas.Height());
}

void RunSizeChange(TChildForm& child, CanvasSizeChange change, const TEnlargeForm& form) {
  // Every option is read whatever the command. ChangeCanvasSize uses Center only for Enlarge and
  // Method only for Resample, so what the hidden controls hold doesn't matter.
  CanvasSizeRequest request;
  request.Width = form.SpinEdit1->value();
  request.Height = form.SpinEdit2->value();
  request.Center = form.CheckBox1->isChecked();
  request.Method = form.ComboBox1->currentIndex();
  request.Paper = Host().Tools().PaperColor;
  BusyCursor busy;
  // A layer still floating belongs to the picture as it is now.
  child.ApplyToolChange();
  // False means a side below 1, which leaves nothing to refresh. A size over the caps throws
  // instead and skips FinishSizeChange as well.
  if (!ChangeCanvasSize(child.doc, change, request)) return;
  FinishSizeChange(child);
}

}  // namespace

void EnlargeCanvas1Click(TDocumentCommands& commands) {
  TChildForm* child = commands.ActiveChild();
  if (child == nullptr) return;
  // The dialog lives on the stack with the document window as its parent. Its controls can be read
  // after it closes, up to the end of this function.
  TEnlargeForm form(child);
  form.CheckBox1->setVisible(true);
  StartWithCanvasSize(form, *child);
  if (ShowEnlargeForm(form) != QDialog::Accepted) return;
  RunSizeChange(*child, CanvasSizeChange::Enlarge, form);
}

void Resize1Click(TDocumentCommands& commands) {
  TChildForm* child = commands.ActiveChild();
  if (child == nullptr) return;
  TEnlargeForm form(child);
  form.CheckBox2->setVisible(true);
  form.CheckBox1->setVisible(false);
  form.setWindowTitle("Resize Icon");
  StartWithCanvasSize(form, *child);
  if (ShowEnlargeForm(form) != QDialog::Accepted) return;
  RunSizeChange(*child, CanvasSizeChange::Resize, form);
}

void Resample1Click(TDocumentCommands& commands) {
  TChildForm* child = commands.ActiveChild();
  if (child == nullptr) return;
  TEnlargeForm form(child);
  form.CheckBox2->setVisible(true);
  form.Label3->setVisible(true);
  form.ComboBox1->setVisible(true);
  // Starts on "Spline", so Method is a valid list item even when the user never touches the list.
  form.ComboBox1->setCurrentIndex(0);
  form.CheckBox1->setVisible(false);
  form.setWindowTitle("Resample Icon");
  StartWithCanvasSize(form, *child);
  if (ShowEnlargeForm(form) != QDialog::Accepted) return;
  RunSizeChange(*child, CanvasSizeChange::Resample, form);
}

void MagnifyCanvas1Click(TDocumentCommands& commands) {
  TChildForm* child = commands.ActiveChild();
  if (child == nullptr) return;
  TEnlargeForm form(child);
  form.CheckBox1->setVisible(false);
  // The casts give the list a single element type, as the controls are pointers to different
  // widget classes.
  for (QWidget* w : {static_cast<QWidget*>(form.Label1), static_cast<QWidget*>(form.SpinEdit1),
                     static_cast<QWidget*>(form.Label2), static_cast<QWidget*>(form.SpinEdit2),
                     static_cast<QWidget*>(form.Label5), static_cast<QWidget*>(form.ComboBox2)})
    w->setVisible(false);
  form.Panel3->setVisible(true);
  form.setWindowTitle("Magnify Canvas");
  form.Prompt->SetCaption("Enter the magnification factor you wish to apply to the image");
  if (ShowEnlargeForm(form) != QDialog::Accepted) return;
  // Only icon documents are magnified. For an animation or library the command ends here without a
  // message, before ApplyToolChange runs.
  if (child->doc.DocKind != dkIcon) return;
  MagnifyOutcome outcome;
  {
    // The inner scope ends before the alert, so the message box appears without the hourglass.
    BusyCursor busy;
    child->ApplyToolChange();
    outcome = MagnifyDocument(child->doc, form.SpinEdit3->value(), form.CheckBox3->isChecked(), form.GridColor(),
                              Host().Tools().PaperColor);
  }
  if (outcome == MagnifyOutcome::TooLarge) {
    AlertMessage(kMagnifyErrorCaption, MagnifyTooLargeText());
    return;
  }
  if (outcome == MagnifyOutcome::Done) FinishSizeChange(*child);
}

void InstallCanvasSizeCommands(TMainForm& form, TDocumentCommands& commands) {
  // The commands hold a reference, so the TDocumentCommands object has to outlive every later call
  // of them.
  form.SetCommand("EnlargeCanvas1", [&commands] { EnlargeCanvas1Click(commands); });
  form.SetCommand("Resize1", [&commands] { Resize1Click(commands); });
  form.SetCommand("Resample1", [&commands] { Resample1Click(commands); });
  form.SetCommand("MagnifyCanvas1", [&commands] { MagnifyCanvas1Click(commands); });
}

void SetUpFrameCountForm(TEnlargeForm& form, const FrameCountRequest& request) {
  // SpinEdit1 is not in this list because it becomes the frame count box below.
  for (QWidget* w : {static_cast<QWidget*>(form.CheckBox1), static_cast<QWidget*>(form.CheckBox2),
                     static_cast<QWidget*>(form.SpinEdit2), static_cast<QWidget*>(form.ComboBox2),
                     static_cast<QWidget*>(form.Label5)})
    w->setVisible(false);
  form.setWindowTitle("Open Image as Animation");
  form.Label3->setText("Num of Frames:");
  form.Label3->setVisible(true);
  form.Label1->setText(QString("Width of Image: %1").arg(request.PictureWidth));
  form.Label2->setText(QString("Height of Image: %1").arg(request.PictureHeight));
  // The size lines are told, not edited: they take the room the boxes left.
  for (QLabel* l : {form.Label1, form.Label2}) {
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->resize(300, l->height());
  }
  form.Prompt->SetCaption("Enter the number of frames to divide the image into");
  // The box that holds the width in the other commands holds the count here, in the place of the
  // method list. EnlargeFormFrameCountAsker reads the answer from it.
  form.SpinEdit1->setGeometry(form.ComboBox1->geometry());
  form.SpinEdit1->setValue(2);
}

FrameCountAsker EnlargeFormFrameCountAsker(QWidget* parent) {
  // Each question builds a new dialog, so nothing carries over from the last answer. The parent
  // pointer is copied into the returned function and must stay valid for as long as that can be
  // called.
  return [parent](const FrameCountRequest& request) -> std::optional<int> {
    TEnlargeForm form(parent);
    SetUpFrameCountForm(form, request);
    if (ShowEnlargeForm(form) != QDialog::Accepted) return std::nullopt;
    return form.SpinEdit1->value();
  };
}

void InstallOpenIconAsAnimation(TMainForm& form, TDocumentCommands& commands) {
  InstallFrameCountAsker(form, commands, EnlargeFormFrameCountAsker(&form));
}
