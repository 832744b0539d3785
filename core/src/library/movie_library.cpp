/*
 * Keeps each movie's characters and makes display objects from them. A MovieLibrary maps IDs to
 * characters and export or import names to IDs; a lookup by name first finds the ID, then the
 * character, and instantiate_character builds the object. Library holds one MovieLibrary per
 * movie, keyed by the movie's address along with a weak reference that shows when the movie is
 * gone. Both trace methods must reach what they hold, so that the collector sees the characters'
 * objects and the fonts.
 */
#include "core/library/movie_library.hpp"

#include "base/log.hpp"
#include "render/utils.hpp"
#include "wstr/hash.hpp"
#include "wstr/utils.hpp"

namespace kestrune {

namespace {
constexpr std::string_view library_target = "kestrune_core::library";

std::string name_utf8(wstr::WStr text) { return std::string(text.to_utf8_lossy().view()); }

// Used by instantiate_character to test whether a kind can be placed on the display. Bitmaps are
// absent because that method deals with them earlier.
std::optional<DisplayObjectKind> display_kind(CharacterTag tag) {
  switch (tag) {
    case CharacterTag::EditText: return DisplayObjectKind::EditText;
    case CharacterTag::Graphic: return DisplayObjectKind::Graphic;
    case CharacterTag::MovieClip: return DisplayObjectKind::MovieClip;
    case CharacterTag::Avm1Button: return DisplayObjectKind::Avm1Button;
    case CharacterTag::Avm2Button: return DisplayObjectKind::Avm2Button;
    case CharacterTag::MorphShape: return DisplayObjectKind::MorphShape;
    case CharacterTag::Text: return DisplayObjectKind::Text;
    case CharacterTag::Video: return DisplayObjectKind::Video;
    default: return std::nullopt;
  }
}
}  // namespace

std::size_t CaseFreeHash::operator()(const wstr::WString& text) const {
  // FNV-1a over the lower-cased units, so that names equal without regard to
  // case hash alike.
  std::size_t hash = 14695981039346656037ull;
  const wstr::WStr view = text.as_wstr();
  for (std::uint32_t i = 0; i < view.len(); ++i) {
    // The equality used with this hash must fold case in the same way, or names it calls equal
    // could land in different buckets.
    hash ^= wstr::utils::to_lower_unit(view[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

void MovieLibrary::register_character(std::uint16_t id, Character character) {
  // The first registration wins. The test comes before the font indexes are touched, so a rejected
  // character leaves no trace in them.
  if (characters_.contains(id)) {
    base::log::error(library_target, "Character ID collision: Tried to register ID {} twice", id);
    return;
  }
  // Of several fonts with an equal descriptor, the first keeps the entry. This must run before the
  // character is moved into the map below.
  if (character.tag == CharacterTag::Font && character.font) fonts_.try_emplace(*character.font, id);
  if (character.font_object) font_map_.register_font(*character.font_object);
  characters_.emplace(id, std::move(character));
}

const Character* MovieLibrary::character_by_id(std::uint16_t id) const {
  const auto it = characters_.find(id);
  return it == characters_.end() ? nullptr : &it->second;
}

void MovieLibrary::register_export(wstr::WString name, std::uint16_t id) {
  // An exported name is entered in both maps, so import lookups find it too, while register_import
  // fills only this one. The name is copied here and moved on the next line, so the order matters.
  import_names_.insert_or_assign(name, id);
  export_names_.insert_or_assign(std::move(name), id);
}

std::optional<std::pair<std::uint16_t, const Character*>> MovieLibrary::character_by_export_name(
    wstr::WStr name) const {
  std::optional<std::uint16_t> id;
  // A sole export is compared in place, which saves making an owned key and hashing it.
  if (export_names_.size() == 1) {
    if (export_names_.begin()->first.as_wstr().eq_ignore_case(name)) id = export_names_.begin()->second;
  } else {
    const auto it = export_names_.find(name.to_owned());
    if (it != export_names_.end()) id = it->second;
  }
  if (!id) return std::nullopt;
  const auto* character = character_by_id(*id);
  // An export whose ID has no character counts as not found. character_id_by_export_name makes no
  // such check and returns the bare ID.
  if (!character) return std::nullopt;
  return std::pair{*id, character};
}

std::optional<std::uint16_t> MovieLibrary::character_id_by_export_name(wstr::WStr name) const {
  const auto it = import_names_.find(name.to_owned());
  if (it == import_names_.end()) return std::nullopt;
  return it->second;
}

void MovieLibrary::register_import(wstr::WString name, std::uint16_t id) {
  import_names_.insert_or_assign(std::move(name), id);
}

std::optional<std::uint16_t> MovieLibrary::import_id(wstr::WStr name) const {
  return character_id_by_export_name(name);
}

std::vector<std::tuple<wstr::WString, std::uint16_t, const Character*>> MovieLibrary::export_characters() const {
  std::vector<std::tuple<wstr::WString, std::uint16_t, const Character*>> exports;
  for (const auto& [name, id] : export_names_) {
    // Exports whose character is not registered are left out, so the list can be shorter than the
    // name map.
    if (const auto* character = character_by_id(id)) exports.emplace_back(name, id, character);
  }
  return exports;
}

void MovieLibrary::set_jpeg_tables(std::span<const std::uint8_t> data) {
  if (jpeg_tables_) {
    base::log::warn(library_target, "SWF contains multiple JPEGTables tags");
    return;
  }
  // Empty data leaves the tables unset, so a later tag can still supply them without the warning
  // above.
  if (data.empty()) return;
  const auto prepared = render::utils::prepare_jpeg_data(data);
  const auto bytes = prepared.bytes();
  jpeg_tables_.emplace(bytes.begin(), bytes.end());
}

// An unknown ID is logged here. A registered one can still give nullopt, when its kind cannot be
// displayed or its image fails.
std::optional<DisplayObject> MovieLibrary::instantiate_by_id(gc::Mutation& mc, std::uint16_t id) const {
  const auto* character = character_by_id(id);
  if (!character) {
    base::log::error(library_target, "Tried to instantiate non-registered character ID {}", id);
    return std::nullopt;
  }
  return instantiate_character(mc, id, *character);
}

std::optional<DisplayObject> MovieLibrary::instantiate_by_export_name(gc::Mutation& mc, wstr::WStr name) const {
  const auto found = character_by_export_name(name);
  if (!found) {
    base::log::error(library_target, "Tried to instantiate non-registered character {}", name_utf8(name));
    return std::nullopt;
  }
  return instantiate_character(mc, found->first, *found->second);
}

std::optional<DisplayObject> MovieLibrary::instantiate_character(gc::Mutation& mc, std::uint16_t id,
                                                                 const Character& character) const {
  if (character.tag == CharacterTag::Bitmap) {
    if (!character.bitmap) return std::nullopt;
    // A few bytes of data may declare an image of hundreds of MiB: what the
    // decoded image and the instance's pixels take together is asked of the
    // memory budget first. An image past it is left out, logged; nothing the
    // movie's scripts did is stopped for it.
    if (!character.bitmap->fits_budget(id, mc)) return std::nullopt;
    // Each instance gets its own freshly decoded pixels.
    auto decoded = character.bitmap->decode();
    if (!decoded) {
      base::log::error(library_target, "Failed to decode bitmap character {}: {}", id, decoded.error().message());
      return std::nullopt;
    }
    return bitmap::make(mc, id, *decoded, swf_);
  }
  // Fonts, sounds and binary data end here, without a log entry.
  if (!display_kind(character.tag) || !character.prototype) return std::nullopt;
  return display_object::instantiate_copy(mc, *character.prototype);
}

std::optional<render::BitmapSize> MovieLibrary::bitmap_size(std::uint16_t id) const {
  const auto* character = character_by_id(id);
  if (!character || character->tag != CharacterTag::Bitmap || !character->bitmap) return std::nullopt;
  // Comes from the stored dimensions, so nothing is decoded.
  return character->bitmap->size();
}

// Not const, because the character remembers the handle or the failure for the next call.
std::optional<render::BitmapHandle> MovieLibrary::bitmap_handle(std::uint16_t id, render::RenderBackend& backend,
                                                                gc::Mutation* mc) {
  const auto it = characters_.find(id);
  if (it == characters_.end() || it->second.tag != CharacterTag::Bitmap || !it->second.bitmap) return std::nullopt;
  return it->second.bitmap->bitmap_handle(id, backend, mc);
}

void MovieLibrary::trace(gc::Tracer& tracer) const {
  for (const auto& [id, character] : characters_) character.trace(tracer);
}

MovieLibrary* Library::library_for_movie(const std::shared_ptr<const SwfMovie>& movie) {
  const auto it = libraries_.find(movie.get());
  return it == libraries_.end() ? nullptr : it->second.library.get();
}

const MovieLibrary* Library::library_for_movie(const std::shared_ptr<const SwfMovie>& movie) const {
  const auto it = libraries_.find(movie.get());
  return it == libraries_.end() ? nullptr : it->second.library.get();
}

// Creates the library the first time a movie is asked for. It lives on the heap, so the reference
// stays good when other entries are added, until its own entry is swept after the movie is
// released.
MovieLibrary& Library::library_for_movie_mut(const std::shared_ptr<const SwfMovie>& movie) {
  if (auto* existing = library_for_movie(movie)) return *existing;
  // Entries whose movie was released make room for new ones.
  std::erase_if(libraries_, [](const auto& entry) { return entry.second.key.expired(); });
  // The sweep above must come first: a new entry's key is empty until the next line and would
  // count as expired.
  auto& entry = libraries_[movie.get()];
  entry.key = movie;
  entry.library = std::make_unique<MovieLibrary>(movie);
  return *entry.library;
}

void Library::trace(gc::Tracer& tracer) const {
  for (const auto& [key, entry] : libraries_) entry.library->trace(tracer);
  // The registry holds fonts outside the movies' libraries, so it is traced separately.
  font_registry_.trace(tracer);
}

}  // namespace kestrune
