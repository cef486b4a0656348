// The main window's frame: its menus, the upper buttons, the tool box and the handlers of
// the commands that only change the frame.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "common/desktop_opener.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "platform/registry.h"
#include "shell/about_box.h"
#include "shell/cool_bar.h"
#include "shell/document_window.h"
#include "shell/main_form.h"
#include "shell/mru_file_list.h"
#include "shell/screen_cursors.h"
#include "shell/smtp_form.h"
#include "shell/tip_form.h"
#include "shell/tool_box.h"
#include "shell/upper_button_glyphs.h"
#include "shell/wzd_popup_form.h"

namespace {

// Document windows' title bars measure their title (to shorten it with "...") at every step of
// their geometry and on every other window's activation; full text shaping of the title made
// that most of opening a document. Titles are file names, drawn in one line without ligatures,
// so their font takes glyphs as they come, except in scripts that need shaping to be read.
// Only the title bars' own font is changed: the windows' contents keep theirs.
void UnshapedTitleFont() {
  static const char* const kTitleBar = "QMdiSubWindowTitleBar";
  QFont title = QApplication::font(kTitleBar);
  if (title.styleStrategy() & QFont::PreferNoShaping) return;
  title.setStyleStrategy(QFont::StyleStrategy(title.styleStrategy() | QFont::PreferNoShaping));
  QApplication::setFont(title, kTitleBar);
}


// The help pages of the Help menu's own items.
constexpr int kHelpTopicsContext = 10;
constexpr int kHowToContext = 600;

// The upper buttons, each with the command it runs (the New button opens its menu instead).
struct UpperButton {
  const char* caption;
  const char* command;
};
const UpperButton kUpperButtons[12] = {
    {"New", ""},
    {"Open", "Open1"},
    {"Save", "Save1"},
    {"Export", "SaveAs1"},
    {"Undo", "Undo2"},
    {"Redo", "Redo1"},
    {"Rotate", "Rotate1"},
    {"Invert", "Invert1"},
    {"Clear", "Clear1"},
    {"Flip Horz", "FlipHorizontal1"},
    {"Flip Vert", "FlipVertical1"},
    {"Effects", "ToolButton12"},
};

// The New items. File > New lists every row; the New button's menu repeats the rows that
// name an item of its own, which runs the File item's command. The shortcut belongs to the
// File item only, so one key press never matches two items.
struct NewItem {
  const char* name;     // in File > New; "" for an unnamed separator
  const char* caption;  // nullptr for a separator
  const char* shortcut;
  const char* buttonName;     // in the New button's menu; nullptr when the row is not there
  const char* buttonCaption;  // nullptr: the File item's caption
};
const NewItem kNewItems[] = {
    {"NewIcon1", "New &Icon", "Ctrl+N", "NewIcon2", "New Icon..."},
    {"NewCursor1", "New &Cursor", "", "NewCursor2", "New Cursor..."},
    {"NewMultiResolutionIcon1", "New &Multi-Resolution Icon", "", "NewMultiResolutionIcon2", nullptr},
    {"NewAnimatedIcon1", "New Animated Icon", "", "NewAnimatedIcon2", nullptr},
    {"NewAnimatedCursor1", "New Animated Cursor", "", "NewAnimatedCursor2", nullptr},
    {"NewIconLibraryICL1", "New Icon &Library (ICL)", "", "NewIconLibrary2", nullptr},
    {"NewWindowsCEIcon1", "New Windows CE Icon", "", nullptr, nullptr},
    {"N21", nullptr, "", "N22", nullptr},
    {"New1ImageFavicon1", "New 1 Image Favicon", "", "NewFavicon1", nullptr},
    {"New2ImageFavicon1", "New 2 Image Favicon", "", "New2ImageFavicon2", nullptr},
    {"New4ImageFavicon1", "New 4 Image Favicon", "", "New4ImageFavicon2", nullptr},
    {"", nullptr, "", "", nullptr},
    {"CreateIconWizard1", "Create Icon using Assistant", "", "CreateIconAssistant1", nullptr},
};

// The property of a submenu that holds what the menu state rules last said of it.
constexpr const char* kRuleEnabled = "ruleEnabled";

// A submenu with nothing to choose is not worth opening.
bool HasEnabledItem(const QMenu* menu) {
  for (const QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible() && a->isEnabled()) return true;
  return false;
}

bool IsInside(QWidget* w, QWidget* container) {
  for (; w; w = w->parentWidget())
    if (w == container) return true;
  return false;
}

}  // namespace

QAction* TMainForm::AddItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                            bool checkable, const QString& command) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setShortcut(shortcut);
  a->setCheckable(checkable);
  a->setEnabled(CommandAvailable(command.isEmpty() ? name : command));  // off until its command is installed
  if (!command.isEmpty() && command != name) commandOf_[name] = command;
  connect(a, &QAction::triggered, this, [this, name] { TriggerCommand(name); });
  menu->addAction(a);
  RecordItem(name, a);
  return a;
}

QMenu* TMainForm::AddMenu(QMenu* parent, const char* name, const QString& caption) {
  QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
  m->setObjectName(name);
  m->menuAction()->setObjectName(name);
  menus_[name] = m;
  RecordItem(name, m->menuAction());
  return m;
}

