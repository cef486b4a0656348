/*
 * Every '%' is doubled before quoting is decided: a%b becomes a%%b and stays bare, while "a b"
 * gains quotes.
 */
#include "platform/exec_word.h"

#include <string_view>

std::string QuoteExecWord(const std::string& word) {
  static const std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string doubled;
  for (char c : word) doubled += c == '%' ? std::string("%%") : std::string(1, c);
  // An empty word needs quotes too, or it would vanish from the line.
  if (!word.empty() && doubled.find_first_of(kReserved) == std::string::npos) return doubled;
  std::string quoted = "\"";
  for (char c : doubled) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}
