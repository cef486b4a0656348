/*
 * Forwards the codecs' requests to program-wide functions. The leading :: matters, since a bare
 * name would find the member of that name instead.
 */
#include "commands/program_format_services.h"

#include "common/app_palette.h"
#include "common/message_boxes.h"

TProgramFormatServices::TProgramFormatServices(std::function<TColor32()> paperColor)
    : paperColor_(std::move(paperColor)) {}

LogPalette& TProgramFormatServices::AppPalette() {
  PaletteHandle& palette = ::AppPalette();
  // Readers write into the palette; one that was never started is made here.
  if (!palette) ::CreateSystemPalette(palette);
  return *palette;
}

// Up to 16 entries select the 16-colour palette; 17 and 256 alike select the other one.
void TProgramFormatServices::CreateSystemPalette(int entries) {
  if (entries <= 16) ::CreateSystemPalette16(::AppPalette());
  else ::CreateSystemPalette(::AppPalette());
}

LogPalette TProgramFormatServices::SystemPalette() const {
  // A local handle leaves the program-wide palette alone, and the copy taken below outlives it.
  PaletteHandle palette;
  ::CreateSystemPalette(palette);
  LogPalette result = *palette;
  result.count = 256;
  return result;
}

void TProgramFormatServices::RealizeAppPalette() { ::RealizeAppPalette(); }

const LogPalette& TProgramFormatServices::Default16Palette() const {
  // The count is 256 here too, not 16. The member is refilled on each call, and the returned
  // reference is good as long as this object lives.
  default16_.count = 256;
  default16_.entries = ::Default16Palette();
  return default16_;
}

const LogPalette& TProgramFormatServices::Default256Palette() const {
  default256_.count = 256;
  default256_.entries = ::Default256Palette();
  return default256_;
}

TColor32 TProgramFormatServices::PaperColor() const { return paperColor_ ? paperColor_() : 0xFFFFFFFFu; }

bool TProgramFormatServices::AskYesNo(const std::string& caption, const std::string& text) {
  return ::AskYesNo(caption, text);
}
