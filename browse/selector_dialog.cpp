/*
 * Runs the file selector window: a folder list, boxes for location, drives and favourites, a file
 * type filter and a preview pane, with the differences between the selectors taken from twin_. The
 * constructor builds and wires the widgets but keeps the list disabled; the first show runs
 * FormShow, which loads filter and settings and lists the caller's folder. After that the
 * navigation handlers move TreeFileList1 and update LocationBox, while the file name goes through
 * FName. The handlers share Initializing, namingFile_ and DriveList. Closing goes through done,
 * which saves the settings and builds the results.
 */
#include "browse/selector_dialog.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "browse/dir_form.h"
#include "browse/favorites_editor.h"
#include "browse/list_view_steps.h"
#include "browse/search_form.h"
#include "browse/selector_names.h"
#include "browse/selector_preview.h"
#include "browse/tree_file_list.h"
#include "browse/zicon.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

// The drive box's entries after the drives: what each stands for and how it is shown.
struct DriveBoxToken {
  // Stored as the item's data, where a drive's entry holds its root path; ComboBox1Change acts on
  // this text and not on the caption.
  const char* token;
  const char* caption;
  int icon;
};
constexpr DriveBoxToken kDriveBoxTokens[] = {
    {"\\", "Root", 7}, {"..", "Up", 6}, {"My Documents", "My Documents", 46}, {"My Pictures", "My Pictures", 45}};

QString Q(const std::string& s) { return QString::fromStdString(s); }

QToolButton* ToolButton(QWidget* parent, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

// An edit that lies over a combo box's text area, leaving its drop-down button free.
class OverlayHolder : public QWidget {
 public:
  OverlayHolder(QWidget* parent, QComboBox* box, QLineEdit* edit) : QWidget(parent), edit_(edit) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(box, 0, 0);
    // Placed by hand, not by the layout: a width the edit was given must not become the least
    // width of the row, or the dialog could never be made narrower again.
    edit->setParent(this);
    edit->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The edit keeps its natural height and is centred; 20 pixels at the right stay free for the
    // drop-down button. In a holder 200 wide the edit is 180 wide, and below 20 the width is held
    // at 0.
    const int h = std::min(height(), edit_->sizeHint().height());
    edit_->setGeometry(0, (height() - h) / 2, std::max(0, width() - 20), h);
  }

 private:
  QLineEdit* edit_;
};

QWidget* Overlay(QWidget* parent, QComboBox* box, QLineEdit* edit) { return new OverlayHolder(parent, box, edit); }

