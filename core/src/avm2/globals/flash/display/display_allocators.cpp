// The instance allocators of flash.display::Sprite, Shape, Bitmap and
// SimpleButton, and of flash.media::Video: every Sprite, MovieClip, Shape,
// Bitmap, SimpleButton, Video and every class bound to a library symbol that
// a script constructs gets its display object here, before its constructor
// runs.
#include "bitmap_data_seam.hpp"

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/avm2_button.hpp"
#include "core/display_object/bitmap.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/graphic.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/video.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune::avm2::globals::flash::display {

namespace {

// The movie of the running code; when no movie's code runs, the one whose
// library the domain belongs to, else the root movie.
std::shared_ptr<const SwfMovie> calling_movie(Context& cx) {
  if (auto movie = avm2::calling_movie(cx.avm2)) return movie;
  if (cx.domain)
    for (const MovieDomain& entry : cx.avm2.movie_links.domains)
      if (entry.domain == *cx.domain)
        if (auto movie = entry.movie.lock()) return movie;
  return cx.player->root_movie();
}

// The library character a class stands for, nearest class first; none
// when the walk reaches `stop` without finding one.
struct BoundSymbol {
  std::shared_ptr<const SwfMovie> movie;
  std::uint16_t id = 0;
};
std::optional<BoundSymbol> bound_symbol(Context& cx, gc::Gc<Class> cls, gc::Gc<Class> stop) {
  for (std::optional<gc::Gc<Class>> c = cls; c && *c != stop; c = (*c)->super_class()) {
    for (const ClassSymbol& symbol : cx.avm2.movie_links.class_symbols) {
      if (symbol.cls != *c) continue;
      if (auto movie = symbol.movie.lock()) return BoundSymbol{std::move(movie), symbol.id};
    }
  }
  return std::nullopt;
}

// The image of the nearest class below `stop` bound to a bitmap symbol, as
// a new store; symbols of other characters are passed over.
std::optional<BitmapDataWrapper> bound_bitmap(Context& cx, gc::Gc<Class> cls, gc::Gc<Class> stop) {
  for (std::optional<gc::Gc<Class>> c = cls; c && *c != stop; c = (*c)->super_class()) {
    for (const ClassSymbol& symbol : cx.avm2.movie_links.class_symbols) {
      if (symbol.cls != *c) continue;
      const auto movie = symbol.movie.lock();
      const auto* library = movie ? cx.player->library().library_for_movie(movie) : nullptr;
      const Character* character = library ? library->character_by_id(symbol.id) : nullptr;
      if (character && character->tag == CharacterTag::Bitmap && character->bitmap)
        return bitmap_data_seam::from_symbol(cx, symbol.id, *character->bitmap);
    }
  }
  return std::nullopt;
}

// A display object made by script: linked to its new AS3 object, set up,
// brought to the frame in progress, and held back one enter-frame step so
// that it lags behind objects the timeline placed.
Object adopt(Context& cx, ClassObject class_object, DisplayObject object) {
  DisplayContext ctx = cx.player->display_context();
  const StageObject made = StageObject::for_display_object(cx, class_object, object);
  object.write(ctx.mc).base.set(display_flags::script_placed, true);
  kestrune::display_object::set_avm2_object(ctx, object, Object(made));
  kestrune::display_object::post_instantiation(ctx, object, std::nullopt, Instantiator::Avm2);
  kestrune::display_object::enter_frame(ctx, object);
  kestrune::display_object::construct_frame(ctx, object);
  object.write(ctx.mc).base.set(display_flags::skip_next_enter_frame, true);
  kestrune::display_object::on_construction_complete(ctx, object);
  return made;
}

// Outside a player there is no display list: the object stands alone.
Object detached(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return StageObject(ScriptObject::instance_record<StageObjectData>(cx.mc, class_object, std::nullopt));
}

Result<DisplayObject> symbol_instance(Context& cx, const BoundSymbol& symbol) {
  const auto* library = cx.player->library().library_for_movie(symbol.movie);
  std::optional<DisplayObject> made;
  if (library) made = library->instantiate_by_id(cx.mc, symbol.id);
  if (!made) {
    const error_messages::ErrorArg args[] = {std::string_view()};
    return std::unexpected(error::make_error_with(cx, ErrorId::InvalidSwfData, args));
  }
  return *made;
}

// The display object of class C: the symbol of C or of a superclass below
// `base`, else the kind's empty object.
template <class MakeEmpty>
Result<Object> allocate_display(Context& cx, gc::Gc<ClassObjectData> class_object, const ClassObject& base,
                                MakeEmpty make_empty) {
  if (!cx.player) return detached(cx, class_object);
  const ClassObject cls(class_object);
  std::optional<DisplayObject> object;
  if (const auto symbol = bound_symbol(cx, cls->inner_class(), base->inner_class())) {
    object = OSTREL_TRY(symbol_instance(cx, *symbol));
  } else {
    object = make_empty();
  }
  return adopt(cx, cls, *object);
}

}  // namespace

namespace sprite {

Result<Object> sprite_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return allocate_display(cx, class_object, cx.avm2.classes().sprite,
                          [&] { return MovieClip::new_empty(cx.mc, calling_movie(cx)).as_display_object(); });
}

}  // namespace sprite

namespace shape {

Result<Object> shape_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return allocate_display(cx, class_object, cx.avm2.classes().shape,
                          [&] { return graphic::empty(cx.mc, calling_movie(cx)); });
}

}  // namespace shape

namespace bitmap {

// Smoothing off and snapping "auto" until the constructor's init sets them.
Result<Object> bitmap_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  if (!cx.player) return detached(cx, class_object);
  const ClassObject cls(class_object);
  const auto bound = bound_bitmap(cx, cls->inner_class(), cx.avm2.classes().bitmap->inner_class());
  const BitmapDataWrapper store = bound ? *bound : bitmap_data_seam::empty(cx.mc);
  return adopt(cx, cls, kestrune::bitmap::make_with_bitmap_data(cx.mc, 0, store, false, calling_movie(cx)));
}

}  // namespace bitmap

namespace simple_button {

Result<Object> simple_button_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  if (!cx.player) return detached(cx, class_object);
  const ClassObject cls(class_object);
  if (const auto symbol = bound_symbol(cx, cls->inner_class(), cx.avm2.classes().simple_button->inner_class()))
    return adopt(cx, cls, OSTREL_TRY(symbol_instance(cx, *symbol)));
  DisplayContext ctx = cx.player->display_context();
  const DisplayObject button = Avm2Button::new_empty(cx.mc, cx.player->root_movie()).as_display_object();
  kestrune::display_object::set_default_instance_name(ctx, button);
  const StageObject made = StageObject::for_display_object(cx, cls, button);
  kestrune::display_object::set_avm2_object(ctx, button, Object(made));
  return made;
}

}  // namespace simple_button

}  // namespace kestrune::avm2::globals::flash::display

namespace kestrune::avm2::globals::flash::media::video {

// A video of no size and no source until the constructor's init sizes it.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return display::allocate_display(cx, class_object, cx.avm2.classes().video,
                                   [&] { return kestrune::video::new_empty(cx.mc, display::calling_movie(cx)); });
}

}  // namespace kestrune::avm2::globals::flash::media::video
