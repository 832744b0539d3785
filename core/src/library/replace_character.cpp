/*
 * Swaps the definition behind a placed display object for that of another character, while the
 * object itself stays in place. The object's kind picks a table row, the row's tag must match the
 * character found in the library, and parts of the character's prototype then go into the object.
 * A character that is missing, has another tag or lacks a prototype leaves those parts as they
 * were and logs the row's message.
 */
#include "core/library/replace_character.hpp"

#include "base/log.hpp"

namespace kestrune {

namespace {
struct Replaceable {
  DisplayObjectKind kind;
  CharacterTag tag;
  std::string_view target;
  std::string_view message;
};
// One row per kind whose definition a PlaceObject may swap.
constexpr Replaceable replaceable[] = {
    {DisplayObjectKind::Graphic, CharacterTag::Graphic, "kestrune_core::display_object::graphic",
     "PlaceObject: expected Graphic at character ID {}"},
    {DisplayObjectKind::MorphShape, CharacterTag::MorphShape, "kestrune_core::display_object::morph_shape",
     "PlaceObject: expected morph shape at character ID {}"},
    {DisplayObjectKind::Text, CharacterTag::Text, "kestrune_core::display_object::text",
     "PlaceObject: expected text at character ID {}"},
};
}  // namespace

// An object whose kind has no row leaves the loop untouched, with no log line and no invalidation.
void replace_with(gc::Mutation& mc, DisplayObject object, const MovieLibrary& library, std::uint16_t id) {
  for (const auto& row : replaceable) {
    if (row.kind != object.kind) continue;
    const auto* character = library.character_by_id(id);
    if (character && character->tag == row.tag && character->prototype) {
      const auto& definition = character->prototype->get();
      auto& node = object.write(mc);
      node.character_id = definition.character_id;
      node.own_bounds = definition.own_bounds;
      node.own_edge_bounds = definition.own_edge_bounds;
      // A graphic keeps its own graphic part and takes over just the static data, whereas a morph
      // shape or text has its whole part replaced below.
      if (node.graphic && definition.graphic) node.graphic->static_data = definition.graphic->static_data;
      if (node.morph_shape && definition.morph_shape) node.morph_shape = definition.morph_shape;
      // A text's records and its text settings belong to its character.
      if (node.text && definition.text) node.text = definition.text;
    } else {
      base::log::warn(row.target, fmt::runtime(row.message), id);
    }
    // Runs after a failed lookup too.
    display_object::invalidate_cached_bitmap(mc, object);
    return;
  }
}

}  // namespace kestrune
