#pragma once
// TConvertForm, "Convert": a list of pictures and icons, one target type, size and colour
// depth, and a destination folder; Convert runs the group conversion (publish/
// group_conversion.h) and tells what was converted, skipped and failed. The dialog stays open
// for further runs until Close.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "publish/group_conversion.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class tspskintreefilelist;

// What the window takes from the program around it; tests replace the questions.
struct TConvertFormHost {
  bool UseMFStyle = false;  // the program's own selector instead of the picture dialog
  std::string ImageDir;     // where Add starts
  // Where files go when the destination cannot be made.
  std::string FallbackFolder;
  TColor32 PaperColor = 0xFFFFFFFF;
  int JpegQuality = 75;
  // Asks for pictures: the chosen paths (empty when cancelled).
  std::function<std::vector<std::string>(const std::string& title, const std::string& filter,
                                         const std::string& folder)>
      ChooseFiles;
  // Asks for a folder, starting at folder; true and the folder on OK.
  std::function<bool(const std::string& caption, std::string& folder)> SelectFolder;
  // Asks for the custom icon size (the grid dialog in its custom-size use); whatever the
  // button, width and height are what its fields hold.
  std::function<void(int& width, int& height)> AskCustomSize;
};
TConvertFormHost DefaultConvertFormHost();

class TConvertForm : public QDialog {
  Q_OBJECT
 public:
  explicit TConvertForm(TConvertFormHost host = DefaultConvertFormHost(), QWidget* parent = nullptr);

  static constexpr int kHelpContext = 910;

  tspskintreefilelist* backuplist = nullptr;
  QPushButton* BitBtn1 = nullptr;  // Add
  QPushButton* BitBtn2 = nullptr;  // Delete
  QPushButton* ClearButton = nullptr;
  QLineEdit* SplitEdit = nullptr;  // destination folder
  QToolButton* BrowseButton = nullptr;
  QComboBox* ComboBox1 = nullptr;  // type
  QLabel* SizeLabel = nullptr;
  QComboBox* ComboBox4 = nullptr;       // icon size
  QComboBox* ComboBox2 = nullptr;       // colours
  QComboBox* ComboBox3 = nullptr;       // dither
  QCheckBox* CheckBox1 = nullptr;       // the first file's palette
  QPushButton* FindButton = nullptr;    // Convert
  QPushButton* CancelButton = nullptr;  // Close
  QPushButton* HelpButton = nullptr;
  QMenu* PopupMenu1 = nullptr;  // letter case of the new extension
  QAction* UpperCase1 = nullptr;
  QAction* LowerCase1 = nullptr;
  QAction* CapitalizedFirstLetter1 = nullptr;

  int NameCase = 2;
  int CustomWidth = 32, CustomHeight = 32;
  // The last run's report (what the closing message told).
  GroupConversionReport LastReport;

  void FormCreate();
  void BitBtn1Click();
  void BitBtn2Click();
  void ClearButtonClick();
  void BrowseButtonClick();
  void ComboBox1Change();
  void ComboBox2Change();
  // 0 lower, 1 upper, 2 capitalised: NameCase, stored at once as the file-name case.
  void UpperCase1Click(int nameCase);
  void FindButtonClick();

  // The files of the list, in its order.
  std::vector<std::string> Files() const;
  bool AddFile(const std::string& path);
  // The choices the controls show.
  GroupConversionChoices Choices() const;

 private:
  TConvertFormHost host_;
};
