#pragma once
// TMFHeader: a sectioned column header that paints no background of its own, so whatever the
// dialog painted behind it shows between and around its sections.

#include <QHeaderView>

class TMFHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TMFHeader(QWidget* parent = nullptr);

  // Sections as captions with widths.
  void SetSections(const QStringList& captions, const QList<int>& widths);
  QString SectionText(int index) const;
};
