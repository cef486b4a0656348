// The "Cursors" page: the interface cursor library, the ten cursors picked from it and
// their installation by OK.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "platform/folders.h"
#include "shell/main_form.h"
#include "shell/pref_form.h"
#include "shell/screen_cursors.h"
#include "shell/temp_files.h"

namespace {

// A row's index is the cursor's number throughout: in CursorImages, CursorTags, the spin buttons,
// main_.Cursor and InterfaceCursorId. Moving a row would therefore put a caption beside another
// cursor.
struct CursorRow {
  // The colon is on the side facing the picture: at the end for rows 0 to 4, at the start for rows
  // 5 to 9.
  const char* label;
  const char* spinner;
  const char* image;
};
// In the order of Cursor0 .. Cursor9.
constexpr CursorRow kCursorRows[10] = {
    {"Drawing Cursor:", "OvcSpinner1", "Image16"},    {"Color Extractor Cursor:", "OvcSpinner8", "Image14"},
    {"Circle Cursor:", "OvcSpinner3", "Image7"},      {"Line Cursor:", "OvcSpinner2", "Image10"},
    {"Rectangle Cursor:", "OvcSpinner5", "Image11"},  {":Scissors Cursor", "OvcSpinner6", "Image12"},
    {":Retouching Cursor", "OvcSpinner7", "Image13"}, {":Text Cursor", "OvcSpinner9", "Image15"},
    {":Eraser Cursor", "OvcSpinner10", "Image8"},     {":Flood Fill Cursor", "OvcSpinner11", "Image9"},
};

// Cursors are numbered straight through the groups: groups of 4, 7 and 3 give 14, so the picks run
// from 0 to 13.
int LibraryCursorCount(const CursorLibrary& library) {
  int count = 0;
  for (int g = 0; g < library.GroupCount(); ++g) count += static_cast<int>(library.GroupEntries(g).size());
  return count;
}

// Gives a null pixmap when there is no library, no bytes or no readable picture, and a label given
// one shows empty. The bytes are tried as an icon only when reading them as a cursor fails.
QPixmap LibraryCursorPicture(const CursorLibrary* library, int index) {
  if (!library) return {};
  std::vector<uint8_t> bytes = LibraryCursorBytes(*library, index);
  QImage image;
  if (bytes.empty() || (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "CUR") &&
                        !image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "ICO")))
    return {};
  return QPixmap::fromImage(image);
}

}  // namespace

