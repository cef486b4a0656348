#include "commands/acquire_resource.h"

#include <QApplication>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "browse/res_form.h"
#include "commands/document_commands.h"
#include "common/shared_helpers.h"
#include "editor/child_form.h"
#include "platform/dialog_start_folder.h"
#include "platform/folders.h"

namespace {

// Removes the temporary file however the opening ended.
struct TemporaryFile {
  std::string path;
  ~TemporaryFile() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
  }
};

}  // namespace

void AcquireIconFromResource(TDocumentCommands& commands, QWidget* owner, const std::function<int(TResForm&)>& show) {
  std::vector<int> choice(101, -1);
  choice[0] = 0;
  TResForm form(owner);
  // The remembered folder defaults to the program's own, where no user's executables are.
  form.ImageDir = DialogStartFolder({commands.ImageDir});
  const int result = show ? show(form) : form.exec();
  if (result != 1 || form.CancelledAtStart) return;
  commands.ImageDir = form.ImageDir;

  const char* extension = form.PreviewKind == 2 ? "bmp" : form.PreviewKind == 1 ? "cur" : "ico";
  TemporaryFile temporary;
  if (!NumberedFileName(UserTempFolder(), extension, temporary.path)) return;
  if (form.PreviewKind == 2) {
    if (!form.Picture().save(QString::fromStdString(temporary.path), "BMP"))
      throw std::runtime_error("Unable to write " + temporary.path);
  } else if (!form.SaveSelectedIcon(temporary.path)) {
    return;
  }
  QApplication::processEvents();
  {
    // The temporary file is no document of the user's: the recent files stay as they were
    // (also the entry a full list would have dropped for it).
    const std::deque<std::string> recent = commands.MRUFileList1, libraries = commands.MRUFileList2;
    auto notify = std::exchange(commands.OnAddToMru, nullptr);
    struct Restore {
      TDocumentCommands& c;
      const std::deque<std::string>& recent;
      const std::deque<std::string>& libraries;
      std::function<void(const std::string&, bool)>& notify;
      ~Restore() {
        c.MRUFileList1 = recent;
        c.MRUFileList2 = libraries;
        c.OnAddToMru = std::move(notify);
      }
    } restore{commands, recent, libraries, notify};
    commands.OpenImageFile(temporary.path, choice);
  }
  if (TChildForm* child = commands.ActiveChild(); child != nullptr && commands.ChildForm == child) {
    child->SetCaption(QString::fromStdString(commands.GetNewName("Untitled  ")));
    child->doc.Modified = true;
  }
}
