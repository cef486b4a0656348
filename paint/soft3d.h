#pragma once
// The software 3D renderer: simple polygon objects (up to 101 triangles or quadrilaterals)
// drawn into a 15-bit back buffer with perspective, back-face culling, one directional light,
// flat shading and 128 x 128 texture mapping. All per-pixel work is integer; light levels and
// colours are worked out once per face. Nothing here ever writes outside its buffers, whatever
// the object's coordinates or the renderer's size.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "paint/colors.h"
#include "paint/geometry.h"

class TBitmap32;
class TCanvas;

// A 15-bit colour: red in bits 10..14, green 5..9, blue 0..4.
uint16_t ToColor15(TColor color);
// The shade table: level c (0..31) of one channel at light level l (0..31). Level 0 is black,
// 15 the channel itself, 31 full.
int ShadeLevel(int c, int l);
uint16_t ShadeColor15(uint16_t color, int level);
// A 15-bit colour as the 24-bit device would show it (0x00RRGGBB, each channel c * 8 + c / 4).
TColor32 Color15ToRGB(uint16_t color);

// A bottom-up 16-bit picture: row 0 is the bottom line; rows are padded to 4 bytes. Reads
// outside give 0 and writes outside do nothing.
class TDIB16bit {
 public:
  // Sides below 0 count as 0; a picture above 256 MiB or a side above 65535 is refused with
  // std::length_error.
  TDIB16bit(int height, int width);
  // The row table points into the pixels, so a copy would point into the original's.
  TDIB16bit(const TDIB16bit&) = delete;
  TDIB16bit& operator=(const TDIB16bit&) = delete;
  TDIB16bit(TDIB16bit&&) = default;
  TDIB16bit& operator=(TDIB16bit&&) = default;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes per row: ((width x 16 + 31) div 32) x 4.
  int Stride() const { return stride_; }
  uint16_t GetPixel(int x, int row) const;
  void SetPixel(int x, int row, uint16_t value);
  // Every 16-bit word of the pixels, the padding at the row ends included.
  void Fill(uint16_t value);
  // Pixels x1..x2 inclusive of a row, cut to the columns; nothing when x2 < x1.
  void FillRow(int row, int x1, int x2, uint16_t value);
  // The row table: the first pixel of a row, null for a row outside the picture.
  uint16_t* Row(int row) { return row >= 0 && row < height_ ? rows_[size_t(row)] : nullptr; }
  const uint16_t* Row(int row) const { return row >= 0 && row < height_ ? rows_[size_t(row)] : nullptr; }
  const std::vector<uint16_t>& Words() const { return words_; }

 private:
  int width_ = 0, height_ = 0, stride_ = 0;
  std::vector<uint16_t> words_;
  std::vector<uint16_t*> rows_;
};

enum TRenderMode : uint8_t { rmWireframe, rmSolid, rmSolidShade, rmSolidTexture, rmShadedTexture };

struct TGMPPoint {
  float x = 0, y = 0, z = 0;
};

struct tGMPFace {
  std::array<TGMPPoint, 4> Vertices{};  // C3 unused by triangles
  int32_t VertexCount = 3;              // 4 for a quadrilateral; any other value is a triangle
  uint8_t Visible = 0;
  TColor ShadedColor = 0;
  uint16_t ShadedColor15 = 0;
  uint8_t LightLevel = 0;
};

inline constexpr int kGMPMaxFaces = 101;

struct tGMPObject {
  std::array<tGMPFace, kGMPMaxFaces> ModelFaces{};  // written by the caller
  std::array<tGMPFace, kGMPMaxFaces> WorldFaces{};  // the model moved by Position
  std::array<tGMPFace, kGMPMaxFaces> ViewFaces{};   // with visibility and shading
  int32_t FaceCount = 0;                            // 0..101; anything else is cut to that
  TColor SecondColor = 0;                           // outline of the solid mode
  TColor Color = 0;
  uint16_t PenWidth = 0;
  uint16_t Color15 = 0;
  TGMPPoint Position{};  // the eye looks from the origin along -z
};