void TMainForm::BuildFrame() {
  Central_ = new QWidget(this);
  auto* column = new QVBoxLayout(Central_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  CoolBar1 = new TCoolBar(Qt::Horizontal, Central_);
  CoolBar1->setObjectName("CoolBar1");
  EPanel7 = new QWidget;
  EPanel7->setObjectName("EPanel7");
  EPanel4 = new QWidget;
  EPanel4->setObjectName("EPanel4");
  EPanel9 = new QWidget;
  EPanel9->setObjectName("EPanel9");
  BuildUpperButtons();
  // Pen and font bar: the line width box; the brush and font controls are added by the tool
  // bar's own code.
  auto* widthLabel = new QLabel("Width:", EPanel4);
  widthLabel->setGeometry(4, 5, 40, 18);
  Edit7 = new QLineEdit(EPanel4);
  Edit7->setObjectName("Edit7");
  Edit7->setGeometry(46, 3, 40, 22);
  connect(Edit7, &QLineEdit::editingFinished, this, [this] {
    bool ok = false;
    int width = Edit7->text().toInt(&ok);
    if (ok) LineWidth = std::clamp(width, 1, 300);
    Edit7->setText(QString::number(LineWidth));
  });
  EPanel4->resize(240, 27);
  // Tool option panels: the lists of pictures to paint and fill with and the clip art.
  edit2 = new QComboBox(EPanel9);
  edit2->setObjectName("edit2");
  edit2->hide();
  edit3 = new QComboBox(EPanel9);
  edit3->setObjectName("edit3");
  edit3->hide();
  listbox1 = new QComboBox(EPanel9);
  listbox1->setObjectName("listbox1");
  listbox1->hide();
  CutPanel = new QWidget(EPanel9);
  CutPanel->setObjectName("CutPanel");
  CutPanel->hide();
  EPanel9->resize(300, 27);
  CoolBar1->AddBand(EPanel7, true);
  CoolBar1->AddBand(EPanel4, true);
  CoolBar1->AddBand(EPanel9, true);
  // The option panels come and go with the tool: their band takes the rest of its line.
  CoolBar1->SetStretches(EPanel9, true);
  EPanel4->installEventFilter(this);
  EPanel9->installEventFilter(this);
  column->addWidget(CoolBar1);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  MFPanel1 = new QFrame(Central_);
  MFPanel1->setObjectName("MFPanel1");
  MFPanel1->setFrameShape(QFrame::Panel);
  MFPanel1->setFixedWidth(6);
  MFPanel1->setAttribute(Qt::WA_Hover);
  MFPanel1->installEventFilter(this);
  MFPanel1->hide();
  CoolBar2 = new TCoolBar(Qt::Vertical, Central_);
  CoolBar2->setObjectName("CoolBar2");
  EPanel2 = new QWidget;
  EPanel2->setObjectName("EPanel2");
  EPanel3 = new QWidget;
  EPanel3->setObjectName("EPanel3");
  EPanel1 = new QWidget;
  EPanel1->setObjectName("EPanel1");
  BuildToolBox();
  ComboBox2 = new QComboBox(EPanel3);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setGeometry(2, 2, 80, 22);
  EPanel3->resize(86, 230);
  EPanel1->resize(86, 70);
  CoolBar2->AddBand(EPanel2, true);
  CoolBar2->AddBand(EPanel3, true);
  CoolBar2->AddBand(EPanel1, false);
  UnshapedTitleFont();
  MDIArea_ = new QMdiArea(Central_);
  MDIArea_->setObjectName("MDIArea");
  MDIArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MDIArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(MDIArea_, &QMdiArea::subWindowActivated, this, [this] { RefreshCommandStates(); });
  // The option bands come with the first document window and go with the last, whoever made
  // or closed it.
  MDIArea_->viewport()->installEventFilter(this);
  row->addWidget(MDIArea_, 1);
  row->addWidget(CoolBar2);
  row->addWidget(MFPanel1);
  column->addLayout(row, 1);
  setCentralWidget(Central_);

  spSkinStatusBar1 = new QStatusBar(this);
  spSkinStatusBar1->setObjectName("spSkinStatusBar1");
  setStatusBar(spSkinStatusBar1);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  MRUFileList1 = new TMRUFileList("Software\\Marrowfine\\Pictorvale", "MRU TS Items", this);
  MRUFileList2 = new TMRUFileList("Software\\marrowfine", "MRU Library Items", this);
  // A recent file opens with no image chosen (-1 everywhere): a library or executable then
  // offers all of its icons instead of only the first group.
  auto openRecent = [this](const QString& f) { OpenImageFile(f.toStdString(), std::vector<int>(101, -1)); };
  connect(MRUFileList1, &TMRUFileList::MRUItemClick, this, openRecent);
  connect(MRUFileList2, &TMRUFileList::MRUItemClick, this, openRecent);
}

void TMainForm::BuildUpperButtons() {
  for (int i = 0; i < 12; ++i) {
    auto* b = new QToolButton(EPanel7);
    b->setObjectName(QString("ToolButton%1").arg(i + 1));
    b->setToolTip(kUpperButtons[i].caption);
    // The picture is what a small button shows; a large one shows its caption under it.
    b->setIcon(UpperButtonGlyph(i));
    b->setIconSize(QSize(kUpperPictureSide, kUpperPictureSide));
    b->setAutoRaise(true);
    b->setEnabled(false);
    QString command = kUpperButtons[i].command;
    b->setProperty("command", command);
    if (!command.isEmpty()) {
      upperButtonCommands_.insert(command);
      connect(b, &QToolButton::clicked, this, [this, command] { TriggerCommand(command); });
    }
    ToolButtons[static_cast<size_t>(i)] = b;
  }
  Bevel1 = new QFrame(EPanel7);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::VLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel2 = new QFrame(EPanel7);
  Bevel2->setObjectName("Bevel2");
  Bevel2->setFrameShape(QFrame::VLine);
  Bevel2->setFrameShadow(QFrame::Sunken);
}

void TMainForm::BuildToolBox() {
  ToolBox = new TToolBox(*this, EPanel2);
  for (const ToolBoxTool& t : ToolBoxTools()) {
    ToolBoxButtons[t.name] = ToolBox->Button(t.name);
    if (t.arrow) ToolListButtons.push_back(ToolBox->Arrow(t.arrow));
  }
  EPanel2->resize(86, 254);
}

void TMainForm::BuildMenus() {
  menuBar()->setObjectName("MenuBar");
  // File.
  QMenu* file = AddMenu(nullptr, "File1", "&File");
  QMenu* fileNew = AddMenu(file, "New1", "&New");
  AddItem(file, "Open1", "&Open", QKeySequence("Ctrl+O"));
  AddItem(file, "OpenIconLibrary1", "&Open Icon Library");
  AddItem(file, "OpenImageasAnimation1", "Open Icon as Animation")->setVisible(false);
  AddItem(file, "Newanimationfromimage1", "New animation from image")->setVisible(false);
  AddItem(file, "OpenImagefromInternet1", "Open Icon from Internet");
  AddItem(file, "Openfavoritesiconfromurlsite1", "Open favorites icon from url site");
  file->addSeparator();
  AddItem(file, "Save1", "&Save", QKeySequence("Ctrl+S"));
  AddItem(file, "SaveAs1", "Save &As", QKeySequence("Ctrl+Alt+S"));
  AddItem(file, "SaveAsPalmPilotDateBookicon1", "Save As Palm Pilot DateBook icon");
  // Ctrl+F4 also closes the active document, as in any window of several documents; the
  // documents' own system menus claim no keys (their Ctrl+W is Image > Skew/Shear's).
  AddItem(file, "Close2", "&Close", QKeySequence("Ctrl+E"))
      ->setShortcuts({QKeySequence("Ctrl+E"), QKeySequence("Ctrl+F4")});
  AddItem(file, "CloseAll1", "C&lose All");
  file->addSeparator();
  QMenu* acquire = AddMenu(file, "Acquire2", "Acquire");
  AddItem(acquire, "Acquire1", "Acquire from TWAIN device", QKeySequence("Ctrl+Q"));
  // Of the three device items only Acquire shows; the other two keep their handlers.
  AddItem(acquire, "SelectScanner1", "Select TWAIN device")->setVisible(false);
  AddItem(acquire, "AcquirefromDigitalCamera1", "Acquire from Digital Camera")->setVisible(false);
  QMenu* capture = AddMenu(acquire, "AcquirefromScreenCapture1", "Acquire from Screen Capture");
  AddItem(capture, "CaptureDesktop1", "Capture Entire Desktop");
  AddItem(capture, "CaptureActiveWindow1", "Capture Active Window");
  AddItem(capture, "CaptureActiveObject1", "Capture Window Object");
  AddItem(capture, "CaptureSelection1", "Capture from Selection");
  AddItem(acquire, "AcquireiconfromResource1", "Acquire icon from Resource");
  AddItem(file, "SelectPrinter1", "Print", QKeySequence("Ctrl+P"));
  QAction* recentEnd = file->addSeparator();
  QMenu* libraries = AddMenu(file, "RecentLibraries1", "Recent Icon &Libraries");
  file->addSeparator();
  AddItem(file, "Exit1", "E&xit");
  MRUFileList1->AttachMenu(file, recentEnd);
  MRUFileList2->AttachMenu(libraries);
  connect(MRUFileList2, &TMRUFileList::Changed, this,
          [this, libraries] { libraries->menuAction()->setEnabled(!MRUFileList2->Items().empty()); });

  // The New button's own menu.
  auto* newPopup = new QMenu(this);
  newPopup->setObjectName("PopupMenu5");
  menus_["PopupMenu5"] = newPopup;
  auto separator = [this](QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    if (*name) RecordItem(name, a);
  };
  for (const NewItem& row : kNewItems) {
    if (!row.caption) {
      separator(fileNew, row.name);
      if (row.buttonName) separator(newPopup, row.buttonName);
      continue;
    }
    AddItem(fileNew, row.name, row.caption, QKeySequence(row.shortcut));
    if (row.buttonName)
      AddItem(newPopup, row.buttonName, row.buttonCaption ? row.buttonCaption : row.caption, {}, false, row.name);
  }
  ToolButtons[0]->setMenu(newPopup);
  ToolButtons[0]->setPopupMode(QToolButton::InstantPopup);
  ToolButtons[0]->setEnabled(true);

  // Edit.
  QMenu* edit = AddMenu(nullptr, "Edit1", "&Edit");
  AddItem(edit, "Undo2", "&Undo", QKeySequence("Ctrl+Z"));
  AddItem(edit, "Redo1", "&Redo", QKeySequence("Ctrl+Shift+Z"));
  AddItem(edit, "UndoAll1", "Undo All");
  AddItem(edit, "ViewUndoHistory1", "View Undo History");
  AddItem(edit, "ViewRedoHistory1", "View Redo History");
  edit->addSeparator();
  AddItem(edit, "Cut1", "C&ut", QKeySequence("Ctrl+X"));
  AddItem(edit, "Copy1", "&Copy", QKeySequence("Ctrl+C"));
  AddItem(edit, "Paste1", "&Paste", QKeySequence("Ctrl+V"));
  AddItem(edit, "PasteasnewImage1", "Paste as new Icon");
  AddItem(edit, "Pasteasnewselection1", "Paste as new Selection (Standard)");
  AddItem(edit, "Pastetrans", "Paste as new selection (Transparent)");
  AddItem(edit, "PasteFrom1", "Paste From...");
  AddItem(edit, "Delete1", "&Delete", QKeySequence(Qt::Key_Delete));
  AddItem(edit, "SelectAll1", "Select &All", QKeySequence("Ctrl+A"));
  edit->addSeparator();
  AddItem(edit, "Extract1", "Extract/Place Selected Area");
  AddItem(edit, "ReplicateSelectedArea1", "Replicate Selected Area");
  AddItem(edit, "Usepapercolor", "Use paper color as transparent color", {}, true);
  edit->addSeparator();
  AddItem(edit, "ShowClipboard1", "&Show Clipboard");
  AddItem(edit, "RebuildWindowsIconCache1", "Re&build Windows Icon Cache");
  // Hidden twins of the clipboard items that carry their second shortcuts.
  for (auto [hidden, shortcut, command] : {std::tuple{"CutHide1", "Shift+Del", "Cut1"},
                                           {"CopyHide1", "Ctrl+Ins", "Copy1"},
                                           {"PasteHide1", "Shift+Ins", "Paste1"}})
    AddItem(edit, hidden, hidden, QKeySequence(shortcut), false, command)->setVisible(false);

  // Image.
  QMenu* image = AddMenu(nullptr, "Image2", "&Image");
  AddItem(image, "Duplicate1", "Duplicate")->setVisible(false);
  AddItem(image, "Info1", "Info");
  AddItem(image, "Preview1", "Preview");
  image->addSeparator();
  QMenu* depth = AddMenu(image, "ColorDepth1", "Change Color Depth");
  AddItem(depth, "N2Colors2", "2 Colors");
  AddItem(depth, "N16WindowColors1", "16 Windows Colors");
  AddItem(depth, "N16Colors2", "16 Optimized Colors");
  AddItem(depth, "N256Colors2", "256 Optimized Colors");
  AddItem(depth, "N256UserDefinedColors1", "256 User Defined Colors");
  AddItem(depth, "N16MillionColors1", "16.7 Million Colors");
  AddItem(depth, "N167MColors32bitXP1", "16.7M Colors (32 bit XP)");
  AddItem(image, "SetPalette1", "Set Palette...");
  QMenu* dither = AddMenu(image, "DitherOptions1", "Dithering Options");
  auto* ditherGroup = new QActionGroup(this);
  for (auto [name, caption] : {std::pair{"None1", "No Dithering"},
                               {"Burkes1", "Burkes"},
                               {"Bayer1", "Bayer"},
                               {"Floyd1", "Floyd"},
                               {"Median1", "Median"}}) {
    QAction* a = AddItem(dither, name, caption, {}, true);
    ditherGroup->addAction(a);
  }
  // Only a stored setting checks the median item; nothing shows it.
  MenuItem("Median1")->setVisible(false);
  ditherGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  QMenu* separate = AddMenu(image, "SeperateColorChannels1", "Separate Color Channels");
  AddItem(separate, "RGB1", "RGB (color)");
  AddItem(separate, "RGBblackwhite1", "RGB (gray)");
  AddItem(separate, "CMYK1", "CMYK");
  AddItem(separate, "CMYKblackwhite1", "HSV");
  separate->menuAction()->setVisible(false);
  QMenu* combine = AddMenu(image, "CombineColorChannels1", "Combine Color Channels");
  AddItem(combine, "RGB2", "RGB");
  AddItem(combine, "CMYK2", "CMYK");
  AddItem(combine, "HSV1", "HSV");
  combine->menuAction()->setVisible(false);
  image->addSeparator();
  AddItem(image, "EnlargeCanvas1", "Enlarge Canvas");
  AddItem(image, "Resample1", "Resample");
  AddItem(image, "Resize1", "Resize");
  AddItem(image, "MagnifyCanvas1", "Magnify Canvas")->setVisible(false);
  image->addSeparator();
  AddItem(image, "FlipHorizontal1", "Flip &Horizontal");
  AddItem(image, "FlipVertical1", "Flip &Vertical");
  AddItem(image, "Rotate1", "&Rotate", QKeySequence("Ctrl+R"));
  AddItem(image, "RotatebyDegree1", "Rotate by Degree", QKeySequence("Ctrl+D"));
  AddItem(image, "Skew1", "Skew/Shear", QKeySequence("Ctrl+W"));
  AddItem(image, "Perspective1", "Perspective");
  AddItem(image, "Crop1", "Crop");
  AddItem(image, "Invert1", "&Invert");
  AddItem(image, "Clear1", "&Clear", QKeySequence("Ctrl+Shift+N"));
  image->addSeparator();
  AddItem(image, "SetCursorHotSpot1", "Set Cursor Hot &Spot");

  // Effects: the effect items are added by the effects code into these submenus; "User
  // Defined" and "Plugins" are effects of the menu itself.
  QMenu* effects = AddMenu(nullptr, "Effects1", "Effe&cts");
  for (auto [name, caption] :
       {std::pair{"Color1", "Color"}, {"Frame1", "Outline"}, {"Frame11", "Tile"}, {"Special1", "Special"}})
    AddMenu(effects, name, caption);
  AddItem(effects, "UserDefined1", "User Defined");
  AddItem(effects, "Plugins1", "Plugins");
  QAction* n15 = effects->addSeparator();
  n15->setObjectName("N15");
  n15->setVisible(false);
  AddItem(effects, "WebEffects1", "Web Effects")->setVisible(false);
  AddItem(effects, "Shadow1", "Shadow", QKeySequence("Alt+S"));
  QMenu* background = AddMenu(effects, "Background1", "Background");
  AddItem(background, "Icon1", "Image");

  // Options.
  QMenu* options = AddMenu(nullptr, "Options1", "&Options");
  AddItem(options, "ShowGrid1", "&Show Magnification Grid", {}, true);
  AddItem(options, "SnaptoGrid1", "Snap Cursor to Drawing Grid", {}, true);
  AddItem(options, "SetGrid1", "Set Drawing Grid");
  AddItem(options, "AutoCrop1", "Set Selection Tools to Auto Cut", {}, true);
  AddItem(options, "SmoothEdges1", "Smooth Edges when resizing icon", {}, true);
  AddItem(options, "AntiAliasRotation1", "Anti-Alias image Rotation", {}, true);
  AddItem(options, "DrawfromCenter1", "Draw from Center", {}, true)->setVisible(false);
  AddItem(options, "UndoOn1", "&Undo On", {}, true);
  options->addSeparator();
  AddItem(options, "DisplayToolLists1", "Display Tool Lists", {}, true);
  AddItem(options, "AutoHideToolBar1", "Auto Hide Tool Bar", {}, true);
  QMenu* toolBar = AddMenu(options, "ToolBar2", "ToolBar");
  AddItem(toolBar, "Left1", "Left", {}, true);
  AddItem(toolBar, "Right1", "Right", {}, true);
  QMenu* buttons = AddMenu(options, "ButtonSize1", "Buttons");
  AddItem(buttons, "Small1", "&Small", {}, true);
  AddItem(buttons, "Large1", "&Large", {}, true);
  QMenu* selector = AddMenu(options, "FileSelector1", "File Selector");
  AddItem(selector, "WindowsStyle1", "Windows Style", {}, true);
  AddItem(selector, "EnhancedStyle1", "Enhanced Style", {}, true);
  options->addSeparator();
  AddItem(options, "SetPreferences1", "Set Preferences...");

  // Tools: user tools are inserted after the first item.
  QMenu* tools = AddMenu(nullptr, "Tools1", "&Tools");
  AddItem(tools, "CreateExecutableLibrary1", "Distribute Icons");
  tools->addSeparator();
  AddItem(tools, "ConvertaGroupofImagesIcons1", "Convert a Group of Icons");
  AddItem(tools, "EmailIcons1", "E-Mail Icons");
  AddItem(tools, "ChangeWindowsShellIcons1", "Change &Windows Shell Icons");
  AddItem(tools, "ChangeWindowsCursors1", "Change Windows Cursors");

  // Window.
  QMenu* window = AddMenu(nullptr, "Window1", "&Window");
  AddItem(window, "Tile1", "Tile &Horizontal");
  AddItem(window, "TileVertical1", "Tile &Vertical");
  AddItem(window, "Cascade1", "&Cascade");
  RecordItem("N14", window->addSeparator());
  connect(window, &QMenu::aboutToShow, this, [this, window] {
    // The document windows are listed below the separator.
    for (QAction* a : window->actions())
      if (a->property("windowEntry").toBool()) {
        window->removeAction(a);
        a->deleteLater();
      }
    // A long path is shortened in its middle, keeping its start and the file's name, so the
    // menu stays on a small screen.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const int room = (screen ? screen->availableGeometry().width() : 800) * 3 / 5;
    const QFontMetrics metrics(window->font());
    int n = 0;
    for (QMdiSubWindow* sub : MDIArea_->subWindowList()) {
      const QString title = metrics.elidedText(sub->windowTitle(), Qt::ElideMiddle, room);
      auto* a = new QAction(QString("&%1 %2").arg(++n).arg(title), window);
      a->setProperty("windowEntry", true);
      a->setCheckable(true);
      a->setChecked(sub == MDIArea_->currentSubWindow());
      connect(a, &QAction::triggered, this, [this, sub] { MDIArea_->setActiveSubWindow(sub); });
      window->addAction(a);
    }
  });

  // Help.
  QMenu* help = AddMenu(nullptr, "Help1", "&Help");
  AddItem(help, "Contents1", "&Help Topics", QKeySequence(Qt::Key_F1));
  AddItem(help, "HowTo1", "How To...");
  AddItem(help, "Wizard1", "Assistants...");
  AddItem(help, "TechTips1", "Tech Tips...");
  help->addSeparator();
  AddItem(help, "VisitMF", "&Visit Marrowfine on the Internet...");
  AddItem(help, "Restore1", "Repair Tessarine");
  help->addSeparator();
  AddItem(help, "About1", "&About...", QKeySequence(Qt::Key_F2));

  // Every top-level menu runs the state rules when it opens; four have rules of their own.
  for (QMenu* top : {file, edit, image, effects, options, tools, window, help})
    connect(top, &QMenu::aboutToShow, this, [this] {
      SkinMenuOpen = true;
      MenuBarMainMenuItemClick();
    });
  for (QMenu* top : {file, edit, image, effects, options, tools, window, help})
    connect(top, &QMenu::aboutToHide, this, [this] { SkinMenuOpen = false; });
  connect(window, &QMenu::aboutToShow, this, [this] { Window1Click(); });
  connect(options, &QMenu::aboutToShow, this, [this] { Options1Click(); });
  connect(selector, &QMenu::aboutToShow, this, [this] { FileSelector1Click(); });
  connect(toolBar, &QMenu::aboutToShow, this, [this] { ToolBar2Click(); });

  // What the rules read besides the documents: the tool (the Selector makes Cut and Copy
  // possible; its option panels follow the click, hence the wait) and the clipboard.
  for (auto& [name, button] : ToolBoxButtons)
    connect(button, &QToolButton::toggled, this, [this] { ScheduleCommandStates(); });
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ScheduleCommandStates(); });

  // The commands of the frame itself.
  auto toggle = [this](const char* item, bool MainSettings::*field) {
    SetCommand(item, [this, item, field] { this->*field = MenuItem(item)->isChecked(); });
  };
  SetCommand("SnaptoGrid1", [] {});
  SetCommand("ShowGrid1", [this] { ShowGrid1Click(); });
  toggle("AutoCrop1", &MainSettings::AutoCrop);
  toggle("SmoothEdges1", &MainSettings::SmoothEdges);
  toggle("UndoOn1", &MainSettings::UndoOn);
  toggle("DrawfromCenter1", &MainSettings::DrawfromCenter);
  SetCommand("AntiAliasRotation1", [this] { AntiAlias = MenuItem("AntiAliasRotation1")->isChecked(); });
  SetCommand("DisplayToolLists1", [this] {
    DisplayToolList = MenuItem("DisplayToolLists1")->isChecked();
    ShowToolLists();
  });
  SetCommand("AutoHideToolBar1", [this] { AutoHideToolBar1Click(); });
  SetCommand("Left1", [this] { Left1Click(); });
  SetCommand("Right1", [this] { Right1Click(); });
  SetCommand("Small1", [this] { SetButtonBar(0); });
  SetCommand("Large1", [this] { SetButtonBar(1); });
  SetCommand("WindowsStyle1", [this] {
    UseMFStyle = false;
    FileSelector1Click();
  });
  SetCommand("EnhancedStyle1", [this] {
    UseMFStyle = true;
    FileSelector1Click();
  });
  SetCommand("Tile1", [this] {
    // One above the other, each as wide as the area.
    QList<QMdiSubWindow*> subs = MDIArea_->subWindowList();
    if (subs.isEmpty()) return;
    int h = MDIArea_->viewport()->height() / static_cast<int>(subs.size());
    int y = 0;
    for (QMdiSubWindow* s : subs) {
      s->showNormal();
      s->setGeometry(0, y, MDIArea_->viewport()->width(), h);
      y += h;
    }
  });
  SetCommand("TileVertical1", [this] {
    // Side by side, each as high as the area.
    QList<QMdiSubWindow*> subs = MDIArea_->subWindowList();
    if (subs.isEmpty()) return;
    int w = MDIArea_->viewport()->width() / static_cast<int>(subs.size());
    int x = 0;
    for (QMdiSubWindow* s : subs) {
      s->showNormal();
      s->setGeometry(x, 0, w, MDIArea_->viewport()->height());
      x += w;
    }
  });
  SetCommand("Cascade1", [this] { MDIArea_->cascadeSubWindows(); });
  SetCommand("VisitMF", [] { VisitWebPage("https://www.marrowfine.com/"); });
  SetCommand("Restore1", [this] { Restore1Click(); });
  SetCommand("SetPreferences1", [this] { SetPreferences1Click(); });
  SetCommand("Exit1", [this] { close(); });
  SetCommand("ToolBar2", [] {});
  SetCommand("Contents1", [this] { ShowHelpContext(kHelpTopicsContext); });
  SetCommand("HowTo1", [this] { ShowHelpContext(kHowToContext); });
  SetCommand("Wizard1", [this] {
    auto* assistant = new TWzdPopupForm(DefaultWzdPopupHost(*this), this);
    assistant->setAttribute(Qt::WA_DeleteOnClose);
    assistant->show();
  });
  SetCommand("TechTips1", [this] { ShowTips = ShowTipsWindow(*this, ShowTips); });
  SetCommand("About1", [] { ShowAboutBox(); });
  SetCommand("EmailIcons1", [this] {
    TSmtpFormHost host = DefaultSmtpFormHost();
    host.UseMFStyle = UseMFStyle;
    host.ImageDir = ImageDir;
    TSmtpForm form(std::move(host), this);
    form.exec();
  });
}

