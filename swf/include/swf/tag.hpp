#pragma once
// swf::Tag: one read tag, a variant over the tag kinds of the tag table
// (tag_table.hpp), and the tag-stream readers read_tag and read_tag_list
// (swf::read). A kind that serves several codes records which one in its
// record's version (DefineShape 1-4, PlaceObject 1-4, ...); EnableDebugger,
// ImportAssets and RemoveObject give one record for both their codes; Unknown
// keeps an unnamed code with its raw body.
//
// Each kind's record lives beside its reader (display_list.hpp, asset_tags.hpp,
// definitions/*.hpp); the dispatch from code to reader comes from the table.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "swf/asset_tags.hpp"
#include "swf/definitions/bitmap.hpp"
#include "swf/definitions/button.hpp"
#include "swf/definitions/font.hpp"
#include "swf/definitions/morph_shape.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/definitions/text.hpp"
#include "swf/definitions/video.hpp"
#include "swf/display_list.hpp"
#include "swf/read.hpp"
#include "swf/tag_code.hpp"
#include "swf/tag_table.hpp"
#include "swf/types.hpp"

namespace swf {

struct Tag;

struct End {};
struct ShowFrame {};

struct DefineSprite {
  std::uint16_t id = 0;
  std::uint16_t num_frames = 0;
  std::vector<Tag> tags;  // without the End tag
};

// An unnamed code with its raw body.
struct Unknown {
  std::uint16_t tag_code = 0;
  Bytes data;
};

// Kinds that share one body layout with another kind.
struct DefineBitsJpeg2 : DefineBits {};
struct DefineButton2 : DefineButton {};
struct DefineText2 : DefineText {};
struct SoundStreamHead2 : SoundStreamHead {};

// Former names still used by the application's tests; they go once those use
// the tag names.
using EditText = DefineEditText;
using Font = DefineFont2;

namespace detail {
template <class... Ts>
struct TypeList {};

// The list with T appended unless it already holds it.
template <class List, class T>
struct AppendUnique;
template <class... Ts, class T>
struct AppendUnique<TypeList<Ts...>, T> {
  using type = std::conditional_t<(std::is_same_v<T, Ts> || ...), TypeList<Ts...>, TypeList<Ts..., T>>;
};

// Ts without repeats, in the order of their first appearance.
template <class List, class... Ts>
struct Unique {
  using type = List;
};
template <class List, class T, class... Ts>
struct Unique<List, T, Ts...> : Unique<typename AppendUnique<List, T>::type, Ts...> {};

template <class List>
struct VariantOf;
template <class... Ts>
struct VariantOf<TypeList<Ts...>> {
  using type = std::variant<Ts...>;
};
}  // namespace detail

// One alternative per record of the tag table, in the order of the codes, and
// Unknown last.
#define OSTREL_SWF_TAG_RECORD(name, code, record, reader) record,
using TagVariant =
    detail::VariantOf<detail::Unique<detail::TypeList<>, OSTREL_SWF_TAGS(OSTREL_SWF_TAG_RECORD) Unknown>::type>::type;
#undef OSTREL_SWF_TAG_RECORD

struct Tag : TagVariant {
  using TagVariant::TagVariant;

  const TagVariant& variant() const { return *this; }
  TagVariant& variant() { return *this; }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&variant());
  }
};

// The kind's name ("DefineShape", "PlaceObject", "Unknown").
std::string_view tag_kind_name(const Tag& tag);

namespace read {

// How deeply DefineSprite bodies may nest before the tag fails.
inline constexpr unsigned MAX_SPRITE_NESTING = 64;

// Reads one whole tag. A header cut short is the bare EOF; a body longer than
// the input, or a body that fails, is SwfParseError { code, source }. After a
// body failure the reader stands at the next tag; after a body cut short, right
// after the header. Bytes left over after a body give the warning "Data
// remaining in buffer when parsing {name}" (target swf::read).
Result<Tag> read_tag(Reader& reader);
// Tags up to an End tag (not kept). Any failure drops the list.
Result<std::vector<Tag>> read_tag_list(Reader& reader);
// The body of a tag with this code, in a movie of the reader's version.
Result<Tag> read_tag_body(std::uint16_t code, Reader& body);

}  // namespace read
}  // namespace swf
