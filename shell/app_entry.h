#pragma once
// The editor's entry: one running copy per user, the maintenance switches, then the main
// window and the message loop.

#include <functional>
#include <string>
#include <vector>

class TMainForm;
struct HandOverRequest;

// The whole program; returns the process's exit code. installCommands puts the document
// commands into the main window right after it is made, before it opens any file.
int RunTessarine(int argc, char** argv, const std::function<void(TMainForm&)>& installCommands = {});

// What the running copy does with a request a later start handed over: opens the names
// (reporting each that fails), or comes to the front.
void ReceiveHandOver(TMainForm& form, const HandOverRequest& request);

// "/r": erases the settings section with its subkeys and says so.
void ResetSettingsSwitch();
// Shows text in the platform's plain message box (on the standard error stream when there is
// no screen to show it on).
void PlainStartMessage(const std::string& text);
