// The file questions of the clip-art library and resource windows, in both styles: the
// program's own Open selector with "Enhanced Style", else the skinned dialogs with the main
// window's background behind them and its file-list view passed in and back.

#include "browse/window_file_choice.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "browse/library_form.h"
#include "browse/res_form.h"
#include "browse/selector_dialog.h"
#include "browse/skin_open_dialog.h"
#include "common/epanel.h"
#include "common/four_way_spinner.h"
#include "common/main_window_services.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "tests/browse/library_test_fixtures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the main window and registers itself for as long as it lives. Tests must declare
// it before any form, so that it is built first and destroyed last; otherwise a form could ask for
// services already withdrawn.
class StyleMain : public MainWindowServices {
 public:
  StyleMain() {
    back.SetPicture(QImage(8, 8, QImage::Format_ARGB32));
    SetMainWindowServices(this);
  }
  ~StyleMain() override { SetMainWindowServices(nullptr); }
  std::string AppTitle() const override { return "Tessarine "; }
  int DialogBackPictureIndex() const override { return 21; }
  QImage SkinPicture(int) const override { return {}; }
  // The interface is const but hands out a changeable pointer. The picture stays a member here, so
  // callers must not delete it.
  TEBackImage* EBackImage1() const override { return const_cast<TEBackImage*>(&back); }
  void ShowHelpContext(int) override {}
  bool UseMFStyle() const override { return selector; }
  int WinFileView() const override { return view; }
  void SetWinFileView(int style) override { view = style; }
  QColor WorkspaceColor() const override { return QColor(10, 20, 30); }
  QColor DefaultWorkspaceColor() const override { return QColor(171, 171, 171); }

  TEBackImage back;
  bool selector = false;
  // Starts at 3 so that the 1 set by Script is recognisable when it comes back.
  int view = 3;
};

// What a question showed, whichever window asked.
struct Shown {
  std::string title;
  std::string filter;  // the selector's filter, or the skinned dialog's entries joined by "|"
  bool selector = false;
  bool background = false;  // the skinned dialog's lower area has the background picture
  // Stays -1 for the selector, which has no view noted.
  int view = -1;
};

// Answers every question with answer (cancels when empty) and notes what was shown. In the
// skinned dialog the user switches the view to 1 (small icons) before closing.
class Script {
 public:
  explicit Script(std::string answer) : answer_(std::move(answer)) {
    // The runner holds a pointer to this object, so the destructor must take it away before the
    // object is gone. Because a later Script replaces the runner, each one is kept in its own
    // block or test.
    SetWindowFileRunner([this](QDialog& d) { return Answer(d); });
  }
  ~Script() { SetWindowFileRunner(nullptr); }
  std::vector<Shown> shown;

 private:
  // Takes the place of running the dialog modally and returns the result the window will see. The
  // cast tells the two styles apart. What was shown is noted before any answer, so a cancelled
  // question is recorded too, while an unknown dialog is rejected without a record and fails the
  // tests' count of one.
  int Answer(QDialog& d) {
    Shown s;
    s.title = d.windowTitle().toStdString();
    if (auto* selector = dynamic_cast<TOpenSelectorDialog*>(&d)) {
      s.selector = true;
      s.filter = selector->Filter;
      shown.push_back(s);
      if (answer_.empty()) return QDialog::Rejected;
      selector->show();
      selector->FName->setText(QString::fromStdString(answer_));
      selector->accept();
      // The dialog's own accept decides the outcome, so a name it refuses is not reported as
      // accepted.
      return selector->result();
    }
    auto* form = dynamic_cast<TspOpenDlgForm*>(&d);
    if (!form) return QDialog::Rejected;
    QStringList entries;
    for (int i = 0; i < form->FilterBox->count(); ++i) entries << form->FilterBox->itemText(i);
    s.filter = entries.join('|').toStdString();
    s.background = form->EPanel1->BackImage() != nullptr;
    // Must be read before SetViewStyle below, or it would give the script's 1 instead of the view
    // passed in.
    s.view = form->FileList->ViewStyle();
    shown.push_back(s);
    // Comes before the cancel return, so the changed view has to reach the main window even when
    // no file is chosen.
    form->SetViewStyle(1);
    if (answer_.empty()) return QDialog::Rejected;
    form->show();
    form->NameEdit->setText(QString::fromStdString(answer_));
    form->AcceptFile();
    return form->result();
  }
  std::string answer_;
};

