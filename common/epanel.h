#pragma once
// The background panel: a panel that shows one shared picture tiled across it instead of
// its own face. The tile grid is anchored to the client area of the window the panel sits
// in, so several panels side by side show one seamless background. The picture lives once
// in a TEBackImage, which knows every panel that uses it and repaints them when it changes.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <vector>

class TEPanel;

enum TTileAlignMent { taTopLeft, taTopRight, taBottomLeft, taBottomRight };

// The first tile's position: (ox, oy) is the panel's client origin inside the window's
// client area, (ex, ey) the distance from it to the window's bottom-right corner, (w, h)
// the picture's size (both above 0).
QPoint TileOrigin(int ox, int oy, int ex, int ey, int w, int h, TTileAlignMent alignment);

class TEBackImage : public QWidget {
  Q_OBJECT
 public:
  explicit TEBackImage(QWidget* parent = nullptr);
  ~TEBackImage() override;

  const QImage& Picture() const { return picture_; }
  // Every bound panel is invalidated, then the component itself.
  void SetPicture(const QImage& picture);
  const std::vector<TEPanel*>& Panels() const { return panels_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class TEPanel;
  void AddPanel(TEPanel* panel);
  void RemovePanel(TEPanel* panel);

  QImage picture_;
  std::vector<TEPanel*> panels_;
};

class TEPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TEPanel(QWidget* parent = nullptr);
  ~TEPanel() override;

  TTileAlignMent TileAlignment() const { return tileAlignment_; }
  void SetTileAlignment(TTileAlignMent alignment);
  TEBackImage* BackImage() const { return backImage_; }
  // Leaves the old picture's list, joins the new one's (when not null) and repaints.
  void SetBackImage(TEBackImage* image);
  // Anchor the grid's left and top at the panel itself instead of the window.
  bool AbsoluteShow() const { return absoluteShow_; }
  void SetAbsoluteShow(bool absolute);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // The anchor offset and extent the paint uses (the window's client area, or the panel's
  // own when it is a window of its own).
  void AnchorOf(int& ox, int& oy, int& ex, int& ey) const;

 signals:
  void onMouseenter(TEPanel* sender);
  void onMouseleave(TEPanel* sender);
  void onNCMouseMove(TEPanel* sender);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TTileAlignMent tileAlignment_ = taTopLeft;
  TEBackImage* backImage_ = nullptr;
  bool absoluteShow_ = false;
  QString caption_;
};
