#pragma once
// The Image menu's size commands (Enlarge Canvas, Resize, Resample, Magnify Canvas) on the
// active document window, each asking the canvas size dialog, and the same dialog set up to
// ask how many frames File > Open Icon as Animation divides a picture into.

#include "commands/derived_documents.h"

class TEnlargeForm;
class TDocumentCommands;
class TMainForm;
class QWidget;

// Each does nothing without an active document window or when the dialog is cancelled.
void EnlargeCanvas1Click(TDocumentCommands& commands);
void Resize1Click(TDocumentCommands& commands);
void Resample1Click(TDocumentCommands& commands);
void MagnifyCanvas1Click(TDocumentCommands& commands);

// Installs the four commands.
void InstallCanvasSizeCommands(TMainForm& form, TDocumentCommands& commands);

// The canvas size dialog as the frame-count question: size and option controls hidden, the
// picture's size told, the frame count box where the method list sits, starting at 2.
void SetUpFrameCountForm(TEnlargeForm& form, const FrameCountRequest& request);
// Asks through that dialog: the count on OK, nothing on Cancel.
FrameCountAsker EnlargeFormFrameCountAsker(QWidget* parent);
// Installs Open Icon as Animation with that question.
void InstallOpenIconAsAnimation(TMainForm& form, TDocumentCommands& commands);
