#pragma once
// Animated cursors: RIFF files of form "ACON" holding an optional INFO list (title, author),
// the animation header "anih", display times "rate", a step sequence "seq " and the frames, one
// icon chunk each, in a "fram" list. A document holds one record per animation step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/ico_format.h"
#include "formats/image_list.h"

// Steps of one animation; the renumbering of the image list needs fewer than 6000.
inline constexpr int kMaxAnimationSteps = 5999;

// Reads an animated cursor into the document (which becomes an animation). Bad data is
// reported in the result; the steps read before it stay. I/O failures raise EInOutError.
TIconReadResult LoadAniFile(TImageDocument& doc, const std::string& fileName);
TIconReadResult LoadAniData(TImageDocument& doc, const uint8_t* data, size_t size, const std::string& fileName);

// Writes every image of the document as one frame, with its Delay as the step's rate and the
// document's AnimTitle and AnimAuthor in an INFO list. WriteAniFile replaces the file
// atomically and clears Modified.
std::vector<uint8_t> EncodeAniFile(TImageDocument& doc);
void WriteAniFile(TImageDocument& doc, const std::string& fileName);

// Length stored for an INFO text of L characters: the text and at least one zero byte, rounded
// to an even count.
uint32_t AniTextLength(size_t textLength);
