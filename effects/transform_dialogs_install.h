#pragma once
// Puts the skew, rotate and perspective dialogs behind the Image menu's Rotate by Degree, Skew
// and Perspective.

class TDocumentCommands;
class TMainForm;

void InstallTransformDialogWindows(TMainForm& form, TDocumentCommands& commands);
