/*
 * Checks the program's message boxes from their arithmetic up to the live dialogs. The layout
 * functions take text and picture sizes and return positions, so they are tested with plain
 * numbers. The service tests install a DialogMessageService for the global message functions and
 * answer each modal dialog from a callback that is set up beforehand, because the asking call
 * returns only once the dialog is closed. The last tests prepare dialogs with long texts without
 * showing them and measure the result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "common/ask_user_dialog.h"
#include "common/dialog_look.h"
#include "common/dialog_message_service.h"
#include "common/message_boxes.h"
#include "common/message_layout.h"
#include "common/progress_report.h"
#include "tests/common/dialog_test_helpers.h"

namespace {

// Heights add up from the top: 16, balloon, 16, OK button of 25, 16. For a balloon of 82 that puts
// OK at 114 and gives a client height of 155. The client width is 80 + balloon + 40, so 190 gives
// 310.
TEST(AlertLayout, Cases) {
  struct Case {
    const char* what;
    // imageTop is where the picture stands now; it is kept unless the balloon is higher than the
    // picture.
    int textW, textH, imageTop, imageW, imageH;
    // okLeft is the centring width less the 87 px button, halved: (295 - 87) / 2 = 104, and (433 -
    // 87) / 2 = 173 for the wide text.
    int promptW, promptH, imageTopOut, clientW, clientH, okLeft, okTop;
  } cases[] = {
      // One word: the balloon is still 190 wide; a low balloon takes the picture's height.
      // OK is centred on max(87 + 200, 65 + 190 + 40) = 295.
      {"one word", 30, 13, 12, 65, 82, 190, 82, 12, 310, 155, 104, 114},
      // Three lines of 13 px: 39 + 16 = 55 < 82, so 82 high.
      {"three lines", 120, 39, 12, 65, 82, 190, 82, 12, 310, 155, 104, 114},
      // A tall text centres the picture on the balloon: 116 / 2 - 82 / 2 + 16 = 33.
      {"tall text", 150, 100, 12, 65, 82, 190, 116, 33, 310, 189, 104, 148},
      // A wide text widens the balloon (300 + 16 + 12) and the client; OK is centred on
      // picture + balloon + 40 = 433, not on the client width.
      {"wide text", 300, 13, 12, 65, 82, 328, 82, 12, 448, 155, 173, 114},
      // A small skin picture from an earlier showing: the balloon is higher than it, so the
      // picture is centred on it: 29 / 2 - 20 / 2 + 16 = 20.
      {"small picture", 30, 13, 12, 20, 20, 190, 29, 20, 310, 102, 100, 61},
  };
  for (const Case& c : cases) {
    AlertLayoutInput in;
    in.textWidth = c.textW;
    in.textHeight = c.textH;
    in.imageTop = c.imageTop;
    in.imageWidth = c.imageW;
    in.imageHeight = c.imageH;
    AlertLayout out = LayoutAlert(in);
    EXPECT_EQ(out.promptWidth, c.promptW) << c.what;
    EXPECT_EQ(out.promptHeight, c.promptH) << c.what;
    EXPECT_EQ(out.imageTop, c.imageTopOut) << c.what;
    EXPECT_EQ(out.clientWidth, c.clientW) << c.what;
    EXPECT_EQ(out.clientHeight, c.clientH) << c.what;
    EXPECT_EQ(out.okLeft, c.okLeft) << c.what;
    EXPECT_EQ(out.okTop, c.okTop) << c.what;
  }
}

// The balloon is the text plus 28 wide and at least 82 high, and the client is the balloon plus
// 120 but never under 300: 400 + 28 + 120 = 548, while 30 + 28 + 120 = 178 becomes 300. Buttons
// are 87 wide, so Yes of two starts at 150 - 4 - 87 = 59.
TEST(AskLayout, Cases) {
  struct Case {
    const char* what;
    int textW, textH;
    bool cancel;
    // Without a Cancel button cancelLeft stays at 192 whatever the width, and cancelVisible is
    // what tells the dialog to hide it.
    int promptW, clientW, clientH, top, yes, no, cancelLeft;
  } cases[] = {
      // A one-word question still gets a client width of 300; Yes and No sit 4 px either
      // side of the centre.
      {"one word", 30, 13, false, 58, 300, 158, 114, 59, 154, 192},
      // Three buttons: No centred (150 - 43), Yes and Cancel 4 px beside it.
      {"with cancel", 30, 13, true, 58, 300, 158, 114, 16, 107, 198},
      {"wide text", 400, 16, false, 428, 548, 158, 114, 183, 278, 192},
      {"tall text", 100, 120, true, 128, 300, 212, 168, 16, 107, 198},
  };
  for (const Case& c : cases) {
    AskLayoutInput in;
    in.textWidth = c.textW;
    in.textHeight = c.textH;
    in.withCancel = c.cancel;
    AskLayout out = LayoutAsk(in);
    EXPECT_EQ(out.promptWidth, c.promptW) << c.what;
    EXPECT_EQ(out.clientWidth, c.clientW) << c.what;
    EXPECT_EQ(out.clientHeight, c.clientH) << c.what;
    EXPECT_EQ(out.buttonTop, c.top) << c.what;
    EXPECT_EQ(out.yesLeft, c.yes) << c.what;
    EXPECT_EQ(out.noLeft, c.no) << c.what;
    EXPECT_EQ(out.cancelLeft, c.cancelLeft) << c.what;
    EXPECT_EQ(out.cancelVisible, c.cancel) << c.what;
  }
}

// A text higher than the screen leaves room for shows through a view that scrolls, so the
// box and its buttons stay on the screen.
TEST(MessageLayout, TextHigherThanTheScreenScrollsAndKeepsTheButtonsOnIt) {
  AlertLayoutInput alert;
  alert.textWidth = 300;
  alert.textHeight = 2000;
  // The full layout would need 16 + 2016 + 16 + 25 + 16 = 2089 px, far over this limit.
  alert.maxClientHeight = 550;
  alert.scrollBarWidth = 17;
  const AlertLayout a = LayoutAlert(alert);
  EXPECT_TRUE(a.scrolls);
  EXPECT_EQ(a.promptHeight, 2016) << "the balloon keeps the whole text";
  // What the limit leaves once the margins and the button are taken off: 477 px of the 2016 show
  // at a time.
  EXPECT_EQ(a.viewHeight, 550 - 16 - 25 - 32);
  // The scroll bar gets width of its own, so it does not cover the end of the lines.
  EXPECT_EQ(a.viewWidth, 328 + 17);
  EXPECT_EQ(a.clientHeight, 550);
  // OK keeps its usual 16 px margin at the bottom: 16 + 477 + 16 = 509, and 509 + 25 + 16 = 550.
  EXPECT_EQ(a.okTop + alert.okHeight + 16, a.clientHeight);
  EXPECT_EQ(a.clientWidth, 80 + 345 + 40);

  AskLayoutInput ask;
  ask.textWidth = 300;
  ask.textHeight = 2000;
  ask.maxClientHeight = 550;
  ask.scrollBarWidth = 17;
  ask.withCancel = true;
  const AskLayout q = LayoutAsk(ask);
  EXPECT_TRUE(q.scrolls);
  EXPECT_EQ(q.clientHeight, 550);
  // The question follows the same rule with its own button height.
  EXPECT_EQ(q.buttonTop + ask.buttonHeight + 16, q.clientHeight);

  // Room enough: no view of its own, the layout as before.
  alert.textHeight = 100;
  // The limit is still set, but 16 + 116 + 16 + 25 + 16 = 189 stays below it.
  const AlertLayout fits = LayoutAlert(alert);
  EXPECT_FALSE(fits.scrolls);
  EXPECT_EQ(fits.viewHeight, fits.promptHeight);
  EXPECT_EQ(fits.viewWidth, fits.promptWidth);
}

TEST(StatusText, IsCutFromTheLeftUntilItFits) {
  auto sixEach = [](const QString& t) { return int(t.size()) * 6; };
  struct Case {
    QString in;
    QString out;
  } cases[] = {
      {"short", "short"},
      {QString(45, 'a'), QString(45, 'a')},
      {"/home/user/pictures/" + QString(40, 'x') + "/icon.ico", QString(40, 'x').right(36) + "/icon.ico"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FitStatusText(c.in, 270, sixEach), c.out) << c.in.toStdString();
  // A character outside the basic plane is removed whole.
  QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80") + "ab";
  // The emoji is a surrogate pair, so the text measures 4 * 6 = 24. Both halves have to go; half a
  // pair would be an invalid character.
  EXPECT_EQ(FitStatusText(emoji, 12, sixEach), "ab");
}

// The installed dialog service for one test.
class DialogServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service is reached through a global pointer, so it has to be installed before any
    // message function is called.
    SetMessageService(&service);
    service.CreateAlertDialog();
  }
  // Runs before the fixture's members are destroyed, so the global never points to a dead service.
  void TearDown() override { SetMessageService(nullptr); }
  FakeMainWindow main;
  DialogMessageService service;
};

TEST_F(DialogServiceTest, AlertShowsTheTextAndLaysItselfOut) {
  QString seenTitle, seenBalloon;
  int balloonWidth = 0;
  // Set up before AlertMessage, which blocks until the dialog closes. The callback has to end with
  // a click, or the test would never go on; what it saw is kept in locals and checked afterwards.
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TAlertDialog*>(w);
    ASSERT_TRUE(d);
    seenTitle = d->windowTitle();
    seenBalloon = d->Prompt->Caption();
    balloonWidth = d->Prompt->width();
    EXPECT_TRUE(d->Test->text().isEmpty()) << "the measuring label is emptied";
    // The arrow overrides a busy cursor while the box is up; afterwards no override may be left on
    // the application's stack.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    d->OkButton->click();
  });
  AlertMessage("Title", "Hi");
  EXPECT_EQ(seenTitle, "Title");
  EXPECT_EQ(seenBalloon, "Hi");
  EXPECT_EQ(balloonWidth, 190);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "cursor restored";
}

TEST_F(DialogServiceTest, AlertPictureComesFromTheSkinAndSizesTheNextAlert) {
  // 21 is the slot the alert takes its skin picture from. At 120 high it is taller than the
  // balloon of a one-line text.
  main.pictures[21] = SolidImage(40, 120, qRgb(255, 0, 0));
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TAlertDialog*>(w);
    EXPECT_EQ(d->Image1->size(), QSize(40, 120));
    d->OkButton->click();
  });
  AlertMessage("A", "first");
  int height = 0;
  // The first alert was laid out before the new picture was put in, so only this second one shows
  // its effect on the balloon.
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TAlertDialog*>(w);
    height = d->Prompt->height();
    d->OkButton->click();
  });
  AlertMessage("A", "second");
  EXPECT_EQ(height, 120) << "the balloon takes the height of the picture shown last time";
}

TEST_F(DialogServiceTest, AlertWhileAnAlertIsUpUsesThePlainMessageBox) {
  QString plainText;
  WhenModal([&](QWidget* first) {
    // The inner callback is handed the alert already up, to tell the new box apart from it.
    WhenModal(
        [&](QWidget* box) {
          auto* plain = qobject_cast<QMessageBox*>(box);
          ASSERT_TRUE(plain);
          plainText = plain->text();
          plain->accept();
        },
        first);
    // Called while the shared dialog is still in its modal loop, so reusing that dialog would
    // overwrite the text the user is reading.
    AlertMessage("Again", "nested");
    // Comes after the nested call has returned, so the boxes close from the inside out.
    qobject_cast<TAlertDialog*>(first)->OkButton->click();
  });
  AlertMessage("First", "outer");
  EXPECT_EQ(plainText, "nested");
}

TEST_F(DialogServiceTest, AlertBeforeTheSharedDialogExistsUsesOneOfItsOwn) {
  // CreateAlertDialog is not called on this service, so it has no shared dialog to fall back on.
  DialogMessageService early;
  SetMessageService(&early);
  bool shown = false;
  WhenModal([&](QWidget* w) {
    shown = qobject_cast<TAlertDialog*>(w) != nullptr;
    qobject_cast<TAlertDialog*>(w)->OkButton->click();
  });
  AlertMessage("Early", "during start-up");
  EXPECT_TRUE(shown);
  EXPECT_EQ(early.AlertDialog(), nullptr);
}

// The shared dialog is built when first needed, as a child of the owner it was set up with;
// when that owner is gone first, alerts still show, each in a dialog of its own.
TEST(DialogServiceOwner, SharedAlertBelongsToItsOwnerAndOutlivesNoOne) {
  struct Restore {
    // Uninstalls the service however the test ends, so that later tests do not reach one that
    // lived on this stack.
    ~Restore() { SetMessageService(nullptr); }
  } restore;
  // Shows one alert and returns the dialog it appeared in. The pointer serves for comparing only:
  // a dialog made for a single alert may already be gone.
  auto alertOnce = [](const char* text) {
    TAlertDialog* seen = nullptr;
    WhenModal([&](QWidget* w) {
      seen = qobject_cast<TAlertDialog*>(w);
      ASSERT_TRUE(seen);
      EXPECT_EQ(seen->Prompt->Caption(), text);
      seen->OkButton->click();
    });
    AlertMessage("Owner", text);
    return seen;
  };
  {
    DialogMessageService service;
    SetMessageService(&service);
    // Declared after the service, so the owner is destroyed first and takes its child, the shared
    // dialog, with it while the service is still alive.
    QWidget owner;
    service.CreateAlertDialog(&owner);
    TAlertDialog* first = alertOnce("one");
    EXPECT_EQ(first, service.AlertDialog());
    EXPECT_EQ(first->parent(), &owner);
    EXPECT_EQ(alertOnce("two"), first) << "one dialog for every alert";
  }
  DialogMessageService service;
  SetMessageService(&service);
  auto owner = std::make_unique<QWidget>();
  service.CreateAlertDialog(owner.get());
  // The owner goes before any alert was shown, so the service must notice this and not build the
  // shared dialog with a dead parent.
  owner.reset();
  EXPECT_NE(alertOnce("after the owner"), nullptr);
  EXPECT_EQ(service.AlertDialog(), nullptr);
}

struct AskCase {
  const char* what;
  // Returns int so that the yes/no questions, as 1 or 0, and the three-way ones, as mr codes, fit
  // one table.
  std::function<int()> ask;
  const char* press;  // object name of the button to click, or "escape"
  int expected;
  // Counted while the question is up: two for yes/no, three with Cancel.
  int visibleButtons;
};

TEST_F(DialogServiceTest, QuestionsAnswerByTheirButtons) {
  const AskCase cases[] = {
      {"yes", [] { return int(AskYesNo("Q", "Delete?")); }, "YesButton", 1, 2},
      {"no", [] { return int(AskYesNo("Q", "Delete?")); }, "NoButton", 0, 2},
      {"escape is No", [] { return int(AskYesNo("Q", "Delete?")); }, "escape", 0, 2},
      {"vertical", [] { return int(AskVerticalOrHorizontal("Q", "Which?")); }, "YesButton", 1, 2},
      {"horizontal of three", [] { return AskVerticalHorizontalOrCancel("Q", "Which?"); }, "NoButton", mrNo, 3},
      {"escape cancels the strip", [] { return AskVerticalHorizontalOrCancel("Q", "Which?"); }, "escape", mrCancel, 3},
      {"cancel", [] { return AskYesNoCancel("Q", "Save?"); }, "CancelButton", mrCancel, 3},
      {"escape is Cancel", [] { return AskYesNoCancel("Q", "Save?"); }, "escape", mrCancel, 3},
      {"no of three", [] { return AskYesNoCancel("Q", "Save?"); }, "NoButton", mrNo, 3},
  };
  for (const AskCase& c : cases) {
    int visible = 0;
    WhenModal([&](QWidget* w) {
      // isVisibleTo asks whether a button would show along with its dialog, which singles out the
      // one that was hidden on purpose.
      for (const char* name : {"YesButton", "NoButton", "CancelButton"})
        if (Child<QPushButton>(w, name)->isVisibleTo(w)) ++visible;
      if (std::string(c.press) == "escape") {
        // reject() is what Escape does to a QDialog. The same act means No with two buttons and
        // Cancel with three, since a yes/no question has no third answer to give.
        qobject_cast<QDialog*>(w)->reject();
      } else {
        Child<QPushButton>(w, c.press)->click();
      }
    });
    // The question runs here and uses the callback set up just above.
    EXPECT_EQ(c.ask(), c.expected) << c.what;
    EXPECT_EQ(visible, c.visibleButtons) << c.what;
  }
}

TEST_F(DialogServiceTest, QuestionButtonsAreLaidOutAroundTheCentre) {
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TAskUserDialog*>(w);
    int centre = d->width() / 2;
    // With three buttons No is centred and the others are placed from it, so the test halves the
    // widths in the same way to get the same rounding.
    EXPECT_EQ(d->NoButton->x(), centre - d->NoButton->width() / 2);
    EXPECT_EQ(d->YesButton->x(), d->NoButton->x() - d->YesButton->width() - 4);
    EXPECT_EQ(d->CancelButton->x(), d->NoButton->x() + d->NoButton->width() + 4);
    EXPECT_EQ(d->YesButton->text(), "&Yes");
    EXPECT_EQ(d->CancelButton->text(), "Cancel");
    EXPECT_GE(d->width(), 300);
    d->YesButton->click();
  });
  EXPECT_EQ(AskYesNoCancel("Save", "Save changes?"), mrYes);
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TAskUserDialog*>(w);
    int centre = d->width() / 2;
    // With two buttons none is centred; the 8 px gap between them is.
    EXPECT_EQ(d->YesButton->x() + d->YesButton->width(), centre - 4);
    EXPECT_EQ(d->NoButton->x(), centre + 4);
    d->NoButton->click();
  });
  EXPECT_FALSE(AskYesNo("Q", "Go?"));
}

TEST_F(DialogServiceTest, AskWithPictureShowsTheCallersPicture) {
  // The skin picture is pure blue and the brush pure green, so the blue channel alone tells which
  // of them was shown.
  main.pictures[21] = SolidImage(65, 82, qRgb(0, 0, 255));
  std::vector<uint32_t> brush(16 * 8, 0xFF00FF00u);  // opaque green, twice as wide as high
  // The view holds a pointer to the brush's pixels, so the vector has to live until the question
  // is answered.
  PictureView view{16, 8, brush.data()};
  QImage shown;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TAskUserDialog*>(w);
    shown = d->Image1->pixmap().toImage();
    d->YesButton->click();
  });
  EXPECT_TRUE(AskWithPicture("Delete Brush", "Delete this brush?", view));
  ASSERT_FALSE(shown.isNull());
  // The width is the tighter side: 65 / 16 is about 4.06, and 8 * 4.06 = 32.5 is cut to 32.
  EXPECT_EQ(shown.size(), QSize(65, 32)) << "fitted into the picture box, proportions kept";
  // The centre of the picture, away from edges where resampling has fewer neighbours.
  QRgb mid = shown.pixel(32, 16);
  // Lanczos3 weights are not normalised: a flat colour comes back within a few levels.
  EXPECT_GE(qGreen(mid), 248);
  EXPECT_EQ(qBlue(mid), 0) << "not replaced by the skin picture";
  EXPECT_GE(qAlpha(mid), 248);
}

TEST(QuestionPicture, AlphaIsResampledApart) {
  // If colour were weighted by alpha, the red would vanish along with it. Each channel is
  // resampled by itself, so alpha stays 0 and red survives.
  std::vector<uint32_t> px(4 * 4, 0x00FF0000u);  // fully transparent red
  QImage fitted = FitQuestionPicture(PictureView{4, 4, px.data()}, 8, 8);
  ASSERT_EQ(fitted.size(), QSize(8, 8));
  EXPECT_EQ(qAlpha(fitted.pixel(4, 4)), 0);
  EXPECT_GE(qRed(fitted.pixel(4, 4)), 248);
  // A view without pixels gives a null image, which callers can test for.
  EXPECT_TRUE(FitQuestionPicture(PictureView{}, 8, 8).isNull());
}

TEST(ProgressReport, StatusLineAndStopQuestion) {
  // Catches the question asked by the stop button, so no dialog opens while the report is under
  // test.
  ScriptedMessages script;
  TProgressReport report;
  EXPECT_TRUE(report.isVisible()) << "visible from its creation";
  EXPECT_FALSE(report.isModal());
  EXPECT_EQ(report.windowTitle(), "Progress");

  report.SetStatus("Progress", "Loading Icon 1");
  EXPECT_EQ(report.Label1->text(), "Loading Icon 1");
  report.SetStatus("", "");
  EXPECT_EQ(report.Label1->text(), "Loading Icon 1") << "an empty text keeps the line";
  QString path = "/home/someone/a/rather/long/folder/name/that/goes/on/and/on/and/on/further/still/icon.ico";
  report.SetStatus("Progress", path);
  // Measured with the report's real font, so the number of characters kept may differ between
  // machines; only the limit and the surviving end of the path are checked.
  QFontMetrics metrics(report.font());
  EXPECT_LE(metrics.horizontalAdvance(report.Label1->text()), 270);
  EXPECT_TRUE(path.endsWith(report.Label1->text()));
  EXPECT_TRUE(report.Label1->text().endsWith("icon.ico"));

  script.Answer(mrNo);
  // The click asks through the message service and returns once the scripted answer is taken, so
  // the flag can be read at once.
  report.SpeedButton1->click();
  EXPECT_FALSE(report.Cancelled) << "No leaves the operation running";
  script.Answer(mrYes);
  report.SpeedButton1->click();
  EXPECT_TRUE(report.Cancelled);
  ASSERT_EQ(script.questions.size(), 2u);
  EXPECT_EQ(script.questions[0].caption, "Abort");
  EXPECT_EQ(script.questions[0].text, "Do you want to cancel this function?");
  // One report window can serve several operations, and an old Stop must not end the next one.
  report.hide();
  report.show();
  EXPECT_FALSE(report.Cancelled) << "cleared when shown";
}

TEST_F(DialogServiceTest, ALongOperationStopsAtItsNextCheck) {
  // The operation sees only this reporter interface; the window behind it is looked up further
  // down, the way a user would find it.
  std::unique_ptr<ProgressReporter> progress = Messages().BeginProgress("Progress");
  progress->SetMaximum(10);
  int done = 0;
  for (int step = 1; step <= 10; ++step) {
    ++done;
    progress->Step();
    progress->SetStatus("Progress", "Loading Icon " + std::to_string(step));
    // The question opened by the click is answered within the click itself, so the flag is already
    // set when the loop gets to its check.
    if (step == 3) {
      // The user presses Stop and answers Yes.
      WhenModal([](QWidget* w) { Child<QPushButton>(w, "YesButton")->click(); });
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<TProgressReport*>(top); r && r->isVisible()) r->SpeedButton1->click();
    }
    // Lets the window handle clicks while the loop is busy. The check comes right after it, so a
    // Stop ends the work after the current step and not in the middle of one.
    progress->ProcessEvents();
    if (progress->Cancelled()) break;
  }
  // Step 3 had already been counted when Stop was pressed, and step 4 never starts.
  EXPECT_EQ(done, 3);
  EXPECT_EQ(progress->Progress(), 3);
}

// The longest texts the program shows, as it shows them (line breaks as "\r").
const char* const kLongMessages[] = {
    "You are about to place an icon into an executable file, which\rmay damage that file. You may wish to cancel "
    "this operation\rand save a backup of the file before proceeding\r\rReplace existing: "
    "/home/user/programs/some program/bin/program.exe?",
    "Because you have chosen to save this icon as a GIF, you\rmay also save the transparent areas of your icon "
    "along with the file.\rNOTE: The transparent color may be changed under Set Preferences.\r\rDo you wish to save "
    "this file as a transparent GIF?",
    "Do you wish to save this file as a transparent PNG?\rNOTE: The Paper color will be used as the transparent "
    "color.",
    "Tessarine has determined that the file is set to Read Only and\rmay not be modified. If you continue with the "
    "saving process the\rRead Only attribute will be removed and the file will be overwritten.\r\rDo you wish to "
    "proceed by saving over the existing file?",
    "Note: All individual frames will be assembled into one\rcontinuous BMP file. This resulting BMP file will "
    "no\rlonger be an animation so you may wish to resave\rit as an AVI or GIF file.\r\rDo you wish to assemble the "
    "frames vertically or\rhorizontally?",
    "Tessarine will now restore the default generic user settings.\rYou will, therefor, lose all of the user "
    "settings you may have\rchanged during the course of using Tessarine.\r\rDo you wish to continue?",
    "Tessarine has detected that your system is set to use only\r256 (8 bit) colors. In order for Tessarine to "
    "operate correctly\ryour system must be configured for at least 64k (15 bit) color.",
    "You may only save images in *.ICO *.BMP *.PCX *.JPG *.PNG *.TIF *.TGA *.GIF\r*.EMF *.WMF *.EPS *.RLE *.DIB "
    "*.PBM *.FAX formats.",
    "/home/user/pictures/a folder with a rather long name/another folder/icon.ico\rhas been modified. Do you want "
    "to save the changes?",
    "Unable to release allocated memory! Memory\r\nmay have been corrupted by another application.",
    // One line with no breaks at all wraps.
    "This message has no line breaks of its own and goes on for far longer than any screen is wide, so the box "
    "must wrap it into several lines of its own choosing rather than growing past the edge of the screen.",
};

// The dialog lies on the screen and within 1024 x 768.
void ExpectOnScreen(const QWidget& dialog, const QString& text) {
  // The available area leaves out task bars and docks, which could otherwise cover the buttons.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect box(dialog.pos(), dialog.size());
  // A fixed bound beside the real screen, so that a large monitor on the test machine does not
  // hide a box too big for a small one.
  EXPECT_LE(box.width(), 1024) << text.toStdString();
  EXPECT_LE(box.height(), 768) << text.toStdString();
  EXPECT_TRUE(screen.contains(box)) << text.toStdString() << " box " << box.width() << "x" << box.height();
}

TEST(MessageBoxSize, LongMessagesFitTheScreen) {
  FakeMainWindow main;
  for (const char* message : kLongMessages) {
    const QString text = QString::fromUtf8(message);
    TAlertDialog alert;
    // Prepare sets the texts and lays the box out without showing it, so no event loop or answer
    // is needed.
    alert.Prepare("Warning", text);
    ExpectOnScreen(alert, text);
    TAskUserDialog ask;
    // Asked with all three buttons, the widest row, and with an empty picture.
    ask.Prepare("Save Icon", text, "&Yes", "&No", "Cancel", {});
    ExpectOnScreen(ask, text);
    EXPECT_FALSE(ask.Prompt->Caption().contains('\r')) << message;
    // The balloon adds 28 px to its text, two margins of 8 and the 12 px stem, so 40 leaves a
    // little slack over the line limit.
    EXPECT_LE(ask.Prompt->width(), MessageLineLimit(&ask) + 40) << message;
  }
}

TEST(MessageBoxSize, EveryKindOfLineBreakStartsALine) {
  // The balloon is at least as high as the picture beside it, so the text's own height is
  // compared: three lines need three times that of one.
  FakeMainWindow main;
  TAlertDialog alert;
  // One line is measured first as the yardstick. The same dialogs are then prepared again for each
  // text, so every Prepare must replace the previous contents completely.
  alert.Prepare("A", "line");
  const int oneLine = alert.Prompt->TextHeight();
  TAskUserDialog ask;
  ask.Prepare("A", "line", "&Yes", "&No", "", {});
  const int oneAskLine = ask.Prompt->TextHeight();
  // "\r\n" has to count as one break: taken as two it would put empty lines in between, which the
  // comparison of the caption catches.
  for (const char* text : {"line\rline\rline", "line\r\nline\r\nline", "line\nline\nline"}) {
    alert.Prepare("A", text);
    EXPECT_EQ(alert.Prompt->Caption(), "line\nline\nline") << text;
    // The 2 px allow for spacing between lines that does not grow exactly with their number.
    EXPECT_GE(alert.Prompt->TextHeight(), 3 * oneLine - 2) << text;
    ask.Prepare("A", text, "&Yes", "&No", "", {});
    EXPECT_GE(ask.Prompt->TextHeight(), 3 * oneAskLine - 2) << text;
  }
}

}  // namespace
