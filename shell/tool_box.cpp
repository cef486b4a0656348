#include "shell/tool_box.h"

#include <QAction>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <string_view>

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

int ColumnX(const ToolBoxTool& t) {
  if (t.x) return t.x;
  return t.column == tcRight ? 42 : 2;
}

}  // namespace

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
}

void TToolBox::PopVariantMenu(const ToolBoxTool& tool, QToolButton* sender) {
  if (QToolButton* b = Button(tool.name)) b->setChecked(true);
  DocumentWindow* active = form_.ActiveDocument();
  QMenu* menu = VariantMenu(tool.name);
  if (!active || !menu || !sender) return;
  // The document's activation must not push its own tool back while the menu is up.
  active->SetSkipFocusSync(true);
  RunMenu(*menu, sender->mapToGlobal(QPoint(0, sender->height())));
  form_.SkinMenuOpen = false;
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
