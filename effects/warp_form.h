#pragma once
// TPerspectiveform: "Perspective" previews the picture receding towards one edge: the
// direction picks the edge, the near and far margins the band that is warped, the focal point
// how much the far edge narrows; "Retain Image" keeps the picture outside the band.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QScrollBar>
#include <functional>
#include <optional>

#include "paint/bitmap32.h"
#include "paint/picture_warp.h"

class TTransformPreview;

class TPerspectiveform : public QDialog {
  Q_OBJECT
 public:
  explicit TPerspectiveform(QWidget* parent = nullptr);

  static constexpr int kHelpContext = 822;

  // Renders Image323 through the perspective into Image321 (and a copy into Image322).
  void ApplyPerspective();
  PerspectiveSettings Settings() const;

  TBitmap32 Image323;  // the source
  TBitmap32 Image322;  // the working copy
  TBitmap32 Image321;  // the result
  TColor32 Ground;

  TTransformPreview* Preview = nullptr;
  QComboBox* ComboBox7 = nullptr;    // "Perspective Direction:"
  QScrollBar* GaugeBar9 = nullptr;   // "Near Margin:"
  QScrollBar* GaugeBar8 = nullptr;   // "Far Margin:"
  QScrollBar* GaugeBar7 = nullptr;   // "Focal Point:"
  QCheckBox* SRCheckBox1 = nullptr;  // "Retain Image"
};

// The Image menu's Perspective: the dialog over `preview`; on OK the same perspective of the
// full-size picture. `show` stands in for exec().
std::optional<TBitmap32> ShowPerspectiveDialog(QWidget* parent, const TBitmap32& preview, const TBitmap32& picture,
                                               const std::function<int(TPerspectiveform&)>& show = {});