class TGMP {
 public:
  static constexpr int kTextureSide = 128;
  // While hidden the picture is at most this high.
  static constexpr int kHiddenMaxHeight = 480;
  // Widths beyond this are cut to it, so a careless size cannot ask for unbounded memory.
  static constexpr int kMaxWidth = 8192;
  static constexpr float kFocal = 700;
  static constexpr int kAmbient = 4;

  using Texture = std::array<std::array<uint16_t, kTextureSide>, kTextureSide>;  // [u][v]

  // A renderer of 200 x 200, hidden.
  TGMP();
  ~TGMP();
  TGMP(const TGMP&) = delete;
  TGMP& operator=(const TGMP&) = delete;

  // The control's size. While hidden the buffers are made anew at that size (height at most
  // 480); while shown the picture keeps its size, as the control only shows it.
  void SetBounds(int width, int height);
  bool Shown() const { return shown_; }
  void SetShown(bool shown) { shown_ = shown; }
  int Width() const { return back_->Width(); }
  int Height() const { return back_->Height(); }

  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor color);
  bool EnableForegroundBitmap() const { return enableForeground_; }
  void SetEnableForegroundBitmap(bool enable);
  // A copy of the picture drawn under the object (an empty picture draws nothing).
  void SetForegroundBitmap(const TBitmap32& picture);
  TRenderMode RenderMode = rmWireframe;
  float LightStrength = 0.01f;
  // Fired by Flip with the back buffer's canvas (rows from the top, 24-bit colours).
  std::function<void(TCanvas&)> BeforeFlip;

  void Clear();
  void RenderObject(tGMPObject& object);
  void Flip();
  void SetObjectColors(tGMPObject& object, TColor color, TColor secondColor);
  // Turns the model faces in place: about z, then x, then y, each when its flag is non-zero.
  void RotateObject(tGMPObject& object, float aboutX, float aboutY, float aboutZ, float angle);
  // Light direction = first - second, normalised (a length of 0 counts as 1e-7).
  void SetLightDirection(TGMPPoint first, TGMPPoint second);
  TGMPPoint LightDirection() const { return light_; }
  // texture[u][127 - v] = the picture's pixel (u, v); pixels beyond a smaller picture are black.
  void LoadTexture(const TBitmap32& picture);
  const Texture& TextureTexels() const { return *texture_; }
  // Fills the back buffer with the back colour, lays the foreground picture into the
  // foreground buffer and flips.
  void Paint();
  // Paint, then every non-zero foreground pixel onto the back buffer.
  void PaintWithForeground();

  TDIB16bit& BackBuffer() { return *back_; }
  const TDIB16bit& BackBuffer() const { return *back_; }
  const TDIB16bit& ForegroundBuffer() const { return *fore_; }
  // The back buffer's canvas, rows from the top (what lines are drawn with).
  TCanvas& BackCanvas() { return *canvas_; }

 private:
  struct TProjected {
    int x = 0, row = 0;
    int u = 0, v = 0;
  };
  struct TEdgeRow {
    bool set = false;
    int left = 0, right = 0;
    int uLeft = 0, vLeft = 0, uRight = 0, vRight = 0;
  };

  void MakeBuffers(int width, int height);
  void ShadeFace(tGMPFace& face, const tGMPObject& object);
  TProjected Project(const TGMPPoint& p) const;
  TPoint CanvasPoint(const TGMPPoint& p) const;
  void DrawEdges(const tGMPFace& face);
  void ClearEdges();
  void ScanEdge(TProjected a, TProjected b, bool textured);
  void FillSpans(uint16_t color);
  void FillTexturedSpans(bool shaded, int level);
  void LayForeground();

  std::unique_ptr<TDIB16bit> back_, fore_;
  std::unique_ptr<TCanvas> canvas_;
  std::unique_ptr<TBitmap32> foregroundPicture_;
  std::unique_ptr<Texture> texture_;
  std::vector<TEdgeRow> edges_;
  TColor backColor_ = 0;
  bool enableForeground_ = false;
  bool shown_ = false;
  TGMPPoint light_{};
  int centreX_ = 0, centreY_ = 0;
};