// The numbered background copies the skinned dialogs were given.
int BackgroundCopies() {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(UserTempFolder(), ec))
    if (e.path().extension() == ".bmp") ++n;
  return n;
}

}  // namespace

TEST(WindowFileChoice, LibraryAddAndLoadAskInBothStyles) {
  ScriptedMessages messages;
  TempDir dir;
  // The two libraries hold 3 and 2 entries, so the number of items shows which one is loaded.
  SaveLibraryFile(dir.File("other.icl"), libfix::NumberedList(3));
  SaveLibraryFile(dir.File("lib.icl"), libfix::NumberedList(2));
  struct Case {
    bool selector;
    std::string addFilter, loadFilter;
  };
  // The skinned dialog's box shows descriptions only, while the selector's filter carries the
  // masks too. The selector's add filter is left empty because only its beginning is compared,
  // against a text given in the test.
  const Case cases[] = {
      {false, "Icon files|Icon File (ICO)|Cursor File (CUR)|System files|All files (*.* )",
       "Library files|All files (*.*)"},
      {true, "", "Icon Library (ICL)|*.ICL *.NIL *.CUL;All files (*.*)|*.*;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector ? "selector" : "skinned");
    StyleMain main;
    main.selector = c.selector;
    const int copiesBefore = BackgroundCopies();
    TLibraryForm form;
    form.LibraryFile = dir.File("lib.icl");
    form.LoadLibraryFile();
    form.ImageDir = dir.Path();
    {
      // The empty answer cancels. The block ends this script before the next is created, so each
      // sees exactly one question.
      Script script("");
      form.AddBtnClick();
      ASSERT_EQ(script.shown.size(), 1u);
      EXPECT_EQ(script.shown[0].title, "Select an Icon");
      EXPECT_EQ(script.shown[0].selector, c.selector);
      if (c.selector) {
        EXPECT_EQ(script.shown[0].filter.substr(0, 20), "Tessarine files|*.BM");
      } else {
        EXPECT_EQ(script.shown[0].filter, c.addFilter);
        EXPECT_TRUE(script.shown[0].background);
        EXPECT_EQ(script.shown[0].view, 3) << "the main window's view goes in";
        EXPECT_EQ(main.view, 1) << "and the user's comes back, though the dialog was cancelled";
      }
    }
    {
      Script script(dir.File("other.icl"));
      form.BitBtn3Click();
      ASSERT_EQ(script.shown.size(), 1u);
      EXPECT_EQ(script.shown[0].title, "Select a library file");
      EXPECT_EQ(script.shown[0].filter, c.loadFilter);
      EXPECT_EQ(form.LibraryFile, dir.File("other.icl"));
      EXPECT_EQ(form.List.Items.size(), 3u);
      // Only the selector leaves the first icon chosen.
      EXPECT_EQ(form.CurrentIndex, c.selector ? 0 : -1);
      if (!c.selector) EXPECT_TRUE(script.shown[0].background);
    }
    // The form is still alive at this point, so the copies must be removed when each dialog ends
    // and not when the window closes.
    EXPECT_EQ(BackgroundCopies(), copiesBefore) << "no background copy is left behind";
  }
}

TEST(WindowFileChoice, ResourceWindowReloadAsksInBothStyles) {
  ScriptedMessages messages;
  for (bool selector : {false, true}) {
    SCOPED_TRACE(selector ? "selector" : "skinned");
    // Built anew in each round, so the view starts at 3 again and a 1 can only come from this
    // round's dialog.
    StyleMain main;
    main.selector = selector;
    TResForm form;
    Script script("");
    form.BitBtn1Click(true);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].title, "Select an Executable");
    EXPECT_EQ(script.shown[0].selector, selector);
    if (selector)
      EXPECT_EQ(script.shown[0].filter, TResForm::kSelectorFilter);
    else
      EXPECT_EQ(script.shown[0].filter, "Tessarine files|All files (*.* )");
    if (!selector) EXPECT_EQ(main.view, 1) << "a cancelled dialog still gives back its view";
  }
}

TEST(WindowFileChoice, LibraryWindowTakesTheWorkspaceColours) {
  StyleMain main;
  TLibraryForm form;
  // The two colours differ so that a mix-up shows: the spinner takes the current workspace colour
  // and the grid the default one. The form reads them without any question being asked, so no
  // Script is needed.
  EXPECT_EQ(form.OvcFourWaySpinner1->Color(), QColor(10, 20, 30));
  EXPECT_EQ(form.GridColor(), QColor(171, 171, 171));
}