QToolButton* StyledButton(QWidget* parent, QStyle::StandardPixmap icon, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setIcon(parent->style()->standardIcon(icon));
  // Not every style supplies each standard icon; the text keeps such a button recognisable.
  if (b->icon().isNull()) b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// The order of these calls matters. BuildComponents makes the widgets that the menu, the layout
// and the connections use, and Connect comes after the first values are set, so that setting them
// does not run the handlers.
TSelectorDialog::TSelectorDialog(const SelectorTwin& twin, QWidget* parent) : QDialog(parent), twin_(twin) {
  setWindowTitle(twin.caption);
  setSizeGripEnabled(true);
  resize(561, 379);
  BuildComponents();
  BuildPopupMenu();
  LayOut();
  Connect();
  PlugPreview();
  KeepControlsShown();
  // The list stays quiet until FormShow lists the caller's folder: the file type and the
  // settings set up before it would otherwise list the process's folder several times.
  TreeFileList1->setEnabled(false);

  QColor back = BackColor();
  QPalette headerPalette = Header->palette();
  headerPalette.setColor(QPalette::Button, back);
  Header->setPalette(headerPalette);
  QPalette gaugePalette = ProgressGauge->palette();
  gaugePalette.setColor(QPalette::Base, back);
  ProgressGauge->setPalette(gaugePalette);
}

TSelectorDialog::~TSelectorDialog() {
  Timer1->stop();
  // The children go after this body; the list's handlers must not reach the preview then.
  preview_ = nullptr;
}

// Without a main window, or when its memo colour is not valid, the dialog's own window colour is
// used.
QColor TSelectorDialog::BackColor() const {
  QColor colour = MainWindow() ? MainWindow()->Memo1Color() : QColor();
  return colour.isValid() ? colour : palette().color(QPalette::Window);
}

void TSelectorDialog::BuildComponents() {
  Label2 = new QLabel("&Location:", this);
  LocationBox = new QLineEdit(this);
  ComboBox2 = new QComboBox(this);
  SpeedButton2 = StyledButton(this, QStyle::SP_DirLinkIcon, "+", "Add to Favorite directory list");
  spSkinSpeedButton1 = StyledButton(this, QStyle::SP_FileDialogToParent, "Up", "Up one level");
  SplitBtnPanel = new QWidget(this);
  SplitVButton = ToolButton(SplitBtnPanel, "|", "Split screen Vertically");
  SplitHButton = ToolButton(SplitBtnPanel, "-", "Split screen Horizontally");
  for (QToolButton* b : {SplitVButton, SplitHButton}) b->setCheckable(true);
  auto* splitGroup = new QButtonGroup(SplitBtnPanel);  // group 101: one of the two is down
  splitGroup->addButton(SplitVButton);
  splitGroup->addButton(SplitHButton);
  Panel8 = new QWidget(this);
  TreeViewBtn =
      StyledButton(Panel8, QStyle::SP_FileDialogDetailedView, "Tree", "Change file list from normal view to tree view");
  NormViewBtn =
      StyledButton(Panel8, QStyle::SP_FileDialogListView, "List", "Change file list from tree view to normal view");
  NormViewBtn->setVisible(false);
  SpeedButton1 = StyledButton(this, QStyle::SP_TrashIcon, "Del", "Delete selected file");
  SpeedButton1->setEnabled(false);

  MainPanel = new QSplitter(Qt::Horizontal, this);
  MainPanel->setHandleWidth(4);
  // FileListPanel and ViewerPanel become panes of the splitter in the order they are created: the
  // list is pane 0 and the viewer pane 1. LayOut's setCollapsible calls count on this.
  FileListPanel = new QWidget(MainPanel);
  Panel4 = new QWidget(FileListPanel);
  Header = new QHeaderView(Qt::Horizontal, Panel4);
  // The model has no rows and serves just to give the header its six titles. The header stands
  // apart from the list, which reaches it through its Header pointer.
  auto* headerModel = new QStandardItemModel(0, 6, Header);
  headerModel->setHorizontalHeaderLabels({"Name", "Size", "Date", "Time", "Attr", ""});
  Header->setModel(headerModel);
  Header->setSectionResizeMode(QHeaderView::Interactive);
  Header->setStretchLastSection(true);
  Header->setFixedHeight(Header->fontMetrics().height() + 8);
  const int sectionWidths[6] = {42, 31, 34, 36, 25, 11};
  for (int s = 0; s < 6; ++s) Header->resizeSection(s, sectionWidths[s]);
  Panel4->setVisible(false);
  TreeFileList1 = new tspskintreefilelist(FileListPanel);
  TreeFileList1->SetFileMask("*.*");
  TreeFileList1->ListDetails = ldsDrives | ldsSystemDirectories | ldsDirectories | ldsFiles;
  TreeFileList1->SetTextCase(tcLowerCase);
  TreeFileList1->SetFileDetails(fdsName);
  TreeFileList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TreeFileList1->Header = Header;
  TreeFileList1->setContextMenuPolicy(Qt::CustomContextMenu);
  // A name typed before the folder was listed, or kept while another is listed, names
  // another file now.
  TreeFileList1->OnChange = [this] { UpdateDeleteButton(); };

  ViewerPanel = new QWidget(MainPanel);
  previewHost_ = new QWidget(ViewerPanel);
  previewHost_->setObjectName("PreviewHost");
  // A layout constructed with a widget installs itself there and belongs to it, so no pointer is
  // kept; it is fetched again through layout().
  new QVBoxLayout(previewHost_);
  previewHost_->layout()->setContentsMargins(0, 0, 0, 0);
  previewHost_->setAutoFillBackground(true);
  QPalette hostPalette = previewHost_->palette();
  hostPalette.setColor(QPalette::Window, BackColor());
  previewHost_->setPalette(hostPalette);
  // Reached with the Tab key only: Enter released on it is OK (the previews keep the focus
  // inside the pane).
  BitBtn7 = new QPushButton(ViewerPanel);
  BitBtn7->setFixedSize(1, 1);
  BitBtn7->setFlat(true);
  BitBtn7->setAutoDefault(false);
  ProgressPanel = new QWidget(ViewerPanel);
  Label1 = new QLabel(ProgressPanel);
  // Shown by the animation preview while it has frames to play.
  PlayBtn = StyledButton(ProgressPanel, QStyle::SP_MediaPlay, "Play", "");
  StopBtn = StyledButton(ProgressPanel, QStyle::SP_MediaStop, "Stop", "");
  PlayBtn->setVisible(false);
  StopBtn->setVisible(false);
  ProgressGauge = new QProgressBar(ProgressPanel);
  ProgressGauge->setVisible(false);
  GaugeBar1 = new QProgressBar(ViewerPanel);
  GaugeBar1->setVisible(false);
  // The host is made just for a selector with an option strip, which is why LayOut tests the
  // pointer before adding it.
  if (twin_.optionStrip) {
    optionStripHost_ = new QWidget(ViewerPanel);
    optionStripHost_->setObjectName("Panel3");
    new QVBoxLayout(optionStripHost_);
    optionStripHost_->layout()->setContentsMargins(0, 0, 0, 0);
  }

  Label3 = new QLabel("D&rives:", this);
  ComboBox1 = new QComboBox(this);
  CheckBox1 = new QCheckBox("&Show Drives in file list window", this);
  FnameLabel = new QLabel("&File Name:", this);
  FName = new QLineEdit(this);
  FilterLabel = new QLabel("File &Type:", this);
  FilterList = new QComboBox(this);
  FilterList->setMaxVisibleItems(5);
  FilterBox = new QLineEdit(this);
  SearchAll = StyledButton(this, QStyle::SP_FileDialogContentsView, "?", "Search Computer for Icon");
  ShowDetail = new QCheckBox("Show File &Details", this);
  Preview = new QCheckBox("Show &Preview", this);
  OkButton = new QPushButton("   OK    ", this);
  CancelButton = new QPushButton("Cancel", this);
  HelpButton = new QPushButton("Help", this);
  // Push buttons in a QDialog are auto-default, so a focused Cancel or Help would take the Enter
  // key. With that off, Enter goes to OkButton wherever the focus is among them.
  for (QPushButton* b : {OkButton, CancelButton, HelpButton}) b->setAutoDefault(false);
  OkButton->setDefault(true);
  Label2->setBuddy(LocationBox);
  Label3->setBuddy(ComboBox1);
  FnameLabel->setBuddy(FName);
  FilterLabel->setBuddy(FilterList);
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
}

void TSelectorDialog::BuildPopupMenu() {
  PopupMenu1 = new QMenu(this);
  Favorite1 = PopupMenu1->addMenu("Favorite Folders");
  AddtoFavoriteFolderlist1 = PopupMenu1->addAction("Add to Favorite Folder list");
  PopupMenu1->addSeparator();
  DeleteFile1 = PopupMenu1->addAction("Delete File");
  RenameFile1 = PopupMenu1->addAction("Rename File");
  RenameFile1->setVisible(false);
  CreateDirectoryFolder1 = PopupMenu1->addAction("Create Directory Folder");
  PopupMenu1->addSeparator();
  QMenu* listCase = PopupMenu1->addMenu("File List Display Text...");
  Normal1 = listCase->addAction("Normal");
  UpperCase1 = listCase->addAction("Upper Case");
  LowerCase1 = listCase->addAction("Lower Case");
  CapitalizedFirstLetter1 = listCase->addAction("Capitalized First Letter");
  QMenu* nameCase = PopupMenu1->addMenu("File Name Text...");
  Normal2 = nameCase->addAction("Normal");
  UpperCase2 = nameCase->addAction("Upper Case");
  LowerCase2 = nameCase->addAction("Lower Case");
  // A stored case outside the menu's range checks no item, so a group may have none checked.
  listCaseGroup_ = new QActionGroup(this);
  nameCaseGroup_ = new QActionGroup(this);
  for (QActionGroup* g : {listCaseGroup_, nameCaseGroup_})
    g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  // The order in which the actions join the group has no effect on the menu; the case number
  // behind each action is set in Connect.
  for (QAction* a : {LowerCase1, UpperCase1, CapitalizedFirstLetter1, Normal1}) {
    a->setCheckable(true);
    listCaseGroup_->addAction(a);
  }
  for (QAction* a : {LowerCase2, UpperCase2, Normal2}) {
    a->setCheckable(true);
    nameCaseGroup_->addAction(a);
  }
  Normal1->setChecked(true);
  Normal2->setChecked(true);
  PopupMenu1->addSeparator();
  ShowPreview1 = PopupMenu1->addAction("Show Preview");
  ShowPreview1->setCheckable(true);
  // ActualSize1 is made just for selectors that have this item, so code that uses it has to allow
  // for its absence.
  if (twin_.actualSizeItem) {
    ActualSize1 = PopupMenu1->addAction("Display Icon Preview Actual Size");
    ActualSize1->setCheckable(true);
  }
}

void TSelectorDialog::LayOut() {
  auto* buttonsRow = new QHBoxLayout(SplitBtnPanel);
  buttonsRow->setContentsMargins(0, 0, 0, 0);
  buttonsRow->addWidget(SplitVButton);
  buttonsRow->addWidget(SplitHButton);
  auto* viewRow = new QHBoxLayout(Panel8);
  viewRow->setContentsMargins(0, 0, 0, 0);
  viewRow->addWidget(TreeViewBtn);
  viewRow->addWidget(NormViewBtn);
  auto* top = new QHBoxLayout;
  top->addWidget(Label2);
  // LocationBox covers the text area of ComboBox2, so one row takes a typed folder and also drops
  // down the favourites. FilterBox lies over FilterList in the same way.
  top->addWidget(Overlay(this, ComboBox2, LocationBox), 1);
  top->addWidget(SpeedButton2);
  top->addWidget(spSkinSpeedButton1);
  top->addWidget(SplitBtnPanel);
  top->addWidget(Panel8);
  top->addWidget(SpeedButton1);

  auto* headerRow = new QVBoxLayout(Panel4);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->addWidget(Header);
  auto* listColumn = new QVBoxLayout(FileListPanel);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);
  listColumn->addWidget(Panel4);
  listColumn->addWidget(TreeFileList1, 1);

  auto* progressRow = new QHBoxLayout(ProgressPanel);
  progressRow->setContentsMargins(0, 0, 0, 0);
  progressRow->addWidget(Label1, 1);
  progressRow->addWidget(PlayBtn);
  progressRow->addWidget(StopBtn);
  progressRow->addWidget(ProgressGauge, 1);
  auto* pane = new QVBoxLayout(ViewerPanel);
  pane->setContentsMargins(0, 0, 0, 0);
  pane->addWidget(previewHost_, 1);
  pane->addWidget(BitBtn7);
  pane->addWidget(ProgressPanel);
  pane->addWidget(GaugeBar1);
  if (optionStripHost_) pane->addWidget(optionStripHost_);
  // Neither the list nor the preview with its format tabs can be dragged out of sight.
  MainPanel->setCollapsible(0, false);
  MainPanel->setCollapsible(1, false);
  // Both start hidden; FormShow shows them according to the Preview box once the settings are
  // loaded.
  ViewerPanel->setVisible(false);
  SplitBtnPanel->setVisible(false);

  auto* fields = new QGridLayout;
  fields->addWidget(Label3, 0, 0);
  fields->addWidget(ComboBox1, 0, 1, 1, 2);
  fields->addWidget(CheckBox1, 0, 3);
  fields->addWidget(FnameLabel, 1, 0);
  fields->addWidget(FName, 1, 1, 1, 2);
  fields->addWidget(ShowDetail, 1, 3);
  fields->addWidget(FilterLabel, 2, 0);
  fields->addWidget(Overlay(this, FilterList, FilterBox), 2, 1);
  fields->addWidget(SearchAll, 2, 2);
  fields->addWidget(Preview, 2, 3);
  fields->setColumnStretch(1, 1);
  auto* buttons = new QVBoxLayout;  // Panel5
  for (QPushButton* b : {OkButton, CancelButton, HelpButton}) buttons->addWidget(b);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(fields, 1);
  bottom->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(MainPanel, 1);
  layout->addLayout(bottom);
}

