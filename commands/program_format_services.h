#pragma once
// The codecs' services inside the program: the program-wide palette and the question box of
// the common services; the paper colour comes from the main window's settings through the
// function given (the main window lives above this library).

#include <functional>

#include "formats/format_services.h"

class TProgramFormatServices : public TFormatServices {
 public:
  explicit TProgramFormatServices(std::function<TColor32()> paperColor);

  LogPalette& AppPalette() override;
  void CreateSystemPalette(int entries) override;
  LogPalette SystemPalette() const override;
  void RealizeAppPalette() override;
  const LogPalette& Default16Palette() const override;
  const LogPalette& Default256Palette() const override;
  TColor32 PaperColor() const override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;

 private:
  std::function<TColor32()> paperColor_;
  mutable LogPalette default16_;
  mutable LogPalette default256_;
};
