#pragma once
// Installs the shadow and background dialogs behind Effects > Shadow and Effects > Background
// > Image, with the effects dialog behind their "Effects" buttons.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/decoration_commands.h"

class QWidget;
class TDocumentCommands;
class TMainForm;

// The picture files of the brush folder, the list the background dialog offers.
std::vector<std::string> BrushFolderFiles(const std::string& folder);

void InstallDecorationWindows(TMainForm& form, TDocumentCommands& commands);

// The background dialog as the main window runs it, for openers other than the Image command
// (the merge of two document windows): `background` is the picture to start with.
std::optional<BackgroundAnswer> OpenBackgroundDialog(TMainForm& form, const DecorationRequest& request,
                                                     const TBitmap32* background);
