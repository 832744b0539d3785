#pragma once
// The set-once cell of a clip's or shape's Drawing: empty until scripts first
// draw into the object, then one fresh empty drawing for the object's life.
#include <optional>

#include "core/drawing/drawing.hpp"

namespace kestrune {

class DrawingCell {
public:
  DrawingCell() = default;
  // A copy holds a deep copy of the drawing (instances of a prototype).
  DrawingCell(const DrawingCell& other);
  DrawingCell& operator=(const DrawingCell&) = delete;

  const Drawing* get() const { return drawing_ ? &*drawing_ : nullptr; }
  Drawing* get_mut() { return drawing_ ? &*drawing_ : nullptr; }

private:
  friend Drawing& new_drawing_cell(DrawingCell& cell);
  std::optional<Drawing> drawing_;
  bool initialising_ = false;
};

// The cell's drawing, made on the first request; a request made while the
// drawing is being made ends the process ("reentrant init").
Drawing& new_drawing_cell(DrawingCell& cell);

}  // namespace kestrune
