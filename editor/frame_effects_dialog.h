#pragma once
// The settings dialog of the document window's frame effects command ("Apply an effect to the
// selected frame"). The dialog lives above the editor; the editor asks it through this
// interface, which the effects library installs. Until then (and in tests that install none)
// no dialog answers and the command does nothing.

#include <optional>
#include <string>

#include "paint/bitmap32.h"
#include "paint/text_seam.h"

class QWidget;
struct tMultiRec;

struct TFrameEffectsRequest {
  QWidget* Parent = nullptr;
  const tMultiRec* Images = nullptr;  // the document's first frame; the dialog only reads
  int FrameCount = 0;
  int CurrentFrame = 1;  // 1-based
  int CanvasWidth = 0, CanvasHeight = 0;
  std::string TextureDir, ImageDir;
  TColor32 PaperColor = 0xFFC0C0C0;
  bool UseMFStyle = false;
};

// What the dialog's controls held at OK. Indices are those of the radio groups in their order.
struct TFrameEffectsSettings {
  std::string Effect = "Blur";  // the page name
  int From = 1, To = 1, Generate = 1;
  bool ExistingOnly = false;
  int Brightness = 10, BrightnessChannel = 0;
  std::string FilterLine;  // the chosen preset's whole line; empty when there is none
  int FrameRangeAction = 1, FrameRangeDelay = 10;
  std::string MergeFile;
  int MergeDirection = 1;
  int MotionAmount = 2, MotionAngle = 45;
  int MotionKind = 1;  // 0 linear, 1 zoom, 2 radial
  int PixelizeShape = 0;
  int RippleAmplitude = 6, RippleWaveLength = 6, RipplePhase = 2;
  bool RippleReflect = false;
  int RotateMode = 0, RotateDegrees = 45;
  int ScrollDirection = 0;
  std::string ScrollText = "Place Your Text Here";
  TFont ScrollFont;
  TColor32 ScrollTextColor = 0xFFFFFFFF, ScrollBackColor = 0xFF000000;
  int ScrollStart = 0;
  bool ScrollTransparent = false;
  TColor32 LightColor = 0xFFC0C0C0;
  int LightX = 0, LightY = 0, LightWidth = 10, LightHeight = 10;
  bool Glare = false;
  int SprayAmount = 6;
  std::string TextureFile, TextureDir;
  TColor32 TintColor = 0xFFC0C0C0;
  int WaveDirection = 0, WaveLength = 6, WaveAmplitude = 6;
  int WhirlStrength = 10;
  bool WhirlCounterClockwise = false;
  int WhirlX = 0, WhirlY = 0;
  int WipeStyle = 1;  // transition style 1..122
  bool WipeReverse = false;
};

class TFrameEffectsDialog {
 public:
  virtual ~TFrameEffectsDialog() = default;
  // Shows the dialog modally; the settings after OK, nothing otherwise.
  virtual std::optional<TFrameEffectsSettings> Run(const TFrameEffectsRequest& request) = 0;
};

// The installed dialog; null when none is.
TFrameEffectsDialog* FrameEffectsDialog();
void SetFrameEffectsDialog(TFrameEffectsDialog* dialog);