void TSelectorDialog::Connect() {
  connect(OkButton, &QPushButton::clicked, this, &TSelectorDialog::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &TSelectorDialog::CancelButtonClick);
  connect(HelpButton, &QPushButton::clicked, this, &TSelectorDialog::HelpButtonClick);
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, &TSelectorDialog::spSkinSpeedButton1Click);
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  // currentIndexChanged also fires when the program changes the box, so code that refills the
  // favourites must block its signals, as ClearFavorites and SpeedButton2Click do. activated
  // reports the user's choice alone.
  if (twin_.favoritesOnEveryChange)
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  else
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(SpeedButton2, &QToolButton::clicked, this, &TSelectorDialog::SpeedButton2Click);
  connect(AddtoFavoriteFolderlist1, &QAction::triggered, this, &TSelectorDialog::AddtoFavoriteFolderlist1Click);
  // The lambda drops the clicked item that the signal passes; the handlers ask the list for its
  // current row instead.
  connect(TreeFileList1, &QListWidget::itemClicked, this, [this] { TreeFileList1ListBoxClick(); });
  connect(TreeFileList1, &QListWidget::itemDoubleClicked, this, [this] { TreeFileList1DblClick(); });
  connect(TreeFileList1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(TreeFileList1->viewport()->mapToGlobal(at));
  });
  connect(SearchAll, &QToolButton::clicked, this, &TSelectorDialog::SearchAllClick);
  connect(FilterList, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The item's data is the whole filter entry, not just the description shown. An index of -1,
    // meaning no entry is selected, leaves the filter as it is.
    if (index >= 0) SetFilterText(FilterList->itemData(index).toString().toStdString());
  });
  // textChanged also fires for setText. FilterListChange relies on this: it puts the masks into
  // FilterBox, and FilterBoxChange passes them on to the list.
  connect(FilterBox, &QLineEdit::textChanged, this, [this] { FilterBoxChange(); });
  connect(FName, &QLineEdit::textChanged, this, [this] { FNameChange(); });
  connect(SpeedButton1, &QToolButton::clicked, this, &TSelectorDialog::SpeedButton1Click);
  connect(DeleteFile1, &QAction::triggered, this, &TSelectorDialog::SpeedButton1Click);
  connect(CreateDirectoryFolder1, &QAction::triggered, this, &TSelectorDialog::CreateDirectoryFolder1Click);
  connect(TreeViewBtn, &QToolButton::clicked, this, &TSelectorDialog::TreeViewBtnClick);
  connect(NormViewBtn, &QToolButton::clicked, this, &TSelectorDialog::NormViewBtnClick);
  // clicked, unlike toggled, is not sent when the program sets the box, so restoring a check mark
  // does not run the handler. The Preview and ShowDetail boxes are connected the same way.
  connect(CheckBox1, &QCheckBox::clicked, this, &TSelectorDialog::CheckBox1Click);
  connect(SplitVButton, &QToolButton::clicked, this, &TSelectorDialog::SplitVButtonClick);
  connect(SplitHButton, &QToolButton::clicked, this, &TSelectorDialog::SplitHButtonClick);
  connect(Preview, &QCheckBox::clicked, this, &TSelectorDialog::PreviewClick);
  connect(ShowPreview1, &QAction::triggered, this, &TSelectorDialog::ShowPreview1Click);
  connect(ShowDetail, &QCheckBox::clicked, this, &TSelectorDialog::ShowDetailClick);
  connect(Header, &QHeaderView::sectionResized, this,
          [this](int section, int, int width) { HeaderSized(section, width); });
  // The numbers are case codes and follow neither the menu order nor the order of the name cases
  // below, where 2 is Normal. FNameChange uses those same name codes.
  const std::pair<QAction*, int> listCases[] = {
      {LowerCase1, 0}, {UpperCase1, 1}, {CapitalizedFirstLetter1, 2}, {Normal1, 3}};
  for (auto [action, item] : listCases)
    connect(action, &QAction::triggered, this, [this, item = item] { SetListTextCase(item); });
  const std::pair<QAction*, int> nameCases[] = {{LowerCase2, 0}, {UpperCase2, 1}, {Normal2, 2}};
  for (auto [action, item] : nameCases)
    connect(action, &QAction::triggered, this, [this, item = item] { SetNameCase(item); });
  // These three need events that have no signal of the right kind: leaving a box for whatever
  // reason, and a key released on BitBtn7. eventFilter handles them.
  LocationBox->installEventFilter(this);
  FilterBox->installEventFilter(this);
  BitBtn7->installEventFilter(this);
}

