#pragma once
// The layer collection of an image view: floating objects painted over the image, in paint
// order, that take the pointer before the view's own handlers. Plain C++: the view hosting a
// collection turns its pixels and pointer events into these calls and maps the cursor numbers
// the layers ask for to real cursors.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "paint/geometry.h"

class TBitmap32;
class TCanvas;
class TLayerCollection;

enum TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// Keys and buttons held during a pointer event.
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

// Cursor numbers a layer asks for; the view maps them (positive numbers are screen cursors
// registered by the program).
inline constexpr int crDefault = 0, crNone = -1, crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                     crHandPoint = -21, crMoveObject = 791;

// Layer options.
inline constexpr uint32_t LOB_VISIBLE = 0x80000000u;       // painted and hit-tested
inline constexpr uint32_t LOB_GDI_OVERLAY = 0x40000000u;   // paints through a canvas after the buffer
inline constexpr uint32_t LOB_MOUSE_EVENTS = 0x20000000u;  // takes part in pointer routing

class TCustomLayer {
 public:
  using MouseButtonEvent = std::function<void(TCustomLayer& sender, TMouseButton, TShiftState, int x, int y)>;
  using MouseMoveEvent = std::function<void(TCustomLayer& sender, TShiftState, int x, int y)>;

  explicit TCustomLayer(TLayerCollection* collection);
  virtual ~TCustomLayer();
  TCustomLayer(const TCustomLayer&) = delete;
  TCustomLayer& operator=(const TCustomLayer&) = delete;

  TLayerCollection* LayerCollection() const { return collection_; }
  int Index() const;
  void BringToFront();
  void SendToBack();

  uint32_t LayerOptions() const { return options_; }
  void SetLayerOptions(uint32_t options);
  bool Visible() const { return (options_ & LOB_VISIBLE) != 0; }
  void SetVisible(bool visible);
  bool MouseEvents() const { return (options_ & LOB_MOUSE_EVENTS) != 0; }

  // Asks the collection to repaint (held while its update is begun).
  void Changed();
  // The cursor asked for while the pointer is over this layer.
  int Cursor() const { return cursor_; }
  void SetCursor(int cursor);

  virtual bool HitTest(int x, int y);
  // The default handlers fire the events.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // Into the view's buffer (a viewport-sized bitmap).
  virtual void Paint(TBitmap32&) {}
  // Over the buffer through a canvas, for layers with LOB_GDI_OVERLAY.
  virtual void PaintGDI(TCanvas&) {}

  MouseButtonEvent OnMouseDown, OnMouseUp;
  MouseMoveEvent OnMouseMove;

 private:
  friend class TLayerCollection;
  TLayerCollection* collection_ = nullptr;
  uint32_t options_ = LOB_VISIBLE;
  int cursor_ = crDefault;
};

// A layer with a location (view coordinates, or layer coordinates mapped through the
// collection's view transformation when Scaled).
class TPositionedLayer : public TCustomLayer {
 public:
  explicit TPositionedLayer(TLayerCollection* collection) : TCustomLayer(collection) {}
  TFloatRect Location() const { return location_; }
  void SetLocation(const TFloatRect& r);
  bool Scaled() const { return scaled_; }
  void SetScaled(bool scaled);
  TFloatRect GetAdjustedLocation() const;
  bool HitTest(int x, int y) override;

 private:
  TFloatRect location_{};
  bool scaled_ = false;
};

class TLayerCollection {
 public:
  TLayerCollection() = default;
  ~TLayerCollection();
  TLayerCollection(const TLayerCollection&) = delete;
  TLayerCollection& operator=(const TLayerCollection&) = delete;

  // Creates a layer in this collection, on top; the collection owns it.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    return *new T(this, std::forward<Args>(args)...);
  }
  int Count() const { return int(items_.size()); }
  TCustomLayer* Items(int i) const { return items_[size_t(i)]; }
  // Frees the layer (pointer routing forgets it).
  void Delete(TCustomLayer* layer);
  void Clear();

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // A repaint: sent at once, or when the last EndUpdate closes.
  void Changed();
  std::function<void()> OnChange;

  // Scaled layers map their location through x * ScaleX + ShiftX (and y alike).
  float ScaleX = 1, ScaleY = 1, ShiftX = 0, ShiftY = 0;
  TFloatRect MapToView(const TFloatRect& r) const {
    return {r.Left * ScaleX + ShiftX, r.Top * ScaleY + ShiftY, r.Right * ScaleX + ShiftX, r.Bottom * ScaleY + ShiftY};
  }

  // The topmost visible layer with all of `options` whose HitTest answers yes.
  TCustomLayer* FindLayerAtPos(int x, int y, uint32_t options) const;

  // Pointer routing: true when a layer took the event (else the view's own handler runs).
  // A layer that takes a press keeps every event until the last button is released; the
  // shift state of a release tells the buttons still held.
  bool MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  bool MouseMove(TShiftState shift, int x, int y);
  bool MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  TCustomLayer* MouseListener() const { return listener_; }
  // The cursor asked for by the layer that took the last pointer event (crDefault: none).
  int ScreenCursor() const { return screenCursor_; }
  void SetScreenCursor(int cursor);
  std::function<void(int cursor)> OnCursorChange;

 private:
  friend class TCustomLayer;
  void Insert(TCustomLayer* layer);
  void Unlink(TCustomLayer* layer);
  void MoveTo(TCustomLayer* layer, size_t index);

  std::vector<TCustomLayer*> items_;  // owned, bottom first
  TCustomLayer* listener_ = nullptr;
  int updateCount_ = 0;
  bool pending_ = false;
  bool clearing_ = false;
  int screenCursor_ = crDefault;
};
