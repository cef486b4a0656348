/*
 * Sets up a horizontal header with a see-through background and an item model of its own, whose
 * columns and labels become the sections.
 */
#include "common/mf_header.h"

#include <QStandardItemModel>

TMFHeader::TMFHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // No erase: the viewport neither fills itself nor claims to be opaque.
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_NoSystemBackground);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  setStyleSheet("QHeaderView, QHeaderView::section { background: transparent; }");
  setModel(new QStandardItemModel(0, 0, this));
}

void TMFHeader::SetSections(const QStringList& captions, const QList<int>& widths) {
  // The cast relies on the model installed by the constructor; one of another type would make it
  // undefined behaviour.
  auto* items = static_cast<QStandardItemModel*>(model());
  items->setColumnCount(static_cast<int>(captions.size()));
  items->setHorizontalHeaderLabels(captions);
  // Widths come last because the sections must exist first. Surplus widths are ignored.
  for (int i = 0; i < captions.size() && i < widths.size(); ++i) resizeSection(i, widths[i]);
}

QString TMFHeader::SectionText(int index) const { return model()->headerData(index, Qt::Horizontal).toString(); }
