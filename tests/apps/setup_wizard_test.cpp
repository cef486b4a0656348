// The installer's wizard driven page by page: the password and folder checks, and the
// install it runs from its ready page.

#include "apps/setup/setup_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "apps/setup/readme_opener.h"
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

namespace {

// Installs a file marked as the one to read through the wizard, up to its finished page.
struct ReadmeInstall {
  ReadmeInstall(const std::string& name, const std::string& content) {
    WriteText(sources.File(name), content);
    installer = CompileInstaller(sources.Path(), {"[Setup]", "Bits=32", "AppName=Icons", "AppVerName=Icons 1.0",
                                                  "DefaultDirName={pf}\\Icons", "DefaultGroupName=Icons", "[Files]",
                                                  "Source: \"" + name + "\"; DestDir: \"{app}\"; Flags: isreadme"});
    image = ReadInstallerImage(installer);
    folders = RunFolders(installer, home.Temp());
    folders.Applications = home.Data() + "/applications";
    folders.Desktop = home.Desktop();
    wizard = std::make_unique<TSetupWizard>(image, folders, TSetupSwitches{});
    wizard->show();
    app = home.root.File("app");
    while (wizard->currentId() != TSetupWizard::pgFinished && wizard->currentId() != -1) {
      if (wizard->currentId() == TSetupWizard::pgDir) wizard->DirEdit->setText(QString::fromStdString(app));
      const int before = wizard->currentId();
      wizard->next();
      if (wizard->currentId() == before) break;
    }
  }
  TempDir sources;
  std::string installer;
  TInstallerImage image;
  InstallerHome home;
  TSetupFolders folders;
  std::unique_ptr<TSetupWizard> wizard;
  std::string app;
};

}  // namespace

// The collection program marked as the file to read shows its own window: Finish starts it
// in its folder, not the desktop's viewer, which has nothing to show for a program.
TEST(SetupWizardReadme, AProgramToReadIsStartedItself) {
  ReadmeInstall run("Collection.Exe", "#!/bin/sh\necho started > shown.txt\n");
  ASSERT_EQ(run.wizard->currentId(), TSetupWizard::pgFinished);
  EXPECT_TRUE(run.wizard->ReadmeCheck->isVisibleTo(run.wizard.get()));
  EXPECT_TRUE(run.wizard->ReadmeCheck->isChecked());
  EXPECT_FALSE(run.wizard->ReadmeNote->isVisibleTo(run.wizard.get()));
  run.wizard->accept();
  const std::string shown = run.app + "/shown.txt";
  EXPECT_TRUE(PollUntil([&] {
    const std::vector<uint8_t> bytes = fs::exists(shown) ? ReadBytes(shown) : std::vector<uint8_t>{};
    return std::string(bytes.begin(), bytes.end()) == "started\n";
  }));
}

// A file no viewer can show is not offered, and the finished page says so.
TEST(SetupWizardReadme, AFileNoViewerShowsIsNotOffered) {
  ReadmeInstall run("Collection.Exe", std::string("MZ\x90\0\3\0\0\0", 8) + std::string(64, '\0'));
  ASSERT_EQ(run.wizard->currentId(), TSetupWizard::pgFinished);
  EXPECT_FALSE(run.wizard->ReadmeCheck->isVisibleTo(run.wizard.get()));
  EXPECT_FALSE(run.wizard->ReadmeCheck->isChecked());
  ASSERT_TRUE(run.wizard->ReadmeNote->isVisibleTo(run.wizard.get()));
  EXPECT_NE(run.wizard->ReadmeNote->text().toStdString().find(run.app + "/Collection.Exe"), std::string::npos)
      << run.wizard->ReadmeNote->text().toStdString();
  run.wizard->accept();
}

TEST(SetupWizardReadme, HowEachKindOfFileIsShown) {
  TempDir dir;
  const struct {
    const char* name;
    std::string content;
    ReadmeShow how;
  } kCases[] = {
      {"viewer",
       "\x7F"
       "ELF\2\1\1",
       ReadmeShow::Run},
      {"start.sh", "#!/bin/sh\n", ReadmeShow::Run},
      {"readme.txt", "read me\n", ReadmeShow::View},
      {"README", "read me\n", ReadmeShow::View},
      {"notes.html", "<html><body>hi</body></html>\n", ReadmeShow::View},
      {"picture.png", "\x89PNG\r\n\x1a\n", ReadmeShow::View},
      {"setup.exe", std::string("MZ\x90\0", 4), ReadmeShow::None},
      {"data.bin", std::string("\0\1\2\3\4\5", 6), ReadmeShow::None},
  };
  for (const auto& c : kCases) {
    WriteText(dir.File(c.name), c.content);
    EXPECT_EQ(HowToShowReadme(dir.File(c.name)), c.how) << c.name;
  }
  EXPECT_EQ(HowToShowReadme(dir.File("missing.txt")), ReadmeShow::None);
}

