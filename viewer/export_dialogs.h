#pragma once
// The small windows of the viewer's export: the options dialog TForm2 and the three-button
// overwrite question.

#include <QDialog>
#include <string>

#include "platform/messages.h"

class QButtonGroup;
class QCheckBox;

// TForm2: how to export (unchanged, icons as cursors, cursors as icons) and whether to
// export every entry.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
  QButtonGroup* RadioGroup1 = nullptr;  // "Export Method": ids 0, 1, 2
  QCheckBox* CheckBox1 = nullptr;       // "Export entire icon library"
  int Method() const;
  void SetMethod(int method);
};

// The answer "Yes to All" of the three-button question.
inline constexpr int mrYesToAll = 8;

// AskUserAll / AskYesNoAll: Yes (6), No (7) or Yes to All (8). The question goes through the
// program's message service, whose third button carries "Yes to All".
int AskUserAll(const std::string& caption, const std::string& message, const std::string& yesCaption,
               const std::string& noCaption, const PictureView& picture = {});
int AskYesNoAll(const std::string& caption, const std::string& message, const PictureView& picture = {});

// The file name an entry is exported under: its name without any folder part, so a forged
// entry name cannot write outside the destination. Empty when nothing usable is left.
std::string SafeExportName(const std::string& entryName);
