#pragma once
// The 3D Object tool's release hands the document to the 3D scene dialog through this small
// interface; the dialog's own code installs itself here. Until one is installed the tool says
// so in the status line and leaves no layer.

#include <string>

#include "paint/bitmap32.h"

class T3dObjectCreator {
 public:
  virtual ~T3dObjectCreator() = default;
  // Runs the scene dialog over `canvas` with `drawColor` as the colour of the stroke's
  // button. On OK fills `picture` with the rendering at the canvas's size (colours, coverage
  // as alpha) and answers true; Cancel answers false. A failure raises an Exception.
  virtual bool CreateObject(const TBitmap32& canvas, TColor32 drawColor, TBitmap32& picture) = 0;
};

// The installed creator, or null while the scene dialog is missing.
T3dObjectCreator* Object3dCreator();
void SetObject3dCreator(T3dObjectCreator* creator);

// The status text of a 3D Object release with no creator installed.
extern const char* const kNo3dSceneDialog;
