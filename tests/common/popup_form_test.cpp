/*
 * Exercises a popup whose Popup call blocks until a modal result is set, and a list popup built on
 * it that picks a shadow direction. Because the call blocks, the tests queue their input with a
 * single-shot timer first; it then fires inside the popup's own event loop. Keys and clicks are
 * mostly aimed at the window behind, so the counters, texts and results there show whether the
 * popup took them or let them through. A guard timer ends a popup that nothing closes.
 */
#include "common/popup_form.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QTimer>

#include "common/shadw_form.h"
#include "paint/bitmap32.h"
#include "tests/common/control_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

// Delivers a bare key press synchronously, with no text, modifiers or release, so its effect is
// visible as soon as the call returns.
void SendKey(QWidget* w, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// A window outside the popup that counts what reaches it.
class Outside : public QWidget {
 public:
  // A press or move the popup swallows leaves these at 0.
  int presses = 0, moves = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
  void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

constexpr int kHung = -1;

// A popup that nothing closes ends with kHung after a minute instead of stopping the run.
void GuardAgainstHanging(TPopupForm& popup, QTimer& guard) {
  guard.setSingleShot(true);
  guard.setInterval(kTestPatienceMs);
  // The popup is the connection's context object, so a guard that outlives its popup can't call
  // into it.
  QObject::connect(&guard, &QTimer::timeout, &popup, [&popup] { popup.SetModalResult(kHung); });
  guard.start();
}

// Members are destroyed in reverse order, so the guard goes before the popup it refers to, and the
// popup before the main window.
struct PopupFixture {
  PopupFixture() {
    main.resize(200, 200);
    main.show();
    popup.resize(100, 50);
    GuardAgainstHanging(popup, guard);
  }
  // Runs the popup with `during` called once it is up.
  int Run(std::function<void()> during) {
    // Must be queued before Popup, which doesn't return until the popup closes. For the same
    // reason callers may capture their locals by reference.
    QTimer::singleShot(10, during);
    return popup.Popup(20, 20);
  }
  Outside main;
  TPopupForm popup;
  QTimer guard;
};

TEST(PopupForm, PlacedInsideTheScreen) {
  struct Case {
    int x, y;
    // On an 800 x 600 screen a 100 x 50 popup at x = 750 would reach 850, so it moves to 800 - 100
    // = 700; at y = 580 it would reach 630, so it moves to 550.
    QPoint at;
  } cases[] = {{10, 10, {10, 10}}, {750, 10, {700, 10}}, {10, 580, {10, 550}}, {790, 590, {700, 550}}};
  for (const Case& c : cases) EXPECT_EQ(TPopupForm::PlaceInside(c.x, c.y, 100, 50, QSize(800, 600)), c.at);
}

TEST(PopupForm, KeysAndClicksOutside) {
  struct Case {
    const char* what;
    std::function<void(PopupFixture&)> act;
    int result;
    int presses;
  } cases[] = {
      {"Escape cancels", [](PopupFixture& f) { SendKey(&f.main, Qt::Key_Escape); }, mrCancel, 0},
      {"Enter is OK", [](PopupFixture& f) { SendKey(&f.main, Qt::Key_Return); }, mrOk, 0},
      {"Escape to a control of the popup",
       [](PopupFixture& f) {
         // The child is added while the popup is already up, and the popup owns it.
         auto* child = new QWidget(&f.popup);
         SendKey(child, Qt::Key_Escape);
       },
       mrCancel, 0},
      {"a click outside cancels and is swallowed",
       [](PopupFixture& f) {
         Press(&f.main, {5, 5});
       },
       mrCancel, 0},
      {"a click on a window frame cancels",
       [](PopupFixture& f) {
         SendMouse(&f.main, QEvent::NonClientAreaMouseButtonPress, Qt::LeftButton, {5, 5});
       },
       mrCancel, 0},
      {"the right button passes",
       [](PopupFixture& f) {
         // The right press reaches the main window, hence one press counted, and leaves the popup
         // open; the Escape is what ends this run.
         Press(&f.main, {5, 5}, Qt::RightButton);
         SendKey(&f.main, Qt::Key_Escape);
       },
       mrCancel, 1},
      {"switching applications cancels",
       [](PopupFixture&) {
         // Emits the application's signal by name without a real change of state. The direct
         // connection runs it before the next statement.
         QMetaObject::invokeMethod(qApp, "applicationStateChanged", Qt::DirectConnection,
                                   Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
       },
       mrCancel, 0},
  };
  for (const Case& c : cases) {
    // A fresh fixture for each case keeps the press counts and the modal result from carrying
    // over.
    PopupFixture f;
    int result = f.Run([&] { c.act(f); });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(f.main.presses, c.presses) << c.what;
    EXPECT_FALSE(f.popup.isVisible()) << c.what;
    EXPECT_EQ(TPopupForm::Current(), nullptr) << c.what;
  }
}

TEST(PopupForm, TrackingLetsTheMouseThrough) {
  PopupFixture f;
  f.popup.Tracking = true;
  int result = f.Run([&] {
    MoveHeld(&f.main, {5, 5});
    Press(&f.main, {5, 5});
    // The press outside, which would cancel without Tracking, leaves the result unset, so the
    // popup has to be closed explicitly.
    EXPECT_EQ(f.popup.ModalResult(), mrNone);
    f.popup.SetModalResult(mrOk);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(f.main.presses, 1);
  EXPECT_EQ(f.main.moves, 1);

  PopupFixture g;
  g.Run([&] {
    MoveHeld(&g.main, {5, 5});
    SendKey(&g.main, Qt::Key_Escape);
  });
  EXPECT_EQ(g.main.moves, 0) << "without Tracking moves outside are swallowed";
}

TEST(PopupForm, NestedPopupsHandTheFilterBack) {
  PopupFixture f;
  TPopupForm inner;
  inner.resize(40, 40);
  QTimer innerGuard;
  GuardAgainstHanging(inner, innerGuard);
  int innerResult = -1;
  TPopupForm* during = nullptr;
  int outerResult = f.Run([&] {
    // Queued from inside the outer popup's loop but fired in the inner one's, since inner.Popup
    // blocks right after. The Escape therefore arrives while the inner popup is current.
    QTimer::singleShot(10, [&] {
      during = TPopupForm::Current();
      SendKey(&f.main, Qt::Key_Escape);
    });
    innerResult = inner.Popup(50, 50);
    EXPECT_EQ(TPopupForm::Current(), &f.popup);
    EXPECT_EQ(f.popup.ModalResult(), mrNone) << "the inner Escape did not reach the outer popup";
    // Sent after the inner popup has closed, so it is the outer one's to handle and gives mrOk.
    SendKey(&f.main, Qt::Key_Return);
  });
  EXPECT_EQ(during, &inner);
  EXPECT_EQ(innerResult, mrCancel);
  EXPECT_EQ(outerResult, mrOk);
  EXPECT_EQ(TPopupForm::Current(), nullptr);
}

TEST(PopupForm, TimerCancels) {
  PopupFixture f;
  // Started before the popup opens; its 20 ms run out inside Popup, which returns mrCancel and
  // leaves the timer stopped.
  f.popup.FTimer.setInterval(20);
  f.popup.FTimer.start();
  EXPECT_EQ(f.popup.Popup(10, 10), mrCancel);
  EXPECT_FALSE(f.popup.FTimer.isActive());
}

TEST(ShadwForm, ItemsAndTheirDrawing) {
  TShadwForm form;
  EXPECT_EQ(form.width(), 60);
  ASSERT_EQ(form.ListBox1->count(), 9);
  EXPECT_EQ(form.ListBox1->item(0)->text(), "1");
  EXPECT_EQ(form.ListBox1->item(8)->text(), "9");

  const TColor face = ColorToRGB(clBtnFace), gray = RGB(0x80, 0x80, 0x80), teal = RGB(0, 0x80, 0x80);
  struct Case {
    // Zero-based, so index 4 is the item labelled "5". The same point is sampled for different
    // items to tell the directions apart: (52, 30) is gray for item 5 but plain face for item 0.
    int index;
    TPoint at;
    TColor expected;
  } cases[] = {
      {0, {52, 30}, face}, {0, {7, 7}, face},   {1, {6, 15}, gray},     {2, {52, 15}, gray}, {3, {15, 6}, gray},
      {4, {15, 29}, gray}, {5, {52, 30}, gray}, {6, {7, 30}, gray},     {7, {52, 6}, gray},  {8, {7, 7}, gray},
      {5, {7, 7}, face},   {4, {20, 20}, teal}, {4, {10, 10}, clBlack},
  };
  for (const Case& c : cases) {
    TBitmap32 item(60, 36);
    DrawShadowItem(item.Canvas(), {0, 0, 60, 36}, c.index);
    EXPECT_EQ(FaceColor(item, c.at.X, c.at.Y), c.expected) << "item " << c.index << " at " << c.at.X << "," << c.at.Y;
  }
}

TEST(ShadwForm, ClickingTheFourthItemPicksUpwards) {
  QWidget main;
  main.show();
  TShadwForm form(&main);
  QTimer guard;
  GuardAgainstHanging(form, guard);
  QTimer::singleShot(20, [&] {
    QWidget* viewport = form.ListBox1->viewport();
    // visualItemRect answers in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the list itself.
    QPoint at = form.ListBox1->visualItemRect(form.ListBox1->item(3)).center();
    Press(viewport, at);
    Release(viewport, at);
  });
  EXPECT_EQ(form.Popup(0, 0), mrOk);
  EXPECT_EQ(form.ItemIndex(), 3);
}

// A popup with an edit and a list over a main window whose own edit has the focus: keys typed
// while the popup is up are the popup's, never the main window's.
struct KeyFixture {
  KeyFixture() {
    main.resize(200, 200);
    behind = new QLineEdit(&main);
    shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &main);
    QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
    main.show();
    // Focus only takes effect in the active window, so this comes before setFocus.
    QApplication::setActiveWindow(&main);
    behind->setFocus();
    popup.resize(120, 120);
    // Created before the list, which puts it first in the focus order; the tests rely on it
    // getting the keys when nothing has set a focus.
    edit = new QLineEdit(&popup);
    edit->setGeometry(0, 0, 120, 20);
    list = new QListWidget(&popup);
    list->setGeometry(0, 30, 120, 80);
    list->addItems({"a", "b", "c"});
    list->setCurrentRow(0);
    GuardAgainstHanging(popup, guard);
  }
  // Aims at the main window's edit, as the system would while that window stays active. Whatever
  // shows up in the popup's controls was redirected by the popup.
  void Type(int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(behind, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(behind, &release);
  }
  QWidget main;
  QLineEdit* behind = nullptr;
  QShortcut* shortcut = nullptr;
  int shortcuts = 0;
  TPopupForm popup;
  QLineEdit* edit = nullptr;
  QListWidget* list = nullptr;
  QTimer guard;
};

TEST(PopupForm, ItsControlsTakeTheKeysWithoutActivation) {
  KeyFixture f;
  QWidget* activeBefore = QApplication::activeWindow();
  ASSERT_EQ(activeBefore, &f.main);
  QWidget* activeDuring = nullptr;
  QTimer::singleShot(10, [&] {
    // For digits the character code equals the Qt key code, so one value serves as both key and
    // text.
    for (QChar c : QString("300")) f.Type(c.unicode(), c);
    f.list->setFocus();
    // From row 0 the two Downs and one Up go 1, 2, 1.
    f.Type(Qt::Key_Down);
    f.Type(Qt::Key_Down);
    f.Type(Qt::Key_Up);
    f.Type(Qt::Key_Z, {}, Qt::ControlModifier);
    activeDuring = QApplication::activeWindow();
    f.Type(Qt::Key_Return);
  });
  EXPECT_EQ(f.popup.Popup(20, 20), mrOk);
  EXPECT_EQ(f.edit->text(), "300") << "the first control that takes keys gets them";
  EXPECT_EQ(f.list->currentRow(), 1) << "arrow keys move the list";
  EXPECT_EQ(f.behind->text(), "");
  EXPECT_EQ(f.shortcuts, 0) << "no shortcut of the window behind fires";
  EXPECT_EQ(activeDuring, activeBefore) << "the main window stays the active one";

  // Escape cancels, and after the popup the keys reach the main window again.
  QTimer::singleShot(10, [&] { f.Type(Qt::Key_Escape); });
  // The same popup object runs a second time, and its edit still holds the text from the first
  // run.
  EXPECT_EQ(f.popup.Popup(20, 20), mrCancel);
  f.Type(Qt::Key_A, "a");
  EXPECT_EQ(f.behind->text(), "a");
  EXPECT_EQ(f.edit->text(), "300");
}

TEST(PopupForm, ANestedPopupTakesTheKeysAndHandsThemBack) {
  KeyFixture f;
  // A child of the outer popup living on the stack: declared after the fixture, it is destroyed
  // first and detaches itself before its parent would delete it.
  TPopupForm inner(&f.popup);
  auto* innerEdit = new QLineEdit(&inner);
  innerEdit->resize(60, 20);
  inner.resize(60, 20);
  QTimer innerGuard;
  GuardAgainstHanging(inner, innerGuard);
  int innerResult = -1;
  QTimer::singleShot(10, [&] {
    QTimer::singleShot(10, [&] {
      f.Type(Qt::Key_1, "1");
      f.Type(Qt::Key_Escape);
    });
    innerResult = inner.Popup(40, 40);
    // With the inner popup closed, typing lands in the outer popup's edit again, and the keypad
    // Enter accepts just as Return does.
    f.Type(Qt::Key_2, "2");
    f.Type(Qt::Key_Enter);
  });
  EXPECT_EQ(f.popup.Popup(20, 20), mrOk);
  EXPECT_EQ(innerResult, mrCancel);
  EXPECT_EQ(innerEdit->text(), "1");
  EXPECT_EQ(f.edit->text(), "2");
  EXPECT_EQ(f.behind->text(), "");
}

TEST(ShadwForm, ArrowKeysAndEnterPickWithoutTheMouse) {
  QWidget main;
  main.show();
  TShadwForm form(&main);
  QTimer guard;
  GuardAgainstHanging(form, guard);
  form.ListBox1->setCurrentRow(0);
  QTimer::singleShot(20, [&] {
    // The keys go to the main window, yet they move the list from row 0 to row 4, and Return then
    // picks that row.
    for (int i = 0; i < 4; ++i) SendKey(&main, Qt::Key_Down);
    SendKey(&main, Qt::Key_Return);
  });
  EXPECT_EQ(form.Popup(0, 0), mrOk);
  EXPECT_EQ(form.ItemIndex(), 4);
}

}  // namespace
