#include "commands/acquire_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <thread>

#include "commands/document_commands.h"
#include "commands/import_handover.h"
#include "commands/scan_dialogs.h"
#include "common/dialog_message_service.h"
#include "common/error_report.h"
#include "common/screen_capture.h"
#include "platform/messages.h"
#include "shell/main_form.h"

namespace {

// The wait that lets the screen settle after the program got out of the way.
constexpr int kCaptureDelayMs = 500;

class TSaneScanner : public TScanner {
 public:
  bool Reload() override {
    TScanLibrary::Instance().Unload();
    return TScanLibrary::Instance().Load();
  }
  bool Available() override { return TScanLibrary::Instance().Load(); }
  std::vector<TScanDeviceInfo> Devices() override { return TScanLibrary::Instance().Devices(); }
  std::unique_ptr<TScanSource> Open(const std::string& name) override {
    std::string error;
    return TScanLibrary::Instance().Open(name, error);
  }
  bool SourceDialog(TScanSource& device, QWidget* owner) override {
    return RunScanSourceDialog(static_cast<TScanDevice&>(device), owner);
  }
  bool Feeds(TScanSource& device) override { return static_cast<TScanDevice&>(device).FeedsPages(); }
  int Dpi(TScanSource& device) override { return static_cast<TScanDevice&>(device).Resolution(); }
};

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Looks for the devices on a thread of its own. Meanwhile this thread keeps drawing: the
// window system maps and exposes the progress window only after it was shown, so a search
// run here would leave it blank until the search ends. Input waits, as a click would start
// a second command.
std::vector<TScanDeviceInfo> SearchAside(TScanner& scanner) {
  QEventLoop loop;
  std::vector<TScanDeviceInfo> devices;
  std::exception_ptr failure;
  std::thread search([&] {
    try {
      devices = scanner.Devices();
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  search.join();
  if (failure) std::rethrow_exception(failure);
  return devices;
}

// Minimises the program for the capture and restores it however the capture ends.
class TOutOfTheWay {
 public:
  explicit TOutOfTheWay(QWidget* window) : window_(window) {
    if (window_) window_->showMinimized();
    Wait(kCaptureDelayMs);
  }
  ~TOutOfTheWay() {
    if (window_) {
      window_->showNormal();
      window_->activateWindow();
    }
  }
  TOutOfTheWay(const TOutOfTheWay&) = delete;
  TOutOfTheWay& operator=(const TOutOfTheWay&) = delete;

 private:
  QWidget* window_;
};

QImage CaptureScreen(QWidget* owner, TCaptureKind kind) {
  TOutOfTheWay away(owner ? owner->window() : nullptr);
  std::string error;
  QImage desktop;
  QRect area;
  switch (kind) {
    case TCaptureKind::Desktop:
      desktop = GrabDesktop(error);
      break;
    case TCaptureKind::ActiveWindow:
      area = ActiveWindowFrame(error);
      if (!area.isEmpty()) desktop = CropDesktop(GrabDesktop(error), area);
      break;
    case TCaptureKind::WindowObject: {
      QMessageBox box(QMessageBox::Information, "Capture Object", "Point at the window to capture, then press Enter.",
                      QMessageBox::Ok | QMessageBox::Cancel);
      if (box.exec() != QMessageBox::Ok) return {};
      Wait(kCaptureDelayMs);
      area = WindowFrameUnderPointer(error);
      if (!area.isEmpty()) desktop = CropDesktop(GrabDesktop(error), area);
      break;
    }
    case TCaptureKind::Selection: {
      const QImage still = GrabDesktop(error);
      if (still.isNull()) break;
      area = DragRectangle(still);
      if (area.isEmpty()) return {};
      Wait(kCaptureDelayMs);
      desktop = CropDesktop(GrabDesktop(error), area);
      break;
    }
  }
  if (desktop.isNull() && !error.empty()) Messages().Alert("Screen Capture", error);
  return desktop;
}

// The hourglass for the length of a command, also when it throws.
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

std::unique_ptr<TScanner> MakeSaneScanner() { return std::make_unique<TSaneScanner>(); }

TImportPicture ImportPictureOf(const TScannedPage& page) {
  TImportPicture p;
  p.Bitmap.SetSize(page.Width, page.Height);
  if (p.Bitmap.Width() == page.Width && p.Bitmap.Height() == page.Height && !page.Pixels.empty())
    std::copy(page.Pixels.begin(), page.Pixels.end(), p.Bitmap.Bits());
  p.BitsPerSample = page.BitsPerSample;
  p.SamplesPerPixel = page.SamplesPerPixel;
  p.ColorMap = page.ColorMap;
  p.DpiX = p.DpiY = page.DpiX;
  if (page.DpiY) p.DpiY = page.DpiY;
  return p;
}

TImportPicture ImportPictureOf(const QImage& image) {
  TImportPicture p;
  if (image.isNull()) return p;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  p.Bitmap.SetSize(argb.width(), argb.height());
  if (p.Bitmap.Width() != argb.width() || p.Bitmap.Height() != argb.height()) return TImportPicture{};
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const TColor32*>(argb.constScanLine(y));
    std::copy(row, row + argb.width(), p.Bitmap.Bits() + int64_t(y) * argb.width());
  }
  DeriveImportParameters(p);
  p.DpiX = int(image.dotsPerMeterX() * 0.0254 + 0.5);
  p.DpiY = int(image.dotsPerMeterY() * 0.0254 + 0.5);
  return p;
}

TAcquireCommands::TAcquireCommands(TDocumentCommands& commands, QWidget* owner, std::unique_ptr<TScanner> scanner)
    : QObject(owner), commands_(commands), owner_(owner), scanner_(std::move(scanner)) {
  ChooseSource = [this](const std::vector<TScanDeviceInfo>& devices) { return ChooseScanSource(devices, owner_); };
  PlainMessage = [](const std::string& text) { Messages().Alert("Tessarine", text); };
  Capture = [this](TCaptureKind kind) { return CaptureScreen(owner_, kind); };
  ClipboardImage = [] { return QApplication::clipboard()->image(); };
}

TAcquireCommands::~TAcquireCommands() { CloseDevice(); }

void TAcquireCommands::CloseDevice() { open_.reset(); }

void TAcquireCommands::HandOver(const TScannedPage& page, TImportCaller caller) {
  HandOverPicture(ImportPictureOf(page), caller);
}

void TAcquireCommands::HandOver(const QImage& image, TImportCaller caller) {
  HandOverPicture(ImportPictureOf(image), caller);
}

void TAcquireCommands::HandOverPicture(const TImportPicture& picture, TImportCaller caller) {
  std::unique_ptr<TImportWindow> window = CreateImportWindow(owner_);
  NewFileFromImport(commands_, *window, picture, caller);
}

std::optional<std::vector<TScanDeviceInfo>> TAcquireCommands::FindDevices() {
  // Asking every driver (network scanners included) can take seconds, during which the
  // program cannot answer: the user sees what it is doing, and the hourglass, from the click on.
  // Only painting runs before the search; a click taken now would start a second command.
  TBusyCursor busy;
  std::vector<TScanDeviceInfo> devices;
  {
    std::unique_ptr<ProgressReporter> progress = Messages().BeginProgress("Acquire");
    progress->SetMaximum(0);
    progress->SetStatus("Acquire", kLookingForDevices);
    // The driver's search cannot be called off: its call must end before the scanner library
    // may be asked anything else. A Stop that could not stop would only mislead.
    HideStopOf(*progress);
    devices = SearchAside(*scanner_);
  }
  if (devices.empty()) {
    PlainMessage(kNoDeviceFound);
    return std::nullopt;
  }
  return devices;
}

TAcquireCommands::SourceChoice TAcquireCommands::SelectSource() {
  const std::optional<std::vector<TScanDeviceInfo>> devices = FindDevices();
  if (!devices) return SourceChoice::NoDevice;
  const int chosen = ChooseSource(*devices);
  if (chosen < 0 || chosen >= int(devices->size())) return SourceChoice::Cancelled;
  selected_ = (*devices)[size_t(chosen)].Name;
  return SourceChoice::Chosen;
}

bool TAcquireCommands::AcquireOnePage(TScannedPage& page) {
  std::string name = selected_;
  if (name.empty()) {
    const std::optional<std::vector<TScanDeviceInfo>> devices = FindDevices();
    if (!devices) return false;
    name = devices->front().Name;
  }
  std::unique_ptr<TScanSource> device = scanner_->Open(name);
  if (!device || !scanner_->SourceDialog(*device, owner_)) return false;
  std::string error;
  const int dpi = scanner_->Dpi(*device);
  const int status = ReadScanPage(*device, page, error);
  if (status != ssGood) {
    // The user stopped it: nothing to say. Anything else failed, and the dialog that asked for
    // the page is gone, so the reason must be told or the command seems to do nothing.
    if (status != ssCancelled)
      PlainMessage("The page could not be scanned: " + (error.empty() ? ScanStatusText(status) : error) + ".");
    return false;
  }
  device->Cancel();
  page.DpiX = page.DpiY = dpi;
  return true;
}

void TAcquireCommands::Acquire1Click() {
  switch (UseAltTwain) {
    case 0:
      AcquirefromDigitalCamera1Click();
      return;
    case 1: {
      CloseDevice();
      if (!scanner_->Available()) return;  // this path ends silently
      // A cancelled choice is not examined (the first device serves); no device ends it.
      if (SelectSource() == SourceChoice::NoDevice) return;
      TScannedPage page;
      if (AcquireOnePage(page)) HandOver(page, TImportCaller::ScannerDialog);
      return;
    }
    case 2: {
      CloseDevice();
      if (!scanner_->Available()) return;
      if (SelectSource() == SourceChoice::NoDevice) return;
      TScannedPage page;
      if (AcquireOnePage(page)) HandOver(page, TImportCaller::ScannerPlainDraw);
      return;
    }
    default: {
      CloseDevice();
      if (!scanner_->Available()) return;
      if (SelectSource() == SourceChoice::NoDevice) return;
      TScannedPage page;
      if (AcquireOnePage(page) && page.Width > 0) HandOver(page, TImportCaller::ScannerAltComponent);
      return;
    }
  }
}

void TAcquireCommands::SelectScanner1Click() {
  CloseDevice();
  if (!scanner_->Available()) return;
  SelectSource();
}

void TAcquireCommands::AcquirefromDigitalCamera1Click() {
  // The device the last run left open is closed with the library, which loads afresh.
  CloseDevice();
  if (!scanner_->Reload()) {
    PlainMessage("Twain is not installed.");
    return;
  }
  if (SelectSource() != SourceChoice::Chosen) return;
  open_ = scanner_->Open(selected_);
  if (!open_ || !scanner_->SourceDialog(*open_, owner_)) return;
  const int dpi = scanner_->Dpi(*open_);
  std::string error;
  // Each page makes its own document; a fault ends the run and the broken page is dropped.
  ScanPages(
      *open_, scanner_->Feeds(*open_),
      [&](TScannedPage& page) {
        page.DpiX = page.DpiY = dpi;
        HandOver(page, TImportCaller::ScannerEvents);
      },
      error);
}

void TAcquireCommands::AcquirefromScreenCapture1Click(TCaptureKind kind) {
  TBusyCursor busy;
  const QImage image = Capture(kind);
  HandOver(image, TImportCaller::ScreenCapture);
}

void TAcquireCommands::PasteasnewImage1Click() {
  TBusyCursor busy;
  const QImage image = ClipboardImage();
  if (image.isNull()) return;
  HandOver(image, TImportCaller::PasteAsNewIcon);
}

TAcquireCommands& InstallAcquireCommands(TMainForm& form, TDocumentCommands& commands) {
  auto* acquire = new TAcquireCommands(commands, &form, MakeSaneScanner());
  // The setting is read at each click: the preferences may have changed it.
  auto run = [&form, acquire](void (TAcquireCommands::*handler)()) {
    return [&form, acquire, handler] {
      acquire->UseAltTwain = form.UseAltTwain;
      (acquire->*handler)();
    };
  };
  form.SetCommand("Acquire1", run(&TAcquireCommands::Acquire1Click));
  form.SetCommand("SelectScanner1", run(&TAcquireCommands::SelectScanner1Click));
  form.SetCommand("AcquirefromDigitalCamera1", run(&TAcquireCommands::AcquirefromDigitalCamera1Click));
  form.SetCommand("PasteasnewImage1", run(&TAcquireCommands::PasteasnewImage1Click));
  const std::pair<const char*, TCaptureKind> captures[] = {{"CaptureDesktop1", TCaptureKind::Desktop},
                                                           {"CaptureActiveWindow1", TCaptureKind::ActiveWindow},
                                                           {"CaptureActiveObject1", TCaptureKind::WindowObject},
                                                           {"CaptureSelection1", TCaptureKind::Selection}};
  for (const auto& capture : captures) {
    const TCaptureKind kind = capture.second;
    form.SetCommand(capture.first, [acquire, kind] { acquire->AcquirefromScreenCapture1Click(kind); });
  }
  return *acquire;
}
