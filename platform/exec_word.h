#pragma once
// Quoting one word of a desktop entry's Exec line. It lives here, below the shell, because
// the installer's runtime writes desktop entries too and links nothing of the editor.

#include <string>

// One word of an Exec line: bare when it holds nothing the format reserves, otherwise in
// double quotes with '"', '`', '$' and '\' escaped. A '%' is always doubled, so a name
// never turns into a field code.
std::string QuoteExecWord(const std::string& word);
