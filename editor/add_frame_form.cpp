/*
 * Asks where the image being edited should go and carries out the choice. SpeedButton3Click fills
 * the chooser from SendTargets, runs it, and then takes one of three ways: duplicating the icon,
 * copying it into another open document through SendCopyTo, or composing that document's image
 * behind this one. The combo box entries carry the window pointers, and entry 0 stands for no
 * existing window throughout. The copy changes the target document, while the merge changes the
 * sender's.
 */
#include "editor/add_frame_form.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/image_command_links.h"
#include "editor/image_list_commands.h"
#include "platform/messages.h"

namespace {
// The target's questions (the overwrite offer) are asked of the user.
struct AskingServices : TStandaloneFormatServices {
  // The paper colour is taken once, at construction; SendCopyTo builds a fresh object for each
  // copy and so uses the current colour.
  AskingServices() { Paper = Host().Tools().PaperColor; }
  // The leading :: reaches the free function; without it the method would call itself endlessly.
  bool AskYesNo(const std::string& caption, const std::string& text) override { return ::AskYesNo(caption, text); }
};
}  // namespace

TAddframeform::TAddframeform(QWidget* parent) : QDialog(parent) {
  setObjectName("Addframeform");
  SetDialogFrame(this);
  setWindowTitle("Add icon to...");
  auto* layout = new QVBoxLayout(this);
  Label3 = new QLabel("Embed selected icon into this icon window:", this);
  Label3->setObjectName("Label3");
  ComboBox3 = new QComboBox(this);
  ComboBox3->setObjectName("ComboBox3");
  // Must stay the first entry: ComboBox3Change and ChosenWindow both treat index 0 as "no existing
  // window".
  ComboBox3->addItem("New Icon Window");
  CheckBox1 = new QCheckBox("Merge selected icon with icon window and replace the selected icon", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setEnabled(false);
  auto* buttons = new QHBoxLayout();
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton("Cancel", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn3 = new QPushButton("&Help", this);
  BitBtn3->setObjectName("BitBtn3");
  buttons->addStretch();
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
  layout->addWidget(Label3);
  layout->addWidget(ComboBox3);
  layout->addWidget(CheckBox1);
  layout->addLayout(buttons);
  // Connected after CheckBox1 is created, because the slot uses it and adding the first entry
  // already moves the index from -1 to 0.
  connect(ComboBox3, &QComboBox::currentIndexChanged, this, &TAddframeform::ComboBox3Change);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(BitBtn3, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  SetClientSizeCentred(this, 480, 150);
}

void TAddframeform::ComboBox3Change() {
  // Merging needs a window whose image can go behind this one.
  CheckBox1->setEnabled(ComboBox3->currentIndex() > 0);
  // Going back to the first entry drops the tick, so a disabled box cannot leave a merge request
  // behind.
  if (!CheckBox1->isEnabled()) CheckBox1->setChecked(false);
  CheckBox1->update();
}

// Gives null for index 0, for an empty selection (-1) and for data that is not a TChildForm. The
// window is not owned by the dialog.
TChildForm* TAddframeform::ChosenWindow() const {
  return ComboBox3->currentIndex() > 0 ? qobject_cast<TChildForm*>(ComboBox3->currentData().value<QObject*>())
                                       : nullptr;
}

std::vector<TChildForm*> SendTargets(const TChildForm& sender) {
  std::vector<TChildForm*> out;
  auto* sub = qobject_cast<QMdiSubWindow*>(sender.parentWidget());
  QMdiArea* area = sub != nullptr ? sub->mdiArea() : nullptr;
  // A sender outside an MDI area has no targets, which leaves the chooser with its first entry
  // only.
  if (area == nullptr) return out;
  // Creation order does not shift when the user activates another window, unlike stacking order.
  const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto* form = qobject_cast<TChildForm*>((*it)->widget());
    if (form != nullptr && form != &sender) out.push_back(form);
  }
  return out;
}

QString SendTargetText(const TChildForm& target) {
  static const char* const kKinds[] = {" (ICO)", " (ANI)", " (ICL)"};
  const int kind = target.doc.DocKind;
  // The range check guards the array index; a document of another kind is listed without a suffix.
  // A caption "icons/a.ico" of kind 0 becomes "a.ico (ICO)".
  return QFileInfo(target.Caption()).fileName() + (kind >= 0 && kind <= 2 ? kKinds[kind] : "");
}

bool SendCopyTo(TChildForm& sender, TChildForm& target) {
  AskingServices services;
  // Declared after `services`, so it is destroyed first and never outlasts the object it was
  // given.
  TServicesScope scope(target.doc, services);
  sender.StoreCurrentImage();
  // The target's canvas is replaced by the load below, so its current image is stored beforehand.
  target.StoreCurrentImage();
  tMultiRec* made =
      AddImageHolding(target.doc, sender.doc.Canvas, ColorCountOfDepthIndex(sender.doc.DepthIndex), false, nullptr);
  // No image was added, so the target's palette and current image are left alone.
  if (made == nullptr) return false;
  made->Palette = sender.doc.DocPalette;
  target.doc.DocPalette = sender.doc.DocPalette;
  if (target.doc.DocKind == dkLibrary) GrowCellSize(target.doc, *made);
  // The position is looked up from the new record, not assumed, so the right image is loaded
  // wherever it was placed.
  target.LoadImageIntoCanvas(target.doc.Images.IndexOf(made));
  return true;
}

void TChildForm::SpeedButton3Click() {
  TAddframeform chooser(this);
  for (TChildForm* target : SendTargets(*this))
    chooser.ComboBox3->addItem(SendTargetText(*target), QVariant::fromValue<QObject*>(target));
  chooser.ComboBox3->setCurrentIndex(0);
  // Without the background dialog there is nothing to merge in.
  if (!ImageCommandLinks().CanRunBackgroundDialog())
    connect(chooser.ComboBox3, &QComboBox::currentIndexChanged, &chooser, [&chooser] {
      // Qt calls slots in the order they were connected, so this runs after ComboBox3Change and
      // undoes the enabling it has just done.
      chooser.CheckBox1->setChecked(false);
      chooser.CheckBox1->setEnabled(false);
    });
  chooser.BitBtn1->setEnabled(true);
  if (RunDocumentDialog(chooser) != mrOk) return;
  TChildForm* target = chooser.ChosenWindow();
  if (target == nullptr) {
    if (ImageCommandLinks().CanDuplicateIcon()) ImageCommandLinks().DuplicateIcon(*this);
    return;
  }
  if (!chooser.CheckBox1->isChecked()) {
    SendCopyTo(*this, *target);
    return;
  }
  TBackgroundLayout layout;
  StoreCurrentImage();
  // The layout gets this image as the front layer and the target's canvas as the back one; the
  // target is only read in this branch.
  layout.Icon = doc.Canvas;
  layout.Background = target->doc.Canvas;
  // Both layers start over the image's own rectangle.
  layout.BackRight = layout.Icon.Width();
  layout.BackBottom = layout.Icon.Height();
  // Leaving the background dialog without accepting ends here, before the canvas is composed or
  // the document marked as modified.
  if (!ImageCommandLinks().RunBackgroundDialog(*this, layout)) return;
  ComposeMerge(doc.Canvas, layout, Host().Tools().PaperColor);
  PushUndo();
  // Stores a second time, because the canvas now holds the merged picture and the earlier store
  // holds the old one.
  StoreCurrentImage();
  doc.Modified = true;
  ApplyToolChange();
  RepaintView();
}
