#pragma once
// What the tool box's buttons do to the documents: the click on a tool (committing the active
// document's floating work and, for the text tool, starting to type), the release that hands
// the tool and its variant to every document with each tool's own set-up, and a chosen
// variant reaching every document.

#include <string>
#include <vector>

#include "paint/bitmap32.h"

class TChildForm;
class TDocumentCommands;
class TMainForm;

void InstallToolBoxHandlers(TMainForm& form, TDocumentCommands& commands);

// The document windows from the one longest unvisited to the active one: the order in which a
// tool change visits them.
std::vector<TChildForm*> DocumentsLastToFirst(TMainForm& form);

// The eraser paints only where its tip is lit: every coloured tip pixel becomes transparent
// white, black stays.
void WhitenEraserTip(TBitmap32& tip);
// The picture the channel eraser restores from: 0 the grey intensity of the canvas (alpha
// kept), 1..10 the colour separations 16..25 of a 24-bit copy of it. Other indices give the
// grey picture.
TBitmap32 ChannelSourcePicture(const TBitmap32& canvas, int channel);
// The current brush kept in step with the brush exchange file: a file that exists is read and
// stretched to 100 x 100 into brush; otherwise brush is written to it. Throws when the file
// cannot be read or written. An empty name does nothing.
void SyncBrushExchangeFile(TBitmap32& brush, const std::string& file);
