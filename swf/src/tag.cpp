/*
 * Turns a stream of SWF tags into Tag values. A tag's header gives its code and length, a
 * sub-reader confines parsing to that length, and dispatch picks the record's reader from the
 * OSTREL_SWF_TAGS table, which also supplies the kind names. Sprites hold tag lists of their own,
 * so the functions call each other recursively and pass a depth along to bound the nesting.
 */
#include "swf/tag.hpp"

#include <array>
#include <type_traits>
#include <utility>

#include "base/log.hpp"

namespace swf {

namespace {

constexpr std::string_view LOG_TARGET = "swf::read";

// Index in TagVariant of the record type T.
template <class T, std::size_t I = 0>
constexpr std::size_t kind_index() {
  // A T that is not in TagVariant runs past the last alternative and fails to compile.
  if constexpr (std::is_same_v<std::variant_alternative_t<I, TagVariant>, T>) {
    return I;
  } else {
    return kind_index<T, I + 1>();
  }
}

// Names of the kinds, in the order of TagVariant: each record's own name.
constexpr std::array<std::string_view, std::variant_size_v<TagVariant>> KIND_NAMES = [] {
  std::array<std::string_view, std::variant_size_v<TagVariant>> names{};
#define OSTREL_SWF_KIND_NAME(name, code, record, reader) names[kind_index<record>()] = #record;
  OSTREL_SWF_TAGS(OSTREL_SWF_KIND_NAME)
#undef OSTREL_SWF_KIND_NAME
  names[kind_index<Unknown>()] = "Unknown";
  return names;
}();

// Lets as_tag tell a reader that can fail from one that returns a plain value.
template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

// Wraps what a reader gives (the record, a Result of it, or a Result of the
// record's base, as for DefineText2 over DefineText) as a Tag holding Record.
template <class Record, class Read>
Result<Tag> as_tag(Read&& read) {
  // A Result is unwrapped first, and the same template then runs again on its value, so only the
  // last two branches build a Tag.
  if constexpr (IsResult<std::decay_t<Read>>::value) {
    if (!read) return std::unexpected(std::move(read).error());
    return as_tag<Record>(std::move(*read));
  } else if constexpr (std::is_same_v<std::decay_t<Read>, Record>) {
    return Tag(std::forward<Read>(read));
  } else {
    return Tag(Record{std::forward<Read>(read)});
  }
}

Result<Tag> read_tag_at_depth(read::Reader& reader, unsigned depth);
Result<std::vector<Tag>> read_tag_list_at_depth(read::Reader& reader, unsigned depth);

Result<DefineSprite> read_define_sprite(read::Reader& body, unsigned depth) {
  // This one check covers both 16-bit reads below, which is why their results are dereferenced
  // untested.
  if (body.size() < 4) return std::unexpected(Error::eof());
  if (depth >= read::MAX_SPRITE_NESTING) {
    return std::unexpected(Error::invalid_data("DefineSprite nested too deeply"));
  }
  DefineSprite sprite;
  sprite.id = *body.read_u16();
  sprite.num_frames = *body.read_u16();
  // The sprite's own tags are one level deeper; the check above stops the recursion before the
  // call stack can grow without limit.
  sprite.tags = OSTREL_TRY(read_tag_list_at_depth(body, depth + 1));
  return sprite;
}

Result<Tag> dispatch(std::uint16_t code, read::Reader& body, unsigned depth) {
  using namespace read;
  switch (static_cast<TagCode>(code)) {
// The table's reader text is pasted right after as_tag<record>, so it must bring its own
// parentheses, and it is resolved against the names in this function, such as body and depth.
#define OSTREL_SWF_TAG_CASE(name, code, record, reader) \
  case TagCode::name: return as_tag<record> reader;
    OSTREL_SWF_TAGS(OSTREL_SWF_TAG_CASE)
#undef OSTREL_SWF_TAG_CASE
  }
  return Tag(Unknown{code, body.read_rest()});
}

Result<Tag> read_tag_at_depth(read::Reader& reader, unsigned depth) {
  read::TagHeader header = OSTREL_TRY(reader.read_tag_code_and_length());
  if (reader.size() < header.length) {
    return std::unexpected(Error::swf_parse(header.code, Error::eof()));
  }
  // The size was tested just above, so the sub-reader is dereferenced directly. It keeps a tag's
  // parser from running into the next tag.
  read::Reader body = *reader.read_sub_reader(header.length);
  if (!tag_code_from_u16(header.code)) return Tag(Unknown{header.code, body.read_rest()});

  auto tag = dispatch(header.code, body, depth);
  // The tag code is added to the error here; inside nested sprites each level adds its own.
  if (!tag) return std::unexpected(Error::swf_parse(header.code, std::move(tag).error()));
  // Leftover bytes are only logged, and the tag is still returned.
  if (!body.empty()) {
    base::log::warn(LOG_TARGET, "Data remaining in buffer when parsing {}", format_tag_code(header.code));
  }
  return tag;
}

Result<std::vector<Tag>> read_tag_list_at_depth(read::Reader& reader, unsigned depth) {
  std::vector<Tag> tags;
  while (true) {
    Tag tag = OSTREL_TRY(read_tag_at_depth(reader, depth));
    // End closes the list and is not stored in it. Input that runs out before an End gives an
    // error, and the tags gathered so far are dropped.
    if (tag.is<End>()) return tags;
    tags.push_back(std::move(tag));
  }
}

}  // namespace

std::string_view tag_kind_name(const Tag& tag) { return KIND_NAMES[tag.index()]; }

namespace read {

Result<Tag> read_tag(Reader& reader) { return read_tag_at_depth(reader, 0); }

Result<std::vector<Tag>> read_tag_list(Reader& reader) { return read_tag_list_at_depth(reader, 0); }

// For a body already cut out by the caller. Unlike read_tag, it neither adds the tag code to an
// error nor logs leftover bytes.
Result<Tag> read_tag_body(std::uint16_t code, Reader& body) {
  if (!tag_code_from_u16(code)) return Tag(Unknown{code, body.read_rest()});
  return dispatch(code, body, 0);
}

}  // namespace read
}  // namespace swf
