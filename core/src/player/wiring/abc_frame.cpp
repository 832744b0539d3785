// The ABC and SymbolClass tags of a frame, at the time the frame is reached.
#include "core/player/wiring/abc_frame.hpp"

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/avm2/symbol_class.hpp"
#include "core/avm2/uncaught.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/library/movie_library.hpp"
#include "swf/asset_tags.hpp"

namespace kestrune::movie_clip {

namespace {

// Takes the frame's entry out of the table, so that it runs once; an
// emptied table is replaced to give its memory back. The guard is released
// before any bytecode runs.
std::optional<FrameAvm2Tags> take_entry(gc::Mutation& mc, gc::Gc<MovieClipShared> shared, std::uint16_t index) {
  auto timeline = shared->timeline.borrow_mut(mc, shared);
  auto& table = timeline->frame_avm2_tags;
  const auto found = table.find(index);
  if (found == table.end()) return std::nullopt;
  // The entry is moved out before the erase, because the erase destroys the table's copy. The
  // caller then owns the tags outright, and scripts that change the table later cannot disturb
  // them.
  std::optional<FrameAvm2Tags> entry = std::move(found->second);
  table.erase(found);
  if (table.empty()) table = {};
  return entry;
}

// Sorts a symbol class entry for resolve_symbol_class by what its id names. An id without a
// character counts as the root here, even when it is not 0: with no character 7, an entry for 7 is
// resolved as a root class and only bind_symbol turns it down.
avm2::SymbolTarget target_of(const Character* character, const MovieClip& clip) {
  if (!character) return clip.shared()->symbol_class ? avm2::SymbolTarget::RootWithClass : avm2::SymbolTarget::Root;
  switch (character->tag) {
    // A bitmap's class may be a BitmapData, which is no display object;
    // the binding checks it.
    case CharacterTag::Bitmap:
    case CharacterTag::Font:
    case CharacterTag::Sound:
    case CharacterTag::BinaryData: return avm2::SymbolTarget::OtherCharacter;
    default: return avm2::SymbolTarget::DisplayCharacter;
  }
}

bool extends(gc::Gc<avm2::Class> cls, const avm2::ClassObject& base) {
  return cls->has_class_in_chain(base->inner_class());
}

// Appends a record and does not look for an earlier one, so binding the same id twice leaves two
// records in the order they were made. The mark is None for everything but bitmaps.
void remember_character_class(avm2::Context& cx, const std::shared_ptr<const SwfMovie>& movie, std::uint16_t id,
                              avm2::ClassObject class_object, avm2::BitmapClassMark mark) {
  cx.avm2.movie_links.character_classes.push_back(
      avm2::CharacterClass{.movie = movie, .id = id, .class_object = class_object.ptr, .mark = mark});
}

// Ties a resolved class to the character its id names. The kind of character decides where the
// class is kept: a movie clip has it in its prototype's shared data, and the other kinds that
// accept one get a record in character_classes. A mismatch is logged and not returned, so one bad
// entry does not stop the next.
void bind_symbol(DisplayContext& ctx, avm2::Context& cx, MovieClip clip, MovieLibrary& library,
                 avm2::ClassObject class_object, std::uint16_t id) {
  const auto& movie = clip.movie();
  const Character* character = library.character_by_id(id);
  const auto class_name = [&] { return class_object->inner_class()->name().to_qualified_name_text(); };
  if (!character) {
    // Only the main timeline (id 0) stands for the running clip; any other
    // id without a character names nothing here.
    if (id != 0) {
      base::log::warn(movie_clip_target, "Symbol class {} names character id {}, which does not exist", class_name(),
                      id);
      return;
    }
    // A class the clip already has is kept. The copy is registered under id 0 either way, so a
    // later entry for 0 finds a character and takes the MovieClip case below, which overwrites
    // without this test.
    if (!clip.shared()->symbol_class) clip.shared_mut(ctx.mc).symbol_class = class_object.ptr;
    const DisplayObject copy = display_object::instantiate_copy(ctx.mc, clip.as_display_object());
    library.register_character(id, Character{.tag = CharacterTag::MovieClip, .prototype = copy});
    return;
  }
  switch (character->tag) {
    case CharacterTag::EditText:
    case CharacterTag::Graphic:
    case CharacterTag::Avm2Button:
      remember_character_class(cx, movie, id, class_object, avm2::BitmapClassMark::None);
      break;
    // The write is unconditional, so the last entry for a clip wins. A character with no
    // prototype, or with one that is not a movie clip, is left as it was and nothing is logged.
    case CharacterTag::MovieClip:
      if (character->prototype)
        if (const auto prototype = MovieClip::from(*character->prototype))
          prototype->shared_mut(ctx.mc).symbol_class = class_object.ptr;
      break;
    case CharacterTag::Bitmap: {
      const auto& classes = cx.avm2.classes();
      const gc::Gc<avm2::Class> cls = class_object->inner_class();
      // The two bases need separate tests because the mark records which one matched. Whoever
      // reads the record can then tell a display object class from a pixel data class without
      // walking the chain again.
      if (extends(cls, classes.bitmap)) {
        remember_character_class(cx, movie, id, class_object, avm2::BitmapClassMark::Bitmap);
      } else if (extends(cls, classes.bitmap_data)) {
        remember_character_class(cx, movie, id, class_object, avm2::BitmapClassMark::BitmapData);
      } else {
        base::log::error(
            movie_clip_target,
            "Associated class {} for symbol {} must extend flash.display.Bitmap or BitmapData, does neither",
            class_name(), id);
      }
      break;
    }
    case CharacterTag::Avm1Button:
    case CharacterTag::MorphShape:
    case CharacterTag::Text:
    case CharacterTag::Video:
      base::log::warn(movie_clip_target, "Symbol class {} cannot be assigned to character id {}", class_name(), id);
      break;
    case CharacterTag::BinaryData:
      // The ByteArray allocator finds the bytes through this binding.
      if (extends(class_object->inner_class(), cx.avm2.classes().byte_array)) {
        remember_character_class(cx, movie, id, class_object, avm2::BitmapClassMark::None);
      } else {
        base::log::warn(movie_clip_target, "Symbol class {} for binary data {} does not extend flash.utils.ByteArray",
                        class_name(), id);
      }
      break;
    case CharacterTag::Font:
      // Font's allocator finds the font through this binding.
      remember_character_class(cx, movie, id, class_object, avm2::BitmapClassMark::None);
      break;
    // A sound gets no record here. Its link is the class_symbols entry that
    // run_abc_and_symbol_class adds before this call.
    case CharacterTag::Sound: break;
  }
}

}  // namespace

// Works in three passes: load the bytecode, bind the symbols, run the eager initializers. Names
// can only be resolved once their classes are loaded, and an initializer may create an instance of
// a bound class, so it has to come last. A DoAbc2 tag that cannot be read ends the whole call with
// an error; other failures are reported as uncaught errors and the loops go on.
base::Result<void, std::string> run_abc_and_symbol_class(DisplayContext& ctx, DisplayObject object,
                                                         std::uint16_t frame_index) {
  const auto clip = MovieClip::from(object);
  // Tested before take_entry, so that a call without a player leaves the entry in the table for a
  // later one.
  if (!clip || !ctx.update) return {};
  const std::optional<FrameAvm2Tags> entry = take_entry(ctx.mc, clip->shared(), frame_index);
  if (!entry) return {};

  UpdateContext& update = *ctx.update;
  const gc::Gc<avm2::Domain> domain = avm2::movie_domain(update.avm2, clip->movie());
  avm2::Context cx = avm2::player_context(update, domain);

  std::vector<gc::Gc<avm2::Script>> eager;
  for (const auto& [code, body] : entry->abc_tags) {
    // By default the whole body is bytecode and the flags are 0. A DoAbc2 tag has its own fields
    // ahead of the bytecode, so both values are replaced by what the reader finds.
    std::span<const std::uint8_t> bytes = body.data();
    std::uint32_t flags = 0;
    if (code == swf::TagCode::DoAbc2) {
      swf::read::Reader reader = body.read_from(0);
      auto tag = swf::read::read_do_abc_2(reader);
      if (!tag) return std::unexpected(tag.error().message());
      bytes = tag->data;
      flags = tag->flags;
    }
    if (bytes.empty()) continue;
    auto loaded = avm2::Avm2::do_abc(cx, bytes, flags, domain, clip->movie());
    if (!loaded) {
      avm2::uncaught_error(cx, loaded.error(), "Error loading AVM2 ABC");
      continue;
    }
    // A successful load may still give no script. Only the scripts it hands back are kept for the
    // last pass, in tag order.
    if (*loaded) eager.push_back(**loaded);
  }

  if (!entry->symbol_classes.empty()) {
    MovieLibrary& library = update.library.library_for_movie_mut(clip->movie());
    for (const auto& [name, id] : entry->symbol_classes) {
      const AvmString class_name = AvmString::new_wstr(ctx.mc, name.as_wstr());
      // The character is looked up anew for each entry, because binding id 0 can register one
      // while this loop runs.
      auto resolved = avm2::resolve_symbol_class(cx, domain, class_name, target_of(library.character_by_id(id), *clip));
      if (!resolved) {
        avm2::uncaught_error(cx, resolved.error(), "Error attempting to lookup AVM2 symbol class");
        continue;
      }
      // Recorded for each name that resolves, before the kind of character is examined, so the
      // entry exists even when bind_symbol then refuses the class.
      update.avm2.movie_links.class_symbols.push_back(
          avm2::ClassSymbol{.cls = (*resolved)->inner_class(), .movie = clip->movie(), .id = id});
      bind_symbol(ctx, cx, *clip, library, *resolved, id);
    }
  }

  for (const gc::Gc<avm2::Script> script : eager) {
    if (auto ran = avm2::Script::run_initializer(cx, script); !ran)
      avm2::uncaught_error(cx, ran.error(), "Error running AVM2 eager script");
  }
  return {};
}

}  // namespace kestrune::movie_clip
