/*
 * Carries out the menu commands that fetch files from the internet, and hands the shell icon,
 * cursor and icon cache items on to their own module. A picture download and a favourites download
 * share one dialog form, and both end in the document commands' OpenImageFile. Everything a
 * handler needs comes in a context holding references to the commands, the net services and the
 * settings store. The installer builds a fresh context at each click, so the window and the
 * command object must outlive the installed handlers.
 */
#include "commands/internet_commands.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <filesystem>
#include <vector>

#include "commands/document_commands.h"
#include "commands/favorites_icon.h"
#include "commands/net_services.h"
#include "commands/shell_addon.h"
#include "common/balloon.h"
#include "common/message_boxes.h"
#include "platform/binary_file.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "shell/http_form.h"
#include "shell/main_form.h"

namespace {

constexpr int kFavoritesHelpContext = 1540;
constexpr const char* kFavoritesPrompt =
    "Copies a favorites icon from a remote system onto your local drive for editing. Place the URL address to the "
    "site which contains the html document into the URL/directory field. Also, enter the html document name into the "
    "filename field.";

// The first image of a file with several.
std::vector<int> FirstImageChoice() {
  // Slot 0 holds image index 0 and the other 100 slots hold -1, so one index is passed on.
  std::vector<int> choice(101, -1);
  choice[0] = 0;
  return choice;
}

// Both callers go on only when the result is 1, the value of QDialog::Accepted, so a scripted show
// function must return 1 to stand for OK.
int ShowDialog(const TInternetCommandContext& context, Thttpform& form) {
  return context.show ? context.show(form) : form.exec();
}

// The hourglass while the downloads run, back however the command ends.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so this call needs exactly one restore. Leaving that to
  // the destructor covers early returns and exceptions too.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void AdaptToFavoritesDialog(Thttpform& form) {
  form.setWindowTitle(kFavoritesCaption);
  form.Edit2->setText("index.html");
  form.Label3->setText("URL/Directory");
  // Each edit field is hidden together with its label. The fields still exist, but the favourites
  // command reads just Edit1 and Edit2.
  for (QWidget* w : std::initializer_list<QWidget*>{form.Label1, form.edit4, form.Label2, form.Edit3}) w->hide();
  form.Prompt->SetCaption(kFavoritesPrompt);
  form.HelpContext = kFavoritesHelpContext;
}

// The download is complete in memory before the disk is touched, so a failed fetch or a refused
// overwrite leaves an existing file of that name as it was.
void OpenImagefromInternet(const TInternetCommandContext& context) {
  Thttpform form(context.owner, &context.store);
  if (ShowDialog(context, form) != 1) return;
  const std::string typed = form.Edit2->text().trimmed().toStdString();
  std::vector<uint8_t> data;
  std::string error;
  if (!context.net.Fetch(form.Url(), form.edit4->text().toStdString(), form.Edit3->text().toStdString(), data, error,
                         kMaxDownloadMs)) {
    AlertMessage("Error", "An error has occurred in trying to obtain the file\r" + typed);
    return;
  }
  // The typed name may carry folders or "..": only its last part names the file, and only in
  // the temporary folder.
  const std::string folder = context.TempDir.empty() ? UserTempFolder() : context.TempDir;
  // With an error code these calls report failure without throwing. A folder that already exists
  // is no error, and if the existence test itself fails it yields false, so no question is asked.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string target = JoinFsPath(folder, DownloadFileName(typed));
  if (std::filesystem::exists(target, ec) &&
      !AskYesNo("File already exists", target + "\r" + " " + "already exists on the system, Overwrite?"))
    return;
  WriteFileAtomically(target, data);
  context.commands.OpenImageFile(target, FirstImageChoice());
}

void OpenFavoritesIconFromUrlSite(const TInternetCommandContext& context) {
  Thttpform form(context.owner, &context.store);
  AdaptToFavoritesDialog(form);
  if (ShowDialog(context, form) != 1) return;
  // No dial-up line to offer hanging up: the connection is the system's business.
  WaitCursor wait;
  // The callback opens files while the fetch is still running. It captures the context by
  // reference, which holds because the call ends before this function does. An empty return value
  // means there is nothing to tell the user.
  const std::string alert = FetchFavoritesIcons(
      context.net, form.Edit1->text().trimmed().toStdString(), form.Edit2->text().trimmed().toStdString(),
      context.TempDir, DefaultFtpPassword(context.store),
      [&](const std::string& file) { context.commands.OpenImageFile(file, FirstImageChoice()); });
  if (!alert.empty()) AlertMessage(kFavoritesCaption, alert);
}

void InstallInternetCommands(TMainForm& form, TDocumentCommands& commands) {
  // The folders and settings are read at each click: the preferences may have changed them.
  auto context = [&form, &commands] {
    // The final null leaves the dialog to its own exec, with the main window as its owner.
    return TInternetCommandContext{commands, ProgramNetServices(), Registry::User(), form.TempDir, &form, nullptr};
  };
  form.SetCommand("OpenImagefromInternet1", [context] { OpenImagefromInternet(context()); });
  form.SetCommand("Openfavoritesiconfromurlsite1", [context] { OpenFavoritesIconFromUrlSite(context()); });
  // Returns a handler that keeps its own copy of the cursors flag, so one body serves both menu
  // items. The settings and the downloads folder are looked up inside the inner function, at the
  // click.
  auto addon = [&form](bool cursors) {
    return [&form, cursors] {
      const std::string downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
      RunShellAddon(ProgramNetServices(),
                    AddonSetupFromSettings(Registry::User(), form.ImageProgramPath, form.ProgramDir, downloads),
                    cursors);
    };
  };
  form.SetCommand("ChangeWindowsShellIcons1", addon(false));
  form.SetCommand("ChangeWindowsCursors1", addon(true));
  form.SetCommand("RebuildWindowsIconCache1", [] { RebuildWindowsIconCache(ProgramNetServices()); });
}
