// flash.text::Font: the font a class stands for, its names and glyph
// coverage, the global font table and the list of fonts a movie can use.
#include <algorithm>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/text.hpp"
#include "core/avm2/movie_links.hpp"
#include "core/avm2/text_objects.hpp"
#include "core/library/movie_library.hpp"
#include "../display/display_object_support.hpp"
#include "text_support.hpp"

namespace kestrune::avm2 {

namespace {

// Gives script Font objects their engine fonts and answers the Font natives from them. On
// allocation the class is looked up in the movie links' character table, the entry's weak movie
// reference and id are resolved in that movie's library, and the new object stores the font found,
// or none. The instance natives read that stored font and do not search again, so an object
// without one gives null, or false for the glyph test. Registering uses the same class lookup to
// fill the player's global font table, which enumeration later reads together with one movie's own
// fonts.
const Character* character_of(Context& cx, const std::weak_ptr<const SwfMovie>& movie, std::uint16_t id) {
  const auto locked = movie.lock();
  const MovieLibrary* library = locked ? cx.player->library().library_for_movie(locked) : nullptr;
  return library ? library->character_by_id(id) : nullptr;
}

}  // namespace

// The font symbol a class (or a superclass below Font) was bound to.
std::optional<font::Font> linked_font(Context& cx, gc::Gc<ClassObjectData> class_object) {
  // Must come first: character_of reads cx.player without a check of its own.
  if (!cx.player) return std::nullopt;
  const gc::Gc<Class> stop = cx.avm2.classes().font->inner_class();
  // Goes from the class itself up to, but not including, Font, so the nearest bound class wins. If
  // B extends A, A extends Font and only A is bound, B finds no entry and A's font is returned. A
  // class that does not descend from Font is followed until its superclasses run out.
  for (std::optional<gc::Gc<Class>> c = class_object->inner_class(); c && *c != stop; c = (*c)->super_class()) {
    for (const CharacterClass& entry : cx.avm2.movie_links.character_classes) {
      if (entry.class_object.cast<ClassObjectData>()->inner_class() != *c) continue;
      // An entry whose movie is gone, or whose character is not a font, does not end the search;
      // later entries and the superclasses still get their turn.
      const Character* character = character_of(cx, entry.movie, entry.id);
      if (character && character->tag == CharacterTag::Font && character->font_object) return character->font_object;
    }
  }
  return std::nullopt;
}

// The object gets the built-in Font class, whatever class the font may be bound to, so enumerated
// fonts are plain Font instances.
FontObject FontObject::from_font(Context& cx, font::Font font) {
  return FontObject(ScriptObject::instance_record<FontObjectData>(cx.mc, cx.avm2.classes().font.ptr, font));
}

Result<Object> FontObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(
      FontObject(ScriptObject::instance_record<FontObjectData>(cx.mc, class_object, linked_font(cx, class_object))));
}

}  // namespace kestrune::avm2

namespace kestrune::avm2::globals::flash::text::font {

namespace {

using text_natives::arg;

// f(font) for a Font receiver holding a font; null otherwise.
template <class F>
Result<Value> on_font(const Value& receiver, F&& f) {
  const auto object = FontObject::from(receiver);
  if (!object || !(*object)->font) return Value::null();
  return f(*(*object)->font);
}

// A type without a case of its own reads as "embedded".
std::string_view type_name(kestrune::font::FontType type) {
  switch (type) {
    case kestrune::font::FontType::EmbeddedCFF: return "embeddedCFF";
    case kestrune::font::FontType::Device: return "device";
    default: return "embedded";
  }
}

}  // namespace

Result<Object> font_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return FontObject::allocator(cx, class_object);
}

Result<Value> get_font_name(Context& cx, Value receiver, std::span<const Value>) {
  return on_font(receiver, [&](const kestrune::font::Font& f) -> Result<Value> {
    return text_natives::string_value(cx, f.descriptor().name.as_wstr());
  });
}

