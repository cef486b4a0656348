// The installer's wizard driven page by page: the password and folder checks, and the
// install it runs from its ready page.

#include "apps/setup/setup_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "tests/apps/setup_fixture_run.h"

namespace fs = std::filesystem;

namespace {

// Answers the next message box the wizard shows; records its text.
void AnswerNextBox(QMessageBox::StandardButton answer, std::string* text) {
  QTimer::singleShot(0, [answer, text] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        if (text) *text = box->text().toStdString();
        if (QAbstractButton* b = box->button(answer)) {
          b->click();
        } else {
          box->reject();
        }
        return;
      }
    AnswerNextBox(answer, text);  // not shown yet
  });
}

}  // namespace

TEST(SetupWizard, ChecksPasswordAndFolderThenInstallsWhereTheUserChose) {
  TempDir sources;
  WriteText(sources.File("Viewer.Exe"), "#!/bin/sh\n");
  WriteText(sources.File("readme.txt"), "read me\n");
  std::string installer =
      CompileInstaller(sources.Path(), {"[Setup]", "Bits=32", "AppName=Icons", "AppVerName=Icons 1.0",
                                        "DefaultDirName={pf}\\Icons", "DefaultGroupName=Icons", "Password=secret",
                                        "[Files]", "Source: \"Viewer.Exe\"; DestDir: \"{app}\"",
                                        "Source: \"readme.txt\"; DestDir: \"{app}\"; Flags: isreadme", "[Icons]",
                                        "Name: \"{group}\\Icons\"; Filename: \"{app}\\Viewer.Exe\""});
  TInstallerImage image = ReadInstallerImage(installer);
  InstallerHome home;
  TSetupFolders folders = RunFolders(installer, home.Temp());
  folders.Applications = home.Data() + "/applications";
  folders.Desktop = home.Desktop();
  TSetupWizard wizard(image, folders, {});
  wizard.show();
  ASSERT_EQ(wizard.currentId(), TSetupWizard::pgWelcome);
  wizard.next();
  ASSERT_EQ(wizard.currentId(), TSetupWizard::pgPassword);
  wizard.PasswordEdit->setText("wrong");
  std::string shown;
  AnswerNextBox(QMessageBox::Ok, &shown);
  wizard.next();
  EXPECT_EQ(wizard.currentId(), TSetupWizard::pgPassword);
  EXPECT_NE(shown.find("password"), std::string::npos) << shown;
  wizard.PasswordEdit->setText("secret");
  wizard.next();
  ASSERT_EQ(wizard.currentId(), TSetupWizard::pgDir);

  // A relative folder or one that climbs is refused on the page.
  for (const char* bad : {"relative/folder", "/tmp/../etc"}) {
    wizard.DirEdit->setText(bad);
    AnswerNextBox(QMessageBox::Ok, nullptr);
    wizard.next();
    EXPECT_EQ(wizard.currentId(), TSetupWizard::pgDir) << bad;
  }
  // An existing folder asks first; No stays on the page.
  const std::string app = home.root.File("chosen");
  fs::create_directories(app);
  wizard.DirEdit->setText(QString::fromStdString(app));
  AnswerNextBox(QMessageBox::No, &shown);
  wizard.next();
  EXPECT_EQ(wizard.currentId(), TSetupWizard::pgDir);
  EXPECT_NE(shown.find(app), std::string::npos) << shown;
  AnswerNextBox(QMessageBox::Yes, nullptr);
  wizard.next();
  ASSERT_EQ(wizard.currentId(), TSetupWizard::pgGroup);
  wizard.GroupEdit->setText("My Icons");
  wizard.next();
  ASSERT_EQ(wizard.currentId(), TSetupWizard::pgReady);
  EXPECT_FALSE(fs::exists(app + "/Viewer.Exe")) << "nothing is written before Install";
  wizard.next();
  ASSERT_EQ(wizard.currentId(), TSetupWizard::pgFinished);
  EXPECT_EQ(wizard.ExitCode(), 0);
  EXPECT_TRUE(fs::exists(app + "/Viewer.Exe"));
  EXPECT_TRUE(fs::exists(home.Data() + "/applications/My Icons/Icons.desktop"));
  EXPECT_TRUE(wizard.ReadmeCheck->isVisibleTo(&wizard)) << "the first file to read is offered";
  wizard.ReadmeCheck->setChecked(false);
  wizard.accept();
}
