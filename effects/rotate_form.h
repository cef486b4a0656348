#pragma once
// TRotateForm: "Rotate by Degree" previews the picture turned by the slider's angle (or the
// angle typed beside it), with or without anti-aliasing, enlarged to hold the whole turned
// picture over the panel colour.

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <functional>
#include <optional>

#include "paint/bitmap32.h"

class TTransformPreview;

class TRotateForm : public QDialog {
  Q_OBJECT
 public:
  // antiAlias: the main window's setting, which the check box starts from.
  explicit TRotateForm(bool antiAlias, QWidget* parent = nullptr);

  static constexpr int kHelpContext = 770;

  // Turns Image321 by the slider's angle into the view's picture.
  void Render();
  void GaugeBar4Change();
  // A number typed into the box (0 to 360) sets the slider, and with it the angle.
  void Edit6Change();
  void ShowAngle();
  void SRCheckBox1Click();

  TBitmap32 Image321;  // the source
  TBitmap32 Rotated;   // the view's picture
  TColor32 Ground;

  TTransformPreview* ImageEn1 = nullptr;
  QSlider* GaugeBar4 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QCheckBox* SRCheckBox1 = nullptr;  // "Anti-Alias"
  QSpinBox* SpinEdit1 = nullptr;     // hidden

 protected:
  void showEvent(QShowEvent* event) override;
};

// The Image menu's Rotate by Degree: the dialog over the picture; on OK the turned picture, and
// antiAlias takes the dialog's choice (it is left alone otherwise). `show` stands in for exec().
std::optional<TBitmap32> ShowRotateDialog(QWidget* parent, const TBitmap32& picture, bool& antiAlias,
                                          const std::function<int(TRotateForm&)>& show = {});