Result<Value> get_font_style(Context& cx, Value receiver, std::span<const Value>) {
  return on_font(receiver, [&](const kestrune::font::Font& f) -> Result<Value> {
    const auto& d = f.descriptor();
    const std::string_view name = d.is_bold && d.is_italic ? "boldItalic"
                                  : d.is_bold              ? "bold"
                                  : d.is_italic            ? "italic"
                                                           : "regular";
    return text_natives::static_string(cx, name);
  });
}

Result<Value> get_font_type(Context& cx, Value receiver, std::span<const Value>) {
  return on_font(receiver, [&](const kestrune::font::Font& f) -> Result<Value> {
    return text_natives::static_string(cx, type_name(f.font_type()));
  });
}

// Surrogate pairs are one character, a lone surrogate is U+FFFD.
Result<Value> has_glyphs(Context& cx, Value receiver, std::span<const Value> args) {
  const auto object = FontObject::from(receiver);
  if (!object || !(*object)->font) return Value(false);
  // A null argument is tested as the four letters "null", so the answer depends on the font having
  // n, u and l.
  const Value v = arg(args, 0);
  const AvmString text = v.is_null_or_undefined() ? cx.intern("null") : OSTREL_TRY(v.coerce_to_string(cx));
  // Empty text never enters the loop and gives true; the first missing glyph settles the answer as
  // false.
  for (const wstr::DecodedChar c : text.as_wstr().chars()) {
    const char32_t character = c.unpaired ? U'\uFFFD' : c.value;
    if (!(*object)->font->get_glyph_for_char(character)) return Value(false);
  }
  return Value(true);
}

Result<Value> register_font(Context& cx, Value, std::span<const Value> args) {
  const Value v = arg(args, 0);
  if (v.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, "font"));
  // A value that is no class and a class without a font both leave this empty and end in the same
  // argument error; null was given its own error above.
  const auto cls = ClassObject::from(v);
  const auto linked = cls ? linked_font(cx, cls->ptr) : std::nullopt;
  if (!linked) {
    const error_messages::ErrorArg which[] = {std::string_view("font")};
    return std::unexpected(error::make_error_with(cx, ErrorId::InvalidArgument, which));
  }
  // The player is present here, since linked_font finds nothing without one.
  cx.player->library().font_registry().register_global_font(*linked);
  return Value();
}

// The global fonts, then the embedded fonts with layout of the caller's
// movie, sorted by the names' UTF-8 bytes (stably, duplicates kept).
Result<Value> enumerate_fonts(Context& cx, Value, std::span<const Value> args) {
  if (arg(args, 0).coerce_to_boolean()) display_natives::stub_method(cx, "flash.text.Font", "enumerateFonts");
  std::vector<kestrune::font::Font> fonts;
  if (cx.player) {
    Library& library = cx.player->library();
    fonts = library.font_registry().global_fonts().fonts();
    // With no calling movie, the root movie's fonts are listed instead.
    std::shared_ptr<const SwfMovie> movie = avm2::calling_movie(cx.avm2);
    if (!movie) movie = cx.player->root_movie();
    if (const MovieLibrary* own = library.library_for_movie(movie)) {
      for (const kestrune::font::Font& f : own->font_map().fonts())
        if (f.font_type() == kestrune::font::FontType::Embedded && f.has_layout()) fonts.push_back(f);
    }
  }
  std::vector<std::pair<std::string, kestrune::font::Font>> named;
  named.reserve(fonts.size());
  // The UTF-8 key is made once per font, so the sort does not convert names again at each
  // comparison.
  for (const auto& f : fonts) named.emplace_back(std::string(f.descriptor().name.as_wstr().to_utf8_lossy().view()), f);
  // Byte order puts "Zapf" before "arial". Global fonts were added first, so for equal names the
  // stable sort keeps them ahead of the movie's.
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Value> values;
  values.reserve(named.size());
  for (const auto& [name, f] : named) values.emplace_back(FontObject::from_font(cx, f));
  return Value(ArrayObject::from_storage(cx, ArrayStorage(std::move(values))));
}

}  // namespace kestrune::avm2::globals::flash::text::font
