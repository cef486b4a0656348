// The document window's image list buttons: Add, Delete, Duplicate, Send, the hot spot and
// title dialogs, and the size and depth menus beside the labels.

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <optional>

#include "common/app_palette.h"
#include "common/bitmap32_qt.h"
#include "common/dup_form.h"
#include "common/error_report.h"
#include "common/message_boxes.h"
#include "common/new_icon_form.h"
#include "editor/author_form.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/document_grid_view.h"
#include "editor/hot_spot_form.h"
#include "editor/image_command_links.h"
#include "editor/image_list_commands.h"
#include "editor/image_strip.h"
#include "paint/resample.h"
#include "platform/messages.h"
#include "platform/random.h"

namespace {

// The codecs' and list rules' services inside a window: the tool box's paper colour, and the
// overwrite question asked of the user.
struct WindowServices : TStandaloneFormatServices {
  // The paper colour is read once, when the object is built. The commands create one for each
  // click, so a colour picked since the last click is used.
  WindowServices() { Paper = Host().Tools().PaperColor; }
  // The leading :: reaches the global message box function; without it the override would call
  // itself until the stack ran out.
  bool AskYesNo(const std::string& caption, const std::string& text) override { return ::AskYesNo(caption, text); }
};

// Creates a flat button that its parent widget owns. The caller still has to put it in a layout
// and connect it.
QToolButton* StripButton(QWidget* parent, const char* name, const char* text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setAutoRaise(true);
  return b;
}

// The sizes of the size menu, which AddBtnClick also indexes with the row chosen in the new-icon
// dialog. The order and the count of six therefore have to agree with that dialog's list as well.
constexpr int kMenuSizes[] = {16, 24, 32, 48, 64, 72};

struct DepthItem {
  const char* name;     // the menu item
  const char* caption;  //
  // DepthMenu uses this string twice: to ask whether the command can run now, and to run it.
  const char* command;  // the main window's command it hands over to
};
// The order is the menu order. DepthMenu matches action i with entry i when it enables the items,
// so an action added to the menu from elsewhere would have to come after these.
constexpr DepthItem kDepthItems[] = {
    {"N2colors1", "2 Colors", "N2Colors2"},
    {"N16Colors1", "16 Windows Colors", "N16WindowColors1"},
    {"N16OptimizedColors1", "16 Optimized Colors", "N16Colors2"},
    {"N256OptimizedColors1", "256 Optimized Colors", "N256Colors2"},
    {"N256UserDefinedColors1", "256 User Defined Colors", "N256UserDefinedColors1"},
    {"N167MillionColors1", "16.7 Million Colors", "N16MillionColors1"},
    {"N167MColors32bitxp1", "16.7M Colors (32 bit XP)", "N167MColors32bitXP1"},
};

}  // namespace

