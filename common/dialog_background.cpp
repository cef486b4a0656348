#include "common/dialog_background.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <exception>
#include <filesystem>
#include <system_error>

#include "common/epanel.h"
#include "common/main_window_services.h"
#include "common/shared_helpers.h"
#include "platform/binary_file.h"
#include "platform/folders.h"

std::string BackgroundPictureCopy() {
  MainWindowServices* main = MainWindow();
  TEBackImage* back = main ? main->EBackImage1() : nullptr;
  if (!back || back->Picture().isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!back->Picture().save(&buffer, "BMP")) return {};
  // Only names of the program's temporary folder are deleted by the dialogs, so the copy must
  // land there whatever the user's TempDir says.
  std::string name;
  try {
    if (!NumberedFileName(UserTempFolder(), "bmp", name)) return {};
    WriteFileAtomically(name, bytes.constData(), static_cast<size_t>(bytes.size()));
    return name;
  } catch (const std::exception&) {
    // A background is decoration: the dialog still opens, just without it.
    std::error_code ec;
    if (!name.empty()) std::filesystem::remove(name, ec);
    return {};
  }
}
