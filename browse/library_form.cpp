/*
 * Runs the clip-art library dialog: it loads a library, shows its icons in a scrolling grid and
 * lets the user select, move, rename, add, delete, drag and save them. Paint, mouse, drop and key
 * events of the plain child widgets arrive in eventFilter, which passes them to the handlers.
 * Handlers that change which records List holds, or their order, must end in RefreshList, which
 * rebuilds pictures_ so that one index names the same icon in both. Modified marks unsaved
 * changes, and done() is where closing offers to save them and stores the settings.
 */
#include "browse/library_form.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <filesystem>

#include "browse/library_add.h"
#include "browse/library_dragdrop.h"
#include "browse/window_file_choice.h"
#include "common/app_palette.h"
#include "common/balloon.h"
#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "common/read_only_question.h"
#include "common/shared_helpers.h"
#include "common/stampref_form.h"
#include "formats/byte_source.h"
#include "formats/clipart_list.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/resource_file.h"
#include "platform/dialog_start_folder.h"
#include "platform/folders.h"
#include "platform/imageio/image_file_types.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr int kClientWidth = 714, kClientHeight = 423;
constexpr int kMinWidth = 475, kMinHeight = 380;
// Ten pixels of gap, a 90-pixel button and ten more to the window edge; FormResize builds on this
// sum.
constexpr int kButtonColumn = 110;
constexpr int kHelpContext = 840;
// The settings section of the program, beside which the install folder is kept.
constexpr const char* kSettingsSection = "Tessarine7";

// The error_code overload keeps an unreadable path from raising; it simply counts as no file. A
// folder is no regular file and gives false too.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The picture of one record: the icon image after the 22-byte header of its icon file.
// Raises for a record whose bytes do not hold what its header says.
TBitmap32 DecodeRecord(const tLibRec& r) {
  // The length test comes first so that the unsigned subtraction cannot wrap. RefreshList slices
  // the same DataSize bytes right after this call and relies on the check.
  if (r.Icon.size() < 22 || r.DataSize < 0 || size_t(r.DataSize) > r.Icon.size() - 22)
    throw Exception("The icon's data are shorter than its header says.");
  TIconImage image;
  DecodeIconImage(r.Icon.data() + 22, size_t(r.DataSize), 0, StandardPalette16(), image, size_t(r.DataSize));
  // A member of a local is not moved on return by itself; without std::move the pixels would be
  // copied.
  return std::move(image.Image);
}

// The Open selector's types for Add: every kind the program reads, then the icon kinds.
constexpr const char* kAddSelectorFilter =
    "Tessarine files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.WMF *.EMF *.PCD *.EXE *.DLL *.SKL *.ANI *.X?M "
    "*.AVI *.ICL *.NIL *.CUL *.GIF *.CPL *.DRV *.OCX *.DIB *.VBX *.WBMP *.WPG *.SGI *.RGB *.JPE *.JFIF *.DIB *.RLE "
    "*.PPM *.PBM *.PGM *.PSD *.CUT *.FAX;Icon File (ICO)|*.ICO;OS/2 Icon File (ICO)|*.ICO;Cursor File (CUR)|*.CUR;"
    "Icon Library (ICL)|*.ICL *.NIL *.CUL;Animation Files (AVI,ANI)|*.AVI *.ANI;Bitmap File (BMP)|*.Bmp;BitMap File "
    "(PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;"
    "System files|*.Exe *.DLL *.CPL *.VBX *.OCX *.DRV;All files (*.*)|*.*;";

}  // namespace

// The setting holds left, top, width and height, with the current values as defaults. A corner
// less than 30 pixels from the right or bottom edge, or beyond it, goes back to 0: on a screen
// 1024 wide a left of 994 stays and 995 becomes 0. Width and height pass unchecked; loaddefaults
// applies their minimum.
std::array<int, 4> LibraryWindowRect(const std::string& setting, const std::array<int, 4>& current, QSize screen) {
  std::array<int, 4> r{};
  for (int i = 0; i < 4; ++i) r[i] = StrToIntSafe(GetField(setting, i + 1, std::to_string(current[i])));
  if (r[0] > screen.width() - 30) r[0] = 0;
  if (r[1] > screen.height() - 30) r[1] = 0;
  return r;
}

