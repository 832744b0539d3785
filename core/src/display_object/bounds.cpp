#include <bit>
#include <cmath>
#include <vector>

#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"
#include "render/numeric.hpp"
#include "walk.hpp"

namespace kestrune::display_object {

namespace {
// Whether a matrix only translates: a and d exactly 1, b and c positive
// zeros (a negative zero would give other zeros' signs in the products).
bool only_translates(const render::Matrix& m) {
  return m.a == 1.0f && m.d == 1.0f && std::bit_cast<std::uint32_t>(m.b) == 0 && std::bit_cast<std::uint32_t>(m.c) == 0;
}
bool is_identity(const render::Matrix& m) { return only_translates(m) && m.tx.value == 0 && m.ty.value == 0; }

// The general product below with a translation on the left, which most
// containers have, or the identity on the right, as a display object
// without a scroll rectangle has: the same arithmetic without the products
// by 1 and 0 that cannot change a value and without rounding a translation
// that a 32-bit float holds exactly (up to 2^24 twips).
swf::Twips through_float(swf::Twips t) {
  constexpr std::int32_t exact = 1 << 24;
  if (t.value >= -exact && t.value <= exact) return t;
  return render::round_to_twips(static_cast<float>(t.value));
}
render::Matrix translation_times(const render::Matrix& l, const render::Matrix& r) {
  render::Matrix out;
  out.a = r.a + 0.0f * r.b;
  out.b = 0.0f * r.a + r.b;
  out.c = r.c + 0.0f * r.d;
  out.d = 0.0f * r.c + r.d;
  out.tx = render::wrapping_add(through_float(r.tx), l.tx);
  out.ty = render::wrapping_add(through_float(r.ty), l.ty);
  return out;
}
// The identity times r, as multiply computes it (a translation by 0 on the
// left).
render::Matrix identity_times(const render::Matrix& r) { return translation_times(render::Matrix::identity(), r); }
render::Matrix times_identity(const render::Matrix& l) {
  render::Matrix out = l;
  out.a = l.a + l.c * 0.0f;
  out.b = l.b + l.d * 0.0f;
  out.c = l.a * 0.0f + l.c;
  out.d = l.b * 0.0f + l.d;
  return out;
}
// Whether the products by 0 of the two shortcuts above give this matrix's
// linear part back unchanged: x + 0·y is x when y is finite and x is not a
// negative zero (-0 + +0 is +0; an infinite or NaN y gives NaN).
bool products_by_zero_keep(const render::Matrix& m) {
  const auto kept = [](float v) { return std::isfinite(v) && std::bit_cast<std::uint32_t>(v) != 0x80000000u; };
  return kept(m.a) && kept(m.b) && kept(m.c) && kept(m.d);
}
}  // namespace

namespace detail {
render::Matrix multiply(const render::Matrix& l, const render::Matrix& r) {
  if (only_translates(l)) return translation_times(l, r);
  if (is_identity(r)) return times_identity(l);
  render::Matrix out;
  out.a = l.a * r.a + l.c * r.b;
  out.b = l.b * r.a + l.d * r.b;
  out.c = l.a * r.c + l.c * r.d;
  out.d = l.b * r.c + l.d * r.d;
  const float tx = l.a * static_cast<float>(r.tx.value) + l.c * static_cast<float>(r.ty.value);
  const float ty = l.b * static_cast<float>(r.tx.value) + l.d * static_cast<float>(r.ty.value);
  out.tx = render::wrapping_add(render::round_to_twips(tx), l.tx);
  out.ty = render::wrapping_add(render::round_to_twips(ty), l.ty);
  return out;
}
}  // namespace detail

namespace {
constexpr float float_epsilon = 1.1920929e-7f;

using render::is_invalid;

using render::unite;

swf::Rectangle box(std::int64_t width, std::int64_t height) {
  const auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); };
  return {swf::Twips(0), swf::Twips(clamp(width)), swf::Twips(0), swf::Twips(clamp(height))};
}

