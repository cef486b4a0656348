// Distribute Icons end to end: the dialog builds the collection, the command writes the
// installer script and compiles it with the build's runtime, and the installer puts a viewer
// that lists the collection where the user chose.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>

#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "publish/publish_commands.h"
#include "publish/setup_compiler.h"
#include "publish/slide_form.h"
#include "shell/main_form.h"
#include "tests/apps/setup_fixture_run.h"
#include "tests/publish/viewer_run.h"

namespace fs = std::filesystem;

namespace {

// Runs Tools > Distribute Icons on a main window whose program folder is the build's, with
// the dialog filled by fill and closed through Create.
void RunDistributeIcons(const std::string& registry, const std::function<void(TSlideForm&)>& fill) {
  // Set before the form is built, so that the form already finds the test's own registry file when
  // it starts.
  Registry::SetUserFile(registry);
  {
    TMainForm form({"tessarine"});
    form.ProgramDir = RuntimeProgramFolder();
    InstallPublishCommands(form);
    // Queued before the command is run, because the dialog holds RunCommand until it is closed:
    // the timer fires in the dialog's event loop, and fills and closes it from there.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* slide = qobject_cast<TSlideForm*>(w); slide && slide->isVisible()) {
          fill(*slide);
          // When Create is refused the dialog stays open; without reject() the command would not
          // return and the test would hang.
          if (!slide->FindButtonClick()) slide->reject();
        }
    });
    form.RunCommand("CreateExecutableLibrary1");
    form.close();
  }
  // The form is destroyed by now, so anything it stored while closing went to the file of this run
  // and not to the unused one.
  Registry::SetUserFile(registry + ".unused");
  SetDefaultSetupOutputDir("");
}

// The script lies in the data folder, outside the tests' TempDir, so a run can find what an
// earlier one left there.
std::string ScriptPath() { return DataFolder() + "/Marrowfine/Tessarine/Setup.ini"; }

}  // namespace

