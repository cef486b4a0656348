#pragma once
// Effects > Shadow and Effects > Background > Image: the command prepares the dialog from the
// active document's canvas, shows it, and after OK composes the canvas from the dialog's two
// layers as one undo step. The dialogs live above this layer and install themselves through
// the two openers; the composition is plain picture work that tests drive directly.

#include <functional>
#include <optional>

#include "paint/bitmap32.h"
#include "paint/geometry.h"

class TDocumentCommands;
class TMainForm;

// What a decoration dialog starts from: the canvas and the paper colour.
struct DecorationRequest {
  const TBitmap32* image = nullptr;
  TColor32 paper = 0xFFFFFFFF;
};

// One floating layer of a dialog as it stands after OK: its picture, its rectangle in view
// pixels (image pixels when the view was zoomed) and the zoom factor the layer recorded.
struct DecorationLayer {
  TBitmap32 bitmap;
  TFloatRect location{};
  int zoom = 1;
};

// The shadow dialog's answer: the shadow layer (its alpha is the silhouette), the image layer
// with its intensity, the shadow colour and where the view showed the image's corner.
struct ShadowAnswer {
  DecorationLayer shadow;
  DecorationLayer icon;
  int iconIntensity = 255;
  TColor32 color = 0xFF000000;
  float viewX = 0, viewY = 0;
};

// The background dialog's answer: the background layer (with its own alpha) and the image layer.
struct BackgroundAnswer {
  DecorationLayer background;
  DecorationLayer icon;
  int iconIntensity = 255;
  float viewX = 0, viewY = 0;
};

// Show the dialog modally; nothing when it was not closed with OK.
using ShadowDialogOpener = std::function<std::optional<ShadowAnswer>(const DecorationRequest&)>;
using BackgroundDialogOpener = std::function<std::optional<BackgroundAnswer>(const DecorationRequest&)>;

// The shadow dialog's starting mask: a 2W x 2H picture of transparent white with the image
// copied into its middle at (W div 2, H div 2).
TBitmap32 DoubleSizeShadowPicture(const TBitmap32& image);
// A W x H picture of transparent white (the background dialog's empty background).
TBitmap32 TransparentPicture(int width, int height);

// The canvas composed from the shadow dialog's answer. depth32 is a 32-bit image: there the
// shadow shows only where the image is fully transparent, and every image pixel keeps its own
// colour and alpha (scaled by the intensity), mixed with neither the shadow nor the paper; on
// other depths the image is drawn over the shadow, and a pixel left partly transparent becomes
// as it shows on the paper when at least half opaque, else transparent (such an image keeps
// only a mask).
void ComposeShadow(TBitmap32& canvas, const ShadowAnswer& answer, bool depth32, TColor32 paper);
// The canvas composed from the background dialog's answer: the background stretched to its
// rectangle (its alpha kept) and blended, the image drawn over it with its intensity.
void ComposeBackground(TBitmap32& canvas, const BackgroundAnswer& answer, TColor32 paper);

// Run the dialogs on the active document; true when the canvas changed. Without an active
// document, or after Cancel, nothing changes.
bool DoShadow(TDocumentCommands& commands, const ShadowDialogOpener& open);
bool DoBackground(TDocumentCommands& commands, const BackgroundDialogOpener& open);

// Installs "Shadow1" and "Icon1" behind the openers given.
void InstallDecorationCommands(TMainForm& form, TDocumentCommands& commands, ShadowDialogOpener shadow,
                               BackgroundDialogOpener background);
