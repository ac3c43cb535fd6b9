// A picture being drawn: 24-bit colour with a transparent flag per pixel, and the shapes
// that the artwork descriptions paint on it. Coordinates are pixel edges: pixel (i, j)
// covers [i, i + 1) × [j, j + 1). Shapes may smooth their edges by covering each pixel
// with 4 × 4 samples; a transparent pixel takes a colour only when half of it is covered.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace art {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
  bool opaque = true;
  bool operator==(const Colour&) const = default;
};
constexpr Colour kTransparent{0, 0, 0, false};

Colour Mix(Colour a, Colour b, double t);

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  Colour At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Colour c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[Index(x, y)] = c;
  }
  bool HasTransparency() const;

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  int width_, height_;
  std::vector<Colour> pixels_;
};

// The canvas with every pixel made a `factor` × `factor` block (nearest neighbour).
Canvas ScaledUp(const Canvas& canvas, int factor);

// Which points belong to a shape, and what colour the shape has at a pixel's centre.
using Inside = std::function<bool(double x, double y)>;
using Paint = std::function<Colour(double x, double y)>;
struct Bounds {
  double left, top, right, bottom;
};

// Paints the pixels within `bounds` that the shape covers.
void Fill(Canvas& canvas, Bounds bounds, const Inside& inside, const Paint& paint, bool smooth);

// Shapes. Radii and thicknesses in pixels.
Inside RectShape(double x, double y, double w, double h);
Inside RoundRectShape(double x, double y, double w, double h, double radius);
Inside CircleShape(double cx, double cy, double radius);
Inside SegmentShape(double x1, double y1, double x2, double y2, double thickness);
// A polygon through the points (x0, y0, x1, y1, ...), filled by the even-odd rule.
Inside PolygonShape(std::vector<double> points);
// Points in `outer` but not in `inner`.
Inside Difference(Inside outer, Inside inner);

}  // namespace art