// ---- showing and closing -------------------------------------------------------------------

void TSelectorDialog::showEvent(QShowEvent* event) {
  // The set-up runs at the first show only; hiding the dialog and showing it again keeps the
  // folder and the choices.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QDialog::showEvent(event);
}

void TSelectorDialog::FormShow() {
  // Applies the layout at once, so the widgets have their sizes before the settings are loaded.
  if (layout()) layout()->activate();
  // The first item added to an empty combo box becomes current and would apply its filter in the
  // middle of the fill. With signals blocked and the index put back to -1, setCurrentIndex(0)
  // below is a real change and runs SetFilterText once.
  FilterList->blockSignals(true);
  FilterList->clear();
  for (const std::string& entry : SplitSelectorFilter(Filter)) {
    std::string description, masks, ext;
    SplitBarText(entry, description, masks, ext);
    FilterList->addItem(Q(description), Q(entry));
  }
  Filter.clear();
  FilterList->setCurrentIndex(-1);
  FilterList->blockSignals(false);
  if (FilterList->count() > 0) FilterList->setCurrentIndex(0);

  LoadBrowserSettings();
  TreeFileList1->setSelectionMode(MultiSelect ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
  SplitBtnPanel->setVisible(Preview->isChecked());
  ViewerPanel->setVisible(Preview->isChecked());
  SplitVButton->setChecked(SplitVertical);
  SplitHButton->setChecked(!SplitVertical);

  ComboBox1->clear();
  // Static, so the provider is made once and shared by later selectors.
  static QFileIconProvider provider;
  for (const DriveInfo& d : TreeFileList1->Drives)
    ComboBox1->addItem(provider.icon(QFileInfo(Q(d.root))), Q(d.root), Q(d.root));
  for (const DriveBoxToken& t : kDriveBoxTokens) ComboBox1->addItem(ZIcon(t.icon), t.caption, t.token);
  ComboBox1->setCurrentIndex(0);
  // While Initializing is set, ComboBox1Change does nothing and FilterListChange leaves the name
  // box alone, so the first file type does not change the extension of a name the caller proposed.
  Initializing = false;

  LocationBox->setText(Q(InitialDir));
  // filterText_ was set by selecting the first file type above, so this step has to come after the
  // filter list is filled.
  std::string masks = SelectorEntryMasks(filterText_);
  TreeFileList1->setEnabled(true);
  TreeFileList1->Refresh(masks, InitialDir);
  if (twin_.locationShowsListedFolder) LocationBox->setText(Q(TreeFileList1->Directory()));
}

// accept and reject both end in done, so settings are saved and results built after a cancel as
// well. Both steps come before QDialog::done, which hides the window and reports the result.
void TSelectorDialog::done(int result) {
  if (twin_.settingsBeforeResult) {
    SaveBrowserSettings();
    BuildResults();
  } else {
    BuildResults();
    SaveBrowserSettings();
  }
  QDialog::done(result);
}

bool TSelectorDialog::FileTypeBoxHasFocus() const { return FilterList->hasFocus(); }

// Enter in a field clicks the default button without moving the focus, so the focus tells where
// Enter was pressed. In the list it does nothing here, in the file type box it moves on to the
// list, and in the location box it applies the typed folder. From elsewhere it is a real OK.
void TSelectorDialog::OkButtonClick() {
  if (TreeFileList1->hasFocus()) return;
  if (FileTypeBoxHasFocus()) {
    TreeFileList1->setFocus();
    return;
  }
  if (LocationBox->hasFocus()) {
    if (LocationBoxExit()) TreeFileList1->setFocus();
    return;
  }
  // OK needs a name and a list that is not empty; otherwise the dialog beeps and stays open.
  if (FName->text().isEmpty() || TreeFileList1->ItemCount() == 0) {
    WarningBeep();
    return;
  }
  if (twin_.nameBoxKeepsFileNameOnly && !NameFolderExists()) return;
  accept();
}

void TSelectorDialog::CancelButtonClick() {
  if (FileTypeBoxHasFocus()) return;
  reject();
}

void TSelectorDialog::keyPressEvent(QKeyEvent* event) {
  // Escape is taken here because QDialog would reject at once. CancelButtonClick can refuse, as it
  // does while the file type box has the focus. Escape with a modifier key goes to QDialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // While a preview is built, Escape stops it and the dialog stays.
    if (ProgressGauge->isVisible() && !FileTypeBoxHasFocus()) {
      StopListing = true;
      return;
    }
    // The preview object has a gauge and a stop flag of its own, apart from the dialog's.
    if (preview_ && preview_->ProgressGauge->isVisible() && !FileTypeBoxHasFocus()) {
      preview_->StopListing = true;
      return;
    }
    CancelButtonClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TSelectorDialog::HelpButtonClick() { ShowHelpContext(twin_.helpTopic); }

bool TSelectorDialog::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  // A LayoutRequest comes when the size needs of a child have changed. The base class handles it
  // first, so KeepControlsShown works with the new layout.
  if (event->type() == QEvent::LayoutRequest) KeepControlsShown();
  return handled;
}

bool TSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LocationBox && event->type() == QEvent::FocusOut) {
    auto* focus = static_cast<QFocusEvent*>(event);
    // Opening a popup menu or switching to another window is not leaving the box; checking then
    // would raise an error message about a half-typed folder.
    if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason) LocationBoxExit();
  } else if (watched == FilterBox && event->type() == QEvent::FocusOut) {
    FilterBoxExit();
  } else if (watched == BitBtn7 && event->type() == QEvent::KeyRelease) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) OkButtonClick();
  }
  // The filter watches without consuming, so the boxes and the button still get their own focus
  // and key handling.
  return QDialog::eventFilter(watched, event);
}

