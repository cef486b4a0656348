#include "effects/scene3d_libraries.h"

#include "platform/errors.h"
#include "platform/shared_library.h"

namespace {

// The names their packages install; both interface numbers have stayed put for many years.
constexpr const char* kMesaName = "libOSMesa.so.8";
constexpr const char* kGluName = "libGLU.so.1";

constinit TLoadOnce<TScene3DLibraries> scene3dTable;

TScene3DLibraries Open() {
  try {
    // Opened with local binding: the desktop's GL (behind Qt's widget) exports the same gl*
    // names, and neither may take over the other's.
    TSharedLibraries libraries;
    libraries.Open({kMesaName});
    libraries.Open({kGluName});
    TScene3DLibraries api;
#define TESS_SCENE3D_FIND(name) libraries.Find(api.name, #name);
    TESS_SCENE3D_FUNCTIONS(TESS_SCENE3D_FIND)
#undef TESS_SCENE3D_FIND
    return api;
  } catch (const ESharedLibrary& e) {
    if (e.What == ESharedLibrary::CannotOpen)
      throw Exception("the 3D library " + e.Name + " cannot be opened" + e.ReasonInBrackets());
    throw Exception("the 3D libraries lack " + e.Name);
  }
}

}  // namespace

const TScene3DLibraries& Scene3DLibraries() { return scene3dTable.Get(Open); }

bool Scene3DLibrariesLoaded() { return scene3dTable.Loaded(); }
