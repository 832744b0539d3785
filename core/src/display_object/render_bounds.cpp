// The extent drawing needs (a bitmap cache's size, an opaque background's
// box) and the stage matrix text and video place their content with.
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"
#include "render/numeric.hpp"
#include "walk.hpp"

namespace kestrune::display_object {

namespace {

using render::is_invalid;

using render::unite;

// The product is taken in 64 bits and capped: 200000000 pixels would be 4000000000 twips, beyond
// the 32-bit maximum.
swf::Rectangle pixel_box(std::uint32_t width, std::uint32_t height) {
  const auto twips = [](std::uint32_t pixels) {
    return swf::Twips(static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{pixels} * 20, INT32_MAX)));
  };
  return {swf::Twips(0), twips(width), swf::Twips(0), twips(height)};
}

// What the object itself draws, in its own twips.
swf::Rectangle own_render_bounds(DisplayObject object) {
  // Containers and buttons give an invalid rectangle here because their extent comes from the
  // children that bounds_at adds. A movie clip contributes just its own drawing, if it has one.
  const auto& node = object.get();
  switch (object.kind) {
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::Avm2Button:
    case DisplayObjectKind::LoaderDisplay: return render::invalid_rectangle();
    case DisplayObjectKind::MovieClip:
      if (node.clip && (*node.clip)->drawing) return (*node.clip)->drawing->shape_bounds();
      return render::invalid_rectangle();
    case DisplayObjectKind::Graphic:
      if (node.graphic && node.graphic->drawing) return node.graphic->drawing->shape_bounds();
      return node.own_bounds;
    case DisplayObjectKind::MorphShape: return node.morph_shape ? morph_shape::frame_bounds(object) : node.own_bounds;
    case DisplayObjectKind::EditText: return node.pending_bounds ? *node.pending_bounds : node.own_bounds;
    case DisplayObjectKind::TextLine:
      // A text line has no extent of its own and takes that of its field.
      if (const auto field = text_line_field(object)) return own_render_bounds(*field);
      return render::invalid_rectangle();
    case DisplayObjectKind::Bitmap:
    case DisplayObjectKind::Video: return pixel_box(node.pixel_width, node.pixel_height);
    case DisplayObjectKind::Text: return node.own_bounds;
  }
  return render::invalid_rectangle();
}

// Unites the object's own extent with those of its descendants, all mapped through the accumulated
// matrix, and then lets the filters extend the result. At the nesting limit children are left out,
// but the object's own extent still counts.
swf::Rectangle bounds_at(DisplayObject object, const render::Matrix& matrix, bool include_own_filters,
                         const render::Matrix& view, std::uint32_t nesting) {
  swf::Rectangle result = matrix.transform_rectangle(own_render_bounds(object));
  if (nesting < max_render_nesting) {
    const auto child_bounds = [&](DisplayObject child) {
      // Filters of children are included whatever the caller chose; the choice concerns the
      // outermost object alone.
      result = unite(result, bounds_at(child, detail::multiply(matrix, child.get().base.matrix), true, view, nesting + 1));
    };
    if (const auto& children = object.get().children) {
      for (const DisplayObject& child : children->snapshot()) child_bounds(child);
    } else if (object.kind == DisplayObjectKind::Avm2Button) {
      if (const auto& shown = object.get().button->current_state()) child_bounds(*shown);
    }
  }
  if (include_own_filters && !is_invalid(result)) {
    const auto cell = object.get().base.filter_cell.borrow();
    // Taken by value, so scaling to the view leaves the stored filter unchanged.
    for (render::Filter filter : cell->filters) {
      filter.scale(view.a, view.d);
      result = filter.calculate_dest_rect(result);
    }
  }
  return result;
}

}  // namespace

// prepare_cache passes false for the filters, as it applies them itself, while render_direct
// passes true so that the background box covers them.
swf::Rectangle bounds_for_render(DisplayObject object, const render::Matrix& matrix, bool include_own_filters,
                                 const render::Matrix& view_matrix) {
  return bounds_at(object, matrix, include_own_filters, view_matrix, 0);
}

// Multiplies matrices from the object up to, but not including, the stage, whose matrix is
// therefore not part of the result. The object's own scroll rectangle is not consulted.
render::Matrix local_to_global_matrix_without_own_scroll_rect(DisplayObject object) {
  render::Matrix m = object.get().base.matrix;
  for (auto parent = object.get().base.parent; parent && parent->kind != DisplayObjectKind::Stage;
       parent = parent->get().base.parent) {
    const auto& p = parent->get().base;
    if (const auto& scroll = p.scroll_rect) {
      // The scroll offset is in the parent's coordinates, so it is subtracted before the parent's
      // matrix is applied: 500 less a scroll of 200 is 300, and a parent moved by 1000 makes it
      // 1300.
      m.tx = swf::Twips(render::wrapping_sub(m.tx.value, scroll->x_min.value));
      m.ty = swf::Twips(render::wrapping_sub(m.ty.value, scroll->y_min.value));
    }
    m = detail::multiply(p.matrix, m);
  }
  return m;
}

}  // namespace kestrune::display_object