// ---------------------------------------------------------------- menu state

MenuStateInputs TMainForm::CurrentMenuInputs(bool askClipboard) const {
  MenuStateInputs in;
  in.open = MDIChildCount() > 0;
  DocumentWindow* doc = ActiveDocument();
  in.active = doc != nullptr;
  if (askClipboard && ClipboardHasBitmap) {
    const std::set<std::string>& readers = ClipboardCommands();
    const bool wanted = std::any_of(readers.begin(), readers.end(), [this](const std::string& name) {
      return CommandAvailable(QString::fromStdString(name));
    });
    in.clip = wanted && ClipboardHasBitmap();
  }
  auto pointer = ToolBoxButtons.find("PointerTool");
  in.selector = pointer != ToolBoxButtons.end() && pointer->second->isChecked();
  if (doc) {
    in.depth = doc->DocumentDepthIndex();
    in.modified = doc->DocumentModified();
    in.docKind = doc->DocumentKind();
  }
  in.undoOn = MenuItem("UndoOn1")->isChecked();
  in.undoButton = ToolButtons[4]->isEnabled();
  in.redoButton = ToolButtons[5]->isEnabled();
  in.cutPanelVisible = CutPanel && !CutPanel->isHidden();
  in.antiAlias = AntiAlias;
  in.screenTrueColor = DisplayColorCount() > 256;
  return in;
}

