#pragma once
// TWzdPopupForm, "Assistant...": walks the user through an assistant, one step at a time.
// An assistant file (".ast", in the folder "Assistants" beside the program) is an HTML page
// whose steps begin at anchors named "Step1", "Step2", ... numbered without gaps; the window
// scrolls from one to the next.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTextBrowser;
class TMainForm;

// What the window takes from the main window.
struct TWzdPopupHost {
  bool UseMFStyle = false;    // the program's own open selector instead of the skinned dialog
  int InterfaceFontSize = 8;  // the point size of the main window's interface labels
  std::string AssistantsDir;  // where the chooser starts
  // Asks for the assistant file (title, filter, start folder); empty when none was chosen.
  std::function<std::string(bool useMFStyle, const std::string& title, const std::string& filter,
                            const std::string& folder)>
      ChooseFile;
};

// The host over the running main window: its style setting, font and file choosers.
TWzdPopupHost DefaultWzdPopupHost(TMainForm& form);

class TWzdPopupForm : public QDialog {
  Q_OBJECT
 public:
  explicit TWzdPopupForm(TWzdPopupHost host, QWidget* parent = nullptr);

  static constexpr const char* kTitle = "Select an Assistant";
  static constexpr const char* kSelectorFilter = "Tessarine Assistant File|*.ast;";
  static constexpr const char* kDialogFilter = "Assistant File (AST)|*.AST|All files (*.*)|*.*";
  // Larger files are not assistants; they are refused instead of being laid out.
  static constexpr qint64 kMaxAssistantBytes = 4 * 1024 * 1024;

  int StepNo = 1;
  std::string AssistantFile;

  QTextBrowser* RichViewEdit1 = nullptr;
  QLabel* Memo1 = nullptr;               // the message line
  QPushButton* NeoBitBtn1 = nullptr;     // "Next Step"
  QPushButton* spSkinButton1 = nullptr;  // "Prev Step"

  // What happens when the window is first shown: choose, load and size the assistant.
  void FormShow();
  void NextStepClick();
  void PrevStepClick();
  // True when the loaded assistant has a step with this number.
  bool HasStep(int number) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool LoadAssistant(const std::string& fileName);
  void ApplyInterfaceFontSize();
  void ScrollToStep(int number);

  TWzdPopupHost host_;
  bool shown_ = false;
};
