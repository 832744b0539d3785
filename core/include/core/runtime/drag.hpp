#pragma once
// startDrag: the dragged object follows the mouse. The geometry is a free
// function so that it can be checked without a display list.
#include <cstdint>
#include <optional>

#include "gc/arena.hpp"
#include "swf/types.hpp"

namespace kestrune {

struct TwipsPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const TwipsPoint&, const TwipsPoint&) = default;
};

// A 2-D affine matrix in 32-bit floats with its translation in twips.
struct DragMatrix {
  float a = 1, b = 0, c = 0, d = 1;
  float tx = 0, ty = 0;
};

struct DragState {
  gc::Gc<gc::Object> display_object;
  TwipsPoint last_mouse_position;  // the remembered point, in stage twips
  // The invalid rectangle (x_min = 0x7FFFFFF) means no constraint.
  swf::Rectangle constraint;
  bool lock_center = false;

  void trace(gc::Tracer& tracer) const { tracer.trace(display_object); }
};

struct DragStep {
  TwipsPoint position;          // where the object goes
  TwipsPoint remembered_point;  // the new remembered point
};

// `parent` is the parent's local-to-global matrix, none without a parent.
// A constraint whose minimum lies above its maximum on an axis clamps between
// the two bounds swapped.
DragStep drag_step(const std::optional<DragMatrix>& parent, TwipsPoint mouse, TwipsPoint current,
                   const DragState& drag);

bool is_invalid_rectangle(const swf::Rectangle& rect);

}  // namespace kestrune
