#pragma once
// TSkewForm: "Skew Icon" previews a shear of the picture. The scroll bar under the preview
// shears it horizontally, the one beside it vertically; only the bar moved last counts.

#include <QDialog>
#include <QScrollBar>
#include <functional>
#include <optional>

#include "paint/bitmap32.h"

class TTransformPreview;

class TSkewForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSkewForm(QWidget* parent = nullptr);

  static constexpr int kHelpContext = 2650;

  // Renders Image322 through the shear into Image321 and shows it.
  void ApplySkew();
  void GaugeBar1Change();
  void GaugeBar2Change();

  TBitmap32 Image322;     // the source
  TBitmap32 Image321;     // the sheared picture
  int Amount = 0;         // -100..100
  bool Vertical = false;  // the vertical bar was moved last
  TColor32 Ground;

  TTransformPreview* Preview = nullptr;
  QScrollBar* GaugeBar1 = nullptr;
  QScrollBar* GaugeBar2 = nullptr;
};

// The Image menu's Skew: the dialog over `preview` (the picture, or its reduced copy); on OK the
// same shear of the full-size picture. `show` stands in for exec() (tests).
std::optional<TBitmap32> ShowSkewDialog(QWidget* parent, const TBitmap32& preview, const TBitmap32& picture,
                                        const std::function<int(TSkewForm&)>& show = {});
