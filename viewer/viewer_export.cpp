// Export of the viewer's entries into a folder (TForm1::SpeedButton1Click).
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "browse/dir_selector_dialog.h"
#include "common/error_report.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "formats/png_icon.h"
#include "platform/binary_file.h"
#include "viewer/export_dialogs.h"
#include "viewer/viewer_form.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithExtension(const std::string& name, const std::string& ext) {
  size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

// An icon file retyped as a cursor. In a cursor the two words after each entry's colour count
// are the hot spot, in an icon the planes and bit count: left as they are, a 32-bit icon would
// point at (1,32), outside a 32 x 32 image. An icon has no hot spot, so each gets the corner.
// Entries beyond the bytes (a damaged file) are left alone.
void MakeCursorDirectory(std::vector<uint8_t>& bytes) {
  if (bytes.size() < 6) return;
  bytes[2] = 2, bytes[3] = 0;
  const size_t count = size_t(bytes[4]) | size_t(bytes[5]) << 8;
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i)
    std::fill_n(bytes.begin() + std::ptrdiff_t(6 + 16 * i + 4), 4, uint8_t{0});
}

// A cursor file retyped as an icon: the reverse of the above. The words that held each entry's
// hot spot are an icon's planes and bit count, which readers use to choose an image and to
// find a 32-bit image's alpha; a hot spot (6,9) left there reads as a 9-bit image. Each entry
// gets planes 1 and the bit count its image is stored at, as Save As .ico writes them (32 for a
// PNG image). An entry whose image lies outside the bytes gets 0, which says "not given".
void MakeIconDirectory(std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return;
  bytes[2] = 1, bytes[3] = 0;
  if (bytes.size() < 6) return;
  auto word = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
  auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
  const size_t count = word(4);
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    const size_t offset = dword(entry + 12);
    uint32_t bits = 0;
    if (offset < bytes.size()) {
      const size_t available = bytes.size() - offset;
      if (IsPngData(bytes.data() + offset, available))
        bits = 32;
      else if (available >= 16 && dword(offset) >= 40)
        bits = word(offset + 14);
    }
    bytes[entry + 4] = 1, bytes[entry + 5] = 0;
    bytes[entry + 6] = static_cast<uint8_t>(bits), bytes[entry + 7] = static_cast<uint8_t>(bits >> 8);
  }
}

}  // namespace

void TForm1::SpeedButton1Click() {
  if (Entries.empty()) return;
  QString folder = ExportFolder.empty() ? QFileInfo(QString::fromStdString(CollectionPath)).absolutePath()
                                        : QString::fromUtf8(ExportFolder.c_str());
  // The collection's export folder is made before the choice, so that the selector opens in
  // it; it stays when the user then cancels.
  if (!ExportFolder.empty()) {
    try {
      int32_t code = 0;
      ForceFolder(ExportFolder, code);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  }
  bool confirmed = false;
  if (SelectDirectory) {
    confirmed = SelectDirectory("Select a Destination Directory", folder);
  } else {
    // The viewer has no settings of its own for the dialog: always centred, rectangle not kept,
    // names shown as they are.
    std::string chosen = folder.toStdString();
    confirmed =
        ::SelectDirectory("Select a Destination Directory", chosen, true, false, DirSelectorStyle{true, false, true});
    if (confirmed) folder = QString::fromStdString(chosen);
  }
  if (!confirmed) return;
  const std::string destination = folder.toStdString();
  try {
    // A folder the user typed into the selector may not exist yet.
    int32_t code = 0;
    ForceFolder(destination, code);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return;
  }

  TForm2 options(this);
  RunDialog(options);
  const int method = options.Method();
  const bool entire = options.CheckBox1->isChecked();
  int remembered = mrNo;

  QImage question = Skin.Picture(QuestionPictureIndex).convertToFormat(QImage::Format_ARGB32);
  PictureView picture{question.width(), question.height(), reinterpret_cast<const uint32_t*>(question.constBits())};

  auto progress = Messages().BeginProgress("Progress");
  progress->SetMaximum(entire ? static_cast<int>(Entries.size()) : GetSelectednum());
  try {
    for (size_t i = 0; i < Entries.size() && !progress->Cancelled(); ++i) {
      if (!entire && !ListBox1->item(static_cast<int>(i))->isSelected()) continue;
      std::vector<uint8_t> bytes = ReadEntry(static_cast<int>(i));
      const std::string& stored = Entries[i].Entry.Name;
      progress->SetStatus("Exporting", stored);
      progress->Step();
      progress->ProcessEvents();
      std::string name = SafeExportName(stored);
      if (name.empty()) {
        AlertMessage("Exporting", "The entry \"" + stored + "\" has no usable file name and was not exported.");
        continue;
      }
      const std::string ext = Upper(ExtensionOf(name));
      if (method == 1 && ext == ".ICO") {
        MakeCursorDirectory(bytes);
        name = WithExtension(name, ".CUR");
      } else if (method == 2 && ext == ".CUR") {
        MakeIconDirectory(bytes);
        name = WithExtension(name, ".ICO");
      }
      const std::string path = JoinPath(destination, name);
      std::error_code ec;
      if (std::filesystem::exists(path, ec) && remembered != mrYesToAll) {
        remembered = AskYesNoAll("Exporting", "The file " + path + " already exists on system. Overwrite?", picture);
        if (remembered == mrNo) continue;
      }
      WriteFileAtomically(path, bytes);
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}
