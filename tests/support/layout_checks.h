#pragma once
// What a laid-out window shows wrongly: controls that lie over a sibling, controls given less
// room than they need (cut captions, spin boxes and scroll bars without their arrows), controls
// reaching past their parent's edge, and scroll areas that scroll sideways. Each fault comes
// back as one line naming the controls, so a failing test says what the user sees.

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "common/sr_checkbox.h"

namespace layout_checks {

inline std::string Name(const QWidget* w) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
  QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
  if (!text.isEmpty()) name += " \"" + text + "\"";
  return name.toStdString();
}

inline std::string Rect(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + " x " +
         std::to_string(r.height());
}

// Controls whose insides are the control's own business: they are checked as one piece.
inline bool Opaque(const QWidget* w) {
  return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QScrollBar*>(w);
}

// The room a control needs: what it was told to keep, else what its style says it needs.
inline QSize Needed(const QWidget* w) {
  const QSize hint = w->minimumSizeHint();
  QSize need(std::max(w->minimumWidth(), hint.width()), std::max(w->minimumHeight(), hint.height()));
  // A wrapped caption needs the height of its lines at the width it has, not its one-line hint.
  if (auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap())
    need.setHeight(std::max(w->minimumHeight(), label->heightForWidth(w->width())));
  else if (auto* box = qobject_cast<const TSRCheckBox*>(w); box && box->WordWrap())
    need.setHeight(std::max(w->minimumHeight(), box->FittingSize().height()));
  else if (w->hasHeightForWidth())
    need.setHeight(std::max(w->minimumHeight(), w->heightForWidth(w->width())));
  // A control held thinner on purpose (a slim gauge) needs no more than it is allowed.
  return need.boundedTo(w->maximumSize());
}

inline void Check(const QWidget* parent, std::vector<std::string>& faults) {
  std::vector<QWidget*> shown;
  for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible() && !w->isWindow()) shown.push_back(w);
  // Scrolled contents may be larger than the view: that is what scrolling is for.
  const bool scrolled = parent->parentWidget() && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) &&
                        static_cast<QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
  for (size_t i = 0; i < shown.size(); ++i) {
    QWidget* w = shown[i];
    if (!scrolled && !parent->rect().contains(w->geometry()))
      faults.push_back(Name(w) + " at " + Rect(w->geometry()) + " reaches out of " + Name(parent) + " (" +
                       Rect(parent->rect()) + ")");
    const QSize need = Needed(w);
    if (need.width() > 0 && w->width() < need.width())
      faults.push_back(Name(w) + " is " + std::to_string(w->width()) + " wide, needs " + std::to_string(need.width()));
    if (need.height() > 0 && w->height() < need.height())
      faults.push_back(Name(w) + " is " + std::to_string(w->height()) + " high, needs " +
                       std::to_string(need.height()));
    for (size_t j = i + 1; j < shown.size(); ++j)
      if (shown[j]->geometry().intersects(w->geometry())) faults.push_back(Name(shown[j]) + " overlaps " + Name(w));
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && area->horizontalScrollBar()->isVisible())
      faults.push_back(Name(w) + " scrolls sideways");
    if (!Opaque(w)) Check(w, faults);
  }
}

}  // namespace layout_checks

// Every fault of the shown window's layout, checked through all its controls.
inline std::vector<std::string> LayoutFaults(const QWidget& window) {
  std::vector<std::string> faults;
  layout_checks::Check(&window, faults);
  return faults;
}
