// The document window's keys: every key goes to the tool down first; while text is typed the
// characters go into the floating text; otherwise Escape and Enter act on the selection, and
// F5 to F10 step the shape settings of the tool box.

#include <QKeyEvent>
#include <algorithm>

#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "editor/tools/selection_commands.h"
#include "editor/tools/text_tool.h"

namespace {

bool ShapeSettingKey(int key) { return key >= Qt::Key_F5 && key <= Qt::Key_F10; }

// The character code of a key as the typing reads it.
int CharCodeOf(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    default:
      break;
  }
  const QString t = e.text();
  return t.isEmpty() ? 0 : int(t.at(0).unicode());
}

// A shortcut (a key held with Ctrl, Alt or Meta) and the control characters other than
// Backspace, Enter and Escape are never typed: a shortcut that did not run (Save with nothing
// to save) would otherwise put its control character into the text.
bool TypesNothing(const QKeyEvent& e, int code) {
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
  return (code < 32 && code != 8 && code != 13 && code != 27) || code == 127;
}

}  // namespace

void TChildForm::keyPressEvent(QKeyEvent* e) {
  if (!ShapeSettingKey(e->key()) && strokes_.Key(e->key())) {
    RefreshView();
    return;
  }
  const int code = CharCodeOf(*e);
  if (code == 0 || TypesNothing(*e, code)) {
    QWidget::keyPressEvent(e);
    return;
  }
  FormKeyPress(code, e->text().toStdString());
}

void TChildForm::keyReleaseEvent(QKeyEvent* e) {
  if (ShapeSettingKey(e->key()) && !e->isAutoRepeat())
    FormKeyUp(e->key());
  else
    QWidget::keyReleaseEvent(e);
}

void TChildForm::FormKeyPress(int key, const std::string& text) {
  if (Typing) {
    TypeTextKey(*this, doc.Canvas, Host().Tools(), key, text);
    ImgView321->viewport()->update();
    return;
  }
  if (key == 27)
    SelectionCommands().DeleteSelection();
  else if (key == 13)
    SelectionCommands().ExtractPlace();
}

void TChildForm::FormKeyUp(int key) {
  ToolBoxState& t = Host().Tools();
  switch (key) {
    case Qt::Key_F7:
      strokes_.Key(Qt::Key_F7);  // the clone tool shows or hides its marker
      t.PolyCount = std::min(t.PolyCount + 1, 40);
      t.RoundRect = std::min(t.RoundRect + 5, 100);
      break;
    case Qt::Key_F8:
      t.PolyCount = std::max(t.PolyCount - 1, 3);
      t.RoundRect = std::max(t.RoundRect - 5, 5);
      break;
    case Qt::Key_F9:
      t.ShadowPercent = std::min(t.ShadowPercent + 5, 250);
      break;
    case Qt::Key_F10:
      t.ShadowPercent = std::max(t.ShadowPercent - 5, 10);
      break;
    case Qt::Key_F5:
      t.ShadeValue = std::min(t.ShadeValue + 5, 200);
      break;
    case Qt::Key_F6:
      t.ShadeValue = std::max(t.ShadeValue - 5, 5);
      break;
    default:
      return;
  }
  Host().ShapeSettingsStepped();
  RefreshView();
}

void TChildForm::FitTextLayer() {
  DrawTypedText(*this, doc.Canvas, Host().Tools());
  ImgView321->viewport()->update();
}