// All widgets are made before loaddefaults runs, because loading a library ends in RefreshList,
// which uses the buttons and the grid.
TLibraryForm::TLibraryForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Clipart library");
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kClientWidth, kClientHeight);

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto flat = [this](const char* name, const char* text, const char* hint) {
    auto* b = new QToolButton(Panel1);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
  };
  EditBtn = flat("EditBtn", "Edit", "Edit the selected icon");
  AddBtn = flat("AddBtn", "Add", "Add a new Icon to the icon library");
  DelBtn = flat("DelBtn", "Del", "Delete the selected icon");
  connect(EditBtn, &QToolButton::clicked, this, &TLibraryForm::EditBtnClick);
  connect(AddBtn, &QToolButton::clicked, this, &TLibraryForm::AddBtnClick);
  connect(DelBtn, &QToolButton::clicked, this, &TLibraryForm::DelBtnClick);

  OvcFourWaySpinner1 = new TFourWaySpinner(Panel1);
  OvcFourWaySpinner1->setObjectName("OvcFourWaySpinner1");
  SpinSteps = new TSpinStepCoalescer(this, 200);
  // A spinner click does not move the selection itself. OvcFourWaySpinner1Click feeds it to
  // SpinSteps, and the Steps signal makes the move in SpinnerSteps.
  connect(OvcFourWaySpinner1, &TFourWaySpinner::Clicked, this, &TLibraryForm::OvcFourWaySpinner1Click);
  connect(SpinSteps, &TSpinStepCoalescer::Steps, this, &TLibraryForm::SpinnerSteps);
  // The spinner sits on the workspace colour the user chose, the grid on the program's own.
  if (MainWindowServices* main = MainWindow()) {
    if (main->WorkspaceColor().isValid()) OvcFourWaySpinner1->SetColor(main->WorkspaceColor());
    if (main->DefaultWorkspaceColor().isValid()) gridColor_ = main->DefaultWorkspaceColor();
  }

  Label1 = new QLabel("Resolution :", Panel1);
  Label2 = new QLabel(Panel1);
  Label2->setObjectName("Label2");
  Edit1 = new QLineEdit(Panel1);
  Edit1->setObjectName("Edit1");
  Edit1->installEventFilter(this);
  // textEdited fires for typing but not for setText, so the name that PaintBox1Paint puts into the
  // box does not come back as a rename.
  connect(Edit1, &QLineEdit::textEdited, this, &TLibraryForm::Edit1Change);

  PaintBox1 = new QWidget(Panel1);
  PaintBox1->setObjectName("PaintBox1");
  // This tells Qt not to clear the background, so PaintBox1Paint must cover the whole widget,
  // which its first fill does.
  PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held.
  PaintBox1->setMouseTracking(false);
  PaintBox1->setAcceptDrops(true);
  PaintBox1->installEventFilter(this);
  ScrollBar1 = new QScrollBar(Qt::Vertical, Panel1);
  ScrollBar1->setObjectName("ScrollBar1");
  ScrollBar1->setFocusPolicy(Qt::StrongFocus);
  ScrollBar1->setRange(0, 0);
  ScrollBar1->installEventFilter(this);
  // Only a repaint is needed, since Grid() reads the bar's value afresh each time.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { PaintBox1->update(); });
  // The drop indicator: a child of the grid that shows the dragged icon over the target cell and
  // lets mouse events through to the grid.
  PaintBox2 = new QWidget(PaintBox1);
  PaintBox2->setObjectName("PaintBox2");
  PaintBox2->resize(33, 33);
  PaintBox2->hide();
  PaintBox2->setAttribute(Qt::WA_TransparentForMouseEvents);
  PaintBox2->installEventFilter(this);

  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setPixmap(QPixmap::fromImage(DialogBackPicture()));
  Balloon1 = new TBalloon(this);
  Balloon1->SetCaption(
      "More than one image at a time may be selected and used by Tessarine. This can be accomplished by holding the "
      "SHIFT key down during the selection process.");

  auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
    // take Enter from OK.
    b->setAutoDefault(false);
    return b;
  };
  BitBtn3 = button("BitBtn3", "Load");
  BitBtn4 = button("BitBtn4", "Save");
  BitBtn1 = button("BitBtn1", "Advanced");
  NeoBitBtn1 = button("NeoBitBtn1", "OK");
  NeoBitBtn1->setDefault(true);
  BitBtn5 = button("BitBtn5", "Cancel");
  BitBtn6 = button("BitBtn6", "&Help");
  connect(BitBtn3, &QPushButton::clicked, this, &TLibraryForm::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TLibraryForm::BitBtn4Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TLibraryForm::BitBtn1Click);
  connect(NeoBitBtn1, &QPushButton::clicked, this, &TLibraryForm::NeoBitBtn1Click);
  connect(BitBtn5, &QPushButton::clicked, this, [this] { done(2); });
  connect(BitBtn6, &QPushButton::clicked, this, &TLibraryForm::BitBtn6Click);

  // Both stay off until RefreshList finds an icon to work on.
  EditBtn->setEnabled(false);
  DelBtn->setEnabled(false);
  // Qt holds back the resize event of a hidden window until it is shown, so the layout is called
  // by hand here, and again below once loaddefaults may have changed the size.
  FormResize();
  // A failure to read settings is reported here; raised out of the constructor it would leave no
  // window at all.
  try {
    loaddefaults();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  FormResize();
}

TLibraryForm::~TLibraryForm() = default;

// Built anew from the live widths and scroll position at each call, so hit tests and drawing use
// the same geometry. Do not keep the result across a resize, scroll or list change.
LibraryGrid TLibraryForm::Grid() const {
  LibraryGrid g;
  g.MaxWidth = List.MaxWidth;
  g.MaxHeight = List.MaxHeight;
  g.AreaWidth = PaintBox1->width();
  g.Scroll = ScrollBar1->value();
  return g;
}

