#pragma once
// OutlineBuilder: how a font parser hands a glyph's outline over, as a stream
// of path operations in font units (y growing upwards). DrawingOutlineBuilder
// turns that stream into a Drawing's commands, flipping y to the display
// list's downward axis; no scaling happens here.
#include <cstdint>

#include "core/drawing/drawing.hpp"

namespace kestrune {

class OutlineBuilder {
public:
  virtual ~OutlineBuilder() = default;
  virtual void move_to(float x, float y) = 0;
  virtual void line_to(float x, float y) = 0;
  virtual void quad_to(float x1, float y1, float x, float y) = 0;
  virtual void curve_to(float x1, float y1, float x2, float y2, float x, float y) = 0;
  virtual void close() = 0;
};

class DrawingOutlineBuilder final : public OutlineBuilder {
public:
  explicit DrawingOutlineBuilder(Drawing& drawing) : drawing_(drawing) {}

  void move_to(float x, float y) override;
  void line_to(float x, float y) override;
  void quad_to(float x1, float y1, float x, float y) override;
  void curve_to(float x1, float y1, float x2, float y2, float x, float y) override;
  void close() override;

private:
  Drawing& drawing_;
};

// A font coordinate pair as a twips point: y negated, each truncated toward
// zero with saturation, NaN giving 0.
swf::Point glyph_point(float x, float y);

}  // namespace kestrune