void TMainForm::ApplyEnabled(const QString& name, bool enabled) {
  QAction* a = MenuItem(name);
  if (!a) return;
  if (QMenu* submenu = Menu(name)) {
    // What the rules want is kept apart: the submenu's items decide as well, and they
    // change later (the effects arrive after the menus are built).
    submenu->setProperty(kRuleEnabled, enabled);
    a->setEnabled(enabled && HasEnabledItem(submenu));
    return;
  }
  a->setEnabled(enabled && CommandAvailable(name));
}

void TMainForm::RefreshSubmenus(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    QMenu* submenu = a->menu();
    if (!submenu) continue;
    RefreshSubmenus(submenu);
    const QVariant rule = submenu->property(kRuleEnabled);
    a->setEnabled((!rule.isValid() || rule.toBool()) && HasEnabledItem(submenu));
  }
}

MenuState TMainForm::CurrentMenuState() const {
  std::map<std::string, bool> previous;
  for (const char* name : {"Crop1", "N16MillionColors1"})
    if (QAction* a = MenuItem(name)) previous[name] = a->isEnabled();
  return MainMenuState(CurrentMenuInputs(), previous);
}

void TMainForm::RefreshCommandStates() {
  statesScheduled_ = false;
  if (destroyed_ || !MDIArea_) return;
  if (statesHeld_ > 0) {
    statesPending_ = true;
    return;
  }
  const MenuState st = CurrentMenuState();
  for (const auto& [name, on] : st.enabled) ApplyEnabled(QString::fromStdString(name), on);
  for (const auto& [name, on] : st.checked)
    if (QAction* a = MenuItem(QString::fromStdString(name))) a->setChecked(on);
  MenuItem("N14")->setVisible(st.separatorN14);
  if (DocumentWindow* doc = ActiveDocument()) doc->SetPopupCommandsEnabled(st.documentPopupItems);
  for (QAction* top : menuBar()->actions())
    if (top->menu()) RefreshSubmenus(top->menu());
  ApplyButtonStates(st);
}

