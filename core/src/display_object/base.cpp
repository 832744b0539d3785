/*
 * Keeps the state that display objects have in common: copying it from a prototype, deriving
 * rotation and scale from the matrix, and holding filters and bitmap cache in step. Filters, blend
 * shader and cache sit in a cell whose borrows are checked at run time, and a clashing borrow is
 * fatal. Methods that touch the cell therefore end one borrow before calling another that takes
 * its own.
 */
#include "core/display_object/base.hpp"

#include <cmath>

#include "base/fatal.hpp"

namespace kestrune {

DisplayBlendMode blend_mode_from_swf(std::uint8_t code) {
  // Codes 0 and 1 both mean Normal, as does anything above 14. The rest shift down by one, so 2
  // becomes enumerator value 1 and 14 becomes 13; the enum's order must match.
  if (code <= 1 || code > 14) return DisplayBlendMode::Normal;
  return static_cast<DisplayBlendMode>(code - 1);
}

// borrows_ counts the readers, is 0 when free and -1 while one writer holds the cell. Readers may
// overlap, a writer may not overlap with anything.
FilterCell::Read::Read(const FilterCell& cell) : cell_(cell) {
  if (cell_.borrows_ < 0) base::fatal("already mutably borrowed");
  ++cell_.borrows_;
}
FilterCell::Read::~Read() { --cell_.borrows_; }
FilterCell::Write::Write(FilterCell& cell) : cell_(cell) {
  if (cell_.borrows_ != 0) base::fatal("already borrowed");
  cell_.borrows_ = -1;
}
FilterCell::Write::~Write() { cell_.borrows_ = 0; }

// The prototype must be another object: cloning from itself would ask for a write while the read
// is held, which is fatal.
void DisplayObjectBase::clone_from(const DisplayObjectBase& prototype) {
  {
    const auto source = prototype.filter_cell.borrow();
    auto target = filter_cell.borrow_mut();
    target->filters.assign(source->filters.begin(), source->filters.end());
    target->filters.shrink_to_fit();
    target->blend_shader = source->blend_shader;
    target->bitmap_cache = source->bitmap_cache;  // the texture handle is shared
  }
  perspective_projection = prototype.perspective_projection;
  parent = prototype.parent;
  color_transform = prototype.color_transform;
  masker = prototype.masker;
  maskee = prototype.maskee;
  next_scroll_rect = prototype.next_scroll_rect;
  scaling_grid = prototype.scaling_grid;
  name = prototype.name;
  matrix = prototype.matrix;
  rotation = prototype.rotation;
  scale_x = prototype.scale_x;
  scale_y = prototype.scale_y;
  skew = prototype.skew;
  depth = prototype.depth;
  clip_depth = prototype.clip_depth;
  sound_transform = prototype.sound_transform;
  flags = prototype.flags;
  scroll_rect = prototype.scroll_rect;
  place_frame = prototype.place_frame;
  ratio = prototype.ratio;
  blend_mode = prototype.blend_mode;
  opaque_background = prototype.opaque_background;
}

void DisplayObjectBase::cache_scale_rotation() {
  if (has(display_flags::scale_rotation_cached)) return;
  const double a = matrix.a, b = matrix.b, c = matrix.c, d = matrix.d;
  // Rotation is in degrees and scales in percent, but skew stays in radians. With a=0, b=2, c=-2,
  // d=0 this gives rotation 90, both scales 200 and skew 0.
  rotation = std::atan2(b, a) * 57.29577951308232;
  scale_x = std::sqrt(a * a + b * b) * 100.0;
  scale_y = std::sqrt(c * c + d * d) * 100.0;
  skew = std::atan2(-c, d) - std::atan2(b, a);
}

// Returns whether the list changed. The inner block ends the write borrow before
// recheck_bitmap_cache takes its own.
bool DisplayObjectBase::set_filters(std::vector<render::Filter> new_filters) {
  {
    auto cell = filter_cell.borrow_mut();
    const bool equal = cell->filters.size() == new_filters.size() &&
                       std::equal(cell->filters.begin(), cell->filters.end(), new_filters.begin());
    cell->filters = std::move(new_filters);
    if (equal) return false;
  }
  recheck_bitmap_cache();
  return true;
}

void DisplayObjectBase::recheck_bitmap_cache() {
  auto cell = filter_cell.borrow_mut();
  const bool wanted = !cell->filters.empty() || has(display_flags::cache_as_bitmap);
  // An existing cache is kept as it is; one is created only where none was.
  if (wanted && !cell->bitmap_cache) cell->bitmap_cache.emplace();
  if (!wanted) cell->bitmap_cache.reset();
}

}  // namespace kestrune
