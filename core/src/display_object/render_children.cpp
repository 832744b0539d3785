// A container's children in drawing order. A child with a clip depth masks
// the siblings after it up to that depth: its geometry defines a stencil mask
// before them and is drawn again to remove the mask after the last of them.
#include <vector>

#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"

namespace kestrune::display_object {

namespace {

// Before a child is drawn: its scroll rectangle in effect follows the one set
// for it, and its cache is no longer marked stale.
void prepare_child(DisplayObject child, RenderContext& context) {
  if (!context.mutation) return;
  const auto& base = child.get().base;
  const bool scrolled = base.has(display_flags::has_scroll_rect);
  const bool scroll_changes = scrolled ? base.scroll_rect != std::optional(base.next_scroll_rect)
                                       : base.scroll_rect.has_value();
  if (!scroll_changes && !base.has(display_flags::cache_invalidated)) return;
  auto& node = child.write(*context.mutation);
  node.base.scroll_rect = scrolled ? std::optional(node.base.next_scroll_rect) : std::nullopt;
  node.base.set(display_flags::cache_invalidated, false);
}

struct OpenMask {
  std::int32_t previous_depth;
  DisplayObject mask;
};

void remove_mask(const OpenMask& open, RenderContext& context) {
  context.commands.deactivate_mask();
  render(open.mask, context);
  context.commands.pop_mask();
}

}  // namespace

bool allow_as_mask(DisplayObject object) {
  const auto& node = object.get();
  const bool has_children = node.children && node.children->num_children() > 0;
  switch (object.kind) {
    case DisplayObjectKind::Avm1Button: return has_children;
    case DisplayObjectKind::EditText: return false;
    case DisplayObjectKind::MovieClip: return has_children || (node.clip && (*node.clip)->drawing.has_value());
    default: return true;
  }
}

void render_children(DisplayObject container, RenderContext& context) {
  const auto& children = container.get().children;
  if (!children) return;
  const RenderListSnapshot snapshot = children->snapshot();
  std::int32_t clip_depth = 0;
  std::vector<OpenMask> masks;
  for (const DisplayObject& child : snapshot) {
    prepare_child(child, context);
    const auto& base = child.get().base;
    while (clip_depth > 0 && base.depth > clip_depth) {
      const OpenMask open = masks.back();
      masks.pop_back();
      clip_depth = open.previous_depth;
      remove_mask(open, context);
    }
    if (base.clip_depth > 0 && allow_as_mask(child)) {
      masks.push_back({clip_depth, child});
      clip_depth = base.clip_depth;
      context.commands.push_mask();
      render(child, context);
      context.commands.activate_mask();
    } else if (base.has(display_flags::visible) || context.commands.maskers_in_progress() > 0) {
      render(child, context);
    }
  }
  while (!masks.empty()) {
    const OpenMask open = masks.back();
    masks.pop_back();
    remove_mask(open, context);
  }
}

}  // namespace kestrune::display_object
