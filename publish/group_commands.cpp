#include "publish/group_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "platform/folders.h"
#include "publish/convert_form.h"
#include "publish/create_icon_form.h"
#include "shell/main_form.h"

namespace {

// Shows the assistant with its start-up box preset; the box's state is handed back on OK and
// Cancel alike, the choice on OK only.
bool RunCreateIconAssistant(TMainForm& form, bool& showAtStartup, TMainForm::AssistantChoice& choice) {
  TCreateIconFormHost host = DefaultCreateIconFormHost();
  host.UseMFStyle = form.UseMFStyle;
  host.ImageDir = form.ImageDir;
  TCreateIconForm dialog(std::move(host), &form);
  dialog.spSkinCheckRadioBox1->setChecked(showAtStartup);
  const int result = dialog.exec();
  showAtStartup = dialog.spSkinCheckRadioBox1->isChecked();
  form.ImageDir = dialog.Host().ImageDir;
  if (result != 1) return false;
  choice.sizeMask = dialog.SizeMask;
  choice.sourceImage = dialog.spSkinEdit1->text().trimmed().toStdString();
  return true;
}

}  // namespace

std::string ConversionFolderOf(const TMainForm& form) {
  // The settings' default for the picture-save folder is the program folder, which is
  // read-only once installed and no place for a user's pictures.
  std::error_code ec;
  const bool programFolder =
      !form.ProgramDir.empty() && std::filesystem::equivalent(form.SaveImageDir, form.ProgramDir, ec);
  return form.SaveImageDir.empty() || programFolder ? DocumentsFolder() : form.SaveImageDir;
}

void InstallGroupCommands(TMainForm& form) {
  form.SetCommand("ConvertaGroupofImagesIcons1", [&form] {
    TConvertFormHost host = DefaultConvertFormHost();
    host.UseMFStyle = form.UseMFStyle;
    host.ImageDir = form.ImageDir;
    host.FallbackFolder = ConversionFolderOf(form);
    host.PaperColor = form.PaperColor;
    host.JpegQuality = form.JPegQuality;
    TConvertForm dialog(std::move(host), &form);
    dialog.ComboBox1->setCurrentIndex(0);
    dialog.ComboBox2->setCurrentIndex(3);
    dialog.SplitEdit->setText(QString::fromStdString(ConversionFolderOf(form)));
    dialog.exec();
  });
  form.CreateIconAssistantHook = RunCreateIconAssistant;
  form.SetCommand("CreateIconAssistant1", [&form] {
    TMainForm::AssistantChoice choice;
    bool show = form.ShowCreateIcon;
    const bool ok = RunCreateIconAssistant(form, show, choice);
    form.ShowCreateIcon = show;
    if (ok) form.BuildAssistantDocument(choice);
  });
}
