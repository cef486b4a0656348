#pragma once
// The main window's commands of the distribution side (Tools > Distribute Icons).

class TMainForm;
struct TSlideFormHost;

// The distribution dialog's host made from the main window's folders.
TSlideFormHost SlideFormHostOf(const TMainForm& form);
// Enables Tools > Distribute Icons and File > Print on the main window.
void InstallPublishCommands(TMainForm& form);