int TSelectorDialog::RunChild(QDialog& dialog) { return RunChildDialog ? RunChildDialog(dialog) : dialog.exec(); }

// ---- location, drives, favourites ------------------------------------------------------------

bool TSelectorDialog::LocationBoxExit() {
  tspskintreefilelist* list = TreeFileList1;
  std::string text = LocationBox->text().toStdString();
  // Nothing typed, or the folder already listed: there is nothing to do, and true lets
  // OkButtonClick move on to the list.
  if (text.empty() || text == list->Directory()) return true;
  std::string mask, folder = text;
  if (HasWildcards(text)) {
    mask = SelectorFileNamePart(text);
    folder = ExtractFolder(text);
  }
  // A result other than 0 means the folder could not be listed. The focus goes back to the box,
  // and false stops OkButtonClick from moving it to the list.
  if (list->Refresh(mask, folder) != 0) {
    AlertMessage("Invalid Location",
                 folder + " " + "is not a valid location!\rA location must point to an existing DOS directory.");
    LocationBox->setFocus();
    return false;
  }
  // A wildcard text stays in the box as typed; the folder it named is listed.
  if (!mask.empty()) {
    // A typed mask belongs to no entry of the file type box, so the selection is cleared and
    // SetFilterText takes the mask in place of an entry.
    FilterList->blockSignals(true);
    FilterList->setCurrentIndex(-1);
    FilterList->blockSignals(false);
    SetFilterText(mask);
  } else {
    LocationBox->setText(Q(list->Directory()));
  }
  return true;
}

void TSelectorDialog::spSkinSpeedButton1Click() {
  TreeFileList1->SetDirectory("..");
  // The list works out what ".." means, so the box takes the resulting folder from it.
  LocationBox->setText(Q(TreeFileList1->Directory()));
}

// The result indexes both Drives and DriveList, which hold a drive and its remembered folder at
// the same position. It is -1 for an unknown root or a drive beyond the size of DriveList, so
// callers test it before indexing.
int TSelectorDialog::DriveSlot(const std::string& folder) const {
  std::string root = DriveRootOf(folder, TreeFileList1->Drives);
  const std::vector<DriveInfo>& drives = TreeFileList1->Drives;
  for (size_t n = 0; n < drives.size() && n < DriveList.size(); ++n)
    if (drives[n].root == root) return static_cast<int>(n);
  return -1;
}

void TSelectorDialog::ComboBox1Change() {
  if (Initializing || ComboBox1->currentIndex() < 0) return;
  tspskintreefilelist* list = TreeFileList1;
  std::string t = ComboBox1->currentData().toString().toStdString();
  // The tree is built again from level 0, so "Up" and "Root" are turned into real folders before
  // the list moves. From "/data/pics", "Up" gives the folder part of that path; if nothing is
  // left, "/" is used.
  if (list->TreeView) {
    list->ClearItems();
    list->TreeLevel = 0;
    if (t == "..") t = ExtractFolder(list->Directory());
    if (t == "\\") t = DriveRootOf(list->Directory(), list->Drives);
    if (t.empty()) t = "/";
  }
  if (t == "My Documents") {
    t = UserDocumentsFolder();
  } else if (t == "My Pictures") {
    t = UserPicturesFolder();
  } else if (t != ".." && t != "\\" && DriveRootOf(t, list->Drives) != DriveRootOf(list->Directory(), list->Drives)) {
    // Changing to another drive returns to the folder last opened there. If "/media/usb" is chosen
    // and "/media/usb/icons" was remembered, the latter is listed, provided that it still exists
    // and still lies on that drive; otherwise the root is listed.
    int slot = DriveSlot(t);
    std::string remembered = slot >= 0 ? DriveList[slot] : std::string();
    // The mounts may be listed in another order than when the folder was remembered.
    if (!remembered.empty() && FolderExists(remembered) && DriveRootOf(remembered, list->Drives) == t) t = remembered;
  }
  list->SetDirectory(t);
  LocationBox->setText(Q(list->Directory()));
  // The rebuild comes after SetDirectory, because the tree has to start from the new folder.
  if (list->TreeView) list->RebuildTree();
}

