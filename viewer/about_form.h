/*
 * Declares a dialog filled once, by its constructor, whose two text labels stay reachable for
 * callers.
 */
#pragma once
// Taboutform: the viewer's about box.

#include <QDialog>
#include <QImage>

class QLabel;

class Taboutform : public QDialog {
  Q_OBJECT
 public:
  Taboutform(QWidget* parent, const QString& windowCaption, const QString& author, const QString& date,
             const QImage& icon);
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
};