TEST(DistributeIcons, CollectionAndInstallerThatInstallsAViewerListingIt) {
  TempDir work;
  ScriptedMessages messages;
  WriteText(work.File("Readme.txt"), "Hello\n");
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(QColor(0, 120, 240));
  ASSERT_TRUE(picture.save(QString::fromStdString(work.File("Photo.png")), "PNG"));
  const std::string program = RuntimeProgramFolder();
  const std::string target = work.File("out/Viewer.Exe");
  fs::create_directories(work.File("out"));
  RunDistributeIcons(work.File("registry.conf"), [&](TSlideForm& slide) {
    slide.AddFile(work.File("Readme.txt"));
    slide.AddFile(work.File("Photo.png"));
    slide.Edit1->setText(QString::fromStdString(target));
    // These boxes are checked here but not set, because the expected script below relies on the
    // dialog's defaults.
    EXPECT_TRUE(slide.CheckBox4->isChecked());
    EXPECT_TRUE(slide.CheckBox8->isChecked());
  });

  std::vector<uint8_t> bytes = ReadBytes(ScriptPath());
  const std::string expected =
      "[Setup]\r\nBits=32\r\nAppName=DivevAziduze\r\nAppVerName=Version 1.0\r\n"
      "AppCopyright=copyright \xC2\xA9"
      "2004 all rights reserved\r\n"
      "DefaultDirName={pf}\\Divevaziduze\r\nDefaultGroupName=Divevaziduze\r\nDiskSpanning=0\r\nReserveBytes=1024\r\n"
      "SourceDir=" +
      program +
      "/\r\nalwayscreateuninstallicon=1\r\nWizardImageBackColor=clTeal\r\n"
      "BackColor=clBlue\r\nWizardImageFile=" +
      program +
      "/WIZIMAGE.BMP\r\nWindowShowCaption=0\r\n"
      "DisableDirExistsWarning=1\r\nAllowNoIcons=1\r\n[Files]\r\n"
      "Source: \"" +
      target +
      "\"; DestDir: \"{app}\"; Flags: isreadme\r\n"
      "[Icons]\r\n"
      "Name: \"{group}\\Divevaziduze\"; Filename: \"{app}\\Viewer.Exe\"; WorkingDir: \"{app}\"\r\n"
      "Name: \"{userdesktop}\\Divevaziduze\"; Filename: \"{app}\\Viewer.Exe\"; WorkingDir: \"{app}\"\r\n"
      "[UninstallDelete]\r\nType: filesandordirs; Name: \"{app}\"\r\nType: files; Name: \"{app}\\Unins000.exe\"\r\n"
      "Type: files; Name: \"{app}\\Unins000.dat\"\r\nType: files; Name: \"{app}\\Unins000.msg\"\r\n"
      "Type: files; Name: \"{app}\\uninstall.lnk\"\r\nType: dirifempty; Name: \"{app}\"\r\n";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

  const std::string installer = work.File("out/setup.exe");
  ASSERT_TRUE(fs::exists(installer));
  ASSERT_FALSE(messages.alerts.empty());
  EXPECT_NE(messages.alerts.back().text.find(installer), std::string::npos) << messages.alerts.back().text;

  InstallerHome home;
  const std::string app = home.root.File("Icons");
  std::string err;
  // --dir puts the files into app instead of the script's DefaultDirName, so the paths checked
  // below are known.
  ASSERT_EQ(home.Run({installer, "--silent", "--dir", app}, &err), 0) << err;
  struct stat st;
  ASSERT_EQ(::stat((app + "/Viewer.Exe").c_str(), &st), 0);
  // The mask drops the file type bits; 0755 lets everyone run the viewer and only its owner change
  // it.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(ReadBytes(app + "/Viewer.Exe"), ReadBytes(target));
  // The {group} line of the script becomes a folder named after the group, holding a .desktop file
  // named after the entry.
  EXPECT_TRUE(fs::exists(home.Data() + "/applications/Divevaziduze/Divevaziduze.desktop"));

  TempDir dump;
  // The installed copy is run, not the one in out, and its entries must come in the order the
  // files were added. The count is asserted first because the lines after it index the list.
  ViewerRun run = RunViewer(app + "/Viewer.Exe", dump.Path());
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.entries.size(), 2u);
  EXPECT_EQ(run.entries[0].name, "Readme.txt");
  EXPECT_EQ(run.entries[1].name, "Photo.png");
}

