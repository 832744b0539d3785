/*
 * Copies a display object for AVM1 script and places the copy under the same parent as its source.
 * The source's character decides how the new instance is made: from the movie's library, or empty
 * if a script made the source. Name and depth come from the caller, while the matrix, colour
 * transform, clip handlers, drawing and the read-only flag of a text field are taken from the
 * source. The AVM1 set-up runs last, on the finished copy.
 */
#include "core/display_object/movie_clip/clone.hpp"

#include "core/display_object/clip_drawing.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/html/layout.hpp"
#include "core/library/movie_library.hpp"
#include "core/runtime/backend/ui.hpp"
#include "render/null_backend.hpp"

namespace kestrune::movie_clip {

namespace {

// The character the source was made from; none for kinds that are never
// copied. 0 stands for an object a script made.
std::optional<std::uint16_t> character_of(DisplayObject source) {
  switch (source.kind) {
    case DisplayObjectKind::Bitmap:
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::Avm2Button:
    case DisplayObjectKind::EditText:
    case DisplayObjectKind::Graphic:
    case DisplayObjectKind::MorphShape:
    case DisplayObjectKind::MovieClip:
    case DisplayObjectKind::Text: return source.get().character_id;
    case DisplayObjectKind::Video: {
      // Only a video that plays its movie's own stream has a character.
      const std::uint16_t id = source.get().character_id;
      // A video with id 0 yields no character, unlike a clip or text field, for which 0 leads to a
      // new empty instance.
      return id != 0 ? std::optional<std::uint16_t>(id) : std::nullopt;
    }
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::TextLine:
    case DisplayObjectKind::LoaderDisplay: return std::nullopt;
  }
  return std::nullopt;
}

// A new instance for the copy: of the character from the parent's library,
// or for a script-made clip or text field an empty one of the parent's movie.
std::optional<DisplayObject> instantiate_for_copy(DisplayContext& ctx, DisplayObject source, std::uint16_t id,
                                                  const std::shared_ptr<const SwfMovie>& movie) {
  if (id != 0) {
    if (!ctx.services) return std::nullopt;
    const MovieLibrary* library = ctx.services->library.library_for_movie(movie);
    if (!library) return std::nullopt;
    return library->instantiate_by_id(ctx.mc, id);
  }
  if (source.kind == DisplayObjectKind::MovieClip) return MovieClip::new_empty(ctx.mc, movie).as_display_object();
  if (source.kind == DisplayObjectKind::EditText && ctx.services) {
    // An empty field lays out nothing, so no device font or renderer is asked.
    static NullUiBackend no_device_fonts;
    static render::NullRenderer no_renderer{render::ViewportDimensions{}};
    html::LayoutContext layout{ctx.mc, ctx.services->library, no_device_fonts, no_renderer};
    return EditText::create(layout, movie, 0, 0, 0, 0).as_display_object();
  }
  return std::nullopt;
}

}  // namespace

std::optional<DisplayObject> clone_display_object(DisplayContext& ctx, DisplayObject source, wstr::WString name,
                                                  std::int32_t depth,
                                                  const std::optional<Avm1ObjectHandle>& init_object) {
  const auto parent = display_object::avm1_parent(source);
  if (!parent || parent->kind != DisplayObjectKind::MovieClip) return std::nullopt;
  // The cast turns a negative depth into a very large number, -1 into 4294967295, so one
  // comparison checks both ends of the range.
  if (static_cast<std::uint32_t>(depth) > max_script_depth) return std::nullopt;
  const auto id = character_of(source);
  // Tests only whether there is an id; the value 0 is valid and goes on.
  if (!id) return std::nullopt;
  const auto made = instantiate_for_copy(ctx, source, *id, parent->get().movie);
  if (!made) return std::nullopt;
  const DisplayObject copy = *made;

  // The parent's list is changed only from here on, so a copy that could not be made leaves it as
  // it was.
  display_object::set_name(ctx.mc, copy, std::move(name));
  display_object::replace_at_depth(ctx, *parent, copy, depth);
  display_object::set_matrix(ctx.mc, copy, source.get().base.matrix);
  if (copy.kind == DisplayObjectKind::EditText) display_object::invalidate_cached_bitmap(ctx.mc, copy);
  copy.write(ctx.mc).base.color_transform = source.get().base.color_transform;
  display_object::invalidate_from_parent(ctx.mc, copy);

  const auto source_clip = MovieClip::from(source);
  const auto copy_clip = MovieClip::from(copy);
  if (source_clip && copy_clip) {
    const MovieClipData& from = source_clip->data();
    // The handlers must be in place before the set-up below, because a clip's first frame sends
    // its Load event. The copy must not have handlers yet, since setting them on a clip that
    // already has some is fatal.
    copy_clip->set_clip_event_handlers(ctx.mc, from.clip_event_handlers, from.clip_event_flags);
    if (const Drawing* drawing = movie_clip::drawing(source)) drawing_for_edit(ctx.mc, copy) = drawing->clone();
  }
  const auto source_field = EditText::from(source);
  const auto copy_field = EditText::from(copy);
  if (source_field && copy_field) {
    auto& flags = copy_field->data_mut(ctx.mc).flags;
    // Clears the copy's own read-only bit, then takes the source's, so the other flags stay as the
    // new field had them.
    flags = static_cast<std::uint16_t>((flags & ~EditTextFlag::READ_ONLY) |
                                       (source_field->data().flags & EditTextFlag::READ_ONLY));
  }
  display_object::post_instantiation(ctx, copy, init_object, Instantiator::Avm1, true);
  return copy;
}

}  // namespace kestrune::movie_clip
