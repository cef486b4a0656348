/*
 * Connects the buttons, lists and pen events of the clip-art and picture panels to files on disk
 * and to the active document. Clip-art handlers list a folder's bitmaps in listbox1, load the
 * chosen one into StampLayer and hand it to the host as the document's stamp. The picture choosers
 * enter a file in two history lists that change in step, and the paint chooser then has the host
 * load it. Effects on the document go through host_, which points at plainHost_ until SetHost
 * installs another. The choosing_ flag keeps list updates made by code from being taken for
 * typing.
 */
#include "shell/clipart_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabletEvent>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "browse/dir_selector_dialog.h"
#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/merge_image_form.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "common/stampref_form.h"
#include "formats/clipart_file.h"
#include "platform/errors.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"

namespace fs = std::filesystem;

namespace {

// Spaces part the patterns here and a semicolon ends each entry, whereas kPictureFilter has
// semicolons between patterns and bars between entries. The two formats can't be swapped.
const char* const kSelectorFilter =
    "Tessarine files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Icon File (ICO)|*.ICO;Bitmap File "
    "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;"
    "BitMap File (GIF)|*.GIF;All files (*.*)|*.*;";
const std::string kPictureFilter = std::string("Image files") +
                                   "|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.AVI;*.GIF;*.ICO;*.DICOM;*.WMF;*.PCD;*.AVI;*."
                                   "ICO;*.JPEG;*.DIB;*.RLE;*.PPM;*.PBM;*.PGM;*.PSD;*.CUT;*.FAX;*.CUR|" +
                                   "Animation files" + " (AVI,GIF)|*.AVI;*.GIF|" + "All files" + " (*.*)|*.*";
const char* const kFolderTitle = "Select a New ClipArt Directory";

bool IsFile(const std::string& path) {
  std::error_code ec;
  // The error_code overload doesn't throw, so a path that can't be examined simply counts as no
  // file.
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The panel becomes the button's Qt parent and deletes it, so callers keep the pointer without
// owning it.
QToolButton* PanelButton(QWidget* panel, const char* name, const QString& caption, const QString& hint, int x) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setGeometry(x, 2, 22, 22);
  return b;
}

// Sets a flag for the life of a scope; a scope inside another keeps it set.
class FlagScope {
 public:
  // The old value is read before the body raises the flag, so an inner scope restores true and
  // only the outermost one lowers it again. The flag must outlive the scope, which holds a
  // reference to it.
  explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

int TabletPressureValue(double pressure) {
  // Written as a negated comparison so that NaN gives 0 as well as zero and negative pressures.
  if (!(pressure > 0)) return 0;
  // Pressures above 1 are held at 511. A half press gives 0.5 * 511 = 255.5, which lround takes up
  // to 256.
  return int(std::lround(std::min(pressure, 1.0) * 511));
}

// An empty result differs from 0: zero pressure under the paint brush gives 0 and moves the slider
// down, while no value leaves the slider alone. The full 511 gives 255 and 256 gives 128, by
// integer division.
std::optional<int> TabletIntensity(int pressureValue, int tool, bool stampUseTablet) {
  switch (tool) {
    case 0:   // paint brush
    case 5:   // retouch
    case 12:  // clone
    case 14:  // effects brush
    case 17:  // distort
      break;
    case 13:  // clip art
      if (stampUseTablet) break;
      return {};
    default:
      return {};
  }
  return pressureValue / 2;
}

std::vector<std::string> ClipartFilesIn(const std::string& folder) {
  std::vector<std::string> out;
  QDir dir(QString::fromStdString(folder));
  // An empty path has to be refused here, because QDir takes it as the current directory and its
  // bitmaps would be listed.
  if (folder.empty() || !dir.exists()) return out;
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    if (f.suffix().compare("bmp", Qt::CaseInsensitive) == 0) out.push_back(f.absoluteFilePath().toStdString());
  return out;
}

// Only edit2's length is tested, so both lists must hold the same number of entries on entry. With
// maxMru 3 and three entries, the insertion makes four and the oldest goes from each. A file
// already listed is entered a second time.
void AddToImageHistory(QComboBox& edit2, QComboBox& edit3, const QString& file, int maxMru) {
  edit2.insertItem(1, file);
  edit3.insertItem(1, file);
  if (edit2.count() > maxMru) {
    edit2.removeItem(edit2.count() - 1);
    edit3.removeItem(edit3.count() - 1);
  }
}

std::optional<std::string> ClipartHost::ChooseFolder(const std::string& title, const std::string& start, bool) {
  std::string folder = start;
  // The folder variable carries the starting directory in and the chosen one out. This default has
  // one selector, so the ownSelector argument is ignored.
  if (!SelectDirectory(title, folder, false, true)) return {};
  return folder;
}

int ClipartHost::RunForm(QWidget& form) {
  auto* dialog = qobject_cast<QDialog*>(&form);
  // A widget that is not a dialog gives 0, the value of QDialog::Rejected, so callers treat it as
  // cancelled.
  return dialog ? dialog->exec() : 0;
}

// ---------------------------------------------------------------- preview

TClipartPreview::TClipartPreview(QWidget* parent) : QWidget(parent) {
  setObjectName("PaintBox1");
  setToolTip("Click to change the clipart directory");
  setCursor(Qt::PointingHandCursor);
}

void TClipartPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Picture is borrowed, so its bitmap must stay alive while the widget can paint. The bitmap is
  // stretched to the widget, and a null or empty one leaves the plain panel colour.
  if (Picture && !Picture->Empty())
    p.drawImage(rect(), ConstImageOf(*Picture));
  else
    p.fillRect(rect(), palette().window());
}

void TClipartPreview::mouseReleaseEvent(QMouseEvent* e) {
  // Letting go outside the widget cancels the click, as with an ordinary button.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick();
}

// ---------------------------------------------------------------- controls

TClipartControls::TClipartControls(TMainForm& form, TOptionPanels& panels)
    : QObject(&form), form_(form), panels_(panels) {
  QWidget* panel = panels_.BrushPanel;
  PaintBox1 = new TClipartPreview(panel);
  PaintBox1->setGeometry(2, 1, 25, 25);
  // The preview watches the StampLayer member itself, so a new picture needs only an assignment
  // and an update(), not a new pointer.
  PaintBox1->Picture = &StampLayer;
  PaintBox1->OnClick = [this] { PaintBox1Click(); };
  SpeedButton40 = PanelButton(panel, "SpeedButton40", QString(QChar(0x25BE)), "Clipart list", 28);
  MFSpeedButton1 = PanelButton(panel, "MFSpeedButton1", "+", "Save Clipart to Clipart list", 54);
  MFSpeedButton2 = PanelButton(panel, "MFSpeedButton2", "-", "Remove Clipart from Clipart list", 78);
  connect(SpeedButton40, &QToolButton::clicked, this, [this] { SpeedButton40Click(); });
  connect(MFSpeedButton1, &QToolButton::clicked, this, [this] { MFSpeedButton1Click(); });
  connect(MFSpeedButton2, &QToolButton::clicked, this, [this] { MFSpeedButton2Click(); });
  if (form_.listbox1) {
    form_.listbox1->setToolTip("Brush List");
    // The activated signal comes from the user's choice alone, not from setCurrentIndex. Code that
    // selects an entry and wants it loaded must call listbox1Click itself, as the removal handler
    // does.
    connect(form_.listbox1, &QComboBox::activated, this, [this] { listbox1Click(); });
  }
  // The picture to paint with may be typed as well as chosen.
  panels_.edit2->setEditable(true);
  // Unlike activated, this signal also fires when code changes the text, which is why Edit2Change
  // checks choosing_.
  connect(panels_.edit2, &QComboBox::currentTextChanged, this, [this] { Edit2Change(); });
  connect(panels_.ImageBrowseButton, &QToolButton::clicked, this, [this] { ImageBrowseButtonClick(); });
  connect(panels_.SpeedButton27, &QToolButton::clicked, this, [this] { SpeedButton27Click(); });
  connect(panels_.ImageAdvBtn, &QToolButton::clicked, this, [this] { ImageAdvBtnClick(); });
  connect(panels_.SpeedButton28, &QToolButton::clicked, this, [this] { SpeedButton28Click(); });
  // Tablet events the canvas leaves alone travel up to the frame window.
  form_.installEventFilter(this);
  // These two calls set the buttons' first enabled state, so they must follow the creation of
  // SpeedButton40 and MFSpeedButton2.
  SetDropDown(nullptr);
  ApplyToolChange();
}

// The host is not owned and must outlive its use here; null goes back to plainHost_, so host_ is
// never null. Image settings kept by the previous host are not carried over.
void TClipartControls::SetHost(ClipartHost* host) { host_ = host ? host : &plainHost_; }

void TClipartControls::SetDropDown(ClipartDropDown* dropDown) {
  dropDown_ = dropDown;
  SpeedButton40->setEnabled(dropDown_ != nullptr);
}

void TClipartControls::loadclipart() {
  QComboBox* list = form_.listbox1;
  if (!list) return;
  list->clear();
  for (const std::string& f : ClipartFilesIn(form_.ClipArtDir)) list->addItem(QString::fromStdString(f));
  // Selecting the first entry by code doesn't load it: the preview and the document's stamp stay
  // as they are until the user picks an entry.
  if (list->count() > 0) list->setCurrentIndex(0);
}

void TClipartControls::MFSpeedButton1Click() {
  host_->SetInFocusSync(true);
  // The destructor clears the flag on each way out, including a refused question and a caught
  // exception. It keeps the host that was told, so the same one is released.
  struct Release {
    ClipartHost* host;
    ~Release() { host->SetInFocusSync(false); }
  } release{host_};
  if (!AskYesNo("Add Brush", "Are you sure you want to add this brush to the brush list?")) return;
  if (!host_->HasDocument()) return;
  try {
    const TBitmap32 stamp = host_->DocumentStamp();
    // Raised as an exception so that it reaches the user through the same message as the disk
    // errors below.
    if (stamp.Empty()) throw Exception("There is no clip-art picture to add.");
    // The clip art the user makes lives in the user's own folder: the program's folder may not
    // be writable once installed.
    const std::string folder = form_.ClipArtDir;
    if (folder.empty()) throw Exception("No clip-art folder is set.");
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An existing folder is not an error for create_directories, so only a real failure gets here.
    if (ec) throw EInOutError(ioAccessDenied, "Unable to create the clip-art folder " + folder + ": " + ec.message());
    std::string fileName;
    int counter = 0;
    if (!NextNumberedFileName(folder, "bmp", fileName, counter))
      throw EInOutError(ioAccessDenied, "No free clip-art file name in " + folder);
    // Saving comes before listing: if it throws, the list gains no entry without a file behind it.
    SaveClipartFile(fileName, stamp);
    form_.listbox1->addItem(QString::fromStdString(fileName));
    form_.listbox1->setCurrentIndex(form_.listbox1->count() - 1);
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
}

void TClipartControls::MFSpeedButton2Click() {
  QComboBox* list = form_.listbox1;
  if (!list || list->currentIndex() < 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Qt stacks override cursors, so the one pushed above needs exactly one pop, on the early
  // returns too.
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  PictureView picture;
  if (host_->HasDocument() && !StampLayer.Empty())
    picture = {StampLayer.Width(), StampLayer.Height(), StampLayer.ScanLine(0)};
  if (!AskWithPicture("Delete Brush", "Are you sure you want to delete this brush?", picture)) return;
  const int index = list->currentIndex();
  const std::string file = list->itemText(index).toStdString();
  std::error_code ec;
  // A file that is already gone sets no error, so its stale entry can still be taken off the list.
  fs::remove(file, ec);
  if (ec) {
    // The entry stays while its file does: it would come back at the next start.
    AlertMessage("Delete Brush", "Unable to delete " + file + ": " + ec.message());
    return;
  }
  list->removeItem(index);
  list->setCurrentIndex(list->count() > 0 ? 0 : -1);
  // The selection was moved by code, so the new first entry is loaded explicitly. With the list
  // empty the index is -1, the call returns at once and the preview keeps its picture.
  listbox1Click();
  PaintBox1->update();
}

void TClipartControls::listbox1Click() {
  QComboBox* list = form_.listbox1;
  if (!list || list->currentIndex() < 0) return;
  try {
    // Loading comes first, so a file that can't be read throws before the image list, the document
    // or the preview is touched.
    TBitmap32 picture = LoadClipartFile(list->currentText().toStdString());
    // Blend mode and full master alpha are set before the picture is handed on to the image list,
    // the host and the preview.
    picture.SetDrawMode(dmBlend);
    picture.SetMasterAlpha(255);
    TClipartList& images = form_.Bitmap32List2;
    // The sign is tested before the cast, since -1 as size_t would be huge. An index outside the
    // list appends instead: with two images and index -1, the picture becomes the third and the
    // index 2.
    if (form_.StampImageIndex >= 0 && size_t(form_.StampImageIndex) < images.size()) {
      images[size_t(form_.StampImageIndex)].Bitmap = picture;
    } else {
      images.push_back(TClipartItem{picture, 0});
      form_.StampImageIndex = int(images.size()) - 1;
    }
    if (host_->HasDocument()) host_->SetDocumentStamp(picture, true);
    ShowStamp(picture);
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
}

void TClipartControls::ShowStamp(const TBitmap32& picture) {
  StampLayer = picture;
  // Cleared after the assignment, so that changes to the preview's copy call no handler.
  StampLayer.OnChange = nullptr;
  StampLayerShown = true;
  PaintBox1->update();
}

void TClipartControls::ChangeClipartFolder(bool ownSelector) {
  if (std::optional<std::string> folder = host_->ChooseFolder(kFolderTitle, form_.ClipArtDir, ownSelector)) {
    // The folder must be stored before loadclipart, which reads it from the form. A cancelled
    // choice skips both steps and keeps the present list.
    form_.ClipArtDir = *folder;
    loadclipart();
  }
}

void TClipartControls::PaintBox1Click() { ChangeClipartFolder(true); }

void TClipartControls::SpeedButton40Click() {
  if (!dropDown_) return;
  const int result = dropDown_->Popup(SpeedButton40->mapToGlobal(QPoint(0, SpeedButton40->height())));
  // Only 3 and 4 need work here; any other result just repaints the preview.
  if (result == 3) {
    ChangeClipartFolder(form_.UseMFStyle);
  } else if (result == 4) {
    TStamprefForm settings(&form_);
    MainWindowServices* main = MainWindow();
    settings.FormCreate(main && main->TabletPresent());
    settings.SetValues(main ? main->Stamp() : MainWindowServices::StampSettings{});
    // Without main window services the form still opens, on default settings, but its answers have
    // nowhere to go and are dropped.
    if (host_->RunForm(settings) == QDialog::Accepted && main) {
      main->SetStamp(settings.Values());
      // Copied after SetStamp, so that the panels and the form hold the same tablet setting.
      panels_.StampUseTablet = form_.StampUseTablet;
    }
  }
  PaintBox1->update();
}

void TClipartControls::ChooseImageFor(QComboBox& edit, bool paintImage) {
  try {
    ClipartHost::ImageRequest request{"Select an Icon", form_.ImageDir, form_.UseMFStyle, kSelectorFilter,
                                      kPictureFilter};
    const std::optional<std::string> file = host_->ChooseImage(request);
    if (!file || file->empty()) return;
    if (!IsFile(*file)) {
      AlertMessage("Error", std::string("Unable to open file") + " " + *file);
      return;
    }
    // Remembered only for a file that exists, so the next chooser starts in its folder.
    form_.ImageDir = fs::path(*file).parent_path().string();
    {
      // The choice loads the picture once, below, not on every step of the lists' update.
      FlagScope quiet(choosing_);
      edit.setCurrentText(QString::fromStdString(*file));
      AddToImageHistory(*panels_.edit2, *panels_.edit3, QString::fromStdString(*file), form_.MaxMru);
      // Place 1 is where AddToImageHistory has just put the file, so the entry itself becomes the
      // selection.
      edit.setCurrentIndex(1);
    }
    // The fill chooser passes false: its choice goes into the history, but no paint picture is
    // loaded.
    if (paintImage && host_->HasDocument()) host_->LoadPaintImage(*file);
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
}

void TClipartControls::ImageBrowseButtonClick() { ChooseImageFor(*panels_.edit2, true); }

void TClipartControls::SpeedButton27Click() { ChooseImageFor(*panels_.edit3, false); }

void TClipartControls::Edit2Change() {
  if (choosing_) return;
  // setEditText below changes the text and would call this handler again; the flag stops that.
  FlagScope quiet(choosing_);
  QComboBox* edit = panels_.edit2;
  if (!IsFile(edit->currentText().toStdString()) && host_->HasDocument())
    edit->setEditText(QString::fromStdString(host_->DocumentCaption()));
  // Read afresh, because text that named no file may just have been replaced by the document's
  // caption. The caption is then loaded only if it names a file itself.
  const std::string file = edit->currentText().toStdString();
  if (IsFile(file) && host_->HasDocument()) host_->LoadPaintImage(file);
}

void TClipartControls::EditImageAttributes(bool reloadPaintImage) {
  TmergeImageForm f(&form_);
  PaintImageSettings s = host_->PaintImage();
  QRadioButton* modes[4] = {f.RadioButton1, f.RadioButton2, f.RadioButton3, f.RadioButton4};
  {
    // The form answers the user's changes (a start point chooses "Specify a starting point",
    // the intensity ticks emboss); the settings it opens with are no such change.
    const QSignalBlocker x(f.SpinEdit1), y(f.SpinEdit2), emboss(f.CheckBox1), tint(f.CheckBox2), blend(f.TrackBar1);
    // The clamp keeps the array index valid: a stored mode of 7 checks the fourth button and comes
    // back as 3 when accepted.
    modes[std::clamp(s.Mode, 0, 3)]->setChecked(true);
    f.SpinEdit1->setValue(s.StartX);
    f.SpinEdit2->setValue(s.StartY);
    f.CheckBox1->setChecked(s.Emboss);
    f.CheckBox2->setChecked(s.Tint);
    f.TrackBar1->setValue(s.Blend);
  }
  // Cancelling leaves before SetPaintImage, so the host's settings stay untouched.
  if (host_->RunForm(f) != QDialog::Accepted) return;
  for (int i = 0; i < 4; ++i)
    if (modes[i]->isChecked()) s.Mode = i;
  s.StartX = f.SpinEdit1->value();
  s.StartY = f.SpinEdit2->value();
  s.Emboss = f.CheckBox1->isChecked();
  s.Tint = f.CheckBox2->isChecked();
  s.Blend = f.TrackBar1->value();
  host_->SetPaintImage(s);
  // The new settings are stored before the picture is loaded again, so the host already has them
  // when it does so.
  if (reloadPaintImage && host_->HasDocument()) host_->LoadPaintImage(panels_.edit2->currentText().toStdString());
}

void TClipartControls::ImageAdvBtnClick() { EditImageAttributes(true); }

void TClipartControls::SpeedButton28Click() { EditImageAttributes(false); }

void TClipartControls::Tablet1Packet(int pressureValue) {
  if (std::optional<int> intensity = TabletIntensity(pressureValue, panels_.Tool, form_.StampUseTablet))
    panels_.trackbar5->setValue(*intensity);
}

void TClipartControls::ApplyToolChange() {
  if (form_.listbox1) MFSpeedButton2->setEnabled(form_.listbox1->currentIndex() >= 0);
  // Tool 13 is the clip-art tool, as in TabletIntensity. This drops the state ShowStamp set once
  // another tool is chosen, and an empty layer is not shown.
  StampLayerShown = panels_.Tool == 13 && !StampLayer.Empty();
}

bool TClipartControls::eventFilter(QObject* watched, QEvent* event) {
  // The type test makes the cast below valid. Release events are not handled, so the slider keeps
  // the last pressure, and the event still goes on to the form.
  if (watched == &form_ && (event->type() == QEvent::TabletPress || event->type() == QEvent::TabletMove))
    Tablet1Packet(TabletPressureValue(static_cast<QTabletEvent*>(event)->pressure()));
  return QObject::eventFilter(watched, event);
}
