#pragma once
// The library list for the Qt windows. Its header names a member "slots", which Qt's keyword
// macro of that name would rewrite wherever a Qt header came first; the macro is set aside
// while it is read.

#pragma push_macro("slots")
#undef slots
#include "formats/icon_library.h"
#pragma pop_macro("slots")
