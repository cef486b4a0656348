#include "shell/tool_box.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/deferred_icon.h"
#include "shell/document_window.h"
#include "shell/main_form.h"
#include "shell/tool_box_glyphs.h"

namespace {

int ToolMouseButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton:
      return tmbRight;
    case Qt::MiddleButton:
      return tmbMiddle;
    default:
      return tmbLeft;
  }
}

bool IsMouseInput(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseMove;
}

bool ShowsAt(const QWidget* w, QPoint global) {
  return w && w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(global);
}

int ColumnX(const ToolBoxTool& t) {
  if (t.x) return t.x;
  return t.column == tcRight ? 42 : 2;
}

}  // namespace

// The mouse input of the click that closed a variant menu. Until the press is replayed it holds
// back, in order, what the window system hands to the program's windows; after that, until the
// buttons are up, it sends what still comes to the menu's window, hidden by then (the window
// system may give it the rest of the click), to the window the press went to.
class TToolBox::HeldInput : public QObject {
 public:
  ~HeldInput() override { qApp->removeEventFilter(this); }
  void Start() { qApp->installEventFilter(this); }

  // Sends the press and what was held to window (null: the press went nowhere; the held input
  // goes where it was sent).
  void Replay(QWindow* window, QMouseEvent& press) {
    target_ = window;
    button_ = press.button();
    last_ = press.globalPosition();
    replayed_ = true;
    std::vector<std::pair<QPointer<QWindow>, std::unique_ptr<QEvent>>> events = std::move(events_);
    if (window) Send(window, press);
    bool over = !window;
    for (auto& [to, input] : events) {
      auto& e = static_cast<QMouseEvent&>(*input);
      if (!over) over = Ends(e);
      Send(to, e);
    }
    if (over) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (sending_ || !IsMouseInput(event->type()) || !watched->isWindowType()) return false;
    auto* to = static_cast<QWindow*>(watched);
    auto& e = static_cast<QMouseEvent&>(*event);
    if (!replayed_) {
      events_.emplace_back(to, std::unique_ptr<QEvent>(e.clone()));
      return true;
    }
    if (Ends(e)) qApp->removeEventFilter(this);
    if (to->isVisible()) return false;
    Send(to, e);
    return true;
  }

 private:
  // The click is over once its button is up. The window system may also lose its release when
  // the menu lets the mouse go half-way through the click: the first input without the button,
  // or a new press of it, ends the click with a release where the pointer last was while down.
  bool Ends(const QMouseEvent& e) {
    if (e.type() == QEvent::MouseButtonRelease && e.button() == button_) return true;
    const bool newPress =
        (e.type() == QEvent::MouseButtonPress || e.type() == QEvent::MouseButtonDblClick) && e.button() == button_;
    if (!newPress && (e.buttons() & button_)) {
      last_ = e.globalPosition();
      return false;
    }
    if (target_) {
      const QPointF local = target_->mapFromGlobal(last_);
      QMouseEvent release(QEvent::MouseButtonRelease, local, local, last_, button_, e.buttons() & ~button_,
                          e.modifiers());
      Send(target_, release);
    }
    return true;
  }
  void Send(QWindow* to, QMouseEvent& e) {
    sending_ = true;
    if (to && to->isVisible()) {
      QCoreApplication::sendEvent(to, &e);
    } else if (target_) {
      const QPointF local = target_->mapFromGlobal(e.globalPosition());
      QMouseEvent moved(e.type(), local, local, e.globalPosition(), e.button(), e.buttons(), e.modifiers());
      QCoreApplication::sendEvent(target_, &moved);
    }
    sending_ = false;
  }

  std::vector<std::pair<QPointer<QWindow>, std::unique_ptr<QEvent>>> events_;
  QPointer<QWindow> target_;
  Qt::MouseButton button_ = Qt::NoButton;
  QPointF last_;
  bool replayed_ = false;
  bool sending_ = false;
};