void TSelectorDialog::OpenFolderOfFavorite(std::string entry) {
  // The folder follows the last bar: "Icons|/data/icons" gives "/data/icons". An entry without a
  // bar is itself the folder. A folder that no longer exists is passed over, and the list stays
  // where it is.
  size_t bar = entry.rfind('|');
  std::string folder = bar == std::string::npos ? entry : entry.substr(bar + 1);
  if (folder.empty() || !FolderExists(folder)) return;
  tspskintreefilelist* list = TreeFileList1;
  if (list->TreeView) {
    list->ClearItems();
    list->TreeLevel = 0;
  }
  list->SetDirectory(folder);
  if (list->TreeView) list->RebuildTree();
  LocationBox->setText(Q(folder));
}

void TSelectorDialog::ComboBox2Change() {
  int index = ComboBox2->currentIndex();
  if (index < 0) return;  // nothing chosen: the list stays where it is
  OpenFolderOfFavorite(ComboBox2->itemData(index).toString().toStdString());
}

void TSelectorDialog::Favorite1Click(int tag) {
  // The tag is the row of the favourite in ComboBox2, which holds the full entry; a menu item
  // itself shows just the caption.
  if (tag < 0 || tag >= ComboBox2->count()) return;
  OpenFolderOfFavorite(ComboBox2->itemData(tag).toString().toStdString());
}

// Adds the favourite to the box and to the menu together. tag must be the row that the entry gets
// in ComboBox2, since the menu item finds its folder by that row.
void TSelectorDialog::AddFavorite(const std::string& entry, int tag) {
  ComboBox2->addItem(Q(FavoriteCaption(entry)).toUpper(), Q(entry));
  QAction* item = Favorite1->addAction(Q(FavoriteCaption(entry)));
  connect(item, &QAction::triggered, this, [this, tag] { Favorite1Click(tag); });
}

void TSelectorDialog::ClearFavorites() {
  // Clearing the menu also deletes the actions it owns, and their connections with them. Box and
  // menu are emptied together to keep the tags valid.
  Favorite1->clear();
  ComboBox2->blockSignals(true);
  ComboBox2->clear();
  ComboBox2->blockSignals(false);
}

