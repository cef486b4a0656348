/*
 * Keeps one program-wide pointer to the installed 3D creator, null until set; replacing it deletes
 * nothing.
 */
#include "editor/tools/object3d_creator.h"

namespace {
T3dObjectCreator* installed = nullptr;
}  // namespace

T3dObjectCreator* Object3dCreator() { return installed; }
void SetObject3dCreator(T3dObjectCreator* creator) { installed = creator; }

const char* const kNo3dSceneDialog = "The 3D scene dialog is missing from this version: no 3D object was made.";