void TMainForm::ScheduleCommandStates() {
  if (statesScheduled_) return;
  statesScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    if (statesScheduled_) RefreshCommandStates();
  });
}

TMainForm::CommandStatesHold::CommandStatesHold(TMainForm& form) : form_(&form) { ++form.statesHeld_; }

TMainForm::CommandStatesHold::~CommandStatesHold() {
  if (!form_ || --form_->statesHeld_ > 0 || !form_->statesPending_) return;
  form_->statesPending_ = false;
  form_->RefreshCommandStates();
}

void TMainForm::MenuBarMainMenuItemClick() { RefreshCommandStates(); }

bool TMainForm::CommandAllowed(const QString& name) const {
  if (!CommandAvailable(name)) return false;
  const MenuState st = CurrentMenuState();
  for (const QString& item : {name, CommandOf(name)}) {
    auto rule = st.enabled.find(item.toStdString());
    if (rule != st.enabled.end() && !rule->second) return false;
  }
  return true;
}

void TMainForm::TriggerCommand(const QString& name) {
  if (CommandAllowed(name)) RunCommand(name);
}

void TMainForm::Window1Click() {
  bool open = MDIChildCount() > 0;
  for (const char* name : {"Tile1", "TileVertical1", "Cascade1"}) ApplyEnabled(name, open);
  MenuItem("N14")->setVisible(open);
}

