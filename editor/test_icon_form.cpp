/*
 * Tries out the document's icon or cursor as the live pointer. TestBtnClick drives it:
 * PrepareCursorTest turns the document into frames by way of a temporary file, SetTestCursor hands
 * them to the dialog, and showing the dialog puts the first frame on Qt's stack of override
 * cursors, where NextFrame swaps in the later ones. overriding_ records that this window still has
 * one entry on that stack, so the show and hide events and the destructor keep pushes and pops
 * balanced. The frames must be set before the window is shown, because showEvent starts nothing
 * without them.
 */
#include "editor/test_icon_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <filesystem>

#include "common/bitmap32_qt.h"
#include "common/dialog_look.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/shared_helpers.h"
#include "editor/child_form.h"
#include "editor/document.h"
#include "editor/document_dialogs.h"
#include "editor/editor_services.h"
#include "editor/image_command_links.h"
#include "formats/ani_format.h"
#include "formats/ico_format.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/screen_cursors.h"

namespace {

// Colour cells to move the pointer over.
class ColorCells : public QWidget {
 public:
  explicit ColorCells(QWidget* parent) : QWidget(parent) { setFixedSize(160, 80); }

 protected:
  void paintEvent(QPaintEvent*) override {
    static const QRgb kColors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                     0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    QPainter p(this);
    // Two rows of eight cells, 20 by 40 pixels each, fill the fixed 160 by 80 exactly. Cell 11 is
    // column 3, row 1, so it starts at (60, 40).
    for (int i = 0; i < 16; ++i) p.fillRect((i % 8) * 20, (i / 8) * 40, 20, 40, QColor(kColors[i]));
  }
};

// The deep copy gives the cursor pixels of its own; the records it is made from belong to a local
// document that is gone once PrepareCursorTest returns.
QCursor CursorOf(const tMultiRec& rec) {
  return QCursor(QPixmap::fromImage(ConstImageOf(rec.Image).copy()), rec.HotSpotX, rec.HotSpotY);
}

}  // namespace

// The name is handed out through `file` before anything is written, so the caller can delete a
// partly written file even when this throws.
TCursorFrames PrepareCursorTest(Document& doc, const std::string& folder, std::string& file) {
  const bool animation = doc.DocKind == dkAnimation;
  std::filesystem::create_directories(folder);
  // A cursor extension: the one-image file is then written as a cursor and keeps the hot spot.
  if (!NumberedFileName(folder, animation ? "ani" : "cur", file))
    throw Exception("Unable to create a temporary file for the icon test in " + folder);
  doc.StoreCurrentImage();
  // Put back on both the failing and the normal path, so whatever the writers do to the flag, a
  // test counts neither as an edit nor as a save.
  const bool modified = doc.Modified;
  try {
    if (animation)
      WriteAniFile(doc, file);
    else
      WriteSingleIcon(doc, file, nullptr);
  } catch (...) {
    doc.Modified = modified;
    throw;
  }
  doc.Modified = modified;

  TImageDocument read;
  TIconReadResult result = animation ? LoadAniFile(read, file) : LoadIconFile(read, file);
  // A file that gives no images is a failure here, and the reader's own description becomes the
  // message.
  if (read.ImageCount() == 0) throw Exception(result.Describe(file));
  TCursorFrames out;
  // Frames and RatesMs grow in step, so one index serves both. A delay of 6 becomes 100 ms; a
  // delay of 0 is raised to 1 and becomes 16 ms, so the frame timer is not started with zero.
  for (const auto& rec : read.Images) {
    out.Frames.push_back(CursorOf(*rec));
    // Display times are kept in sixtieths of a second.
    out.RatesMs.push_back(std::max(1, rec->Delay) * 1000 / 60);
  }
  return out;
}

std::string DesktopWallpaper() { return RegIniFile("control panel").ReadString("Desktop", "Wallpaper", ""); }