// ---------------------------------------------------------------- settings

void TLibraryForm::loaddefaults() {
  RegIniFile ini(kCompanyKey);
  const std::string programDir = ProgramFolder();
  InstallFolder = ini.ReadString("Tessarine", "RegDir", programDir);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
  const std::array<int, 4> r =
      LibraryWindowRect(ini.ReadString(kSettingsSection, "LibWindow", ""), {x(), y(), width(), height()}, screenSize);
  move(r[0], r[1]);
  // A stored size below the minimum, such as a width of 300, is raised to 475.
  resize(std::max(kMinWidth, r[2]), std::max(kMinHeight, r[3]));
  LibraryFile = ini.ReadString(kSettingsSection, "LibraryFile", JoinPath(programDir, "Tessarine.Icl"));
  if (!FileExists(LibraryFile)) {
    // The program's own library, whatever case its name was unpacked in.
    const std::string found = ClipartLibraryFile("", programDir);
    // LibraryFile gets a path even when no library is found, so that Save still has a target and
    // the file dialogs a folder.
    LibraryFile = found.empty() ? JoinPath(programDir, "Tessarine.icl") : found;
  }
  if (FileExists(LibraryFile)) LoadLibraryFile();
}

void TLibraryForm::savedefaults() {
  RegIniFile ini(kCompanyKey);
  // The order is the one LibraryWindowRect reads. x() and y() include the window frame while
  // width() and height() do not, just as move() and resize() expect on the way back.
  ini.WriteString(
      kSettingsSection, "LibWindow",
      std::to_string(x()) + "," + std::to_string(y()) + "," + std::to_string(width()) + "," + std::to_string(height()));
  ini.WriteString(kSettingsSection, "LibraryFile", LibraryFile);
  ini.Flush();
}

// ---------------------------------------------------------------- the list

void TLibraryForm::LoadLibraryFile() {
  // Starting from an empty list keeps records of the previous library out when the read fails at
  // once.
  List = LibraryList();
  try {
    // A damaged library ends the read; what was read before stays usable.
    ReadLibraryList(LibraryFile, List);
  } catch (const std::exception&) {
  }
  // The selection is set before RefreshList leaves out damaged records. The marks move along with
  // their records, so the gaps do not shift them to other icons.
  SelectFromClipart();
  RefreshList();
}

// Selects the icons named by the program's current clip-art list. Without a main window or a
// clip-art list the selection stays as it was read.
void TLibraryForm::SelectFromClipart() {
  MainWindowServices* main = MainWindow();
  TClipartList* clipart = main != nullptr ? main->ClipartList() : nullptr;
  if (clipart == nullptr || List.Items.empty()) return;
  std::vector<int> positions;
  for (const TClipartItem& item : *clipart) positions.push_back(item.Tag);
  SelectLibraryPositions(List, positions);
}

// Brings everything derived from List.Items up to date: pictures, colour codes, largest sizes,
// count, current index and buttons. Records that cannot be decoded are removed from the list, so
// indexes held from before the call may no longer fit.
void TLibraryForm::RefreshList() {
  std::vector<TBitmap32> pictures;
  std::vector<tLibRec> kept;
  int damaged = 0;
  // The maxima are taken from the decoded pictures, so a stored width or height of 0, which means
  // 256, needs no translation here.
  List.MaxWidth = List.MaxHeight = 0;
  for (tLibRec& r : List.Items) {
    try {
      TBitmap32 picture = DecodeRecord(r);
      // Byte 8 is the colour count of the first directory entry: 6 bytes of directory header plus
      // 2 for width and height.
      r.Colors = StoredImageColorCode(std::vector<uint8_t>(r.Icon.begin() + 22, r.Icon.begin() + 22 + r.DataSize),
                                      r.Icon.size() > 8 ? r.Icon[8] : 0);
      // Caught a few lines below, so an unknown depth counts as damage like a failed decode.
      if (r.Colors == 0) throw Exception("unknown depth");
      List.MaxWidth = std::max(List.MaxWidth, picture.Width());
      List.MaxHeight = std::max(List.MaxHeight, picture.Height());
      // Picture and record are kept together, and only after the checks that can reject them, so
      // both vectors stay in step. The record is moved last because the calls above still read it.
      pictures.push_back(std::move(picture));
      kept.push_back(std::move(r));
    } catch (const std::exception&) {
      ++damaged;
    }
  }
  List.Items = std::move(kept);
  List.IconCount = int(List.Items.size());
  pictures_ = std::move(pictures);
  // With 3 icons left an index of 4 becomes 2, and with none left it becomes -1. An index of -1
  // stays, meaning no current icon.
  if (CurrentIndex >= List.IconCount) CurrentIndex = List.IconCount - 1;
  LoadFailed = damaged > 0;
  EditBtn->setEnabled(List.IconCount > 0);
  DelBtn->setEnabled(List.IconCount > 0);
  PaintBox1->update();
  // The message comes last because a message box can let the window repaint, and by now list and
  // pictures agree again.
  if (damaged > 0) {
    // One damaged icon must not cost the rest of the library: it is left out and reported once.
    AlertMessage("Error in loading", "An error has occured in loading the image library.\r" + std::to_string(damaged) +
                                         (damaged == 1 ? " damaged icon was" : " damaged icons were") + " left out.");
  }
}

