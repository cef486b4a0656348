#pragma once
// The gradient control: a widget that shows a TGradient by stretching its pattern over the
// whole client area. Every change of the gradient rebuilds the pattern and repaints.

#include <QWidget>

#include "paint/gradient.h"

class TGradientControl : public QWidget {
 public:
  explicit TGradientControl(QWidget* parent = nullptr);

  TGradient& Gradient() { return gradient_; }
  const TGradient& Gradient() const { return gradient_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TGradient gradient_;
};
