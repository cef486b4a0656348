#pragma once
// The per-user and program folders. The Windows application-data folders of the program map
// to the XDG folders: temporary files under the cache folder, viewers under the data folder.

#include <string>

std::string HomeFolder();
std::string ConfigFolder();      // $XDG_CONFIG_HOME or ~/.config
std::string DataFolder();        // $XDG_DATA_HOME or ~/.local/share
std::string CacheFolder();       // $XDG_CACHE_HOME or ~/.cache
std::string DocumentsFolder();   // ~/Documents when it exists, else the home folder
std::string SystemTempFolder();  // $TMPDIR or /tmp

// Marrowfine/Tessarine/Temp under the cache folder: the program's temporary files.
std::string UserTempFolder();
// Marrowfine/Tessarine/Viewers under the data folder: collection executables being built.
std::string ViewersFolder();

// The running program's file and the folder it lies in.
std::string ProgramFile();
std::string ProgramFolder();

// Joins with "/" unless one side is empty or the folder already ends with it.
std::string JoinFsPath(const std::string& folder, const std::string& name);

// The same file's path without "." and ".." steps and doubled "/" (a typed "../name" joined to
// a folder), as the user should see and find it again. Links are kept as named, except where
// a ".." steps back out of a linked folder: that leads where the link points, so the path is
// resolved there. The path as given when its folder cannot be reached.
std::string TidyFilePath(const std::string& path);

// The file of that name in folder, found without regard to case (the exact spelling first):
// names the program ships are spelled differently by different settings, and Linux file
// systems tell them apart. Empty when the folder holds no such file.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);
