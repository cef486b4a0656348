// Writes the libraries the program ships beside itself: the interface cursors
// (interface.cul) and the starter clip art (Tessarine.Icl). Run by the build.
#include <cstdio>
#include <exception>
#include <string>

#include "browse/program_artwork.h"
#include "platform/binary_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tess-artwork CURSOR-LIBRARY CLIPART-LIBRARY\n");
    return 2;
  }
  try {
    const std::vector<uint8_t> cursors = BuildArtworkLibrary(InterfaceCursorPictures(), true);
    WriteFileAtomically(argv[1], cursors.data(), cursors.size());
    const std::vector<uint8_t> clipart = BuildArtworkLibrary(StarterClipartPictures(), false);
    WriteFileAtomically(argv[2], clipart.data(), clipart.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tess-artwork: %s\n", e.what());
    return 1;
  }
  return 0;
}
