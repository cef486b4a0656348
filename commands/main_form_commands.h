#pragma once
// Installs the document commands into the program's main window: its open and new hooks,
// the File and Edit items of the road (New, Open, Save, Save As, Close, Close All, Undo,
// Redo, Undo All, Undo On) and the tool state the document windows read.

class TMainForm;
class TDocumentCommands;

// The commands live as long as the main window (they are its child object).
TDocumentCommands& InstallDocumentCommands(TMainForm& form);
