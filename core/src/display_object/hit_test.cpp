// The per-kind shape test: the point in stage twips against what the object
// draws. A clip tests its masker, its children (a missed clip-depth mask
// hides the siblings it covers) and then its own drawing.
#include "core/display_object/hit_test.hpp"

#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"
#include "hit_test_walk.hpp"

namespace kestrune {

namespace display_object {

// Empty when the matrix cannot be inverted, for example when the object is scaled to zero width.
std::optional<render::Matrix> global_to_local_matrix(DisplayObject object) {
  return inverse(local_to_global_matrix(object));
}

namespace detail {

bool point_in(const swf::Rectangle& r, swf::Point p) {
  // The marker is looked for in `x_min` alone, so an invalid rectangle must carry it there.
  if (r.x_min.value == render::INVALID_TWIPS) return false;
  return r.x_min <= p.x && p.x <= r.x_max && r.y_min <= p.y && p.y <= r.y_max;
}

bool masker_hit(DisplayObject object, swf::Point point, std::uint32_t nesting) {
  const auto masker = object.get().base.masker;
  // A mask that contains the object is ignored because testing it would walk down to this object
  // again, which would test the same mask again, until the nesting limit.
  if (!masker || mask_contains_maskee(object, *masker)) return true;
  // `skip_mask` is left out on purpose: the masker is itself a mask, and a clip in that role would
  // answer false at once.
  return hit_test_shape_at(*masker, point, hit_test_options::skip_invisible, nesting + 1);
}

bool drawing_hit(DisplayObject clip, swf::Point point, const render::Matrix& to_local) {
  const auto& data = clip.get().clip;
  if (!data || !(*data)->drawing) return false;
  return (*data)->drawing->hit_test(to_local.apply(point), to_local);
}

bool clip_hit_test_shape(DisplayObject clip, swf::Point point, std::uint8_t options, std::uint32_t nesting) {
  const auto& base = clip.get().base;
  // Being a mask exempts a clip from the visibility rule, since an invisible mask still cuts out
  // its shape.
  const bool is_mask = base.maskee.has_value();
  if ((options & hit_test_options::skip_invisible) && !base.has(display_flags::visible) && !is_mask) return false;
  if ((options & hit_test_options::skip_mask) && is_mask) return false;
  const render::Matrix to_stage = local_to_global_matrix(clip);
  // The cheap bounds test comes first, so most of the tree is dropped before a matrix is inverted
  // or a child visited.
  if (!point_in(bounds_with_transform(clip, to_stage, BoundsMode::Engine), point)) return false;
  const auto to_local = inverse(to_stage);
  if (!to_local) return false;
  if (!masker_hit(clip, point, nesting)) return false;
  if (!(options & hit_test_options::skip_children) && clip.get().children) {
    // Children below this depth are hidden by a missed mask. If a mask with clip depth 10 is
    // missed, siblings at depths up to 9 are skipped and one at depth 10 is tested again; the next
    // mask met replaces the value, and a mask that is hit sets it to 0.
    std::int32_t masked_depth = 0;
    for (const DisplayObject& child : clip.get().children->snapshot()) {
      const auto& child_base = child.get().base;
      if (child_base.clip_depth > 0) {
        // The mask's own shape only decides what its siblings may answer; hitting it does not
        // count as hitting the clip. It is tested with fixed options, not the caller's.
        const bool mask_hit = hit_test_shape_at(
            child, point, hit_test_options::skip_mask | hit_test_options::skip_invisible, nesting + 1);
        masked_depth = mask_hit ? 0 : child_base.clip_depth;
      } else if (child_base.depth >= masked_depth && hit_test_shape_at(child, point, options, nesting + 1)) {
        return true;
      }
    }
  }
  // Reached when no child was hit or children were skipped. Clip-depth masks do not apply to the
  // clip's own drawing.
  return drawing_hit(clip, point, *to_local);
}

bool hit_test_shape_at(DisplayObject object, swf::Point point, std::uint8_t options, std::uint32_t nesting) {
  // The steps add one per level, so a very deep tree ends in a miss instead of exhausting the
  // stack.
  if (nesting >= max_render_nesting) return false;
  switch (object.kind) {
    case DisplayObjectKind::Graphic: return graphic::hit_test_shape(object, point, options);
    case DisplayObjectKind::MorphShape: return morph_shape::hit_test_shape(object, point, options);
    case DisplayObjectKind::MovieClip: return clip_hit_test_shape(object, point, options, nesting);
    // A button of this kind has no visibility, bounds or masker check of its own here; the first
    // child hit decides.
    case DisplayObjectKind::Avm1Button:
      if (const auto& children = object.get().children)
        for (const DisplayObject& child : children->snapshot())
          if (hit_test_shape_at(child, point, options, nesting + 1)) return true;
      return false;
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::Bitmap:
    case DisplayObjectKind::EditText:
    case DisplayObjectKind::TextLine:
    case DisplayObjectKind::Video:
    case DisplayObjectKind::LoaderDisplay: return hit_test_bounds(object, point, options);
    case DisplayObjectKind::Avm2Button: {
      // Only the state now on show is tested, and a button with none cannot be hit.
      const auto& shown = object.get().button->current_state();
      return shown && hit_test_shape_at(*shown, point, options, nesting + 1);
    }
    case DisplayObjectKind::Text:
      // Static text's glyphs need the player's library: they answer through
      // their own test where that is built.
      return false;
  }
  return false;
}

}  // namespace detail

bool hit_test_shape(DisplayObject object, swf::Point point, std::uint8_t options) {
  return detail::hit_test_shape_at(object, point, options, 0);
}

}  // namespace display_object

namespace movie_clip {

// Goes straight to the clip's test without the switch on kind, so the caller must pass a clip.
bool hit_test_shape(DisplayObject clip, swf::Point point, std::uint8_t options) {
  return display_object::detail::clip_hit_test_shape(clip, point, options, 0);
}

}  // namespace movie_clip
}  // namespace kestrune