TToolBox::TToolBox(TMainForm& form, QWidget* panel) : QObject(panel), form_(form) {
  setObjectName("ToolBox");
  RunMenu = [](QMenu& menu, QPoint at) { menu.exec(at); };
  for (const ToolBoxTool& t : ToolBoxTools()) {
    auto* b = new QToolButton(panel);
    b->setObjectName(t.name);
    b->setToolTip(t.hint);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(ColumnX(t), t.y, 25, 25);
    b->setProperty("right", t.column == tcRight);
    b->setProperty("Tag", t.initialTag);
    b->setIcon(QIcon(ToolGlyph(t.name)));
    b->setIconSize(QSize(18, 18));
    b->installEventFilter(this);
    buttons_[t.name] = b;
    if (!t.arrow) continue;
    auto* arrow = new QToolButton(panel);
    arrow->setObjectName(t.arrow);
    arrow->setArrowType(Qt::DownArrow);
    arrow->setAutoRaise(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setGeometry(ColumnX(t) + 25, t.y, 13, 25);
    arrow->setStyleSheet("QToolButton::menu-indicator { image: none; }");
    arrows_[t.arrow] = arrow;
    if (t.code == 11) {
      // The text tool's arrow opens the font dialog, whose owner enables it.
      arrow->setEnabled(false);
      continue;
    }
    arrow->installEventFilter(this);
  }
  for (const ToolVariantItem& v : ToolVariantItems()) {
    QMenu*& menu = menus_[v.tool];
    if (!menu) {
      menu = new QMenu(panel);
      menu->setObjectName(v.menu);
      menu->installEventFilter(this);
      // The pop-up menus tell the main window while one is up.
      connect(menu, &QMenu::aboutToShow, this, [this] { form_.SkinMenuOpen = true; });
      connect(menu, &QMenu::aboutToHide, this, [this] { form_.SkinMenuOpen = false; });
      // The arrow carries its menu too, for keyboard users and anyone asking the arrow.
      const ToolBoxTool* tool = ToolNamed(v.tool);
      if (QToolButton* arrow = tool && tool->arrow ? Arrow(tool->arrow) : nullptr) {
        arrow->setMenu(menu);
        arrow->setPopupMode(QToolButton::InstantPopup);
      }
    }
    // Drawn when the menu first shows: drawing every variant's picture took a noticeable part of
    // the start.
    QAction* a = menu->addAction(
        DeferredIcon([image = v.image] { return QIcon(VariantPicture(image)); }, QSize(kToolPictureSide, kToolPictureSide)),
        v.caption);
    a->setObjectName(v.name);
    const ToolVariantItem* item = &v;
    connect(a, &QAction::triggered, this, [this, item] { ChooseVariant(*item); });
  }
  if (QToolButton* first = Button("DrawingTool")) first->setChecked(true);
}

TToolBox::~TToolBox() = default;

QToolButton* TToolBox::Button(const QString& tool) const {
  auto it = buttons_.find(tool);
  return it == buttons_.end() ? nullptr : it->second;
}

QToolButton* TToolBox::Arrow(const QString& arrow) const {
  auto it = arrows_.find(arrow);
  return it == arrows_.end() ? nullptr : it->second;
}

QMenu* TToolBox::VariantMenu(const QString& tool) const {
  auto it = menus_.find(tool);
  return it == menus_.end() ? nullptr : it->second;
}

const ToolBoxTool* TToolBox::DownTool() const {
  for (const ToolBoxTool& t : ToolBoxTools())
    if (QToolButton* b = Button(t.name); b && b->isChecked()) return &t;
  return &ToolBoxTools()[0];
}

void TToolBox::DrawingToolMouseDown(const ToolBoxTool& tool, QToolButton* sender) {
  if (tool.recordsPress && sender) ToolWasDown = sender->isChecked();
}

void TToolBox::DrawingToolClick(const ToolBoxTool& tool) {
  if (OnClick) OnClick(tool);
}

void TToolBox::ToolMouseUp(const ToolBoxTool& tool, int button, QToolButton* sender) {
  if (!tool.hasRelease) return;
  const bool fromArrow = sender && tool.arrow && sender->objectName() == tool.arrow;
  if ((tool.menu || tool.code == 13) && VariantMenuOpens(ToolWasDown, button, fromArrow)) {
    if (tool.code == 13) {
      if (QToolButton* b = Button(tool.name)) b->setChecked(true);
      ClipartFromArrow = fromArrow;
      if (OpenClipartLibrary) OpenClipartLibrary();
    } else {
      PopVariantMenu(tool, sender ? sender : Button(tool.name));
    }
  }
  if (OnRelease) OnRelease(tool);
  // From the event loop, once the documents have the tool: this release's own dispatch is
  // still under way here.
  if (outsidePress_) QMetaObject::invokeMethod(this, [this] { ReplayOutsidePress(); }, Qt::QueuedConnection);
}

void TToolBox::PopVariantMenu(const ToolBoxTool& tool, QToolButton* sender) {
  if (QToolButton* b = Button(tool.name)) b->setChecked(true);
  DocumentWindow* active = form_.ActiveDocument();
  QMenu* menu = VariantMenu(tool.name);
  if (!active || !menu || !sender) return;
  // The document's activation must not push its own tool back while the menu is up.
  active->SetSkipFocusSync(true);
  // The box replays the press that closes the menu itself; a platform that would replay it
  // too must not.
  menu->setAttribute(Qt::WA_NoMouseReplay);
  menuTool_ = &tool;
  RunMenu(*menu, sender->mapToGlobal(QPoint(0, sender->height())));
  menuTool_ = nullptr;
  form_.SkinMenuOpen = false;
}

bool TToolBox::NoteOutsidePress(const QMenu& menu, const QEvent& event) {
  const auto& press = static_cast<const QMouseEvent&>(event);
  const QPoint global = press.globalPosition().toPoint();
  if (!menuTool_ || outsidePress_ || ShowsAt(&menu, global)) return false;
  // A press on the menu's own button or arrow only closes the menu.
  if (ShowsAt(Button(menuTool_->name), global) || (menuTool_->arrow && ShowsAt(Arrow(menuTool_->arrow), global)))
    return false;
  QWidget* target = QApplication::widgetAt(global);
  if (!target) return false;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && target->window() != modal) return false;
  outsidePress_ = std::make_unique<OutsidePress>();
  outsidePress_->target = target;
  outsidePress_->global = global;
  outsidePress_->button = press.button();
  outsidePress_->buttons = press.buttons();
  outsidePress_->modifiers = press.modifiers();
  // From here until the replay, the release and the moves of this click wait behind it.
  held_ = std::make_unique<HeldInput>();
  held_->Start();
  return true;
}

