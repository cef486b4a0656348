#pragma once
// Mesa's off-screen GL and GLU, opened at the first 3D picture rather than when the program
// starts: Mesa pulls in LLVM, whose loading was most of the start-up of every program linking
// the effects library. The functions the scene calls are reached through this table, with the
// libraries' own signatures; the GL drawing calls themselves already go through each context's
// TGLApi.

#include <GL/glu.h>
#include <GL/osmesa.h>

#define TESS_SCENE3D_FUNCTIONS(X)                                                                        \
  X(OSMesaCreateContextExt)                                                                              \
  X(OSMesaDestroyContext)                                                                                \
  X(OSMesaGetCurrentContext) X(OSMesaMakeCurrent) X(OSMesaGetProcAddress) X(gluNewTess) X(gluDeleteTess) \
      X(gluTessCallback) X(gluTessProperty) X(gluTessNormal) X(gluTessBeginPolygon) X(gluTessEndPolygon) \
          X(gluTessBeginContour) X(gluTessEndContour) X(gluTessVertex)

struct TScene3DLibraries {
#define TESS_SCENE3D_MEMBER(name) decltype(&::name) name = nullptr;
  TESS_SCENE3D_FUNCTIONS(TESS_SCENE3D_MEMBER)
#undef TESS_SCENE3D_MEMBER
};

// The libraries, opened on the first call; raises Exception naming the library when one cannot
// be opened or lacks a function (and tries again at the next call). Safe from several threads.
const TScene3DLibraries& Scene3DLibraries();
// Whether an earlier call opened them (nothing is opened by asking).
bool Scene3DLibrariesLoaded();
