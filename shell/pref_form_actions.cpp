// The buttons of the preferences that act at once: skin, temporary folder, HTML editor and
// the JPEG preview.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <filesystem>

#include "common/jpg_form.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "platform/binary_file.h"
#include "platform/imageio/image_codecs.h"
#include "shell/document_window.h"
#include "shell/main_form.h"
#include "shell/pref_form.h"
#include "shell/temp_files.h"

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// An empty path or a bare file name gives an empty folder, while "skins/blue.skn" gives "skins".
std::string FolderOf(const std::string& file) {
  return file.empty() ? std::string() : fs::path(file).parent_path().string();
}

}  // namespace

// The flag is set before the load is tried, so CancelChanges reloads the starting skin even after
// a failed attempt. A failure with an empty name stays silent.
void TPrefForm::LoadSkin(const std::string& file) {
  skinChanged_ = true;
  if (!main_.LoadInterfaceSkin(file) && !file.empty())
    AlertMessage("Skin", "The skin " + file + " could not be loaded.");
}

void TPrefForm::SpeedButton3Click() {
  std::string start = FolderOf(Edit5->text().toStdString());
  if (start.empty()) start = JoinPath(main_.ProgramDir, "Skins");
  if (!Choosers.ChooseFile) return;
  std::optional<std::string> chosen =
      Choosers.ChooseFile("Select an Interface Skin", "Skin files|*.SKN;All files (*.*)|*.*;",
                          "Skin files|*.SKN|All files (*.*)|*.*", start, false);
  if (!chosen) return;
  {
    QSignalBlocker block(Edit5);
    Edit5->setText(Q(*chosen));
  }
  LoadSkin(*chosen);
}

// LoadSkin isn't called here; Edit5Change does that once it sees the empty box.
void TPrefForm::SpeedButton39Click() { Edit5->clear(); }

void TPrefForm::Edit5Change() {
  // An empty box means the program's own look.
  if (Edit5->text().isEmpty()) LoadSkin({});
}

void TPrefForm::CancelChanges() {
  {
    // With signals on, an empty startSkin_ would reach Edit5Change and load the skin once more
    // than needed.
    QSignalBlocker block(Edit5);
    Edit5->setText(Q(startSkin_));
  }
  if (skinChanged_) {
    main_.LoadInterfaceSkin(startSkin_);
    skinChanged_ = false;
  }
}

void TPrefForm::TempBrowseButtonClick() {
  if (!Choosers.ChooseFolder) return;
  if (std::optional<std::string> folder = Choosers.ChooseFolder("Select a directory", S(Command->text())))
    Command->setText(Q(*folder));
}

void TPrefForm::SpeedButton4Click() {
  // The folder comes from the box, so it may be one that Apply has not yet stored in TempDir.
  const std::string folder = S(Command->text());
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return;
  // Only the program's own numbered files go: the folder may be one the user keeps other
  // things in.
  if (!AskYesNo("Confirm", "Delete the temporary files of Tessarine in\r" + folder + "?")) return;
  std::vector<std::string> failed;
  int deleted = 0;
  // Subfolders are not entered. An error while reading the folder ends the loop quietly, and the
  // files removed up to then stay removed.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    bool own = false;
    for (const char* ext : {"bmp", "$$$", "avi"}) own |= IsOwnTempFile(name, ext);
    std::error_code rc;
    // A folder whose name matches the pattern is kept, since only regular files are removed.
    if (!own || !it->is_regular_file(rc)) continue;
    if (fs::remove(it->path(), rc))
      ++deleted;
    else
      failed.push_back(name);
  }
  if (!failed.empty()) {
    std::string list;
    for (const std::string& f : failed) list += "\r" + f;
    AlertMessage("Delete", "These temporary files could not be deleted:" + list);
  }
}

void TPrefForm::SpeedButton2Click() {
  if (!Choosers.ChooseFile) return;
  std::optional<std::string> chosen =
      Choosers.ChooseFile("Select an Html Editor", "Exe|*.Exe;All files (*.*)|*.*;",
                          std::string("Exe|*.Exe|") + "All files" + " (*.* )|*.*", main_.ImageDir, true);
  if (chosen) Edit4->setText(Q(*chosen));
}

// Encodes the active document with the sliders' present values, not the stored settings, writes it
// to a temporary file and reads it back, so the preview shows the real compression loss and file
// size.
void TPrefForm::BitBtn2Click() {
  Tjpgform preview(this);
  if (DocumentWindow* doc = main_.ActiveDocument()) {
    // The copy below reads each pixel as one 32-bit TColor32, which needs this format.
    QImage canvas = doc->CanvasImage().convertToFormat(QImage::Format_ARGB32);
    if (!canvas.isNull()) {
      RasterImage image(ImageFrame(canvas.width(), canvas.height()));
      for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const TColor32*>(canvas.constScanLine(y));
        // Rows lie end to end in the target: at width 100, row 2 starts at pixel 200.
        std::copy(row, row + canvas.width(), image.First().pixels.begin() + static_cast<ptrdiff_t>(y) * canvas.width());
      }
      // A slider at 0 encodes with quality 1; 75 stays 75.
      image.options.jpegQuality = std::max(1, TrackBar4->value());
      image.options.jpegSmoothing = TrackBar5->value();
      image.options.jpegProgressive = false;
      std::string temp;
      if (NumberedFileName(main_.TempDir, "bmp", temp)) {
        try {
          std::vector<uint8_t> bytes = WriteJpeg(image, "jpg");
          WriteFileAtomically(temp, bytes);
          QImage shown;
          // The format is named because the file holds JPEG data under a bmp extension.
          shown.load(Q(temp), "JPG");
          preview.SetPicture(shown);
          preview.ShowFileSize(static_cast<int64_t>(fs::file_size(temp)));
        } catch (const std::exception& e) {
          AlertMessage("Preview", e.what());
        }
        // Reached after success and failure alike; the error code keeps a failed removal from
        // throwing.
        std::error_code ec;
        fs::remove(temp, ec);
      }
    }
  }
  // The window also opens with no document or after an encoding error, then without a picture set
  // here.
  if (Choosers.ShowPreview) Choosers.ShowPreview(preview);
}
