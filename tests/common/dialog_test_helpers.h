#pragma once
// Driving modal dialogs in offscreen tests, and a main window that tests control.

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/alert_dialog.h"
#include "common/epanel.h"
#include "common/main_window_services.h"
#include "tests/support/test_support.h"

// Runs action on the next modal dialog once it is on screen (polled on the event loop, so
// it works from inside a modal loop too), for up to kTestPatienceMs. A dialog already up when
// called is skipped when skip is given.
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* skip = nullptr,
                      QDeadlineTimer giveUp = QDeadlineTimer(kTestPatienceMs)) {
  QTimer::singleShot(5, [action, skip, giveUp] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w != skip && w->isVisible()) {
      action(w);
    } else if (!giveUp.hasExpired()) {
      WhenModal(action, skip, giveUp);
    }
  });
}

// What the next alert showed, read while it is up; OK then closes it.
struct TAlertSeen {
  bool Seen = false;
  QString Text;
  QRect Box;                 // the alert's frame on the screen
  QRect OkButton, TextView;  // inside the alert
  int BalloonHeight = 0, TextHeight = 0, ViewShows = 0, ScrollRange = 0;
  void WhenShown() {
    WhenModal([this](QWidget* w) {
      auto* alert = qobject_cast<TAlertDialog*>(w);
      if (alert == nullptr) return;
      Seen = true;
      Text = alert->Prompt->DisplayText();
      Box = alert->frameGeometry();
      OkButton = QRect(alert->OkButton->mapTo(alert, QPoint(0, 0)), alert->OkButton->size());
      TextView = QRect(alert->PromptView->mapTo(alert, QPoint(0, 0)), alert->PromptView->size());
      BalloonHeight = alert->Prompt->height();
      TextHeight = alert->Prompt->TextHeight();
      ViewShows = alert->PromptView->viewport()->height();
      ScrollRange = alert->PromptView->verticalScrollBar()->maximum();
      alert->OkButton->click();
    });
  }
  // The balloon holds the whole text, and what the view does not show at once it scrolls to.
  bool WholeTextReachable() const { return TextHeight <= BalloonHeight && ViewShows + ScrollRange >= BalloonHeight; }
};

template <class T>
T* Child(QWidget* parent, const char* name) {
  return parent->findChild<T*>(name);
}

class FakeMainWindow : public MainWindowServices {
 public:
  FakeMainWindow() { SetMainWindowServices(this); }
  ~FakeMainWindow() override { SetMainWindowServices(nullptr); }

  std::string AppTitle() const override { return title; }
  int DialogBackPictureIndex() const override { return backPictureIndex; }
  QImage SkinPicture(int index) const override {
    auto it = pictures.find(index);
    return it == pictures.end() ? QImage() : it->second;
  }
  TEBackImage* EBackImage1() const override { return backImage; }
  void ShowHelpContext(int context) override { helpContexts.push_back(context); }

  std::string title = "Tessarine ";
  int backPictureIndex = 21;
  std::map<int, QImage> pictures;
  TEBackImage* backImage = nullptr;
  std::vector<int> helpContexts;
};

inline QImage SolidImage(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(colour);
  return img;
}
