#pragma once
// The editor's entry: one running copy per user, the maintenance switches, then the main
// window and the message loop.

#include <string>
#include <vector>

// The whole program; returns the process's exit code.
int RunTessarine(int argc, char** argv);

// "/r": erases the settings section with its subkeys and says so.
void ResetSettingsSwitch();
// Shows text in the platform's plain message box (on the standard error stream when there is
// no screen to show it on).
void PlainMessageBox(const std::string& text);
