#pragma once
// File > Acquire: pages from scanners and cameras (every UseAltTwain path served by SANE),
// the screen capture submenu, and Edit > "Paste as new Icon". Each picture becomes a new
// document through NewFileFromImport. No path moves a page through the user's clipboard.

#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/import_build.h"
#include "platform/scan.h"

class QWidget;
class TChildForm;
class TDocumentCommands;
class TMainForm;

// The scanner library as the commands use it; tests put a fake in its place.
class TScanner {
 public:
  virtual ~TScanner() = default;
  // Unloads the library (closing every device) and loads it again; false when missing.
  virtual bool Reload() = 0;
  virtual bool Available() = 0;
  virtual std::vector<TScanDeviceInfo> Devices() = 0;
  virtual std::unique_ptr<TScanSource> Open(const std::string& name) = 0;
  // The source dialog over an open device (mode, resolution, source; Scan). False: cancelled.
  virtual bool SourceDialog(TScanSource& device, QWidget* owner) = 0;
  // Whether the device's source feeds sheets, and its resolution.
  virtual bool Feeds(TScanSource& device) = 0;
  virtual int Dpi(TScanSource& device) = 0;
};
std::unique_ptr<TScanner> MakeSaneScanner();

// The four screen captures.
enum class TCaptureKind { Desktop, ActiveWindow, WindowObject, Selection };

class TAcquireCommands : public QObject {
 public:
  TAcquireCommands(TDocumentCommands& commands, QWidget* owner, std::unique_ptr<TScanner> scanner);
  ~TAcquireCommands() override;

  int UseAltTwain = 0;

  // What the progress window says while the devices are looked for, and what the user is told
  // when there is none.
  static constexpr const char* kLookingForDevices = "Looking for scanners and cameras...";
  static constexpr const char* kNoDeviceFound =
      "No scanner or camera was found: the scanner library (SANE) lists no device.\n\nCheck that the device is "
      "connected and switched on and that its SANE driver is installed, then choose Acquire again.";

  void Acquire1Click();
  void SelectScanner1Click();
  void AcquirefromDigitalCamera1Click();
  void AcquirefromScreenCapture1Click(TCaptureKind kind);
  void PasteasnewImage1Click();

  // Hooks (tests replace them).
  // The source list: the chosen row, -1 when cancelled.
  std::function<int(const std::vector<TScanDeviceInfo>&)> ChooseSource;
  // The plain message box.
  std::function<void(const std::string&)> PlainMessage;
  // Minimise the program, wait, grab, restore; a null image when called off or refused.
  std::function<QImage(TCaptureKind)> Capture;
  // The clipboard's picture (null when it holds none).
  std::function<QImage()> ClipboardImage;

  // The device the last run of the camera path left open (null when none).
  TScanSource* OpenDevice() const { return open_.get(); }

 private:
  // Hands one page over; the import window is made for it and freed after.
  void HandOver(const TScannedPage& page, TImportCaller caller);
  void HandOver(const QImage& image, TImportCaller caller);
  void HandOverPicture(const TImportPicture& picture, TImportCaller caller);
  enum class SourceChoice { Chosen, Cancelled, NoDevice };
  // The devices there are, with a progress window while they are looked for; nothing (after
  // saying so) when there is none.
  std::optional<std::vector<TScanDeviceInfo>> FindDevices();
  // Our source list over the devices found. Sets selected_ when one is chosen.
  SourceChoice SelectSource();
  // One page from the selected (or first) device with its source dialog; false when none came.
  bool AcquireOnePage(TScannedPage& page);
  void CloseDevice();

  TDocumentCommands& commands_;
  QWidget* owner_;
  std::unique_ptr<TScanner> scanner_;
  std::unique_ptr<TScanSource> open_;
  std::string selected_;
};

// The page as a picture with the page's own parameters.
TImportPicture ImportPictureOf(const TScannedPage& page);
TImportPicture ImportPictureOf(const QImage& image);

// Installs the handlers of the Acquire items, the capture submenu and Paste as new Icon.
TAcquireCommands& InstallAcquireCommands(TMainForm& form, TDocumentCommands& commands);
