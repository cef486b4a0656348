#include "formats/wpg_module.h"

#include <exception>
#include <utility>

#include "platform/shared_library.h"

namespace {

// Passes each call on to the real drawing and keeps what it raises, so that nothing is thrown
// into the parser.
class TGuardedDrawing : public TWpgDrawing {
 public:
  explicit TGuardedDrawing(TWpgDrawing& to) : to_(to) {}

  // The first exception a call raised; null when none did.
  std::exception_ptr failure;

  void StartPage(const TWpgProperties& list) override { Pass(&TWpgDrawing::StartPage, list); }
  void SetStyle(const TWpgProperties& list) override { Pass(&TWpgDrawing::SetStyle, list); }
  void DrawRectangle(const TWpgProperties& list) override { Pass(&TWpgDrawing::DrawRectangle, list); }
  void DrawEllipse(const TWpgProperties& list) override { Pass(&TWpgDrawing::DrawEllipse, list); }
  void DrawPolyline(const TWpgProperties& list) override { Pass(&TWpgDrawing::DrawPolyline, list); }
  void DrawPolygon(const TWpgProperties& list) override { Pass(&TWpgDrawing::DrawPolygon, list); }
  void DrawPath(const TWpgProperties& list) override { Pass(&TWpgDrawing::DrawPath, list); }
  void DrawGraphicObject(const TWpgProperties& list) override { Pass(&TWpgDrawing::DrawGraphicObject, list); }

 private:
  void Pass(void (TWpgDrawing::*call)(const TWpgProperties&), const TWpgProperties& list) noexcept {
    if (failure) return;  // the drawing gave up: the rest of the file draws nothing
    try {
      (to_.*call)(list);
    } catch (...) {
      failure = std::current_exception();
    }
  }

  TWpgDrawing& to_;
};

}  // namespace

TWpgParse FindWpgParser(const std::vector<std::string>& places) {
  return reinterpret_cast<TWpgParse>(FindModuleFunction(places, kWpgParseName));
}

TWpgParse WpgParser() {
#ifdef TESS_WPG_MODULE
  constexpr const char* buildTreeModule = TESS_WPG_MODULE;
#else
  constexpr const char* buildTreeModule = nullptr;
#endif
  static const TWpgParse parse = FindWpgParser(ProgramModulePlaces(kWpgModuleName, buildTreeModule));
  return parse;
}

bool ParseWpg(TWpgParse parse, const uint8_t* data, size_t size, TWpgDrawing& drawing) {
  TGuardedDrawing guarded(drawing);
  const bool parsed = parse(data, size, &guarded);
  if (guarded.failure) std::rethrow_exception(guarded.failure);
  return parsed;
}
