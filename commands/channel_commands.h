#pragma once
// Image > Separate Color Channels: the current picture split into one new document window per
// channel (red, green and blue in colour or grey; the cyan, magenta, yellow and black plates;
// hue, saturation and value). The source document is not changed. The combine items do nothing.

#include <string>
#include <vector>

#include "paint/bitmap32.h"

class TChildForm;
class TDocumentCommands;
class TMainForm;

enum class ChannelSplit { RgbColor, RgbGray, Cmyk, Hsv };

// One window of a separation: its caption suffix and its opaque 24-bit picture.
struct ChannelPicture {
  std::string Suffix;
  TBitmap32 Picture;
};

// The channels of `picture` in the order their windows open.
std::vector<ChannelPicture> SeparateChannels(const TBitmap32& picture, ChannelSplit split);

// Opens the windows for the active document; the last one made is active. Each holds its
// picture as an image of its own, labelled with the source's depth. The windows made.
std::vector<TChildForm*> SeparateIntoWindows(TMainForm& form, TDocumentCommands& commands, ChannelSplit split);

void InstallChannelCommands(TMainForm& form, TDocumentCommands& commands);