void TToolBox::ReplayOutsidePress() {
  std::unique_ptr<OutsidePress> press = std::move(outsidePress_);
  if (!press || !held_) return;
  QWidget* target = press->target;
  QWindow* window = target && target->isVisible() ? target->window()->windowHandle() : nullptr;
  const QPointF local = window ? window->mapFromGlobal(QPointF(press->global)) : QPointF();
  QMouseEvent replay(QEvent::MouseButtonPress, local, local, QPointF(press->global), Qt::MouseButton(press->button),
                     Qt::MouseButtons(press->buttons), Qt::KeyboardModifiers(press->modifiers));
  held_->Replay(window, replay);
}

void TToolBox::ChooseVariant(const ToolVariantItem& item) {
  QToolButton* b = Button(item.tool);
  const ToolBoxTool* tool = ToolNamed(item.tool);
  if (!b || !tool) return;
  b->setIcon(QIcon(VariantPicture(item.image)));
  b->setProperty("Tag", item.tag);
  if (OnVariant) OnVariant(*tool);
  b->update();
}

void TToolBox::HandBack(int code, int variant) {
  const ToolBoxTool* tool = ToolOfCode(code);
  QToolButton* b = tool ? Button(tool->name) : nullptr;
  if (!b) return;
  b->setChecked(true);
  // The pointer's recorded variant is its code, not a Tag of its own.
  const int tag = code == 6 ? 0 : variant;
  if (b->property("Tag").toInt() == tag) return;
  b->setProperty("Tag", tag);
  // The glyph shows the variant handed back, as choosing it from the menu would.
  for (const ToolVariantItem& v : ToolVariantItems())
    if (v.tag == tag && tool->name == std::string_view(v.tool)) {
      b->setIcon(QIcon(VariantPicture(v.image)));
      break;
    }
}

bool TToolBox::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress && menuTool_) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      // The menu still closes on this press as it always did.
      NoteOutsidePress(*menu, *event);
      return false;
    }
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
    return QObject::eventFilter(watched, event);
  auto* sender = qobject_cast<QToolButton*>(watched);
  if (!sender || !sender->isEnabled()) return QObject::eventFilter(watched, event);
  const ToolBoxTool* tool = ToolNamed(sender->objectName().toStdString());
  const bool isArrow = !tool;
  if (!tool) tool = ToolOfArrow(sender->objectName().toStdString());
  if (!tool) return QObject::eventFilter(watched, event);
  const int button = ToolMouseButton(static_cast<QMouseEvent*>(event)->button());
  if (type == QEvent::MouseButtonRelease) {
    ToolMouseUp(*tool, button, sender);
    return true;
  }
  if (isArrow) return true;
  DrawingToolMouseDown(*tool, sender);
  if (button == tmbLeft && !sender->isChecked()) {
    sender->setChecked(true);
    DrawingToolClick(*tool);
  }
  return true;
}
