#pragma once
// The colour bar beside the tool box: the mouse picture with the two drawing colours, the
// sixteen quick colours, the transparent and inverted pseudo-colours, the recent colours, the
// palette button, and below them the 256-cell palette grid or the true-colour spectrum. It
// always works on the active document window, reached through ColorBarHost, which the command
// layer installs; without one (or without a document) the handlers do nothing.

#include <QObject>
#include <QPoint>
#include <array>
#include <optional>
#include <string>

#include "paint/bitmap32.h"
#include "shell/color_bar_model.h"

class QComboBox;
class QToolButton;
class QWidget;
class TMainForm;
class TMFButton;
class TOptionPanels;

class ColorBarHost {
 public:
  virtual ~ColorBarHost() = default;
  // The active MDI child is a document window.
  virtual bool HasDocument() { return false; }
  virtual int DepthIndex() { return 4; }
  virtual TColor32 PrimaryColor() { return 0xFF000000u; }
  virtual TColor32 SecondaryColor() { return 0xFFFFFFFFu; }
  virtual void SetPrimaryColor(TColor32) {}
  virtual void SetSecondaryColor(TColor32) {}
  virtual void SetActiveColor(TColor32) {}
  virtual int PaletteCell() { return 0; }
  virtual void SetPaletteCell(int) {}
  virtual TBitmap32* ActiveCanvas() { return nullptr; }
  virtual int ChannelTab() { return 0; }
  // The document's share of taking a colour: canvas transparency and paint intensity, the
  // rubber band and drawing objects in edit, floating text, stroke colour, gradient brush,
  // brush outline, the image painted with.
  virtual void CarryColor(int /*target*/, TColor32 /*value*/, int /*intensity*/) {}
  // Before a transparent (intensity 0) or inverted (1) colour: the document keeps a copy of
  // its canvas as the backdrop and paints at full transparency.
  virtual void PrepareSpecialColor(int /*intensity*/) {}
  virtual void SetPalette() {}
  virtual void SetStatus(int /*panel*/, const std::string& /*text*/) {}
  virtual void ReleaseCursorClip() {}
};

// The full colour palette drop-down. Result 5 asks for the palette editor.
class ColorPaletteDropDown {
 public:
  struct Request {
    int ImageColorCount = 256;
    bool ExtraButton = false;
    TColor32 Left = 0xFF000000u, Right = 0xFFFFFFFFu;
    int PaletteSet = 0;  // 0 all colours, 1 brown, 2 flesh tone, 3 cool
  };
  struct Answer {
    int Result = 2;
    TColor32 Left = 0xFF000000u, Right = 0xFFFFFFFFu;
    int PaletteSet = 0;
  };
  virtual ~ColorPaletteDropDown() = default;
  virtual Answer Popup(QPoint at, const Request& request) = 0;
};

class TColorBar : public QObject {
  Q_OBJECT
 public:
  TColorBar(TMainForm& form, TOptionPanels& panels);
  ~TColorBar() override;

  void SetHost(ColorBarHost* host) { host_ = host ? host : &plainHost_; }
  // Without a drop-down the palette button stays disabled.
  void SetPaletteDropDown(ColorPaletteDropDown* dropDown);

  void UpdateColorBar();
  void SetCurrentColor(int target, TColor32 value);

  // Handlers.
  void NeoBtn8MouseUp(int button, Qt::MouseButton mouse);
  void Image5Click();
  void TransBtnMouseUp(Qt::MouseButton mouse);
  void InvBtnMouseUp(Qt::MouseButton mouse);
  void ComboBox2Change(int index);
  void PaintBox2MouseUp(Qt::MouseButton mouse, int x, int y);
  void PaintBox2MouseMove(int x, int y);
  void Image1MouseUp(Qt::MouseButton mouse, int x, int y);
  void Image1MouseMove(int x, int y);
  void SpeedButton1Click();

  // Components.
  QWidget* Image5 = nullptr;
  TBitmap32 Image5Bitmap;
  std::array<TMFButton*, 16> NeoBtns{};  // in the order of QuickColors()
  TMFButton* NeoBtn(const std::string& name) const;
  TMFButton* TransBtn = nullptr;
  TMFButton* InvBtn = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QWidget* MFPanel2 = nullptr;
  TColor32 MFPanel2Color = 0xFF000000u;
  QWidget* PaintBox2 = nullptr;
  QWidget* Image1 = nullptr;
  TBitmap32 Image1Bitmap;
  int Image1Tag = 0;  // the selected grid cell

  // The recent-colours items are repainted from RecentColors.
  void RefreshRecentItems();
  TColor32 QuickColorShown(int button) const { return quickShown_[size_t(button)]; }

 private:
  void PaintMouseButton(int target, TColor32 value);
  void PaintFillPreview();
  void TakeColor(Qt::MouseButton mouse, TColor32 color);
  void SpecialColorUp(bool inverted, Qt::MouseButton mouse);
  TMainForm& form_;
  TOptionPanels& panels_;
  ColorBarHost plainHost_;
  ColorBarHost* host_ = &plainHost_;
  ColorPaletteDropDown* dropDown_ = nullptr;
  std::array<TColor32, 16> quickShown_{};
};

// The spectrum picture's artwork: hues down the picture, from white on the left through the
// full colour to black on the right.
void DrawSpectrum(TBitmap32& bitmap);
