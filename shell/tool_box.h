#pragma once
// TToolBox: the behaviour of the tool box's buttons. A press, click and release on a tool
// button run in the order the program's handlers expect (the press records whether the tool
// was down already, a left press on a tool not yet down chooses it and clicks it, the release
// may open the variant menu and then hands the tool to the documents); the arrow buttons open
// the menus; a variant chosen from a menu changes the button's picture and Tag.
//
// What a click, a release or a chosen variant does to the documents belongs to the command
// layer, which installs it in the hooks; without them the buttons only change themselves.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "shell/tool_box_table.h"

class QEvent;
class QMenu;
class QToolButton;
class QWidget;
class TMainForm;

class TToolBox : public QObject {
  Q_OBJECT
 public:
  // Builds the buttons, the arrows and the variant menus on panel.
  TToolBox(TMainForm& form, QWidget* panel);
  ~TToolBox() override;

  QToolButton* Button(const QString& tool) const;
  QToolButton* Arrow(const QString& arrow) const;
  QMenu* VariantMenu(const QString& tool) const;
  // The tool whose button is down (never null once built).
  const ToolBoxTool* DownTool() const;

  // Whether the button last pressed was down before the press.
  bool ToolWasDown = false;

  // The three steps of a mouse press on a tool button or its arrow; the event filter runs
  // them, tests call them directly. button: TToolMouseButton.
  void DrawingToolMouseDown(const ToolBoxTool& tool, QToolButton* sender);
  void DrawingToolClick(const ToolBoxTool& tool);
  void ToolMouseUp(const ToolBoxTool& tool, int button, QToolButton* sender);
  // A variant menu item chosen (by the menu or by a test triggering its action).
  void ChooseVariant(const ToolVariantItem& item);
  // A document handing its tool back at activation: its button goes down and takes the
  // variant, with no click and no release, so no document is touched.
  void HandBack(int code, int variant);

  // Hooks of the command layer.
  std::function<void(const ToolBoxTool&)> OnClick;    // after a click chose the tool
  std::function<void(const ToolBoxTool&)> OnRelease;  // after the release (and its menu)
  std::function<void(const ToolBoxTool&)> OnVariant;  // after a variant was chosen
  std::function<void()> OpenClipartLibrary;           // the clip-art tool's "menu"
  bool ClipartFromArrow = false;  // that window was asked for by the tool's arrow
  // Shows a menu at a screen point and returns when it closed; tests replace it.
  std::function<void(QMenu&, QPoint)> RunMenu;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PopVariantMenu(const ToolBoxTool& tool, QToolButton* sender);
  // A press outside an open variant menu closes it, and the window system does not hand that
  // press on (X11 never does), so the click would be lost. The box notes it, holds back the
  // mouse input that follows, and once the tool has gone to the documents gives the press and
  // the held input to the window under the pointer, in their order.
  bool NoteOutsidePress(const QMenu& menu, const QEvent& event);
  void ReplayOutsidePress();
  class HeldInput;
  struct OutsidePress {
    QPointer<QWidget> target;
    QPoint global;
    int button = 0;   // Qt::MouseButton
    int buttons = 0;  // Qt::MouseButtons
    int modifiers = 0;
  };
  std::unique_ptr<OutsidePress> outsidePress_;
  std::unique_ptr<HeldInput> held_;
  const ToolBoxTool* menuTool_ = nullptr;  // the tool whose variant menu is up
  TMainForm& form_;
  std::map<QString, QToolButton*> buttons_;
  std::map<QString, QToolButton*> arrows_;
  std::map<QString, QMenu*> menus_;
};
