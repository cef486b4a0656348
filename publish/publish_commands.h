#pragma once
// The main window's commands of the distribution side (Tools > Distribute Icons).

class TMainForm;
struct TSlideFormHost;

// The distribution dialog's host made from the main window's folders.
TSlideFormHost SlideFormHostOf(const TMainForm& form);
// The import window behind the hand-over of pictures (Paste as new Icon, captures, scanners)
// and on the open road of the main window's document commands.
void InstallImportWindow(TMainForm& form);
// Enables Tools > Distribute Icons and File > Print on the main window, and installs the
// import window.
void InstallPublishCommands(TMainForm& form);