// The object's own rectangle, or none when its extent comes from its children only.
swf::Rectangle own_rectangle(DisplayObject object, BoundsMode mode) {
  const auto& node = object.get();
  switch (object.kind) {
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::Avm2Button:
    case DisplayObjectKind::LoaderDisplay: return render::invalid_rectangle();
    case DisplayObjectKind::Bitmap:
    case DisplayObjectKind::Video:
      return box(std::int64_t{node.pixel_width} * 20, std::int64_t{node.pixel_height} * 20);
    case DisplayObjectKind::EditText: return node.pending_bounds ? *node.pending_bounds : node.own_bounds;
    case DisplayObjectKind::TextLine:
      if (const auto field = text_line_field(object)) return own_rectangle(*field, mode);
      return render::invalid_rectangle();
    case DisplayObjectKind::Graphic:
      // A drawing made by script replaces the definition.
      if (node.graphic && node.graphic->drawing) {
        const Drawing& drawing = *node.graphic->drawing;
        return mode == BoundsMode::ScriptEdges ? drawing.edge_bounds() : drawing.shape_bounds();
      }
      return mode == BoundsMode::ScriptEdges ? node.own_edge_bounds : node.own_bounds;
    case DisplayObjectKind::MovieClip:
      if (const auto& clip = node.clip; clip && (*clip)->drawing) {
        const Drawing& drawing = *(*clip)->drawing;
        return mode == BoundsMode::ScriptEdges ? drawing.edge_bounds() : drawing.shape_bounds();
      }
      return mode == BoundsMode::ScriptEdges ? node.own_edge_bounds : node.own_bounds;
    case DisplayObjectKind::MorphShape:
      if (mode == BoundsMode::Engine && node.morph_shape) return morph_shape::frame_bounds(object);
      return mode == BoundsMode::ScriptEdges ? node.own_edge_bounds : node.own_bounds;
    default: return mode == BoundsMode::ScriptEdges ? node.own_edge_bounds : node.own_bounds;
  }
}

std::optional<swf::Rectangle> scroll_box(DisplayObject object) {
  const auto& rect = object.get().base.scroll_rect;
  if (!rect) return std::nullopt;
  return box(std::int64_t{rect->x_max.value} - rect->x_min.value, std::int64_t{rect->y_max.value} - rect->y_min.value);
}
}  // namespace

swf::Rectangle bounds_with_transform(DisplayObject object, const render::Matrix& matrix, BoundsMode mode) {
  if (const auto scroll = scroll_box(object)) return matrix.transform_rectangle(*scroll);
  // An explicit stack of (object, matrix): subtrees of any depth are measured
  // without recursion.
  struct Item {
    DisplayObject object;
    render::Matrix matrix;
  };
  swf::Rectangle result = render::invalid_rectangle();
  std::vector<Item> stack{{object, matrix}};
  bool root = true;
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    if (!root) {
      if (const auto scroll = scroll_box(item.object)) {
        result = unite(result, item.matrix.transform_rectangle(*scroll));
        continue;
      }
    }
    root = false;
    result = unite(result, item.matrix.transform_rectangle(own_rectangle(item.object, mode)));
    if (const auto& children = item.object.get().children) {
      const auto snapshot = children->snapshot();
      for (auto it = snapshot.end(); it != snapshot.begin();) {
        --it;
        stack.push_back({*it, detail::multiply(item.matrix, it->get().base.matrix)});
      }
    } else if (item.object.kind == DisplayObjectKind::Avm2Button) {
      // Only the state shown counts; the hit-test state never does.
      if (const auto& shown = item.object.get().button->current_state())
        stack.push_back({*shown, detail::multiply(item.matrix, shown->get().base.matrix)});
    }
  }
  return result;
}

namespace {
// A loader display's own scroll offset comes after the whole chain, through
// the stage matrix's linear part: one f32 sum per axis, rounded once; the
// linear part itself is left as the chain gave it.
render::Matrix loader_display_matrix(DisplayObject object) {
  render::Matrix m = local_to_global_matrix_without_own_scroll_rect(object);
  if (const auto& rect = object.get().base.scroll_rect) {
    const float x = -static_cast<float>(rect->x_min.value);
    const float y = -static_cast<float>(rect->y_min.value);
    m.tx = render::wrapping_add(render::round_to_twips(m.a * x + m.c * y), m.tx);
    m.ty = render::wrapping_add(render::round_to_twips(m.b * x + m.d * y), m.ty);
  }
  return m;
}
}  // namespace

