/*
 * Passes requests from the tool panels and the colour bar on to the document active at the moment
 * of the call. The active window is looked up anew each time and not kept, so switching documents
 * needs no notice here. With no active document, setters aimed at it do nothing and its getters
 * give fixed defaults, such as opaque black for the primary colour.
 */
#pragma once
// The option panels' and the colour bar's view of the active document window.

#include "shell/brush_controls.h"
#include "shell/color_bar.h"
#include "shell/option_panels.h"

class TDocumentCommands;
class TMainForm;

class TToolPanelHost : public OptionPanelHost, public ColorBarHost, public BrushControlsHost {
 public:
  TToolPanelHost(TMainForm& form, TDocumentCommands& commands) : form_(form), commands_(commands) {}

  TBitmap32* ActiveCanvas() override;
  void SetStatus(int panel, const std::string& text) override;
  void ApplyIntensity(int position) override;
  void SetEffectSource(const TBitmap32& source) override;
  void CanvasRestored() override;
  void FocusDocument() override;
  void SetPalette() override;
  void ForEachCanvas(const std::function<void(TBitmap32&)>& visit) override;
  int ChannelTab() override;
  int DepthIndex() override;
  TColor32 PaperColor() override;
  void RotateImage(int degrees) override;

  bool HasDocument() override;
  TColor32 PrimaryColor() override;
  TColor32 SecondaryColor() override;
  void SetPrimaryColor(TColor32 c) override;
  void SetSecondaryColor(TColor32 c) override;
  void SetActiveColor(TColor32 c) override;
  int PaletteCell() override;
  void SetPaletteCell(int cell) override;
  // Above target 3 the intensity passed here is ignored, so PrepareSpecialColor has to set it
  // beforehand.
  void CarryColor(int target, TColor32 value, int intensity) override;
  void PrepareSpecialColor(int intensity) override;

  void ApplyLineWidth(int width) override;
  void ResetStyle() override;
  void SetHollow(bool hollow) override;
  void SetFont(const QFont& font) override;
  std::string TypedText() override;
  void SetTypedText(const std::string& text) override;

 private:
  // Both are held by reference and must outlive this host.
  TMainForm& form_;
  TDocumentCommands& commands_;
};