// Widgets get this dialog or Panel3 as their parent, so Qt deletes them together with the window.
TTestIconForm::TTestIconForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TestIconForm");
  SetDialogFrame(this);
  setWindowTitle("Test");
  auto* layout = new QGridLayout(this);
  Label2 = new QLabel("Background Colors:", this);
  ColorGrid1 = new ColorCells(this);
  ColorGrid1->setObjectName("ColorGrid1");
  Label3 = new QLabel("Sample Controls:", this);
  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  auto* controls = new QVBoxLayout(Panel3);
  auto* buttons = new QHBoxLayout();
  for (const char* text : {"1", "2", "3"}) {
    auto* b = new QToolButton(Panel3);
    b->setText(text);
    buttons->addWidget(b);
  }
  controls->addLayout(buttons);
  Edit1 = new QLineEdit("Sample Edit Field", Panel3);
  Edit1->setObjectName("Edit1");
  Edit1->setReadOnly(true);
  controls->addWidget(Edit1);
  controls->addWidget(new QCheckBox("Check Box", Panel3));
  controls->addWidget(new QRadioButton("Radio 1", Panel3));
  controls->addWidget(new QRadioButton("Radio 2", Panel3));
  Label4 = new QLabel("These Controls can be used to test cursor Hot Spots", Panel3);
  Label4->setWordWrap(true);
  controls->addWidget(Label4);
  Label1 = new QLabel("Background Image:", this);
  ImageEnView1 = new QScrollArea(this);
  ImageEnView1->setObjectName("ImageEnView1");
  ImageEnView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ImageEnView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Created without a parent because setWidget on the next line makes the scroll area its owner.
  Background = new QLabel();
  ImageEnView1->setWidget(Background);
  ImageEnView1->setMinimumSize(240, 180);
  SpeedButton4 = new QToolButton(this);
  SpeedButton4->setObjectName("SpeedButton4");
  SpeedButton4->setText("...");
  SpeedButton4->setToolTip("Load Image");
  Label5 = new QLabel(
      "Note: If the hotspot has not been set then the Upper Left corner of the icon will be used for clicking "
      "buttons.",
      this);
  Label5->setWordWrap(true);
  NeoBitBtn1 = new QPushButton("OK", this);
  NeoBitBtn1->setObjectName("NeoBitBtn1");
  NeoBitBtn1->setDefault(true);
  NeoBitBtn2 = new QPushButton("&Help", this);
  NeoBitBtn2->setObjectName("NeoBitBtn2");
  layout->addWidget(Label2, 0, 0);
  layout->addWidget(ColorGrid1, 1, 0);
  layout->addWidget(Label3, 2, 0);
  layout->addWidget(Panel3, 3, 0);
  layout->addWidget(Label1, 0, 1);
  layout->addWidget(ImageEnView1, 1, 1, 3, 1);
  layout->addWidget(SpeedButton4, 0, 2);
  layout->addWidget(Label5, 4, 0, 1, 3);
  auto* row = new QHBoxLayout();
  row->addStretch();
  row->addWidget(NeoBitBtn1);
  row->addWidget(NeoBitBtn2);
  layout->addLayout(row, 5, 0, 1, 3);
  // done() hides the dialog, which brings hideEvent and with it the end of the test pointer.
  connect(NeoBitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(NeoBitBtn2, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(&timer_, &QTimer::timeout, this, [this] { NextFrame(); });
  // Single shot because frames may have different display times: NextFrame starts the timer again
  // with the rate of the frame it has just shown.
  timer_.setSingleShot(true);
}

// Needed when the window is destroyed while still visible: once the base class destructors run,
// this class's hideEvent is no longer called, and the test pointer would stay on the whole
// program.
TTestIconForm::~TTestIconForm() {
  if (overriding_) QApplication::restoreOverrideCursor();
}

// Prepares the frames without touching the pointer on screen, which changes in showEvent. Going
// back to frame 0 keeps the index inside a new list that may be shorter than the old one.
void TTestIconForm::SetTestCursor(const TCursorFrames& cursor) {
  cursor_ = cursor;
  frame_ = 0;
  if (!cursor_.Frames.empty()) SetScreenCursor(kTestCursorId, cursor_.Frames[0]);
}

// The label changes only after the picture has loaded, so a missing file, a refused or empty
// picture, or a standard exception from the loader leaves the old background in place.
bool TTestIconForm::LoadBackground(const std::string& file) {
  if (file.empty() || !std::filesystem::exists(file)) return false;
  TBitmap32 picture;
  try {
    if (!EditorServices().LoadPictureFile(file, picture) || picture.Empty()) return false;
  } catch (const std::exception&) {
    return false;
  }
  Background->setPixmap(QPixmap::fromImage(ConstImageOf(picture).copy()));
  // The scroll area does not resize its widget by default, so the label has to take the picture's
  // size itself for the bars to cover the whole picture.
  Background->adjustSize();
  return true;
}

void TTestIconForm::SpeedButton4Click() {
  const std::string file = ImageCommandLinks().ChooseBackgroundPicture(this);
  // An empty name means nothing was chosen. The result is not looked at, so an unreadable picture
  // leaves the background as it was, without a message.
  if (!file.empty()) LoadBackground(file);
  // The dialog may have shown its own pointer; the test's comes back.
  if (overriding_ && !cursor_.Frames.empty()) QApplication::changeOverrideCursor(cursor_.Frames[size_t(frame_)]);
}

void TTestIconForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A second show event must not push another override, since hideEvent pops just one.
  if (cursor_.Frames.empty() || overriding_) return;
  // Over every control of the program, not only this window.
  QApplication::setOverrideCursor(cursor_.Frames[0]);
  overriding_ = true;
  if (cursor_.Frames.size() > 1) timer_.start(cursor_.RatesMs[0]);
}

// Clearing the flag after the pop keeps the destructor from popping a second time and lets a later
// show push again.
void TTestIconForm::hideEvent(QHideEvent* e) {
  timer_.stop();
  if (overriding_) QApplication::restoreOverrideCursor();
  overriding_ = false;
  QDialog::hideEvent(e);
}

// Steps through the frames in a ring, 0, 1, 2, 0 for three of them. changeOverrideCursor replaces
// the top of the stack instead of adding to it, so a single restore still ends the test.
void TTestIconForm::NextFrame() {
  if (cursor_.Frames.size() < 2) return;
  frame_ = (frame_ + 1) % int(cursor_.Frames.size());
  if (overriding_) QApplication::changeOverrideCursor(cursor_.Frames[size_t(frame_)]);
  timer_.start(cursor_.RatesMs[size_t(frame_)]);
}

void TChildForm::TestBtnClick() {
  std::string file;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TCursorFrames cursor;
    // The inner try takes the wait cursor off before the error travels on, so the message is not
    // shown under an hourglass. The normal path takes it off before the dialog pushes its own
    // pointer.
    try {
      cursor = PrepareCursorTest(doc, UserTempFolder(), file);
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    QApplication::restoreOverrideCursor();
    TTestIconForm form(this);
    form.SetTestCursor(cursor);
    form.LoadBackground(DesktopWallpaper());
    form.setWindowTitle("Test (32x32)");
    RunDocumentDialog(form);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  // The test file serves only while the window is open.
  if (!file.empty()) {
    // Reached after a failure too, as the outer handler does not return. The error_code form keeps
    // a file that cannot be deleted from raising out of the click handler.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}
