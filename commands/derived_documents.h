#pragma once
// New document windows made from an existing document or picture: a copy of a document window
// ("New Icon Window" of the strip's send command, Image > Duplicate), a picture divided into
// the frames of an animation (File > Open Icon as Animation) and the file choice of File > New
// animation from image. The copying and dividing are plain functions on the model.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/document.h"

class TChildForm;
class TDocumentCommands;
class TMainForm;

// ---- The model.

// Copies `source`'s images into the empty `target`: all of them, or only the current one
// (whose pixels are `canvas`, the source's working copy). Every record field is copied but the
// icon-group index; palettes, kind and hot spot follow, and a copy of one image is an icon.
void CopyDocumentImages(const Document& source, const TBitmap32& canvas, Document& target, bool all);

// The frame count kept within 1 and the picture's width (a zero-width picture gives 1).
int FrameCountFor(int requested, int pictureWidth);
// The picture cut into `frames` opaque strips of width (width div frames), full height, from
// the left; columns past the last strip belong to none.
std::vector<TBitmap32> DivideIntoStrips(const TBitmap32& picture, int frames);

// ---- The windows.

// What the frame-count dialog is told, and what it answers: the frame count on OK, nothing
// on Cancel (which divides into 2, as the dialog starts).
struct FrameCountRequest {
  int PictureWidth = 0;
  int PictureHeight = 0;
};
using FrameCountAsker = std::function<std::optional<int>(const FrameCountRequest&)>;

// "New Icon Window": asks whether to copy every image when there is more than one, then opens
// the copy as a new modified untitled window. Null when nothing was made.
TChildForm* duplicateicon(TMainForm& form, TDocumentCommands& commands, TChildForm& source);
// Image > Duplicate: a new window holding the active window's picture as its one image.
TChildForm* Duplicate1Click(TMainForm& form, TDocumentCommands& commands);
// Open Icon as Animation once the file is chosen: the picture divided into the frames of a new
// animation window. The progress window closes and the main window is enabled again however
// the division ends; errors are shown. Null when nothing was made.
TChildForm* DivideImageIntoWindow(TMainForm& form, TDocumentCommands& commands, const std::string& file,
                                  const FrameCountAsker& ask);

// Installs Duplicate, New animation from image and the strip's "New Icon Window".
void InstallDerivedDocumentCommands(TMainForm& form, TDocumentCommands& commands);
// Installs Open Icon as Animation with the frame-count dialog; the item waits for it.
void InstallFrameCountAsker(TMainForm& form, TDocumentCommands& commands, FrameCountAsker ask);