void TMainForm::Options1Click() {
  bool open = MDIChildCount() > 0;
  ApplyEnabled("AutoHideToolBar1", open);
  ApplyEnabled("ToolBar2", open);
  MenuItem("AntiAliasRotation1")->setChecked(AntiAlias);
}

void TMainForm::FileSelector1Click() {
  MenuItem("EnhancedStyle1")->setChecked(UseMFStyle);
  MenuItem("WindowsStyle1")->setChecked(!UseMFStyle);
}

void TMainForm::ToolBar2Click() {
  MenuItem("Left1")->setChecked(toolBoxLeft_);
  MenuItem("Right1")->setChecked(!toolBoxLeft_);
}

// ---------------------------------------------------------------- bars

void TMainForm::SetButtonBar(int size) {
  MenuItem("Small1")->setChecked(false);
  MenuItem("Large1")->setChecked(false);
  if (size == 0) {
    for (QToolButton* b : ToolButtons) {
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);
      b->setText({});
      b->resize(26, 26);
    }
    EPanel7->resize(EPanel7->width(), 28);
    MenuItem("Small1")->setChecked(true);
  } else if (size == 1) {
    QFontMetrics metrics(font());
    for (int i = 0; i < 12; ++i) {
      QToolButton* b = ToolButtons[static_cast<size_t>(i)];
      b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      b->setText(kUpperButtons[i].caption);
      b->resize(std::max(49, metrics.horizontalAdvance(kUpperButtons[i].caption) + 10), 41);
    }
    EPanel7->resize(EPanel7->width(), 43);
    MenuItem("Large1")->setChecked(true);
  } else {
    return;
  }
  // Each button starts where the one before it ends; a separator after Export and Redo.
  int left = 0;
  for (int i = 0; i < 12; ++i) {
    QToolButton* b = ToolButtons[static_cast<size_t>(i)];
    b->move(left, 1);
    left += b->width();
    if (i == 3 || i == 5) {
      QFrame* bevel = i == 3 ? Bevel1 : Bevel2;
      bevel->setGeometry(left, 2, 2, b->height() - 2);
      left = bevel->x() + 2 * bevel->width();
    }
  }
  EPanel7->resize(left + 2, EPanel7->height());
  PanelWidths[0] = EPanel7->width();
}

