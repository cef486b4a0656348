#pragma once
// The frame effects of an animation document: one frame turned into a run of generated frames,
// an effect applied to a run of existing frames, or a frame range edited. The document window
// asks the settings dialog (frame_effects_dialog.h) and hands its answer here; everything below
// works on the document's model, so tests drive it without windows.
//
// Most effects share one frame loop: for k = 1..N either a new frame is made after the work
// frame as a copy of it (so frame k carries the operation k times) or the next existing frame
// is taken, the operation is applied on the canvas, and the frame takes the canvas back.

#include <functional>
#include <string>
#include <vector>

#include "editor/document.h"
#include "editor/frame_effects_dialog.h"
#include "paint/bitmap32.h"

// What the effects need from around the document.
struct TFrameEffectEnvironment {
  TColor32 PaperColor = 0xFFC0C0C0;
  // The main window's scratch picture: textures load into it; "Wave" leaves its result there.
  TBitmap32* Scratch = nullptr;
  // Loads a picture file (a texture); false when it cannot.
  std::function<bool(const std::string& file, TBitmap32& into)> LoadPicture;
};

// The names in the dialog's list order.
const std::vector<std::string>& FrameEffectNames();

// Where "Scroll Text" draws its text picture (tw x th) on each of n frames of w x h, starting
// at `start` across the direction of travel; direction 0 left to right, 1 right to left,
// 2 top to bottom, 3 bottom to top.
std::vector<TPoint> ScrollTextPositions(int direction, int n, int tw, int th, int w, int h, int start);

// Parses a filter preset line: a name and 27 comma-separated integers (the 5 x 5 kernel row
// by row, the divisor and the bias). False when the line does not hold them.
bool ParseFilterPreset(const std::string& line, ConvolutionKernel& kernel, int& divisor, int& bias);

// The frames the "Wipe" transition starts from.
struct TWipeSetup {
  int Step = 1;  // percent per step
  int Style = 1;
  bool Reverse = false;
  TColor32 Color = 0;
  TBitmap32 Picture;     // the current frame, opaque
  TBitmap32 Background;  // the To frame's image, or empty
};

// Runs the effect the settings name on the document (steps 2 to 5 of the operation: the N
// clamp, the modified flag, the work frame, the effect). The canvas is left to the caller to
// show the current frame again; "Wipe" only prepares (see WipeSetupOf) and adds no frame here.
// Returns false when the settings name no effect that changes anything.
bool RunFrameEffect(Document& doc, TFrameEffectsSettings settings, const TFrameEffectEnvironment& env);

// The transition's start for "Wipe" (after RunFrameEffect set the work frame).
TWipeSetup WipeSetupOf(const Document& doc, const TFrameEffectsSettings& settings, TColor32 paper);
// One step of the transition: a new frame after the work frame, holding the screen picture;
// it becomes the work frame. colorCode as the current image's depth gives it. The canvas keeps
// the current frame.
void AddTransitionFrame(Document& doc, const TBitmap32& screen, int colorCode);
