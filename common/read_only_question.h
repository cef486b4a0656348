#pragma once
// The question every save asks before it replaces a file nobody may write.

#include <string>

// True when file may be replaced: it is missing or writable, or it was read-only and the user
// agreed to lift that (then it is made writable for its owner). Read-only means no write bit
// at all, as the old read-only attribute; write access is not asked of the system, which
// grants it to the super-user whatever the mode says.
bool ResolveReadOnly(const std::string& file);