void TMainForm::UpdateToolButtons() {
  // Runs once per installed command while the commands go in: the clipboard is asked only when
  // a button's rule reads it (none does today).
  const std::set<std::string>& readers = ClipboardCommands();
  const bool askClipboard = std::any_of(ToolButtons.begin(), ToolButtons.end(), [&](QToolButton* b) {
    return b && readers.count(b->property("command").toString().toStdString()) != 0;
  });
  ApplyButtonStates(MainMenuState(CurrentMenuInputs(askClipboard)));
}

void TMainForm::ApplyButtonStates(const MenuState& st) {
  // A button is enabled when its menu item would be: the same rules, and an installed command.
  const bool open = MDIChildCount() > 0;
  for (int n : {2, 3, 4, 7, 8, 9, 10, 11, 12}) {
    QToolButton* b = ToolButtons[static_cast<size_t>(n - 1)];
    const QString command = b->property("command").toString();
    auto rule = st.enabled.find(command.toStdString());
    const bool wanted = rule != st.enabled.end() ? rule->second : (n == 2 || open);
    b->setEnabled(wanted && CommandAvailable(command));
  }
}

void TMainForm::ShowToolLists() {
  bool lists = MenuItem("DisplayToolLists1")->isChecked();
  EPanel2->resize(lists ? 86 : 60, EPanel2->height());
  for (QToolButton* arrow : ToolListButtons) arrow->setVisible(lists);
  for (auto& [name, b] : ToolBoxButtons) {
    if (name == "PointerTool")
      b->move(lists ? 28 : 18, b->y());
    else if (b->property("right").toBool())
      b->move(lists ? 42 : 30, b->y());
  }
  CoolBar2->Relayout();
}