// CurrentIndex is left alone: the current icon, which the name box renames, is kept apart from the
// selection marks.
void TLibraryForm::ClearSelection() {
  for (tLibRec& r : List.Items) r.Selected = 0;
}

// An index outside the list is clamped, and a result below 0 selects nothing.
void TLibraryForm::SelectOnly(int index) {
  ClearSelection();
  CurrentIndex = ClampIndex(index, List.IconCount);
  if (CurrentIndex >= 0) List.Items[CurrentIndex].Selected = 1;
  PaintBox1->update();
}

// Returns copies in list order, so a drag payload does not depend on the list afterwards.
std::vector<tLibRec> TLibraryForm::SelectedRecords() const {
  std::vector<tLibRec> out;
  for (const tLibRec& r : List.Items)
    if (r.Selected) out.push_back(r);
  return out;
}

// ---------------------------------------------------------------- drawing

void TLibraryForm::PaintBox1Paint() {
  // Painting also updates the resolution label, the name box and the scroll range, from what
  // PaintLibraryGrid reports as drawn. Other methods therefore only call update() to refresh them.
  QPainter painter(PaintBox1);
  // The workspace grey; not mid-grey, where the inverted band would vanish.
  painter.fillRect(PaintBox1->rect(), gridColor_);
  const bool any = List.IconCount > 0;
  EditBtn->setEnabled(any);
  DelBtn->setEnabled(any);
  std::vector<const TBitmap32*> pictures;
  std::vector<uint8_t> selected;
  for (size_t i = 0; i < List.Items.size(); ++i) {
    // The list can be longer than pictures_ while AddBtnClick is still adding files; such records
    // get a null picture instead of a read past the end.
    pictures.push_back(i < pictures_.size() ? &pictures_[i] : nullptr);
    selected.push_back(List.Items[i].Selected);
  }
  const GridPaintResult drawn = PaintLibraryGrid(painter, Grid(), PaintBox1->size(), pictures, selected);
  // With no selected icon in view the label and name keep their last text, which is why
  // BitBtn3Click and DelBtnClick clear them by hand.
  if (drawn.LastSelectedDrawn >= 0) {
    const tLibRec& r = List.Items[drawn.LastSelectedDrawn];
    const TBitmap32& p = pictures_[drawn.LastSelectedDrawn];
    Label2->setText(QString::fromStdString(LibraryResolutionText(p.Width(), p.Height(), r.Colors)));
    // While the user types, the box is left alone; setText would replace the text and move the
    // cursor.
    if (!EditingName && Edit1->text() != QString::fromStdString(r.Name)) Edit1->setText(QString::fromStdString(r.Name));
  }
  if (ScrollBar1->maximum() != drawn.Rows) {
    // Lowering the maximum can change the bar's value, and its valueChanged handler would ask for
    // another repaint from inside this one.
    const QSignalBlocker block(ScrollBar1);
    ScrollBar1->setMaximum(drawn.Rows);
  }
  // One name cannot stand for several icons, so the box is off once two selected ones are drawn.
  // Edit1Change tests this same state.
  Edit1->setEnabled(drawn.SelectedDrawn < 2);
  if (RubberBand) {
    // The band is drawn by inverting, so it shows on icons of any colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Exclusive-or with white turns a channel value v into 255 - v, so 192 becomes 63.
    painter.setPen(QPen(Qt::white, 1));
    // A band pulled up or to the left has a negative size until it is normalized.
    painter.drawRect(SelRect.normalized());
  }
}

void TLibraryForm::PaintBox2Paint() {
  QPainter painter(PaintBox2);
  if (DragRec >= 0 && DragRec < int(pictures_.size())) painter.drawImage(0, 0, ConstImageOf(pictures_[DragRec]));
}

// ---------------------------------------------------------------- mouse

void TLibraryForm::PaintBox1MouseDown(QPoint at, Qt::KeyboardModifiers) {
  // The clamp below needs this test: with no icons its upper bound would be -1, under its lower
  // bound, which std::clamp does not allow.
  if (List.IconCount == 0) return;
  // The scroll bar holds the keyboard focus for the grid; eventFilter sends its key presses to
  // ScrollBar1KeyDown.
  if (ScrollBar1->isEnabled()) ScrollBar1->setFocus();
  const int index = std::clamp(Grid().HitIndex(at.x(), at.y()), 0, List.IconCount - 1);
  dragStarted_ = false;
  // A press on the current or a selected icon may become a click, a move or a drag; a press on
  // another icon opens a rubber band. The selection itself changes only on release, so a selected
  // group survives the press that starts to drag it.
  if (index == CurrentIndex || List.Items[index].Selected) {
    CurrentIndex = index;
    MoveMode = true;
    PaintBox1->setCursor(Qt::OpenHandCursor);
  } else {
    RubberBand = true;
    SelRect = QRect(at, at);
  }
}

