/*
 * Turns a "scan:" or "screen:desktop" path into a document. Either source is first brought to a
 * TImportPicture, so both go through the same BuildImportedImage call; any other path returns
 * false with the document untouched. Failures to load, open, scan or grab are thrown as
 * runtime_error before the document is built.
 */
#include "tests/tools/tess_acquire.h"

#include <QGuiApplication>
#include <memory>
#include <stdexcept>

#include "commands/acquire_commands.h"
#include "commands/import_build.h"
#include "common/screen_capture.h"
#include "formats/image_list.h"

namespace {

TImportPicture ScanOnePage(const std::string& device) {
  TScanLibrary& library = TScanLibrary::Instance();
  if (!library.Load()) throw std::runtime_error("the scanner library is not installed");
  std::string error;
  std::unique_ptr<TScanDevice> scanner = library.Open(device, error);
  if (!scanner) throw std::runtime_error("cannot open " + device + ": " + error);
  TScannedPage page;
  const int dpi = scanner->Resolution();
  const int status = ReadScanPage(*scanner, page, error);
  if (status != ssGood) throw std::runtime_error("scan failed: " + error);
  // Set after the read, so both axes carry the resolution the device reported before scanning.
  page.DpiX = page.DpiY = dpi;
  return ImportPictureOf(page);
}

TImportPicture GrabScreen() {
  int argc = 1;
  char name[] = "tess-roundtrip";
  char* argv[] = {name, nullptr};
  // QGuiApplication keeps references to argc and argv, so these locals must outlive it; being
  // declared first, they do.
  QGuiApplication app(argc, argv);
  std::string error;
  const QImage desktop = GrabDesktop(error);
  if (desktop.isNull()) throw std::runtime_error(error);
  return ImportPictureOf(desktop);
}

}  // namespace

bool ReadAcquiredSource(TImageDocument& doc, const std::string& path) {
  TImportPicture picture;
  if (path.rfind("scan:", 0) == 0)
    picture = ScanOnePage(path.substr(5));
  else if (path == "screen:desktop")
    picture = GrabScreen();
  else
    return false;
  LogPalette app;
  BuildImportedImage(doc, picture, TImportChoice{}, TImportCaller::ScreenCapture, app);
  return true;
}