void TSelectorDialog::AddtoFavoriteFolderlist1Click() {
  const std::string& dir = TreeFileList1->Directory();
  // "/data/icons" becomes the entry "icons|/data/icons". The count is taken before the item is
  // added, so it equals the new row.
  AddFavorite(SelectorFileNamePart(dir) + "|" + dir, ComboBox2->count());
  std::vector<std::string> entries;
  // The stored list is written anew as a whole from the box, whose item data holds the entries in
  // order.
  for (int i = 0; i < ComboBox2->count(); ++i) entries.push_back(ComboBox2->itemData(i).toString().toStdString());
  try {
    RegIniFile ini(kSettingsKey);
    WriteFavorites(ini, entries);
    ini.Flush();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TSelectorDialog::SpeedButton2Click() {
  if (RunFavoritesEditor)
    RunFavoritesEditor();
  else
    EditFavoriteFolders(2);
  // The editor works on the stored list, so box and menu are emptied and filled again from the
  // settings, with tags counting from 0.
  ClearFavorites();
  BrowserSettings stored;
  ::LoadBrowserSettings(stored, twin_.kind);
  // A count of 0 leaves both empty here, unlike the first showing.
  if (stored.FavoriteMenu.empty()) return;
  // The first item added becomes current; in a selector that reacts to each index change this
  // would open that favourite's folder.
  ComboBox2->blockSignals(true);
  for (size_t n = 0; n < stored.Favorites.size(); ++n) AddFavorite(stored.Favorites[n], static_cast<int>(n));
  ComboBox2->blockSignals(false);
}

// ---- the list ------------------------------------------------------------------------------

void TSelectorDialog::TreeFileList1ListBoxClick() {
  tspskintreefilelist* list = TreeFileList1;
  int index = list->currentRow();
  if (index < 0) return;
  // A row's kind comes from a different call in tree view. 'H' is a file; clicks on drives and
  // folders do not touch the name box.
  char kind = list->TreeView ? list->GetTreeKind(index) : list->GetItemKind(index);
  if (kind != 'H') return;
  QString path = Q(list->GetItemPath(index));
  // A handler set in OnFileClicked takes the place of the plain fill and gets the full path.
  if (OnFileClicked)
    OnFileClicked(path);
  else
    FillNameFromClick(path);
}

void TSelectorDialog::FillNameFromClick(const QString& path) { FName->setText(path); }

void TSelectorDialog::TreeFileList1DblClick() {
  tspskintreefilelist* list = TreeFileList1;
  int index = list->currentRow();
  if (index < 0) return;
  char kind = list->TreeView ? list->GetTreeKind(index) : list->GetItemKind(index);
  // In tree view a drive's row is recognised by its item kind, which here takes precedence over
  // the tree kind.
  if (list->TreeView && list->GetItemKind(index) == 'D') kind = 'D';
  std::string path = list->GetItemPath(index);
  // Painting is off while the list is changed. Each way out, the early returns included, must
  // switch it on again, or the list would stay frozen.
  list->setUpdatesEnabled(false);
  if (kind == 'H') {
    // The full path: the process's folder does not follow the list, so a bare name would
    // name a file somewhere else.
    if (twin_.nameBoxKeepsFileNameOnly) LocationBox->setText(Q(ExtractFolder(path)));
    FName->setText(Q(path));
    list->setUpdatesEnabled(true);
    // Accepts directly, because OkButtonClick does nothing while the list has the focus, as it has
    // after a double click.
    accept();
    return;
  }
  if (kind == 'D') {
    std::string root = path;
    if (list->TreeView) {
      list->ClearItems();
      list->TreeLevel = 0;
    }
    // As in ComboBox1Change, opening another drive goes back to the folder remembered for it, if
    // that folder still lies there; opening the current drive goes to its root.
    if (DriveRootOf(root, list->Drives) != DriveRootOf(list->Directory(), list->Drives)) {
      int slot = DriveSlot(root);
      std::string remembered = slot >= 0 ? DriveList[slot] : std::string();
      if (!remembered.empty() && FolderExists(remembered) && DriveRootOf(remembered, list->Drives) == root)
        root = remembered;
    }
    list->SetDirectory(root);
    LocationBox->setText(Q(twin_.locationShowsListedFolder ? list->Directory() : root));
  } else if (kind == 'E' || kind == 'F' || kind == 'G') {
    // The folder opened becomes the remembered one for its drive, which ComboBox1Change and the
    // drive branch above use later. Paths that do not start with "/" are not stored.
    if (!path.empty() && path[0] == '/') {
      int slot = DriveSlot(path);
      if (slot >= 0) DriveList[slot] = path;
    }
    // A folder without read permission is named instead of being passed over in silence.
    if (kind == 'G' && !path.empty()) {
      if (const int error = ReadError(path)) {
        list->setUpdatesEnabled(true);
        AlertMessage("Folder Not Read", CannotReadText(path, error));
        return;
      }
    }
    // The entries of the opened folder go one level below its own row: a folder at level 2 sets 3.
    // This must be set before SetDirectory lists them.
    if (list->TreeView && kind == 'G') list->TreeLevel = list->GetItemLevel(index) + 1;
    if (!path.empty()) {
      list->SetDirectory(path);
      LocationBox->setText(Q(list->Directory()));
      // With multiple selection in tree view the current row moves on by one; the test keeps it
      // within the list when the folder is the last row.
      if (list->TreeView && MultiSelect && index + 1 < list->ItemCount()) list->setCurrentRow(index + 1);
    }
  }
  list->setUpdatesEnabled(true);
}

void TSelectorDialog::SearchAllClick() {
  TSearchform form(this);
  for (int i = 0; i < ComboBox1->count(); ++i) {
    QString token = ComboBox1->itemData(i).toString();
    // "Root" and "Up" depend on the folder listed here and mean nothing as a start for a search;
    // drives, My Documents and My Pictures are passed on.
    if (token != "\\" && token != "..") form.ComboBox1->addItem(token);
  }
  tspskintreefilelist* list = TreeFileList1;
  if (RunChild(form) == QDialog::Accepted) {
    if (twin_.handleMessagesAfterSearch) QApplication::processEvents();
    list->SetDirectory(DriveRootOf(list->Directory(), list->Drives));
    // SearchMode has to be set before Refresh, which then searches the subfolders as well,
    // starting from the folder given in the form.
    list->SearchMode = smsSubDirectories;
    std::string folder = form.Edit2->text().toStdString();
    if (list->Refresh(form.Edit1->text().toStdString(), folder) != 0)
      AlertMessage("Invalid Location",
                   folder + " " + "is not a valid location!\rA location must point to an existing DOS directory.");
    LocationBox->setText(Q(list->Directory()));
  }
  // Reached after a search, a failed one and a cancel alike, so that later listings show one
  // folder again.
  list->SearchMode = smsNormal;
}

void TSelectorDialog::SetFilterText(const std::string& text) {
  // filterText_ is stored first because FilterListChange reads it. File types and typed location
  // masks both come through here.
  filterText_ = text;
  FilterListChange();
}

void TSelectorDialog::FilterListChange() {
  std::string description, masks, ext;
  SplitBarText(filterText_, description, masks, ext);
  // Changing this text also sets the list's mask, through FilterBoxChange. The steps after it are
  // for selectors in which the file type renames the file.
  FilterBox->setText(Q(masks));
  if (!twin_.fileTypeRenamesName) return;
  // A name already in the box gets the new type's extension, but not during the set-up, when it is
  // the caller's proposal. ExtensionChosen is told in both cases.
  if (!Initializing && !FName->text().isEmpty())
    FName->setText(Q(SelectorChangeExtension(FName->text().toStdString(), ext)));
  ExtensionChosen(ext);
}

void TSelectorDialog::FilterBoxChange() {
  std::string masks = FilterBox->text().toStdString();
  // An emptied box keeps the last mask, so clearing it to type another does not list the folder
  // again.
  if (!masks.empty()) TreeFileList1->SetFileMask(masks);
}

void TSelectorDialog::FilterBoxExit() {
  // The typed masks are applied as they are typed; leaving the box only catches up with a
  // change the list refused while it was quiet.
  std::string masks = FilterBox->text().toStdString();
  if (!masks.empty() && masks != TreeFileList1->FileMask()) TreeFileList1->SetFileMask(masks);
}

std::string TSelectorDialog::NameBoxPath() const { return PathOfName(FName->text().toStdString()); }

// An empty name stays empty, which lets callers tell "no name" from a path. With "/data" listed,
// "sub/a.ico" becomes "/data/sub/a.ico".
std::string TSelectorDialog::PathOfName(const std::string& name) const {
  // A relative name, with folders or without, starts at the listed folder: the process's
  // folder does not follow the list.
  if (name.empty() || name[0] == '/') return name;
  return JoinPath(TreeFileList1->Directory(), name);
}

bool TSelectorDialog::NameFolderExists() {
  const std::string name = FName->text().toStdString();
  // A bare name goes into a folder already on show, so only names with a "/" are checked.
  if (name.find('/') == std::string::npos) return true;
  // The Save selector joins a relative name to the location shown, as its result will.
  std::string location = LocationBox->text().toStdString();
  if (location.empty()) location = TreeFileList1->Directory();
  const std::string path = name[0] == '/' ? name : JoinPath(location, name);
  const std::string folder = fs::path(path).parent_path().string();
  // The error_code form of is_directory does not throw; a path that cannot be examined counts as
  // no folder and brings the message.
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return true;
  AlertMessage("Invalid Location",
               folder + " " + "is not a valid location!\rA location must point to an existing DOS directory.");
  FName->setFocus();
  return false;
}

void TSelectorDialog::UpdateDeleteButton() { UpdateDeleteButton(FName->text().toStdString()); }

void TSelectorDialog::UpdateDeleteButton(const std::string& name) {
  // Without AllowDelete the button keeps the disabled state it was created with.
  if (!AllowDelete) return;
  std::error_code ec;
  std::string path = PathOfName(name);
  // Folders and missing names do not enable the button. With ec passed in, a path that cannot be
  // examined gives false and no exception.
  SpeedButton1->setEnabled(!path.empty() && fs::is_regular_file(path, ec));
}

void TSelectorDialog::FNameChange() {
  // The handler changes the text of the box it listens to, and ExtensionChosen may lead to a
  // change as well; the flag stops those changes from starting it again.
  if (namingFile_) return;
  namingFile_ = true;
  // isModified is true after typing and false after setText, so it has to be read before the code
  // below can change the box.
  const bool typed = FName->isModified();
  std::string text = FName->text().toStdString();
  // A text starting with "*" is a mask and not a file name; it is handled as empty, which clears
  // the box.
  if (!text.empty() && text[0] == '*') text.clear();
  // The tab respells the extension in the box; the name keeps the spelling it came with.
  if (twin_.nameBoxKeepsFileNameOnly) ExtensionChosen(SelectorExtension(text));
  UpdateDeleteButton(text);
  int caseItem = UpperCase2->isChecked() ? 1 : LowerCase2->isChecked() ? 0 : 2;
  text = SelectorNameInCase(text, caseItem);
  // A path the program puts in the box (a clicked file, the caller's proposal) is cut to its
  // name; a typed one is kept whole, or every "/" typed would empty the box. A new extension
  // alone (a file type or tab chosen) is no new path.
  const bool extensionOnly =
      !shownName_.empty() && SelectorChangeExtension(shownName_, SelectorExtension(text)) == text;
  // When the program sets "/data/pic.bmp", the box shows "pic.bmp". A typed "sub/pic.bmp" is kept,
  // and so is "sub/pic.PNG" set by a tab afterwards, because it differs from shownName_ in the
  // extension alone.
  if (twin_.nameBoxKeepsFileNameOnly && !typed && !extensionOnly) text = SelectorFileNamePart(text);
  if (Q(text) != FName->text()) {
    // setText moves the cursor to the end. The old position is put back so that typing in the
    // middle of a name can go on, limited to the length of a text that became shorter.
    int cursor = FName->cursorPosition();
    FName->setText(Q(text));
    FName->setCursorPosition(std::min<int>(cursor, static_cast<int>(FName->text().size())));
  }
  // Kept for the next change, whose text is compared with it to find out whether just the
  // extension differs.
  shownName_ = text;
  namingFile_ = false;
}

void TSelectorDialog::Relist() { ListAgain(*TreeFileList1); }

void TSelectorDialog::SpeedButton1Click() {
  std::string path = NameBoxPath();
  std::error_code ec;
  // The file is tested again here because the menu item also leads to this handler, whatever the
  // state of the button. Folders are not deleted.
  if (path.empty() || !fs::is_regular_file(path, ec)) return;
  if (!AskYesNo("Delete File",
                "Are you sure that you want to delete" + std::string("\r") + FName->text().toStdString() + "?"))
    return;
  // remove returns false without an error code when the file has gone in the meantime; the fixed
  // text is for that case.
  if (!fs::remove(path, ec) || ec) {
    AlertMessage("Delete File", path + "\r\r" + (ec ? ec.message() : std::string("The file could not be deleted.")));
    return;
  }
  Relist();
  // Clearing the box runs FNameChange, which disables the delete button where deleting is allowed.
  FName->clear();
}

void TSelectorDialog::CreateDirectoryFolder1Click() {
  TDirForm form(this);
  // The folder alone, ending in "/": a location typed with its mask keeps the mask in the
  // box, and a name typed after the folder makes a folder inside it.
  std::string start = LocationBox->text().toStdString();
  if (HasWildcards(start)) start = ExtractFolder(start);
  if (!start.empty() && start.back() != '/') start += '/';
  form.Edit1->setText(Q(start));
  if (RunChild(form) != QDialog::Accepted) return;
  std::string folder = form.Edit1->text().toStdString();
  if (folder.empty()) return;
  // A relative name is resolved against the listed folder, as file names are. If the folder exists
  // already, the command ends without a message.
  folder = ResolveFolder(TreeFileList1->Directory(), folder);
  if (FolderExists(folder)) return;
  // ForceFolder can fail by setting the code or by throwing EInOutError; both end up in code, so
  // one message covers them.
  int32_t code = 0;
  try {
    ForceFolder(folder, code);
  } catch (const EInOutError& e) {
    code = e.ErrorCode;
  }
  if (code != 0)
    AlertMessage(MainWindow() ? MainWindow()->AppTitle() : "Tessarine",
                 std::string("Unable to create directory.") + "\r\r" + IoErrorMessage(code));
}

void TSelectorDialog::TreeViewBtnClick() {
  tspskintreefilelist* list = TreeFileList1;
  list->setUpdatesEnabled(false);
  // The rows of the normal view are removed before the mode changes, and the level is put back to
  // 0 before RebuildTree runs. The two view buttons replace each other, so the one shown is the
  // view that can be switched to.
  list->ClearItems();
  list->TreeView = true;
  NormViewBtn->setVisible(true);
  TreeViewBtn->setVisible(false);
  list->TreeLevel = 0;
  list->RebuildTree();
  list->setUpdatesEnabled(true);
}

void TSelectorDialog::NormViewBtnClick() {
  ShowNormalView(*TreeFileList1);
  TreeViewBtn->setVisible(true);
  NormViewBtn->setVisible(false);
}

// clicked comes after the box has changed, so isChecked is already the new state.
void TSelectorDialog::CheckBox1Click() { ShowDriveEntries(*TreeFileList1, CheckBox1->isChecked()); }
