#pragma once
// The skinned picture dialogs as the program's plain open and save choosers: the open dialog
// previews a file's images as tiles, and the tiles picked say which images to open.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "commands/file_choosers.h"

// Runs a chooser window modally and gives its result; empty: exec().
using ChooserWindowRunner = std::function<int(QDialog&)>;

// The full paths chosen (empty when cancelled); the tiles picked go to request.ImageIndices.
std::vector<std::string> ChooseFilesToOpenSkinned(const FileChooserRequest& request, const ChooserWindowRunner& run);
// The name typed or picked; empty when cancelled.
TSaveChoice ChooseFileToSaveSkinned(const FileChooserRequest& request, const ChooserWindowRunner& run);
