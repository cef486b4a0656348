/*
 * Runs a group conversion from command-line words and reports the outcome as text and an exit
 * code. ParseChoices turns the leading key=value words, TYPE and DEST into a
 * GroupConversionChoices and strips them from the list, so what remains is the source files. Pick
 * and Number check single values and throw UsageError, which RunConvertCommand turns into one line
 * on standard error. Questions raised during the conversion are answered by a ScriptedMessages
 * that is set up before ConvertGroup is called.
 */
#include "tests/tools/convert_command.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "browse/browser_settings.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "publish/group_conversion.h"
#include "shell/settings.h"

namespace {

class UsageError {
 public:
  explicit UsageError(std::string text) : text(std::move(text)) {}
  std::string text;
};

// T has to be named at the call, since a braced list gives the compiler nothing to deduce it from.
// The match is exact and case-sensitive, so "BMP" is refused.
template <typename T>
T Pick(const std::map<std::string, T>& table, const std::string& key, const std::string& value) {
  auto it = table.find(value);
  if (it == table.end()) throw UsageError("bad value for " + key + ": " + value);
  return it->second;
}

// Accepts text only when stoi consumed all of it: "12abc" stops at 2 of 5 characters and is
// refused. Empty, non-numeric and overflowing text makes stoi throw, which sets used to 0 and ends
// in the same UsageError.
int Number(const std::string& key, const std::string& text, int low, int high) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (...) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < low || value > high)
    throw UsageError("bad value for " + key + ": " + text);
  return value;
}

GroupConversionChoices ParseChoices(std::vector<std::string>& args, int& replaceAnswer, int& stopAfter) {
  GroupConversionChoices c;
  c.nameCase = -1;
  size_t i = 0;
  // The first word without "=" ends the options, so a file name containing "=" is left alone once
  // TYPE has been given.
  for (; i < args.size() && args[i].find('=') != std::string::npos; ++i) {
    const std::string key = args[i].substr(0, args[i].find('='));
    const std::string value = args[i].substr(key.size() + 1);
    if (key == "colors") {
      c.colors = Pick<ConvertColors>({{"2", ConvertColors::Two},
                                      {"16", ConvertColors::Sixteen},
                                      {"16win", ConvertColors::SixteenWindows},
                                      {"256", ConvertColors::TwoFiftySix},
                                      {"24", ConvertColors::TrueColor}},
                                     key, value);
    } else if (key == "dither") {
      c.dither = Pick<DitherMethod>({{"none", DitherMethod::None},
                                     {"bayer", DitherMethod::Bayer},
                                     {"burkes", DitherMethod::Burkes},
                                     {"floyd", DitherMethod::FloydSteinberg}},
                                    key, value);
    } else if (key == "size") {
      const size_t x = value.find('x');
      // "48" has no x, so substr takes the whole text and both sides become 48; "32x16" gives 32
      // and 16. "32x" is refused because its second half is empty.
      c.iconWidth = Number(key, value.substr(0, x), 1, 256);
      c.iconHeight = x == std::string::npos ? c.iconWidth : Number(key, value.substr(x + 1), 1, 256);
    } else if (key == "first-palette") {
      c.firstPalette = Number(key, value, 0, 1) == 1;
    } else if (key == "case") {
      c.nameCase = Pick<int>({{"lower", 0}, {"upper", 1}, {"capitalized", 2}}, key, value);
    } else if (key == "replace") {
      replaceAnswer = Pick<int>({{"no", mrNo}, {"yes", mrYes}}, key, value);
    } else if (key == "stop-after") {
      stopAfter = Number(key, value, 0, 1 << 30);
    } else {
      throw UsageError("unknown key: " + key);
    }
  }
  if (args.size() < i + 2) throw UsageError("usage: --convert [key=value...] TYPE DEST FILE...");
  c.type = Pick<ConvertType>({{"bmp", ConvertType::Bmp},
                              {"gif", ConvertType::Gif},
                              {"jpg", ConvertType::Jpg},
                              {"pcx", ConvertType::Pcx},
                              {"png", ConvertType::Png},
                              {"tif", ConvertType::Tif},
                              {"ico", ConvertType::Ico}},
                             "TYPE", args[i]);
  c.destination = args[i + 1];
  c.refuseUnmadeDestination = true;
  args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  // Still -1 when no case= was given; only then is the stored setting read.
  if (c.nameCase < 0) c.nameCase = ReadFileNameCase();
  // The paper colour and the JPEG quality are the user's settings, as the dialog takes them
  // from the main window.
  MainSettings settings;
  ReadMainSettings(RegIniFile(kCompanyKey), settings);
  c.paperColor = settings.PaperColor;
  c.jpegQuality = settings.JPegQuality;
  return c;
}

}  // namespace

// argv must start with the first word after --convert, as a program name here would be parsed as
// an option or TYPE.
int RunConvertCommand(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  int replaceAnswer = mrNo;
  // -1 stands for no stop-after key; Number admits nothing below 0 for it, so a given value cannot
  // collide.
  int stopAfter = -1;
  GroupConversionChoices choices;
  try {
    choices = ParseChoices(args, replaceAnswer, stopAfter);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "tess-roundtrip: %s\n", e.text.c_str());
    return 1;
  }
  ScriptedMessages messages;
  messages.defaultAnswer = replaceAnswer;
  messages.cancelAfterSteps = stopAfter;
  const GroupConversionReport report = ConvertGroup(args, choices, messages);
  if (report.destinationRefused) {
    std::fprintf(stderr, "tess-roundtrip: cannot create the destination folder %s\n", report.destination.c_str());
    return 1;
  }
  for (const GroupConversionEntry& e : report.entries) std::printf("%s\n", ConversionResultLine(e, false).c_str());
  std::printf("%s\n", report.Summary().c_str());
  return report.AllConverted() ? 0 : 1;
}
