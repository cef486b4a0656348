#pragma once
// TMFPanel: a panel that tells its owner when the mouse enters and leaves it.

#include <QFrame>

class TMFPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TMFPanel(QWidget* parent = nullptr);

 signals:
  void OnMouseEnter(QObject* sender);
  void OnMouseExit(QObject* sender);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};
