#pragma once
// The text a second start hands to the running copy, and the command-line arguments of the
// first start. Pure rules, kept apart from the socket and the window so they can be tested.

#include <string>
#include <vector>

// The application title a running copy is known by and the help file it names.
inline constexpr const char* kAppTitle = "Tessarine ";
inline constexpr const char* kAppHelpFile = "TESSARINE7.chm";

// The largest hand-over text, as the receiving buffer held it (255 characters and a zero).
inline constexpr size_t kHandOverTextLimit = 255;

// Arguments 1..N of argv (argv[0] is the program's own path), each followed by "|", in order;
// an argument equal to the one before it (argument 1 is compared with argv[0]) is left out.
// A "|" inside a name is followed by a NUL ("a|b" travels as "a|\0b|"), since no name holds one.
// The text is cut into several hand-over texts of at most kHandOverTextLimit characters,
// never inside a name; a single name longer than the limit travels alone and whole.
// No arguments give no text at all.
std::vector<std::string> BuildHandOverTexts(const std::vector<std::string>& argv);

// The names a received hand-over text asks to open, in order: each ends at a "|" that no NUL
// follows; a "|" and NUL is a "|" of the name. A text that begins with "tessarine" (lower case) is
// not a file list and gives nothing; text after the last separator is dropped. Names keep their case: file names on
// this system are case-sensitive.
std::vector<std::string> SplitHandOverText(const std::string& text);

// The lines of a WWW_OpenURL execute request, first to last, unchanged; empty lines dropped.
std::vector<std::string> SplitOpenUrlMacro(const std::string& macro);

// Cut a received hand-over text or execute request after its first maxNames names (as the
// two splitters above count them), so what another process sends cannot make the editor try
// to open without end. Return the number of names kept; the text is left whole when it holds
// no more than maxNames.
size_t CutHandOverText(std::string& text, size_t maxNames);
size_t CutOpenUrlMacro(std::string& macro, size_t maxNames);

// A relative argument made absolute against the sender's working folder, so the running copy
// (which has a working folder of its own) finds the same file. Empty or absolute arguments
// are returned unchanged.
std::string AbsoluteArgument(const std::string& argument, const std::string& workingFolder);

// A command-line file argument with its optional icon number: "a.icl,3" opens icon 3 of
// a.icl. When the argument holds a comma, a trailing double quote is dropped, the text after
// the first comma is the icon number and the argument is cut at that comma; when that text
// is not a number the argument stays whole and no number is given (iconIndex -1).
struct FileArgument {
  std::string fileName;
  int iconIndex = -1;
};
FileArgument ParseFileArgument(const std::string& argument);

// The maintenance switch of a first start, from its first argument (exact comparison).
enum class StartSwitch { None, ResetSettings, Help, Bail, Trace };
StartSwitch StartSwitchOf(const std::vector<std::string>& argv);
