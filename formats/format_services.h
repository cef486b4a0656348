#pragma once
// What the icon codecs need from the layers above them: the program-wide palette, the paper
// colour of the main window and one question to the user. The codecs are plain C++ so the
// viewer, the fuzzers and the test tools can use them; the editor implements this interface
// over its real palette and settings, everything else uses TStandaloneFormatServices.

#include <string>

#include "platform/palette.h"
#include "platform/pixels.h"

class TFormatServices {
 public:
  virtual ~TFormatServices() = default;

  // The program-wide palette. Readers leave the colour table of the image they decoded in it.
  virtual LogPalette& AppPalette() = 0;
  // Deletes the program-wide palette and creates it again from the display's system palette
  // with 16 or 256 entries.
  virtual void CreateSystemPalette(int entries) = 0;
  // A fresh 256-entry palette from the system palette, for a new image.
  virtual LogPalette SystemPalette() const = 0;
  virtual void RealizeAppPalette() = 0;
  // Built-in tables: the 16 standard colours (followed by zeros) and the working default of
  // new images.
  virtual const LogPalette& Default16Palette() const = 0;
  virtual const LogPalette& Default256Palette() const = 0;

  // Colour of transparent pixels (its alpha is replaced by 0 where it is used).
  virtual TColor32 PaperColor() const = 0;

  // A yes/no question (the duplicate-resolution warning of a new image).
  virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
};

// A complete stand-alone implementation: its own palette, white paper, questions answered by a
// preset reply. Used by tools, fuzzers and tests, and as the viewer's services.
class TStandaloneFormatServices : public TFormatServices {
 public:
  TStandaloneFormatServices();

  LogPalette& AppPalette() override { return appPalette_; }
  void CreateSystemPalette(int entries) override;
  LogPalette SystemPalette() const override;
  void RealizeAppPalette() override { ++RealizeCount; }
  const LogPalette& Default16Palette() const override { return default16_; }
  const LogPalette& Default256Palette() const override { return default256_; }
  TColor32 PaperColor() const override { return Paper; }
  bool AskYesNo(const std::string& caption, const std::string& text) override;

  TColor32 Paper = 0xFFFFFFFF;
  bool Answer = false;       // reply to every question
  std::string LastQuestion;  // caption and text of the last question, joined by "|"
  int QuestionCount = 0;
  int RealizeCount = 0;

 private:
  LogPalette appPalette_;
  LogPalette default16_;
  LogPalette default256_;
};

// The standard 16 colours in their usual order (black, maroon, ... white).
LogPalette StandardPalette16();
// A 256-entry table: the 16 standard colours, a 6 x 6 x 6 colour cube and a grey ramp, white
// last.
LogPalette StandardPalette256();
