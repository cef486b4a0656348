#pragma once
// The pattern and brush folders: the pictures they list and the copies "Add" puts there.

#include <functional>
#include <string>
#include <vector>

// Every "*.bmp" entry of the folder (any case), as full paths in the order the file system
// gives them; none when the folder is missing.
std::vector<std::string> FolderBitmaps(const std::string& folder);

// Copies each chosen file that exists into the folder (made first when missing) under its own
// name and returns the paths there to list. A file of that name already in the folder is not
// overwritten but listed; a path already in `listed` is not listed again. A copy that cannot
// be written is reported under `caption` and lists nothing.
std::vector<std::string> AddCopiesToFolder(const std::vector<std::string>& chosen, const std::string& folder,
                                           const std::vector<std::string>& listed, const std::string& caption);

// Runs a window's handler for a signal: a failure (a picture that cannot be read, a folder
// that cannot be listed) is shown through the application's error report instead of being
// thrown through the window system.
void RunReported(const std::function<void()>& handler);
