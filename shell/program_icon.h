#pragma once
// The program's own icon, for the title bars, the task bar and every window of the editor
// that has none of its own, and the program's name as the desktop shows it.

#include <QIcon>
#include <QImage>

// The icon drawn at size x size pixels (transparent around the picture).
QImage ProgramIconImage(int size);
// The icon at the sizes title bars and task bars ask for.
QIcon ProgramIcon();
// Gives the running application the program's name and icon, so that windows
// and message boxes without a caption or icon of their own show the program's.
void InstallProgramIdentity();