// Builds the widgets without loading anything. The pictures stay blank until a text set in Edit6
// opens a library or ShowCursorImages is called.
void TPrefForm::BuildCursorsPage() {
  QWidget* page = NewPage("Cursors", QString());
  auto* v = static_cast<QVBoxLayout*>(page->layout());
  auto* file = new QHBoxLayout;
  file->addWidget(new QLabel("Cursor File:", page));
  Edit6 = new QLineEdit(page);
  Edit6->setObjectName("Edit6");
  file->addWidget(Edit6, 1);
  SpeedButton7 = new QToolButton(page);
  SpeedButton7->setObjectName("SpeedButton7");
  SpeedButton7->setText("...");
  file->addWidget(SpeedButton7);
  v->addLayout(file);
  auto* grid = new QGridLayout;
  for (int n = 0; n < 10; ++n) {
    const CursorRow& r = kCursorRows[n];
    // Two columns of five; the right column's captions stand to the right of the spinners.
    const bool right = n >= 5;
    // Cursor 2 goes to row 2 with caption, picture and spinner in columns 0, 1 and 2. Cursor 7
    // goes to the same row with picture, spinner and caption in columns 4, 5 and 6.
    const int row = n % 5, col = right ? 4 : 0;
    auto* label = new QLabel(r.label, page);
    CursorImages[n] = new QLabel(page);
    CursorImages[n]->setObjectName(r.image);
    CursorImages[n]->setFixedSize(36, 36);
    CursorImages[n]->setFrameShape(QFrame::Box);
    CursorImages[n]->setAlignment(Qt::AlignCenter);
    auto* spinner = new QWidget(page);
    spinner->setObjectName(r.spinner);
    auto* arrows = new QVBoxLayout(spinner);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    SpinUp[n] = new QToolButton(spinner);
    SpinUp[n]->setArrowType(Qt::UpArrow);
    SpinDown[n] = new QToolButton(spinner);
    SpinDown[n]->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {SpinUp[n], SpinDown[n]}) {
      b->setFixedSize(18, 16);
      arrows->addWidget(b);
    }
    // n is captured by value, so each button keeps its own cursor number after the loop has ended.
    connect(SpinUp[n], &QToolButton::clicked, this, [this, n] { SpinClick(n, false); });
    connect(SpinDown[n], &QToolButton::clicked, this, [this, n] { SpinClick(n, true); });
    if (right) {
      grid->addWidget(CursorImages[n], row, col);
      grid->addWidget(spinner, row, col + 1);
      grid->addWidget(label, row, col + 2);
    } else {
      grid->addWidget(label, row, col);
      grid->addWidget(CursorImages[n], row, col + 1);
      grid->addWidget(spinner, row, col + 2);
    }
  }
  // Column 3 is the gap between the two halves; the unused column 7 takes the spare width so that
  // the others stay together.
  grid->setColumnMinimumWidth(3, 24);
  grid->setColumnStretch(7, 1);
  v->addLayout(grid);
  BitBtn3 = new QPushButton("Restore Defaults", page);
  BitBtn3->setObjectName("BitBtn3");
  auto* foot = new QHBoxLayout;
  CheckBox7 = new QCheckBox("Display cursor image when drawing  ", page);
  CheckBox7->setObjectName("CheckBox7");
  foot->addWidget(CheckBox7);
  foot->addStretch();
  foot->addWidget(BitBtn3);
  v->addLayout(foot);
  v->addStretch();
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  // textChanged comes from setText as well as from typing, so the file chooser and the defaults
  // button load a library just by setting the text.
  connect(Edit6, &QLineEdit::textChanged, this, [this] { Edit6Change(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

void TPrefForm::SpeedButton7Click() {
  if (!Choosers.ChooseFile) return;
  std::optional<std::string> chosen = Choosers.ChooseFile(
      "Select a Cursor", std::string("Cursor files") + "|*.CUL *.ICl;" + "All files (*.*)|*.*;",
      std::string("Cursor files") + "|*.CUL;*.ICl|" + "All files" + " (*.*)|*.*", main_.ImageDir, false);
  // A cancelled choice returns no value and leaves the present library in place.
  if (chosen) Edit6->setText(QString::fromStdString(*chosen));
}

// Opens the library named in the edit field. The old one is dropped first, so an unfinished path
// or a failed read ends with no library, a count of 0 and blank pictures. The picks are left alone
// in that case and show again once a valid path is typed.
void TPrefForm::Edit6Change() {
  cursorLibrary_.reset();
  CursorCount = 0;
  const std::string file = Edit6->text().toStdString();
  std::error_code ec;
  if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
    try {
      cursorLibrary_ = OpenCursorLibrary(file);
      // The count is assigned only after counting has succeeded; if that throws, it is still 0
      // when the library is dropped.
      if (cursorLibrary_) CursorCount = LibraryCursorCount(*cursorLibrary_);
    } catch (...) {
      // A file that is not a library shows no cursors.
      cursorLibrary_.reset();
    }
  }
  // A smaller library than the last one keeps every spinner inside it.
  if (CursorCount > 0)
    for (int& tag : CursorTags) tag = std::min(tag, CursorCount - 1);
  // The picks are already limited here: with a library of 25 cursors, a pick of 40 has become 24.
  ShowCursorImages();
}

void TPrefForm::ShowCursorImages() {
  for (int n = 0; n < 10; ++n) CursorImages[n]->setPixmap(LibraryCursorPicture(cursorLibrary_.get(), CursorTags[n]));
}

void TPrefForm::SpinClick(int cursor, bool down) {
  if (cursor < 0 || cursor >= 10) return;
  // A reference, so the step changes the pick that ApplyCursors installs later. In a library of 25
  // the pick stops at 0 and 24 and does not wrap round.
  int& tag = CursorTags[cursor];
  // The list runs downwards: the down arrow moves to the next cursor of the library.
  if (down && tag < CursorCount - 1) ++tag;
  if (!down && tag > 0) --tag;
  CursorImages[cursor]->setPixmap(LibraryCursorPicture(cursorLibrary_.get(), tag));
}

void TPrefForm::BitBtn3Click() {
  // Reset before the text is set, because setText runs Edit6Change at once and that draws from
  // these picks.
  for (int n = 0; n < 10; ++n) CursorTags[n] = n;
  // The shipped library however its name is spelled; a missing one is named as the setting says.
  std::string shipped = FindFileIgnoringCase(main_.ProgramDir, "Interface.cul");
  if (shipped.empty()) shipped = JoinPath(main_.ProgramDir, "Interface.cul");
  const QString library = QString::fromStdString(shipped);
  // Setting a text equal to the present one sends no textChanged, so the pictures have to be
  // redrawn directly.
  if (Edit6->text() == library)
    ShowCursorImages();
  else
    Edit6->setText(library);
}

// Opens the library anew from its path instead of using the page's copy. The name is stored even
// when no such file exists, but the early returns leave the installed cursors, main_.Cursor and
// CursorLibraryFile as they were.
void TPrefForm::ApplyCursors() {
  main_.InterfaceCursors = Edit6->text().toStdString();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(main_.InterfaceCursors, ec)) return;
  std::unique_ptr<CursorLibrary> library;
  try {
    library = OpenCursorLibrary(main_.InterfaceCursors);
  } catch (const std::exception& e) {
    AlertMessage("Cursors", "The cursor file " + main_.InterfaceCursors + " could not be read:\r\r" + e.what());
    return;
  }
  if (!library) return;
  std::string temp;
  // No name free in the temporary folder: the system's folder takes the copies.
  if (!NumberedFileName(main_.TempDir, "$$$", temp)) temp = JoinPath(SystemTempFolder(), "Temp.$$$");
  // One temporary file serves all ten in turn. That works because LoadScreenCursorFile reads it
  // whole into memory before the next cursor is written over it.
  for (int n = 0; n < 10; ++n) {
    try {
      // Loading also cancels the drawn picture still pending for that id, which would otherwise
      // replace the library's cursor when first asked for.
      if (ExtractLibraryCursor(*library, temp, CursorTags[n])) LoadScreenCursorFile(InterfaceCursorId(n), temp);
    } catch (...) {
      // A cursor that cannot be copied keeps the one it had.
    }
    // The pick is recorded whether or not its cursor could be installed.
    main_.Cursor[n] = CursorTags[n];
  }
  main_.CursorLibraryFile = main_.InterfaceCursors;
  // The error code keeps a file that was never written from raising an exception.
  std::filesystem::remove(temp, ec);
}