void TLibraryForm::PaintBox1MouseMove(QPoint at) {
  if (RubberBand) {
    SelRect.setBottomRight(at);
    PaintBox1->update();
    return;
  }
  // Once a drag has begun, further moves must not start a second one.
  if (!MoveMode || dragStarted_) return;
  // Leaving the grid turns a move within the list into a drag that other windows can take.
  if (!PaintBox1->rect().contains(at)) {
    dragStarted_ = true;
    HideIndicator();
    QMimeData* payload = DragPayload();
    // When StartDrag is set it receives the payload in place of a real QDrag, which otherwise
    // takes ownership of it.
    if (StartDrag) {
      StartDrag(payload);
    } else {
      auto* drag = new QDrag(PaintBox1);
      drag->setMimeData(payload);
      drag->exec(Qt::CopyAction);
    }
    // The drag takes over the mouse, so PaintBox1MouseUp may not be called to clear the move
    // state.
    EndMove();
    return;
  }
  const LibraryGrid grid = Grid();
  // A target equal to IconCount is allowed and means the place after the last icon.
  const int target = std::min(List.IconCount, grid.HitIndex(at.x(), at.y()));
  if (target == CurrentIndex || CurrentIndex < 0) {
    HideIndicator();
    return;
  }
  // PaintBox2Paint draws the picture DragRec names, so it is set before the indicator is shown.
  DragRec = CurrentIndex;
  const TBitmap32& p = pictures_[CurrentIndex];
  PaintBox2->setGeometry(QRect(grid.CellOrigin(at.x(), at.y()), QSize(p.Width(), p.Height())));
  PaintBox2->show();
  PaintBox2->update();
  // Tells PaintBox1MouseUp that the release is a drop and not a click.
  DropShown = true;
}

void TLibraryForm::PaintBox1MouseUp(QPoint at, Qt::KeyboardModifiers modifiers) {
  if (List.IconCount == 0) {
    RubberBand = false;
    EndMove();
    return;
  }
  const bool shift = modifiers & Qt::ShiftModifier;
  const LibraryGrid grid = Grid();
  if (RubberBand) {
    RubberBand = false;
    // A plain click on an unselected icon ends here as well, as a band that never grew beyond the
    // pressed point.
    SelRect.setBottomRight(at);
    // Shift adds the band's icons to the selection; without it they replace the selection.
    if (!shift) ClearSelection();
    const std::vector<int> cells = CellsInBand(grid, SelRect.normalized(), List.IconCount);
    for (int i : cells) List.Items[i].Selected = 1;
    // The name box renames the current icon: it must be the one the band just took.
    if (!cells.empty()) CurrentIndex = cells.back();
  } else if (!dragStarted_) {
    // For a plain click the marks are cleared first, so the toggle below leaves just the clicked
    // icon selected. With shift they stay, so the toggle adds an unselected icon and takes a
    // selected one out: 1 ^ 1 gives 0. A drop skips this, as the marks name the icons to move.
    if (!DropShown) {
      if (shift)
        Edit1->setEnabled(false);
      else
        ClearSelection();
    }
    // Both the pressed index and the drop state must be saved here, because the next lines
    // overwrite CurrentIndex and HideIndicator resets DropShown.
    const int pressed = CurrentIndex;
    const int hit = grid.HitIndex(at.x(), at.y());
    const bool dropping = MoveMode && DropShown;
    CurrentIndex = ClampIndex(hit, List.IconCount);
    HideIndicator();
    if (!dropping) {
      List.Items[CurrentIndex].Selected ^= 1;
    } else if (MoveSelectedBlock(List.Items, pressed, std::min(List.IconCount, hit))) {
      Modified = true;
      // The records have changed places, so the pictures must be rebuilt in the new order.
      RefreshList();
    }
  }
  EndMove();
}

void TLibraryForm::HideIndicator() {
  PaintBox2->hide();
  DropShown = false;
}

void TLibraryForm::EndMove() {
  MoveMode = false;
  dragStarted_ = false;
  HideIndicator();
  PaintBox1->unsetCursor();
  PaintBox1->update();
}

QMimeData* TLibraryForm::DragPayload() const { return LibraryDragMimeData(SelectedRecords()); }

// A drop from this window's own grid is refused, since moves inside the list go through
// PaintBox1MouseUp. Another library window has its own PaintBox1 as source, and Qt gives a null
// source for another program, so both pass.
bool TLibraryForm::PaintBox1DragOver(const QMimeData* mime, QObject* source) const {
  return source != PaintBox1 && HasLibraryDrag(mime);
}