TEST(DistributeIcons, RefusedValuesAndFailedCompilesAreReported) {
  TempDir work;
  ScriptedMessages messages;
  WriteText(work.File("Readme.txt"), "Hello\n");
  WriteText(work.File("Say \"hi\".txt"), "quoted\n");
  // One attempt that must fail: fill makes the mistake, scriptWritten tells whether the script
  // exists by the time it is caught, and each string in said must occur in the last alert.
  struct Case {
    const char* what;
    std::function<void(TSlideForm&)> fill;
    bool scriptWritten;
    std::vector<std::string> said;  // in the last alert
  } cases[] = {
      {"a folder that climbs is refused before any script",
       [&](TSlideForm& slide) {
         slide.AddFile(work.File("Readme.txt"));
         slide.Edit2->setText("..\\..\\outside");
       },
       false,
       {"..", "installation folder"}},
      {"a group with a backslash too",
       [&](TSlideForm& slide) {
         slide.AddFile(work.File("Readme.txt"));
         slide.Edit9->setText("a\\b");
       },
       false,
       {"program group"}},
      {"the compiler's own refusal comes with its line",
       [&](TSlideForm& slide) { slide.AddFile(work.File("Say \"hi\".txt")); },
       true,
       {"quotes", "(line 19 of " + ScriptPath()}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases share one script path, so a script left by an earlier run would pass for one
    // written by this case.
    fs::remove(ScriptPath());
    messages.alerts.clear();
    RunDistributeIcons(work.File("registry.conf"), [&](TSlideForm& slide) {
      slide.Edit1->setText(QString::fromStdString(work.File("Viewer.Exe")));
      // Unchecked, the files are installed one by one, so their own names reach the script, quotes
      // included. The case's fill comes afterwards and can override these values.
      slide.CheckBox4->setChecked(false);
      k.fill(slide);
    });
    EXPECT_EQ(fs::exists(ScriptPath()), k.scriptWritten);
    EXPECT_FALSE(fs::exists(work.File("setup.exe")));
    ASSERT_FALSE(messages.alerts.empty());
    for (const std::string& words : k.said)
      EXPECT_NE(messages.alerts.back().text.find(words), std::string::npos) << messages.alerts.back().text;
  }
}

TEST(DistributeIcons, AFailedCompileRemovesTheEarlierInstallerAndSaysSo) {
  TempDir work;
  ScriptedMessages messages;
  WriteText(work.File("Readme.txt"), "Hello\n");
  WriteText(work.File("Say \"hi\".txt"), "quoted\n");
  // Each call aims at the same Viewer.Exe and so at the same setup.exe, and clearing the alerts
  // leaves only what this call says.
  auto distribute = [&](const std::string& file) {
    messages.alerts.clear();
    RunDistributeIcons(work.File("registry.conf"), [&](TSlideForm& slide) {
      slide.Edit1->setText(QString::fromStdString(work.File("Viewer.Exe")));
      slide.CheckBox4->setChecked(false);
      slide.AddFile(work.File(file));
    });
  };
  const std::string installer = work.File("setup.exe");
  distribute("Readme.txt");
  // Without an installer from the good run, its absence after the failed one would prove nothing.
  ASSERT_TRUE(fs::exists(installer));

  distribute("Say \"hi\".txt");
  EXPECT_FALSE(fs::exists(installer));
  ASSERT_FALSE(messages.alerts.empty());
  const std::string said = messages.alerts.back().text;
  EXPECT_NE(said.find("The installer could not be made"), std::string::npos) << said;
  EXPECT_NE(said.find("The installer of an earlier compile was removed: " + installer), std::string::npos) << said;

  // Without an earlier installer there is nothing to tell.
  distribute("Say \"hi\".txt");
  ASSERT_FALSE(messages.alerts.empty());
  EXPECT_EQ(messages.alerts.back().text.find("earlier compile"), std::string::npos) << messages.alerts.back().text;
}

// With the files installed one by one, no collection program is installed, so neither the
// menu nor the desktop gets an entry that would start it; the only entry is the uninstaller's,
// which the script asks for and which runs a program that is there.
TEST(DistributeIcons, FilesInstalledOneByOneGetNoEntriesThatStartNothing) {
  TempDir work;
  ScriptedMessages messages;
  WriteText(work.File("Readme.txt"), "Hello\n");
  fs::create_directories(work.File("out"));
  RunDistributeIcons(work.File("registry.conf"), [&](TSlideForm& slide) {
    slide.AddFile(work.File("Readme.txt"));
    slide.Edit1->setText(QString::fromStdString(work.File("out/Files.exe")));
    slide.CheckBox4->setChecked(false);
    // The box is on by default, so a missing desktop entry below does not come from the dialog's
    // setting.
    EXPECT_TRUE(slide.CheckBox3->isChecked());  // the desktop entry is asked for
  });
  const std::string installer = work.File("out/setup.exe");
  ASSERT_TRUE(fs::exists(installer)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);

  InstallerHome home;
  const std::string app = home.root.File("Icons");
  std::string err;
  ASSERT_EQ(home.Run({installer, "--silent", "--dir", app}, &err), 0) << err;
  EXPECT_TRUE(fs::exists(app + "/Readme.txt"));
  // Files.exe is the collection named in Edit1; with the files installed singly it must stay out
  // of the installation.
  EXPECT_FALSE(fs::exists(app + "/Files.exe"));
  for (const std::string& path : home.Everything()) {
    if (fs::path(path).extension() != ".desktop") continue;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with "Uninstall ".
    EXPECT_EQ(fs::path(path).filename().string().rfind("Uninstall ", 0), 0u) << path;
    const std::vector<uint8_t> entry = ReadBytes(path);
    EXPECT_NE(std::string(entry.begin(), entry.end()).find("unins000"), std::string::npos) << path;
  }
  // The .desktop entries were checked to mention unins000; this makes sure the program behind that
  // name was installed.
  EXPECT_TRUE(fs::exists(app + "/unins000.exe"));
}
