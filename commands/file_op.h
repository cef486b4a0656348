#pragma once
// The one routine through which the program moves, copies, deletes and renames files.
// source and destination are lists of names separated by '\0' (a trailing '\0' is allowed);
// a destination that is an existing folder receives the files under their own names.

#include <string>

enum TFileOperation : int { foMove = 1, foCopy = 2, foDelete = 3, foRename = 4 };

// True when every file was handled. On any failure the user is told what went wrong (under
// the operation's title) and the result is false, so callers never take a failed copy for a
// done one.
bool FileOp(const std::string& source, const std::string& destination, int operation, bool moveTitle = false);