void TLibraryForm::PaintBox1DragDrop(const QMimeData* mime) {
  try {
    // Decoding raises before the list is touched, so a damaged payload adds nothing and does not
    // set Modified.
    std::vector<tLibRec> dropped = LibraryDragRecords(mime);
    if (dropped.empty()) return;
    AppendDroppedRecords(List, std::move(dropped));
    Modified = true;
    RefreshList();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// ---------------------------------------------------------------- keys and spinner

bool TLibraryForm::ScrollBar1KeyDown(int key) {
  // A true result makes eventFilter swallow the key, so the scroll bar does not also scroll on
  // arrows. Left and right step dx, up and down step dy.
  int dx = 0, dy = 0;
  switch (key) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (EditBtn->isEnabled()) EditBtnClick();
      return true;
    default:
      return false;
  }
  if (List.IconCount == 0) return true;
  SelectOnly(ArrowTarget(Grid(), CurrentIndex, dx, dy, List.IconCount));
  return true;
}

// While the name box has the focus, a key release counts as an edit of the name, and Delete must
// remove a character there and not the selected icons.
void TLibraryForm::FormKeyUp(int key) {
  if (Edit1->hasFocus() || EditingName) {
    Modified = true;
    return;
  }
  if (key == Qt::Key_Delete && DelBtn->isEnabled()) DelBtnClick();
}

void TLibraryForm::keyReleaseEvent(QKeyEvent* event) {
  FormKeyUp(event->key());
  QDialog::keyReleaseEvent(event);
}

void TLibraryForm::OvcFourWaySpinner1Click(SpinDirection direction) {
  if (List.IconCount == 0) return;
  // The old selection disappears with the first click; the new one appears when SpinSteps reports
  // and SpinnerSteps calls SelectOnly.
  ClearSelection();
  SpinSteps->Add(direction);
  SpinX = SpinSteps->PendingX();
  SpinY = SpinSteps->PendingY();
}

void TLibraryForm::SpinnerSteps(int x, int y) {
  SpinX = x;
  SpinY = y;
  if (List.IconCount > 0) SelectOnly(SpinTarget(Grid(), CurrentIndex, SpinX, SpinY, List.IconCount));
  SpinX = SpinY = 0;
}

void TLibraryForm::Edit1Change(const QString& text) {
  // Typing renames the current icon, so the box must be enabled and CurrentIndex must lie inside
  // the list; it is -1 when nothing is current.
  if (!Edit1->isEnabled() || CurrentIndex < 0 || CurrentIndex >= List.IconCount) return;
  List.Items[CurrentIndex].Name = text.toStdString();
  Modified = true;
}

// ---------------------------------------------------------------- commands

void TLibraryForm::EditBtnClick() { done(3); }

void TLibraryForm::DelBtnClick() {
  // The index advances only past a record that stays. Erasing moves the next record into the same
  // place: with A and B selected, erasing A at 0 puts B at 0, and B is asked about next.
  for (size_t i = 0; i < List.Items.size();) {
    // Unselected records are skipped without a question, because the first test already decides.
    if (!List.Items[i].Selected ||
        !AskYesNo("Delete Image", "Delete \"" + List.Items[i].Name + "\"\r from collection")) {
      ++i;
      continue;
    }
    List.Items.erase(List.Items.begin() + long(i));
    List.IconCount = int(List.Items.size());
    if (CurrentIndex > 0) --CurrentIndex;
  }
  // Icons the user refused to delete lose their mark too, and the first remaining icon becomes the
  // selection.
  ClearSelection();
  RefreshList();
  if (List.IconCount > 0) {
    SelectOnly(0);
  } else {
    Edit1->clear();
    Label2->clear();
    // Nothing is left to rename, and Edit1Change ignores typing at -1.
    CurrentIndex = -1;
  }
  Modified = true;
}

void TLibraryForm::AddBtnClick() {
  std::vector<std::string> names;
  // A ChooseAddFiles callback, when set, takes the place of the file dialog.
  if (ChooseAddFiles) {
    names = ChooseAddFiles();
  } else {
    WindowFileQuestion q;
    q.Parent = this;
    q.Title = "Select an Icon";
    q.InitialDir = ImageDir;
    q.SelectorFilter = kAddSelectorFilter;
    q.DialogFilter = std::string("Icon files") + "|*.ICO;*.CUR;*.EXE;*.DLL|" + "Icon File (ICO)" + "|*.ICO|" +
                     "Cursor File (CUR)" + "|*.CUR|" + "System files" + "|*.Exe;*.DLL;*.CPL;*.VBX;*.OCX;*.DRV|" +
                     "All files" + " (*.* )|*.*";
    q.MultiSelect = true;
    names = AskWindowFiles(q);
  }
  if (names.empty()) return;
  ImageDir = fs::path(names.front()).parent_path().string();
  // Qt stacks override cursors, so each one set here needs exactly one restore on every way out,
  // including the exception path.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    for (const std::string& name : names) {
      const std::string ext = UpperExtension(name);
      if (ext == ".ICO") {
        FileByteSource source(name);
        if (IcoFileIsBitmap(source)) {
          // The normal cursor comes back for the message, and the wait cursor is set again before
          // the next file. Only this file is skipped.
          QApplication::restoreOverrideCursor();
          AlertMessage("Warning", name + "\r\r" +
                                      "This ICO file is actually a BMP file.\rTo use this file you must first change "
                                      "the file into a true .ICO icon.");
          QApplication::setOverrideCursor(Qt::WaitCursor);
          continue;
        }
      }
      // The extension alone picks the reader. Files of other kinds, and modules without icon
      // groups, are passed over without a message.
      if (IsLibraryModuleExtension(name)) {
        TResourceFile module(name);
        if (module.CountGroupIcons() > 0) AddModuleToLibrary(module, List);
      } else if (ext == ".ICO" || ext == ".CUR") {
        FileByteSource source(name);
        // The id is drawn against the list as it stands now, with the earlier files of this loop
        // already in it, so two files do not share a group.
        AddIconFileToLibrary(source, List, FreeRandomGroupId(List, [](int32_t n) { return Random(n); }));
      }
    }
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    // A file that fails adds nothing, but those before it are already in the list, so the pictures
    // are rebuilt and the changes marked before the error is shown.
    RefreshList();
    Modified = true;
    ShowExceptionMessage(e);
    return;
  }
  QApplication::restoreOverrideCursor();
  RefreshList();
  Modified = true;
}

