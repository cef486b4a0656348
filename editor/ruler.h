#pragma once
// The rulers along the canvas: a strip of ticks in inches, centimetres or pixels that follows
// the canvas's zoom (scale in percent, 100 = one screen pixel per image pixel) and scrolling
// (start = where image position 0 lies on the ruler, minus the scroll position), with an
// optional hair line at the pointer. The corner piece shows the unit.

#include <QWidget>
#include <vector>

enum TRulerUnits : int { ruInches = 0, ruCentimeters = 1, ruPixels = 2 };

struct TRulerTick {
  int pos = 0;    // ruler pixel
  int level = 0;  // 0 major (labelled), 1 half, 2 minor
  int value = 0;  // the label of a major tick, in the ruler's units
  bool operator==(const TRulerTick&) const = default;
};

// Screen pixels per unit of the ruler.
double RulerPixelsPerUnit(TRulerUnits units, double dpi, double scale);
// The ticks that fall on 0..length-1 of a ruler with the given units, DPI, scale and start.
std::vector<TRulerTick> RulerTicks(TRulerUnits units, double dpi, double scale, int start, int length);
// The unit's short name shown in the corner.
const char* RulerUnitName(TRulerUnits units);

class TRsRuler : public QWidget {
  Q_OBJECT
 public:
  explicit TRsRuler(Qt::Orientation direction, QWidget* parent = nullptr);

  void SetUnits(TRulerUnits units);
  TRulerUnits Units() const { return units_; }
  void SetDpi(double dpi);
  double Dpi() const { return dpi_; }
  void SetScale(double scale);
  double Scale() const { return scale_; }
  void SetStart(int start);
  int Start() const { return start_; }
  void SetHairLine(bool on);
  bool HairLine() const { return hairLine_; }
  // The pointer's position along the ruler, in ruler pixels.
  void SetHairLinePos(int pos);
  int HairLinePos() const { return hairLinePos_; }
  Qt::Orientation Direction() const { return direction_; }

  static constexpr int kThickness = 20;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Qt::Orientation direction_;
  TRulerUnits units_ = ruInches;
  double dpi_ = 90;
  double scale_ = 100;
  int start_ = 0;
  bool hairLine_ = false;
  int hairLinePos_ = -1;
};

class TRsRulerCorner : public QWidget {
  Q_OBJECT
 public:
  explicit TRsRulerCorner(QWidget* parent = nullptr);
  void SetUnits(TRulerUnits units);
  TRulerUnits Units() const { return units_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  TRulerUnits units_ = ruInches;
};
