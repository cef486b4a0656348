/*
 * Runs the frame effects form and turns its controls into a plain settings value. Run fills the
 * form from the request, shows it, stops the preview and, on acceptance only, reads the controls.
 * InstallAniEffectDialog registers the object through which this is reached.
 */
#include "effects/ani_effect_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "common/mf_shape.h"
#include "effects/ani_effect_form.h"

namespace {

// The OR sets the alpha byte to 255, so a swatch colour is opaque whatever alpha the conversion
// gives.
TColor32 SwatchColor(const TMFShape* s) { return WinColorToColor32(s->Color()) | 0xFF000000u; }

}  // namespace

// Reads the controls of all effects, not just those of the active page; Effect tells which of the
// values count.
TFrameEffectsSettings ReadAniEffectSettings(const TAniEffectForm& f) {
  TFrameEffectsSettings s;
  s.Effect = f.ActivePageName();
  s.From = f.SpinEdit2->value();
  s.To = f.SpinEdit3->value();
  s.Generate = f.SpinEdit1->value();
  s.ExistingOnly = f.CheckBox2->isChecked();
  s.Brightness = f.brightbar->value();
  s.BrightnessChannel = f.RadioGroup5.ItemIndex();
  // An empty combo box has index -1; FilterLine then keeps its default.
  if (f.ComboBox3->currentIndex() >= 0) s.FilterLine = f.ComboBox3->currentData().toString().toStdString();
  s.FrameRangeAction = f.RadioGroup7.ItemIndex();
  s.FrameRangeDelay = f.SpinEdit4->value();
  s.MergeFile = f.Edit5->text().toStdString();
  s.MergeDirection = f.RadioGroup9.ItemIndex();
  s.MotionAmount = f.MotionBar->value();
  s.MotionAngle = f.anglebar->value();
  // Linear gives 0, Radial 2, and neither of them checked gives 1.
  s.MotionKind = f.Linear->isChecked() ? 0 : (f.Radial->isChecked() ? 2 : 1);
  s.PixelizeShape = f.RadioGroup2.ItemIndex();
  s.RippleAmplitude = f.ampbar->value();
  s.RippleWaveLength = f.Wavelenbar->value();
  s.RipplePhase = f.phasebar->value();
  s.RippleReflect = f.CheckBox6->isChecked();
  s.RotateMode = f.RadioGroup4.ItemIndex();
  s.RotateDegrees = f.SpinEdit5->value();
  s.ScrollDirection = f.RadioGroup3.ItemIndex();
  s.ScrollText = f.Edit1->text().toStdString();
  s.ScrollFont.Name = f.ScrollFont.Name;
  s.ScrollFont.Size = f.ScrollFont.Size;
  s.ScrollFont.Color = f.ScrollFont.Color;
  s.ScrollFont.Style = f.ScrollFont.Style;
  s.ScrollFont.Charset = f.ScrollFont.Charset;
  s.ScrollTextColor = SwatchColor(f.MFShape1);
  s.ScrollBackColor = SwatchColor(f.Patterns);
  s.ScrollStart = f.SpinEdit6->value();
  s.ScrollTransparent = f.CheckBox5->isChecked();
  s.LightColor = SwatchColor(f.MFShape6);
  s.LightX = f.SpinEdit37->value();
  s.LightY = f.SpinEdit38->value();
  s.LightWidth = f.SpinEdit35->value();
  s.LightHeight = f.SpinEdit36->value();
  s.Glare = f.RadioButton6->isChecked();
  s.SprayAmount = f.TrackBar4->value();
  if (f.ListBox4->currentItem()) s.TextureFile = f.ListBox4->currentItem()->data(Qt::UserRole).toString().toStdString();
  s.TextureDir = f.TextureDir;
  s.TintColor = SwatchColor(f.MFShape2);
  s.WaveDirection = f.RadioGroup8.ItemIndex();
  s.WaveLength = f.TrackBar2->value();
  s.WaveAmplitude = f.Trackbar3->value();
  s.WhirlStrength = f.Whirlpoolbar->value();
  s.WhirlCounterClockwise = f.RadioGroup6.ItemIndex() == 1;
  s.WhirlX = f.SpinEdit40->value();
  s.WhirlY = f.SpinEdit41->value();
  // Styles count from 1 and combo rows from 0: the first row gives 1, and no selection (-1) gives
  // 0.
  s.WipeStyle = f.ComboBox1->currentIndex() + 1;
  s.WipeReverse = f.CheckBox1->isChecked();
  return s;
}

// Returns no value unless the form was accepted, so a caller can tell a cancel from settings left
// at their defaults.
std::optional<TFrameEffectsSettings> TAniEffectDialog::Run(const TFrameEffectsRequest& r) {
  TAniEffectForm form(r.Parent);
  form.ImageDir = r.ImageDir;
  form.PaperColor = r.PaperColor;
  form.UseMFStyle = r.UseMFStyle;
  PrepareAniEffectForm(form, r.Images, r.FrameCount, r.CurrentFrame, r.CanvasWidth, r.CanvasHeight, r.TextureDir);
  // Exec, when set, takes the place of the modal loop; it must return QDialog::Accepted for the
  // settings to be read.
  const int result = Exec ? Exec(form) : form.exec();
  // The preview may still be running; it stops before the settings are read.
  if (form.MyPicShow1->Busy) form.MyPicShow1->Stop();
  if (result != QDialog::Accepted) return std::nullopt;
  // The form lives on this stack frame, so its values are copied out before it is destroyed.
  return ReadAniEffectSettings(form);
}

void InstallAniEffectDialog() {
  // Static because only its address is handed over: the object has to outlive this call.
  // Installing again passes the same object.
  static TAniEffectDialog dialog;
  SetFrameEffectsDialog(&dialog);
}