void TMainForm::AlignToolBox(bool left) {
  toolBoxLeft_ = left;
  auto* row = qobject_cast<QHBoxLayout*>(Central_->layout()->itemAt(1)->layout());
  row->removeWidget(MFPanel1);
  row->removeWidget(CoolBar2);
  row->removeWidget(MDIArea_);
  // The edge strip stays on the tool box's outer side.
  if (left) {
    row->addWidget(MFPanel1);
    row->addWidget(CoolBar2);
    row->addWidget(MDIArea_, 1);
  } else {
    row->addWidget(MDIArea_, 1);
    row->addWidget(CoolBar2);
    row->addWidget(MFPanel1);
  }
}

void TMainForm::AutoHideToolBar1Click() {
  AutoHide = MenuItem("AutoHideToolBar1")->isChecked();
  UpdateToolButtons();
  CoolBar2->setVisible(!AutoHide);
  MFPanel1->setVisible(AutoHide && MDIChildCount() > 0);
}

void TMainForm::MFPanel1MouseEnter() {
  CoolBar2->setVisible(CoolBar2->isHidden());
  MFPanel1->show();
  QApplication::processEvents();
}

void TMainForm::Left1Click() {
  CoolBar2->setVisible(!MenuItem("AutoHideToolBar1")->isChecked());
  AlignToolBox(true);
  CoolBar2->SetOrientation(Qt::Vertical);
}

void TMainForm::Right1Click() {
  CoolBar2->setVisible(!MenuItem("AutoHideToolBar1")->isChecked());
  AlignToolBox(false);
  CoolBar2->SetOrientation(Qt::Vertical);
}

void TMainForm::EPanel4Resize() {
  int b7 = CoolBar1->BandOf(EPanel7), b4 = CoolBar1->BandOf(EPanel4), b9 = CoolBar1->BandOf(EPanel9);
  if (b7 < 0 || b4 < 0 || b9 < 0 || !(b7 < b4 && b7 < b9)) return;
  bool break4 = CoolBar1->Bands(b4).Break, break9 = CoolBar1->Bands(b9).Break;
  if (break4 && break9) {
    EPanel4->resize(EPanel4->width(), 27);
    EPanel9->resize(EPanel9->width(), 27);
  } else if (b4 < b9 && !break4) {
    EPanel4->resize(EPanel4->width(), EPanel7->height());
  } else if (b9 < b4 && !break9) {
    EPanel9->resize(EPanel9->width(), EPanel7->height());
  } else {
    EPanel4->resize(EPanel4->width(), 27);
    EPanel9->resize(EPanel9->width(), 27);
  }
  CoolBar1->Relayout();
  CoolBar1->update();
}

void TMainForm::ShowGrid1Click() {
  ShowGrid = MenuItem("ShowGrid1")->isChecked();
  for (DocumentWindow* d : DocumentWindows()) d->RepaintView();
}

void TMainForm::Restore1Click() {
  bool yes = AskYesNo("Warning",
                      "Tessarine will now restore the default generic user settings.\r"
                      "You will, therefor, lose all of the user settings you may have\r"
                      "changed during the course of using Tessarine.\r\r"
                      "Do you wish to continue?");
  DontSaveSettings = yes;
  if (!yes) return;
  RegIniFile ini(kCompanyKey);
  ini.EraseSection(kSettingsSection);
  ini.Flush();
  AlertMessage("", "Note: Tessarine must be closed and restarted in order\rfor the changes to take effect.");
}

void TMainForm::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (MDIArea_ && watched == MDIArea_->viewport() &&
      (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
    // The area counts its windows only after this event has passed (and a new one is only
    // built by then). The changes of one pass of the event loop are followed once.
    if (!windowsChangePending_) {
      windowsChangePending_ = true;
      QTimer::singleShot(0, this, [this] {
        windowsChangePending_ = false;
        ShowOptionBands();
        // A document window's system menu claims Ctrl+W for its Close, the key of Image >
        // Skew/Shear, and a key claimed twice does nothing at all: only the menus' keys act.
        // Only new windows still hold keys.
        for (QMdiSubWindow* sub : MDIArea_->subWindowList())
          if (QMenu* menu = sub->systemMenu())
            for (QAction* a : menu->actions())
              if (!a->shortcuts().isEmpty()) a->setShortcuts(QList<QKeySequence>());
      });
    }
    return false;
  }
  if ((watched == EPanel4 || watched == EPanel9) && event->type() == QEvent::Resize && !resizingPanels_) {
    resizingPanels_ = true;
    EPanel4Resize();
    resizingPanels_ = false;
    return false;
  }
  if (watched == MFPanel1 && event->type() == QEvent::Enter) {
    MFPanel1MouseEnter();
    return false;
  }
  if (event->type() == QEvent::ToolTip && !ShowHints) return true;
  // The auto-hide hook: a mouse move away from the tool box puts it away while a document
  // is open. The event is never consumed.
  if (event->type() == QEvent::MouseMove && MDIChildCount() > 0 && MenuItem("AutoHideToolBar1")->isChecked()) {
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (w && !IsInside(w, CoolBar2) && !IsInside(w, MFPanel1) && !IsInside(w, ComboBox2) && CoolBar2->isVisible())
      CoolBar2->hide();
  }
  if (event->type() == QEvent::MouseMove &&
      (watched == EPanel2 || watched == EPanel3 || watched == EPanel1 || watched == CoolBar1 || watched == EPanel9)) {
    if (DocumentWindow* d = ActiveDocument()) d->HideStampPreview();
  }
  return QMainWindow::eventFilter(watched, event);
}