// Creates the buttons and works them into layouts that exist already. StripPanel, EPanel1 and both
// labels must have been built, with the labels at the top of the left column, because rows are
// inserted by position.
void TChildForm::BuildStripButtons(QBoxLayout* stripColumn, QBoxLayout* labels) {
  Panel3 = new QWidget(StripPanel);
  Panel3->setObjectName("Panel3");
  auto* grid = new QGridLayout(Panel3);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  AddBtn = StripButton(Panel3, "AddBtn", "+");
  SpeedButton5 = StripButton(Panel3, "SpeedButton5", "-");
  SpeedButton4 = StripButton(Panel3, "SpeedButton4", "2x");
  HotSpotBtn = StripButton(Panel3, "HotSpotBtn", "HS");
  authorbtn = StripButton(Panel3, "authorbtn", "Au");
  grid->addWidget(AddBtn, 0, 0);
  grid->addWidget(SpeedButton5, 0, 1);
  grid->addWidget(SpeedButton4, 0, 2);
  grid->addWidget(HotSpotBtn, 1, 0);
  grid->addWidget(authorbtn, 1, 1);
  stripColumn->addWidget(Panel3);
  HotSpotBtn->setToolTip("Set animated cursor hotspot");
  authorbtn->setToolTip("Set animated icon author");

  // The left column: sending a copy and the test, then the menus beside the labels.
  SpeedButton3 = StripButton(EPanel1, "SpeedButton3", "Send");
  SpeedButton3->setToolTip("Send a copy of this icon to another icon window");
  TestBtn = StripButton(EPanel1, "TestBtn", "Test");
  TestBtn->setToolTip("Preview Icon");
  auto* sendRow = new QHBoxLayout();
  sendRow->setContentsMargins(0, 0, 0, 0);
  sendRow->addWidget(SpeedButton3);
  sendRow->addWidget(TestBtn);
  // Index 2 is the place just below the two labels. Wrapping the labels further down takes out one
  // item and puts one back at the same index, so this row stays where it is.
  labels->insertLayout(2, sendRow);

  SpeedButton10 = StripButton(EPanel1, "SpeedButton10", "");
  SpeedButton10->setArrowType(Qt::DownArrow);
  SpeedButton11 = StripButton(EPanel1, "SpeedButton11", "");
  SpeedButton11->setArrowType(Qt::DownArrow);
  // The menu is first built when the arrow is clicked. popup() returns at once, and the menu opens
  // with its top left corner at the button's bottom left corner.
  connect(SpeedButton10, &QToolButton::clicked, this,
          [this] { SizeMenu().popup(SpeedButton10->mapToGlobal(QPoint(0, SpeedButton10->height()))); });
  connect(SpeedButton11, &QToolButton::clicked, this,
          [this] { DepthMenu().popup(SpeedButton11->mapToGlobal(QPoint(0, SpeedButton11->height()))); });
  // The labels sit at rows 0 and 1 of the left column; each gets its arrow beside it.
  for (auto [label, arrow] : {std::pair{SizeLabel, SpeedButton10}, std::pair{ColorLabel, SpeedButton11}}) {
    // The position has to be read before removeWidget, since indexOf gives -1 for a widget no
    // longer in the layout. The size label leaves index 0 and its row returns to 0, so the colour
    // label is still found at 1.
    const int at = labels->indexOf(label);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    labels->removeWidget(label);
    // Both labels get the same fixed width, so the two arrows line up and do not move when a
    // label's text changes.
    label->setFixedWidth(63);
    row->addWidget(label);
    row->addWidget(arrow);
    labels->insertLayout(at, row);
  }

  connect(AddBtn, &QToolButton::clicked, this, [this] { AddBtnClick(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(HotSpotBtn, &QToolButton::clicked, this, [this] { HotSpotBtnClick(); });
  connect(authorbtn, &QToolButton::clicked, this, [this] { authorbtnClick(); });
  connect(TestBtn, &QToolButton::clicked, this, [this] { TestBtnClick(); });
  // Comes last because it sets hints and visibility on the buttons made above.
  UpdateStripButtons();
}

// Builds the menu on the first call and returns the same one afterwards. The window is its parent
// and deletes it.
QMenu& TChildForm::SizeMenu() {
  if (PopupMenu3) return *PopupMenu3;
  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName("PopupMenu3");
  for (int size : kMenuSizes) {
    // The size is captured by value because the loop variable is gone when the item is clicked.
    // One arg() call fills both places, so 16 gives "16x16".
    QAction* a = PopupMenu3->addAction(QString("%1x%1").arg(size), this, [this, size] { N16x161Click(size); });
    // The second arg() appends a 1 to the name: size 16 gives "N16x161".
    a->setObjectName(QString("N%1x%1%2").arg(size).arg(1));
  }
  return *PopupMenu3;
}

// Built once, like the size menu, but which items are enabled is worked out again at each opening.
QMenu& TChildForm::DepthMenu() {
  if (PopupMenu4) return *PopupMenu4;
  PopupMenu4 = new QMenu(this);
  PopupMenu4->setObjectName("PopupMenu4");
  for (const DepthItem& item : kDepthItems) {
    const std::string command = item.command;
    QAction* a = PopupMenu4->addAction(item.caption, this, [this, command] {
      // The canvas may hold edits the image list does not have yet, so they are stored before the
      // depth command runs.
      StoreCurrentImage();
      ImageCommandLinks().RunDepthCommand(*this, command);
    });
    a->setObjectName(item.name);
  }
  // The depth commands belong to the main window; the items wait until it offers them.
  connect(PopupMenu4, &QMenu::aboutToShow, this, [this] {
    // The index is checked against both the actions and the table, so neither is read past its end
    // if their lengths ever differ.
    const QList<QAction*> actions = PopupMenu4->actions();
    for (int i = 0; i < actions.size() && i < int(std::size(kDepthItems)); ++i)
      actions[i]->setEnabled(ImageCommandLinks().DepthCommandAvailable(kDepthItems[i].command));
  });
  return *PopupMenu4;
}

// Fits the hints and the visible buttons to the document kind. Before BuildStripButtons has run
// there is nothing to set, and AddBtn stands for the whole group in that test.
void TChildForm::UpdateStripButtons() {
  if (AddBtn == nullptr) return;
  switch (doc.DocKind) {
    case dkAnimation:
      SpeedButton4->setToolTip("Duplicate the selected frame");
      SpeedButton5->setToolTip("Delete the selected frame");
      AddBtn->setToolTip("Add an new frame to the animated icon");
      break;
    case dkLibrary:
      SpeedButton4->setToolTip("Duplicate the selected icon ");
      SpeedButton5->setToolTip("Delete the selected icon");
      AddBtn->setToolTip("Add a new Icon to the icon library");
      break;
    // Every kind other than an animation or a library is treated as a single icon, whose images
    // are its resolutions.
    default:
      SpeedButton4->setToolTip("Copy the selected icon onto other resolutions");
      SpeedButton5->setToolTip("Delete the selected resolution");
      AddBtn->setToolTip("Add a new resolution to the icon");
      break;
  }
  // The title, author and hot spot of the strip belong to animated cursors.
  HotSpotBtn->setVisible(doc.DocKind == dkAnimation);
  authorbtn->setVisible(doc.DocKind == dkAnimation);
}

// The common last step of the commands that add, delete, copy or resize images. A library's cell
// size is brought up to date first, so the repaints that follow use it.
void TChildForm::ImageListEdited() {
  if (doc.DocKind == dkLibrary) UpdateCellSize(doc);
  if (ViewerPanel != nullptr) ViewerPanel->PaintBox5->update();
  UpdateLabels();
  UpdateUndoButtons();
  Host().UpdateColorBar();
  RefreshView();
}

// Adds an image in one of three ways. An animation gets a frame of the canvas size at once; other
// documents show a dialog, which ends in a new image (mrOk), an import from files (3) or nothing.
void TChildForm::AddBtnClick() {
  WindowServices services;
  // Declared after the services it is given, so it is destroyed before them on every way out,
  // exceptions included.
  TServicesScope scope(doc, services);
  try {
    // Adding an image replaces what the canvas holds, so the current edits go into their own
    // record first.
    doc.StoreCurrentImage();
    if (doc.DocKind == dkAnimation) {
      const tMultiRec* head = doc.Images.Head();
      // A new frame takes the colour code of the first frame, or 16 when the list is empty.
      AddNewImage(doc, doc.Canvas.Width(), doc.Canvas.Height(), head ? head->Colors : 16, true, nullptr);
    } else {
      TNewIconForm form(this);
      form.BitBtn1->show();
      // Row 2 is 32 in kMenuSizes, so a 32x32 image is offered first.
      form.ComboBox1->setCurrentIndex(2);
      // The same flag fills the colour list and later decodes the chosen row. Asking for the
      // palette size again after the dialog could pair a row with the wrong list.
      const bool sixteen = AppPaletteSize() == 16;
      form.ComboBox2->clear();
      for (const std::string& item : NewIconColorItems(sixteen)) form.ComboBox2->addItem(QString::fromStdString(item));
      form.ComboBox2->setCurrentIndex(1);
      const bool icon = doc.DocKind == dkIcon;
      form.CheckBox1->setText("Copy the selected frame to the new icon?");
      form.CheckBox1->setChecked(false);
      form.CheckBox1->setVisible(icon);
      const int result = RunDocumentDialog(form);
      if (result == mrOk) {
        int width = 32, height = 32;
        const int sizeItem = form.ComboBox1->currentIndex();
        // Rows 0 to 5 are square sizes from the table, row 5 giving 72x72. Any other row, or -1
        // for no selection, takes width and height from the two spin boxes.
        if (sizeItem >= 0 && sizeItem < 6) {
          width = height = kMenuSizes[sizeItem];
        } else {
          width = form.SpinEdit1->value();
          height = form.SpinEdit2->value();
        }
        const int colors = NewIconColorCode(form.ComboBox2->currentIndex(), sixteen);
        // The picture and its depth are taken before AddNewImage, because afterwards the canvas
        // belongs to the new image.
        std::optional<TBitmap32> source;
        if (icon && form.CheckBox1->isChecked()) source = doc.Canvas;
        const bool sourceTrueColour = doc.DepthIndex == 4;
        if (tMultiRec* made = AddNewImage(doc, width, height, colors, true, nullptr)) {
          if (source) {
            doc.Canvas.Assign(
                ScaleIconImage(*source, width, height, ImageCommandLinks().SmoothEdges(), Host().Tools().PaperColor));
            // A 32-bit picture copied into an image with a mask gets the mask as a reduction gives it.
            if (sourceTrueColour && made->Colors != kColors32Bit)
              MaskTrueColourPicture(doc.Canvas.View(), InvertedDrawn);
            // The scaled picture is stored and put on the undo chain before its colours are
            // reduced. The reduction is skipped when the depth has no command or the main window
            // does not offer it.
            doc.StoreCurrentImage();
            doc.PushUndo();
            const std::string reduce = ReductionCommandFor(made->Colors);
            if (!reduce.empty() && ImageCommandLinks().DepthCommandAvailable(reduce))
              ImageCommandLinks().RunDepthCommand(*this, reduce);
          }
          if (doc.DocKind == dkLibrary) GrowCellSize(doc, *made);
        }
      } else if (result == 3) {
        const bool library = doc.DocKind == dkLibrary;
        for (const std::string& file : ImageCommandLinks().ChooseIconFiles(*this, library)) {
          if (library) {
            // A file of the wrong type brings a warning here and the loop goes on to the next one;
            // for an icon document such files are passed over silently.
            if (!IsLibraryImportFile(file)) {
              AlertMessage("Warning", kLibraryImportTypeWarning);
              continue;
            }
            ImportIconIntoLibrary(doc, file, Random(65530));
          } else if (IsIconImportFile(file)) {
            ImportIconIntoIcon(doc, file);
          }
        }
      }
    }
  } catch (const std::exception& e) {
    // An error ends the remaining work but not the method: the refresh below still runs, so images
    // added before the failure are shown.
    ShowExceptionMessage(e);
  }
  GaugeBar1->setValue(0);
  ImageListEdited();
}

// Refuses to delete the only image, so this command never empties the document. Otherwise it asks
// first, counting from one: index 0 is announced as "Delete frame 1 from" and the window's
// caption.
void TChildForm::SpeedButton5Click() {
  if (doc.ImageCount() < 2) {
    AlertMessage("Error",
                 "Tessarine is unable to delete the selected icon,\ras this is currently the only icon available.");
  } else {
    const bool frames = doc.DocKind == dkAnimation;
    const std::string text = std::string(frames ? "Delete frame " : "Delete Icon ") +
                             std::to_string(doc.CurrentIndex() + 1) + " from " + Caption().toStdString();
    if (AskYesNo(frames ? "Delete Frame" : "Delete Icon", text)) {
      DeleteImage(doc, doc.CurrentIndex());
      ImageListEdited();
    }
  }
  Host().SetSaveButton(doc.Modified);
}

// In an icon, copies the current image onto the other resolutions ticked in a dialog; in other
// kinds, inserts a copy after the current image.
void TChildForm::SpeedButton4Click() {
  WindowServices services;
  TServicesScope scope(doc, services);
  if (doc.DocKind == dkIcon) {
    doc.StoreCurrentImage();
    const int source = doc.CurrentIndex();
    // Translates list rows into image indices, leaving out the source. With four images and source
    // 1 it holds 0, 2, 3, so row 1 means image 2.
    std::vector<int> others;
    for (int i = 0; i < doc.ImageCount(); ++i)
      if (i != source) others.push_back(i);
    TDupform form(this);
    form.FirstImage = [this](int n) -> std::optional<DupImageInfo> {
      const tMultiRec* r = doc.Images.At(n);
      if (r == nullptr) return std::nullopt;
      return DupImageInfo{ConstImageOf(r->Image).copy(), r->Width, r->Height, r->Colors};
    };
    form.FillList(int(others.size()));
    for (int i = 0; i < form.CheckListBox1->count(); ++i)
      form.CheckListBox1->item(i)->setText(QString::number(others[size_t(i)]));
    // setChecked() does not emit clicked(), so the handler is called directly to bring the list in
    // line with the box.
    form.CheckBox1->setChecked(true);
    form.CheckBox1Click();
    form.ShowOriginal(ConstImageOf(doc.Canvas).copy());
    // Cancelling leaves before the document is marked as modified.
    if (RunDocumentDialog(form) != mrOk) return;
    std::vector<int> targets;
    for (int i = 0; i < form.CheckListBox1->count(); ++i)
      if (form.CheckListBox1->item(i)->checkState() == Qt::Checked) targets.push_back(others[size_t(i)]);
    const tMultiRec* from = doc.Images.At(source);
    // Noted before the copying starts; it decides below whether a target needs a mask made from
    // 32-bit colours.
    const bool sourceTrueColour = from != nullptr && from->Colors == kColors32Bit;
    for (int target : DuplicateOnto(doc, targets)) {
      // The copy takes the target's depth through the main window's reduction.
      const std::string reduce = ReductionCommandFor(doc.Images.At(target)->Colors);
      if (reduce.empty() || !ImageCommandLinks().DepthCommandAvailable(reduce)) continue;
      // The depth command works on the canvas, so each target is loaded, masked if needed, reduced
      // and stored back before the next one is loaded.
      doc.LoadImageIntoCanvas(target);
      if (sourceTrueColour && doc.Images.At(target)->Colors != kColors32Bit)
        MaskTrueColourPicture(doc.Canvas.View(), InvertedDrawn);
      ImageCommandLinks().RunDepthCommand(*this, reduce);
      doc.StoreCurrentImage();
    }
    // The canvas may still hold the last target; the image the user was working on is put back.
    doc.LoadImageIntoCanvas(source);
  } else {
    DuplicateAfterCurrent(doc);
  }
  doc.Modified = true;
  ImageListEdited();
}

void TChildForm::HotSpotBtnClick() {
  try {
    StoreCurrentImage();
    // EditHotSpot is handed the function that runs its dialog, and the save button lights up only
    // when it returns true.
    if (EditHotSpot(doc, HotSpotCaller::StripButton, this, [](THotSpotForm& f) { return RunDocumentDialog(f); }))
      Host().SetSaveButton(true);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TChildForm::authorbtnClick() {
  if (EditTitleAndAuthor(doc, this, [](TAuthorform& f) { return RunDocumentDialog(f); })) Host().SetSaveButton(true);
}

// Resizes to a square of the given size. When ResizeFromSizeMenu returns false, nothing is
// refreshed and the save button stays as it was.
void TChildForm::N16x161Click(int size) {
  if (!ResizeFromSizeMenu(doc, size, ImageCommandLinks().SmoothEdges(), Host().Tools().PaperColor)) return;
  ApplyToolChange();
  ImageListEdited();
  Host().SetSaveButton(true);
}
