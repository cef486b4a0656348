#pragma once
// Saving a library document that holds only some icons of its library file: the document's
// images go back into the places they were read from, and every other icon of the file keeps
// its bytes. Writing the document's list alone would throw away every icon the user did not
// open.

#include <string>
#include <vector>

#include "formats/icon_library.h"

class TImageDocument;

// The document's images as library images, each encoded as a single icon on a scratch
// document. oneGroup makes them one group (an icon document saved as a library); otherwise
// consecutive images of equal UniqueId form a group.
std::vector<LibraryImage> EncodeLibraryImages(TImageDocument& doc, bool oneGroup);

// Rewrites the library file with the document's images in the places of the icon resources
// listed in placesRead (0-based, table order, ascending) and every other icon as the file
// stores it. Image k of the document takes the k-th of those places; images beyond the last
// place follow it, and places left without an image are dropped (the user deleted that
// icon). An image read from a group stays in that group. Returns the places the document's
// images hold in the file written. Raises when the file is no icon library, when one of its
// kept icons cannot be read, or when the result cannot be stored; the file is replaced only
// when complete, so it then stays as it was.
std::vector<int> WriteLibraryImagesBack(TImageDocument& doc, const std::string& file,
                                        const std::vector<int>& placesRead);
