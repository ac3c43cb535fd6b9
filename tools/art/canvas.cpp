/*
 * Implements colour mixing, the shape tests and the filler that paints shapes onto a Canvas. Each
 * shape is a closure that answers whether a point lies inside it. Fill samples that closure across
 * the pixels of a bounding box and blends or sets the painted colour by how much of each pixel is
 * covered. Difference combines two shapes, and ScaledUp enlarges a finished canvas.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

// The opaque flags of both inputs are ignored and the result is always opaque; t is clamped to [0,
// 1]. Example: black to white at 0.5 gives 127.5 per channel, rounded to 128.
Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  const auto lerp = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * t)); };
  return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), true};
}

bool Canvas::HasTransparency() const {
  return std::any_of(pixels_.begin(), pixels_.end(), [](const Colour& c) { return !c.opaque; });
}

void Fill(Canvas& canvas, Bounds bounds, const Inside& inside, const Paint& paint, bool smooth) {
  // The bounds are widened to whole pixels and clipped to the canvas, so no pixel outside it is
  // tested.
  const int x0 = std::max(0, static_cast<int>(std::floor(bounds.left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(bounds.top)));
  const int x1 = std::min(canvas.Width(), static_cast<int>(std::ceil(bounds.right)));
  const int y1 = std::min(canvas.Height(), static_cast<int>(std::ceil(bounds.bottom)));
  constexpr int kSamples = 4;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      double coverage = 0;
      if (smooth) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
        // Example: with 12 of the 16 samples inside, coverage is 0.75.
        coverage = static_cast<double>(hits) / (kSamples * kSamples);
      } else {
        coverage = inside(x + 0.5, y + 0.5) ? 1 : 0;
      }
      if (coverage == 0) continue;
      const Colour colour = paint(x + 0.5, y + 0.5);
      const Colour under = canvas.At(x, y);
      // Blending needs two real colours; where either is transparent the pixel is set whole when
      // at least half covered, and otherwise left alone.
      if (!colour.opaque || !under.opaque) {
        if (coverage >= 0.5) canvas.Set(x, y, colour);
      } else {
        // On opaque pixels the coverage is the mix fraction, so a pixel covered 0.75 takes three
        // quarters of the new colour.
        canvas.Set(x, y, Mix(under, colour, coverage));
      }
    }
  }
}

Inside RectShape(double x, double y, double w, double h) {
  return [=](double px, double py) { return px >= x && px < x + w && py >= y && py < y + h; };
}

Inside RoundRectShape(double x, double y, double w, double h, double radius) {
  // The radius is limited to half the shorter side and cannot go below 0.
  radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
  return [=](double px, double py) {
    if (px < x || px >= x + w || py < y || py >= y + h) return false;
    // A point is inside when it lies within radius of the nearest point of the rectangle inset by
    // radius; away from the corners that distance is 0.
    const double cx = std::clamp(px, x + radius, x + w - radius);
    const double cy = std::clamp(py, y + radius, y + h - radius);
    return std::hypot(px - cx, py - cy) <= radius;
  };
}

Inside CircleShape(double cx, double cy, double radius) {
  return [=](double px, double py) { return std::hypot(px - cx, py - cy) <= radius; };
}

Inside SegmentShape(double x1, double y1, double x2, double y2, double thickness) {
  return [=](double px, double py) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    // t is the point's projection onto the segment, clamped to its ends, so the shape is a band
    // with round caps; a zero-length segment becomes a disc of the given thickness.
    const double t = length2 == 0 ? 0 : std::clamp(((px - x1) * dx + (py - y1) * dy) / length2, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy)) <= thickness / 2;
  };
}

Inside PolygonShape(std::vector<double> points) {
  return [points = std::move(points)](double px, double py) {
    bool inside = false;
    const size_t n = points.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const double xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
      // Counts edges crossed by a ray to the right. The division is reached only when yi and yj
      // lie on opposite sides of py, so it never divides by zero.
      if ((yi > py) != (yj > py) && px < xi + (py - yi) * (xj - xi) / (yj - yi)) inside = !inside;
    }
    return inside;
  };
}

Inside Difference(Inside outer, Inside inner) {
  return [outer = std::move(outer), inner = std::move(inner)](double px, double py) {
    return outer(px, py) && !inner(px, py);
  };
}

Canvas ScaledUp(const Canvas& canvas, int factor) {
  Canvas scaled(canvas.Width() * factor, canvas.Height() * factor);
  for (int y = 0; y < scaled.Height(); ++y) {
    // Integer division maps each target pixel to its source: with factor 3, targets 0 to 2 all
    // read source 0.
    for (int x = 0; x < scaled.Width(); ++x) scaled.Set(x, y, canvas.At(x / factor, y / factor));
  }
  return scaled;
}

}  // namespace art
