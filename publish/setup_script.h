#pragma once
// Pieces of the setup-script language that need no compiler state: line readers, the error
// type, version pairs, colours and the parameter-list syntax of the entry sections.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "formats/setup_records.h"
#include "platform/errors.h"

// A compile error; LineNumber is the script line it belongs to, 0 when none.
class ESetupCompilerError : public Exception {
 public:
  ESetupCompilerError(const std::string& message, int lineNumber) : Exception(message), LineNumber(lineNumber) {}
  int LineNumber;
};

inline constexpr size_t kMaxScriptLine = 4095;

// Gives the next line of a script: 0 a line was placed in `line`, 1 no more lines, 2 the line
// has 4096 characters or more. `reset` is true on the first call of each walk.
enum TScriptLineResult : uint8_t { slLine = 0, slEnd = 1, slTooLong = 2 };
using TScriptLineReader = std::function<uint8_t(bool reset, std::string& line)>;

// A reader over lines held in memory (each line without its end).
TScriptLineReader MakeLinesReader(std::vector<std::string> lines);
// A reader over a text file's bytes: lines end with LF or CRLF; at most 4096 characters of a
// line are kept and the rest skipped.
TScriptLineReader MakeTextFileReader(std::shared_ptr<std::istream> stream);
// A reader over a script file's lines. Only a plain file of at most kMaxScriptFile bytes is
// read (a FIFO or a device is refused without waiting on it); raises EInOutError naming it.
inline constexpr uint64_t kMaxScriptFile = 64u << 20;
TScriptLineReader MakeScriptFileReader(const std::string& path);
// Splits text into lines as the file reader would.
std::vector<std::string> SplitScriptLines(const std::string& text);

// "major" or "major.minor" pairs separated by a comma; false when unparsable.
bool ParseVersionPair(const std::string& text, TSetupVersionPair& pair);
// A version word as "4.0", "4.1" or "4.01".
std::string FormatVersionWord(uint16_t word);
// The advice appended to errors about constants and flags that need newer systems.
std::string MinVersionAdvice(uint16_t win, uint16_t nt);
// True when either word of the pair is not 0 and below 4.0.
bool AllowsPre4Versions(TSetupVersionPair pair);

// Removes every double quote at the start and at the end.
std::string StripQuotes(const std::string& text);
// Trims characters up to and including the blank at both ends.
std::string TrimBlanks(const std::string& text);
bool SameText(const std::string& a, const std::string& b);

// A colour as the script writes it: "cl" and a colour name, "$" and hexadecimal digits, or a
// decimal number. The value keeps red in the low byte. False when unparsable.
bool ParseColourText(const std::string& text, uint32_t& colour);
// The colour names known after "cl", in lookup order.
const std::vector<std::pair<std::string, uint32_t>>& SetupColourNames();

// One parameter of an entry line as parsed.
struct TBreakStringRec {
  std::string ParamName;
  std::string ParamData;
};
inline constexpr int kMaxParameters = 16;

// Splits an entry line into named parameters. Raises the message of the failure (without
// line number) as std::invalid_argument; the compiler words it as a line error.
std::vector<TBreakStringRec> ParseParameterList(const std::string& line);
