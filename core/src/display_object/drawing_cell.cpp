/*
 * A cell gets its drawing on the first request and returns that same one afterwards; copying a
 * filled cell clones its drawing.
 */
#include "core/display_object/drawing_cell.hpp"

#include "base/fatal.hpp"

namespace kestrune {

DrawingCell::DrawingCell(const DrawingCell& other) {
  if (other.drawing_) drawing_.emplace(other.drawing_->clone());
}

Drawing& new_drawing_cell(DrawingCell& cell) {
  if (cell.drawing_) return *cell.drawing_;
  // Reached only if building the drawing asks this cell for it again.
  if (cell.initialising_) base::fatal("reentrant init");
  cell.initialising_ = true;
  cell.drawing_.emplace();
  cell.initialising_ = false;
  return *cell.drawing_;
}

}  // namespace kestrune