namespace {

// Puts a folder first on PATH (or makes it the whole PATH) for as long as it lives.
class PathFirst {
 public:
  PathFirst(const std::string& folder, bool only) {
    const char* path = std::getenv("PATH");
    saved_ = path ? path : "";
    ::setenv("PATH", (only ? folder : folder + ":" + saved_).c_str(), 1);
  }
  ~PathFirst() { ::setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

void WriteProgram(const std::string& path, const std::string& text) {
  WriteText(path, text);
  fs::permissions(path, fs::perms::owner_all);
}

// Runs the event loop until done() holds, within the tests' patience.
bool ProcessUntil(const std::function<bool()>& done) {
  return PollUntil([&] {
    QApplication::processEvents();
    return done();
  });
}

bool AMessageBoxIsShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
  return false;
}

}  // namespace

// The desktop's opener may fail after it started (the program it names for the file is not
// installed): the failure is told, whether the finished page was left with Finish or Cancel,
// and so is an opener that is not there at all. The page closes at once either way.
TEST(SetupWizardReadme, AnOpenerThatFailsIsTold) {
  TempDir bin;
  const std::string asked = bin.File("asked.txt");
  fs::create_directories(bin.File("failing"));
  WriteProgram(bin.File("failing/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + asked +
                                                 "'\necho 'x-terminal-emulator: not found' >&2\nexit 4\n");
  fs::create_directories(bin.File("none"));
  const struct {
    const char* name;
    QWizard::WizardButton button;
    std::string folder;
    std::vector<std::string> told;
  } kCases[] = {
      {"Finish", QWizard::FinishButton, bin.File("failing"), {"exit code 4", "x-terminal-emulator: not found"}},
      {"Cancel", QWizard::CancelButton, bin.File("failing"), {"exit code 4", "x-terminal-emulator: not found"}},
      {"no opener", QWizard::FinishButton, bin.File("none"), {"could not be started"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(asked);
    ReadmeInstall run("readme.txt", "read me\n");
    ASSERT_EQ(run.wizard->currentId(), TSetupWizard::pgFinished);
    ASSERT_TRUE(run.wizard->ReadmeCheck->isChecked());
    PathFirst path(c.folder, std::string(c.name) == "no opener");
    std::string shown;
    AnswerNextBox(QMessageBox::Ok, &shown);
    run.wizard->button(c.button)->click();
    EXPECT_FALSE(run.wizard->isVisible()) << "the page does not wait for the opener";
    ASSERT_TRUE(ProcessUntil([&] { return !shown.empty(); })) << "the failure is told";
    EXPECT_NE(shown.find(run.app + "/readme.txt"), std::string::npos) << shown;
    for (const std::string& part : c.told) EXPECT_NE(shown.find(part), std::string::npos) << shown;
    if (std::string(c.name) != "no opener") {
      const std::vector<uint8_t> named = ReadBytes(asked);
      EXPECT_EQ(std::string(named.begin(), named.end()), run.app + "/readme.txt\n") << "the opener got the file";
    }
    ASSERT_NE(run.wizard->ReadmeOpener(), nullptr);
    EXPECT_FALSE(run.wizard->ReadmeOpener()->Running());
  }
}

// An opener that stays as long as its viewer does not hold the finished page, and ending
// well, tells nothing.
TEST(SetupWizardReadme, AnOpenerThatStaysDoesNotHoldThePage) {
  TempDir bin;
  const std::string opened = bin.File("opened"), release = bin.File("release");
  WriteProgram(bin.File("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + opened + "'\nwhile [ ! -e '" + release +
                                         "' ]; do sleep 0.05; done\nexit 0\n");
  PathFirst path(bin.Path(), false);
  ReadmeInstall run("readme.txt", "read me\n");
  ASSERT_EQ(run.wizard->currentId(), TSetupWizard::pgFinished);
  run.wizard->button(QWizard::FinishButton)->click();
  EXPECT_FALSE(run.wizard->isVisible());
  ASSERT_TRUE(ProcessUntil([&] { return fs::exists(opened) && fs::file_size(opened) > 0; }));
  const std::vector<uint8_t> named = ReadBytes(opened);
  EXPECT_EQ(std::string(named.begin(), named.end()), run.app + "/readme.txt\n");
  TReadmeOpener* opener = run.wizard->ReadmeOpener();
  ASSERT_NE(opener, nullptr);
  EXPECT_TRUE(opener->Running());
  EXPECT_FALSE(AMessageBoxIsShown());
  WriteText(release, "");
  EXPECT_TRUE(ProcessUntil([&] { return !opener->Running(); }));
  EXPECT_FALSE(AMessageBoxIsShown());
}
