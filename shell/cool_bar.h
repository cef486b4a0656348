#pragma once
// A bar of bands, each holding one panel; a band that starts a new row (a new column in a
// vertical bar) breaks the line. Stands in for the rebar control of the tool bars: the
// settings keep which panel lies in which band, each band's break flag and visibility.

#include <QFrame>
#include <QPixmap>
#include <vector>

class TCoolBar : public QFrame {
  Q_OBJECT
 public:
  struct Band {
    QWidget* control = nullptr;
    bool Break = true;
    bool Visible = true;
  };

  TCoolBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  Qt::Orientation Orientation() const { return orientation_; }
  void SetOrientation(Qt::Orientation orientation);

  void AddBand(QWidget* control, bool startsRow = true);
  int BandCount() const { return static_cast<int>(bands_.size()); }
  const Band& Bands(int i) const { return bands_.at(static_cast<size_t>(i)); }
  // Band of a panel; -1 when none holds it.
  int BandOf(const QWidget* control) const;
  // Puts the panels into bands 0, 1, 2... in this order (same count as there are bands).
  void SetBandControls(const std::vector<QWidget*>& controls);
  void SetBandBreak(int band, bool startsRow);
  void SetBandVisible(int band, bool visible);
  void SetBandVisible(QWidget* control, bool visible);
  // A panel that stretches takes the rest of its line when it is the last band of the line,
  // as the last band of a rebar does; it is never made narrower than its minimum width.
  void SetStretches(QWidget* control, bool stretches);

  void SetBackgroundBitmap(const QPixmap& pixmap);
  const QPixmap& BackgroundBitmap() const { return background_; }

  // Places the bands again after a change.
  void Relayout();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayBands();
  Qt::Orientation orientation_;
  std::vector<Band> bands_;
  QPixmap background_;
  std::vector<QWidget*> stretching_;
  bool laying_ = false;
  bool resizedWhileLaying_ = false;
};
