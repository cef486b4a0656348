#pragma once
// The start folder of file dialogs lives with the folders of the platform layer, where the
// main window's and the browsing windows' dialogs reach it too.
#include "platform/dialog_start_folder.h"