std::string TLibraryForm::LoadStartFolder() const { return DialogStartFolder({FolderOfPath(LibraryFile)}); }

void TLibraryForm::BitBtn3Click() {
  // Loading another library would drop unsaved changes to this one without a word.
  if (Modified && AskYesNo("Save Library File", LibraryFile + "\r" + " has been modified, Save?")) {
    // If the save fails or is refused, the load is given up and the changed list stays.
    if (!SaveList()) return;
  }
  std::string chosen;
  bool fromSelector = false;
  if (ChooseLibraryFile) {
    chosen = ChooseLibraryFile();
  } else {
    WindowFileQuestion q;
    q.Parent = this;
    q.Title = "Select a library file";
    q.InitialDir = LoadStartFolder();
    q.SelectorFilter = "Icon Library (ICL)|*.ICL *.NIL *.CUL;All files (*.*)|*.*;";
    q.DialogFilter = std::string("Library files") + "|*.ICl;*.CUL|" + "All files" + " (*.*)|*.*";
    // The current file name is offered only when the dialog opens in the folder that holds it.
    if (q.InitialDir == FolderOfPath(LibraryFile)) q.FileName = fs::path(LibraryFile).filename().string();
    q.BrowserWindowSize = true;
    fromSelector = MainWindow() && MainWindow()->UseMFStyle();
    const std::vector<std::string> files = AskWindowFiles(q);
    if (!files.empty()) chosen = files.front();
  }
  // A cancelled dialog leaves the name empty and ends here, before the list or Modified is
  // touched.
  if (!FileExists(chosen)) return;
  LibraryFile = chosen;
  List = LibraryList();
  pictures_.clear();
  RubberBand = MoveMode = DropShown = false;
  Modified = false;
  // RefreshList keeps an index of -1, so no icon of the new library is current until one is
  // chosen.
  CurrentIndex = -1;
  ScrollBar1->setValue(0);
  LoadLibraryFile();
  Edit1->clear();
  Label2->clear();
  // The selector leaves the first icon chosen, ready for the name box.
  if (fromSelector && List.IconCount > 0) SelectOnly(0);
  PaintBox1->update();
}

