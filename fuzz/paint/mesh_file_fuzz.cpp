// Mesh files arrive from the program folder as any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "paint/mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MeshData mesh;
  try {
    const std::string failure = ParseMesh(std::string(reinterpret_cast<const char*>(data), size), mesh);
    // An empty failure text and the loaded flag must agree, whichever way the parse ends.
    if (failure.empty() != mesh.loaded) __builtin_trap();
    if (mesh.loaded) {
      TBitmap32 b(17, 13);
      DrawCells(mesh, b);
    }
  } catch (const EMeshConvertError&) {
    // A conversion error must not leave the mesh marked as loaded, since callers draw on that
    // flag.
    if (mesh.loaded) __builtin_trap();
  }
  return 0;
}
