#pragma once
// TIntWaitform, "Pictorvale": the small window shown while a file comes over http or ftp, with the
// running byte count and a Cancel button. FetchInternetFileShown runs a download with it.

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/internet_fetch.h"

class QLabel;
class QPushButton;

class TIntWaitform : public QDialog {
  Q_OBJECT
 public:
  explicit TIntWaitform(QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;  // "Please Wait - Downloading Internet file:"
  QLabel* Label2 = nullptr;  // what is fetched
  QLabel* Label3 = nullptr;  // bytes received
  QPushButton* CancelButton = nullptr;
  void CancelButtonClick();
};

// Set by the progress window's Cancel; cleared when a download starts. The main window's
// flag while it exists, else one of this module.
bool& DownloadCancelled();

// FetchInternetFile with the progress window (for ftp as for http, so that either can be
// cancelled); the program's windows are kept live while the transfer runs.
bool FetchInternetFileShown(std::string& errorText, const std::string& url, const std::string& userName,
                            const std::string& password, int timeoutMs, const std::optional<std::string>& proxy,
                            std::vector<uint8_t>& stream, const std::string& expectedSize,
                            const FetchLimits& limits = {});

// The window of the download running now, or null (tests press its Cancel).
TIntWaitform* ActiveDownloadWindow();
