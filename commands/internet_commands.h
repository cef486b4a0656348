#pragma once
// File > "Open Icon from Internet" and "Open favorites icon from url site", Tools > "Change
// Windows Shell Icons" and "Change Windows Cursors", Edit > "Rebuild Windows Icon Cache".
// The handlers only show the dialog and the cursor; the work is in favorites_icon.h and
// shell_addon.h.

#include <functional>
#include <string>

class QWidget;
class Registry;
class TDocumentCommands;
class TMainForm;
class TNetServices;
class Thttpform;

struct TInternetCommandContext {
  TDocumentCommands& commands;  // opens what was fetched
  TNetServices& net;
  Registry& store;      // FtpPassword
  std::string TempDir;  // where fetched files land
  QWidget* owner = nullptr;
  // Runs the dialog modally and returns its result (tests script it); null uses exec.
  std::function<int(Thttpform&)> show;
};

// The internet dialog turned into the favourites dialog: its caption, page, labels, help and
// prompt, without the ftp log-in.
void AdaptToFavoritesDialog(Thttpform& form);

void OpenImagefromInternet(const TInternetCommandContext& context);
void OpenFavoritesIconFromUrlSite(const TInternetCommandContext& context);

// Installs the five items' handlers into the main window.
void InstallInternetCommands(TMainForm& form, TDocumentCommands& commands);