render::Matrix local_to_global_matrix(DisplayObject object) {
  if (object.kind == DisplayObjectKind::Stage) return render::Matrix::identity();
  if (object.kind == DisplayObjectKind::LoaderDisplay) return loader_display_matrix(object);
  const auto scroll_offset = [](const swf::Rectangle& rect) {
    return render::Matrix::translate(swf::Twips(render::wrapping_sub(0, rect.x_min.value)),
                                     swf::Twips(render::wrapping_sub(0, rect.y_min.value)));
  };
  // Without a scroll rectangle the offset is the identity: the products by
  // it are taken as multiply takes them (the same operations, in the same
  // order), without testing for the identity on every level.
  const auto& own_rect = object.get().base.scroll_rect;
  render::Matrix result = own_rect ? detail::multiply(object.get().base.matrix, scroll_offset(*own_rect))
                                   : times_identity(object.get().base.matrix);
  // A linear part the products by 0 keep stays kept through translating
  // parents, which then change only the translation: the two products'
  // float round trips of it and the parent's offset.
  bool kept = products_by_zero_keep(result);
  auto parent = object.get().base.parent;
  while (parent && parent->kind != DisplayObjectKind::Stage) {
    const auto& base = parent->get().base;
    if (kept && !base.scroll_rect && only_translates(base.matrix)) {
      result.tx = render::wrapping_add(through_float(through_float(result.tx)), base.matrix.tx);
      result.ty = render::wrapping_add(through_float(through_float(result.ty)), base.matrix.ty);
    } else {
      const render::Matrix offset_result =
          base.scroll_rect ? detail::multiply(scroll_offset(*base.scroll_rect), result) : identity_times(result);
      result = detail::multiply(base.matrix, offset_result);
      kept = products_by_zero_keep(result);
    }
    parent = base.parent;
  }
  return result;
}

swf::Rectangle world_bounds(DisplayObject object, BoundsMode mode) {
  return bounds_with_transform(object, local_to_global_matrix(object), mode);
}

swf::Point local_to_global(DisplayObject object, swf::Point point) {
  const auto m = local_to_global_matrix(object);
  return m.apply(point);
}

std::optional<render::Matrix> inverse(const render::Matrix& m) {
  const float det = m.a * m.d - m.b * m.c;
  if (std::isnan(det) || std::abs(det) <= float_epsilon) return std::nullopt;
  render::Matrix inv;
  inv.a = m.d / det;
  inv.b = -m.b / det;
  inv.c = -m.c / det;
  inv.d = m.a / det;
  const float tx = static_cast<float>(m.tx.value), ty = static_cast<float>(m.ty.value);
  inv.tx = render::round_to_twips((m.c * ty - m.d * tx) / det);
  inv.ty = render::round_to_twips((m.b * tx - m.a * ty) / det);
  return inv;
}

std::optional<swf::Point> global_to_local(DisplayObject object, swf::Point point) {
  const auto inv = inverse(local_to_global_matrix(object));
  if (!inv) return std::nullopt;
  return inv->apply(point);
}

swf::Point mouse_to_local(const DisplayContext& ctx, DisplayObject object, const render::Matrix& stage_matrix) {
  const float s = stage_matrix.a;
  const auto x1 = render::round_to_i32(s * static_cast<float>(ctx.mouse_x.value));
  const auto y1 = render::round_to_i32(s * static_cast<float>(ctx.mouse_y.value));
  const swf::Point device{swf::Twips(render::round_to_i32(0.05f * static_cast<float>(x1))),
                          swf::Twips(render::round_to_i32(0.05f * static_cast<float>(y1)))};
  const float k = 0.05f * s;
  const auto w = detail::multiply(render::Matrix::create_box(k, k, swf::Twips(0), swf::Twips(0)),
                                  local_to_global_matrix(object));
  const auto v = inverse(w).value_or(render::Matrix::identity());
  return v.apply(device);
}

bool hit_test_object(DisplayObject object, DisplayObject other) {
  const auto a = world_bounds(object, BoundsMode::Script);
  const auto b = world_bounds(other, BoundsMode::Script);
  // Both must have an extent: an empty B would otherwise "hit" any A reaching
  // the invalid marker's edges.
  if (is_invalid(a) || is_invalid(b)) return false;
  return a.x_min.value <= b.x_max.value && a.x_max.value >= b.x_min.value && a.y_min.value <= b.y_max.value &&
         a.y_max.value >= b.y_min.value;
}

bool hit_test_bounds(DisplayObject object, swf::Point point, std::uint8_t options) {
  if ((options & hit_test_options::skip_invisible) && !object.get().base.has(display_flags::visible)) return false;
  const auto r = world_bounds(object, BoundsMode::Engine);
  if (is_invalid(r)) return false;
  return r.x_min.value <= point.x.value && point.x.value <= r.x_max.value && r.y_min.value <= point.y.value &&
         point.y.value <= r.y_max.value;
}

std::optional<DisplayObject> avm1_parent(DisplayObject object) {
  const auto parent = object.get().base.parent;
  if (!parent || parent->kind == DisplayObjectKind::Stage || is_avm2_movie(*parent)) return std::nullopt;
  return parent;
}

DisplayObject avm1_root(DisplayObject object) {
  DisplayObject current = object;
  while (!current.get().base.has(display_flags::lock_root)) {
    const auto parent = avm1_parent(current);
    if (!parent) break;
    current = *parent;
  }
  return current;
}

}  // namespace kestrune::display_object
