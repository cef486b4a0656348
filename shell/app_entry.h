#pragma once
// The editor's entry: one running copy per user, the maintenance switches, then the main
// window and the message loop.

#include <functional>
#include <string>
#include <vector>

class TMainForm;

// The whole program; returns the process's exit code. installCommands puts the document
// commands into the main window right after it is made, before it opens any file.
int RunTessarine(int argc, char** argv, const std::function<void(TMainForm&)>& installCommands = {});

// "/r": erases the settings section with its subkeys and says so.
void ResetSettingsSwitch();
// Shows text in the platform's plain message box (on the standard error stream when there is
// no screen to show it on).
void PlainStartMessage(const std::string& text);