// Returns true only when the file was written. Modified is cleared after SaveLibraryFile returns,
// so a failed save leaves the changes marked and the question is asked again later.
bool TLibraryForm::SaveList() {
  if (!ResolveReadOnly(LibraryFile)) return false;
  try {
    SaveLibraryFile(LibraryFile, List);
    Modified = false;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

void TLibraryForm::BitBtn4Click() {
  // Only the Save button asks about overwriting; the other two callers of SaveList have just asked
  // whether to save this very file.
  if (FileExists(LibraryFile) &&
      !AskYesNo("File already exists", LibraryFile + "\r" + "already exists on the system, Overwrite?"))
    return;
  SaveList();
}

void TLibraryForm::BitBtn1Click() { EditStampSettings(this); }

void TLibraryForm::NeoBitBtn1Click() {
  MainWindowServices* main = MainWindow();
  TClipartList* clipart = main != nullptr ? main->ClipartList() : nullptr;
  bool any = false;
  TClipartColors colors;
  colors.Palette = AppPalette().get();
  colors.ScreenColors = ScreenColors();
  // OK replaces the program's clip-art list. With nothing selected the list ends up empty and the
  // dialog reports 2, as Cancel does.
  if (clipart != nullptr) clipart->clear();
  for (int i = 0; i < List.IconCount; ++i) {
    if (!List.Items[i].Selected) continue;
    any = true;
    if (clipart != nullptr) AddToClipartList(*clipart, 0, List.Items[i], i, true, colors);
  }
  if (main != nullptr) main->ClearBrushSelection();
  done(any ? 1 : 2);
}

void TLibraryForm::BitBtn6Click() { ShowHelpContext(kHelpContext); }

// ---------------------------------------------------------------- closing

bool TLibraryForm::FormCloseQuery() {
  // The answer decides only about saving; the window closes in either case.
  if (Modified && AskYesNo("Save Library File", LibraryFile + "\r" + " has been modified, Save?")) SaveList();
  return true;
}

void TLibraryForm::FormClose() {
  // Settings that cannot be written are reported but do not keep the window open.
  try {
    savedefaults();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// The buttons, Escape and the title bar all end here, since QDialog routes its own closing through
// done(). Callers see 1 for OK with icons selected, 2 for Cancel or an empty selection, and 3 for
// Edit.
void TLibraryForm::done(int result) {
  // A message box shown while closing can let a second close through; the flag keeps the save
  // question and the settings from running twice.
  if (!closing_) {
    closing_ = true;
    FormCloseQuery();
    FormClose();
  }
  // A close without a button (Escape, the title bar) is a Cancel.
  QDialog::done(result == 0 ? 2 : result);
  // Reset so that the same window can be shown and closed again.
  closing_ = false;
}

// ---------------------------------------------------------------- layout and events

void TLibraryForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TLibraryForm::FormResize() {
  // Places the widgets by hand for the present size. At 714 by 423 the buttons start at x = 614
  // and end at 704; the first three hang from the top edge, the last three from the bottom.
  const int w = width(), h = height();
  const int columnX = w - kButtonColumn + 10;
  BitBtn3->setGeometry(columnX, 10, 90, 27);
  BitBtn4->setGeometry(columnX, 44, 90, 27);
  BitBtn1->setGeometry(columnX, 78, 90, 27);
  NeoBitBtn1->setGeometry(columnX, h - 102, 90, 27);
  BitBtn5->setGeometry(columnX, h - 72, 90, 27);
  BitBtn6->setGeometry(columnX, h - 42, 90, 27);
  // The icon panel is 30 pixels narrower and 130 lower than the space left of the buttons.
  const int containerW = w - kButtonColumn;
  // At the starting size the panel is 574 by 293. The floor of 100 keeps the sizes derived below
  // positive.
  const int pw = std::max(100, containerW - 30), ph = std::max(100, h - 130);
  Panel1->setGeometry(15, 10, pw, ph);
  EditBtn->setGeometry(4, 4, 30, 30);
  AddBtn->setGeometry(36, 4, 30, 30);
  DelBtn->setGeometry(68, 4, 30, 30);
  OvcFourWaySpinner1->move(104, 2);
  Label1->setGeometry(144, 10, 70, 18);
  Label2->setGeometry(222, 10, 80, 18);
  // The name box takes what is left of the row. At the minimum window width of 475 the panel is
  // 335 wide, so the floor of 40 applies and the box, 30 wide from x = 304, ends at 334, just
  // inside.
  const int holder = std::max(40, pw - 304 - 20);
  Edit1->setGeometry(304, 8, holder - 10, 22);
  // The grid ends where the scroll bar begins: with a panel of 574 it spans 4 to 553, and the
  // 17-pixel bar follows with 4 pixels to spare.
  PaintBox1->setGeometry(4, 40, pw - 8 - 17, ph - 44);
  ScrollBar1->setGeometry(pw - 4 - 17, 40, 17, ph - 44);
  Image2->setGeometry(15, 10 + ph + 30 - 20, 64, 64);
  Balloon1->setGeometry(90, 10 + ph + 30 - 20, std::max(60, pw - 120), 70);
  PaintBox1->update();
}

// The grid and its indicator are plain QWidgets, so their painting and mouse handling live here.
// Returning true stops the widget's own handling; other events go on to QDialog.
bool TLibraryForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox1) {
    switch (event->type()) {
      case QEvent::Paint:
        PaintBox1Paint();
        return true;
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) PaintBox1MouseDown(e->position().toPoint(), e->modifiers());
        return true;
      }
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A move event names no button of its own, so the held buttons are tested instead.
        if (e->buttons() & Qt::LeftButton) PaintBox1MouseMove(e->position().toPoint());
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) PaintBox1MouseUp(e->position().toPoint(), e->modifiers());
        return true;
      }
      case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The first click of the pair has already made the selection, so a double click works as
        // OK.
        if (e->button() == Qt::LeftButton && List.IconCount > 0) NeoBitBtn1Click();
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (PaintBox1DragOver(e->mimeData(), e->source()))
          e->acceptProposedAction();
        else
          e->ignore();
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!PaintBox1DragOver(e->mimeData(), e->source())) return true;
        e->acceptProposedAction();
        PaintBox1DragDrop(e->mimeData());
        return true;
      }
      default:
        break;
    }
  } else if (watched == PaintBox2 && event->type() == QEvent::Paint) {
    PaintBox2Paint();
    return true;
  } else if (watched == ScrollBar1 && event->type() == QEvent::KeyPress) {
    // Keys the handler does not use fall through, so the scroll bar still gets them.
    if (ScrollBar1KeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
  } else if (watched == Edit1) {
    // The event is only noted and then passed on, as the edit box needs it too. The flag guards
    // the typed text in PaintBox1Paint and the Delete key in FormKeyUp.
    if (event->type() == QEvent::FocusIn) EditingName = true;
    if (event->type() == QEvent::FocusOut) EditingName = false;
  }
  return QDialog::eventFilter(watched, event);
}
