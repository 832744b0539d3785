#pragma once
// Lenient entity decoding for the XML of both script machines (the AVM1 XML
// class and E4X): attribute values and text have their entity references
// decoded, and a reference that cannot be decoded stays in the text exactly as
// written instead of failing the parse. Only bytes that are not UTF-8 fail.
//
// Also the split of qualified names ("xlink:href") at their prefix.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"

namespace kestrune::xml {

// The input was not UTF-8; `valid_up_to` bytes from the start were.
struct Utf8Error {
  std::size_t valid_up_to = 0;

  std::string message() const;
  friend bool operator==(const Utf8Error&, const Utf8Error&) = default;
};

// Which runs of text are taken as one entity reference: an ampersand, a run of
// characters other than ";" (and, for AVM1, other than "&"), then ";".
//   avm1: "&[^;&]*;"   in "&&amp;" the candidate starts at the second "&"
//   e4x:  "&[^;]*;"    in "&&amp;" the candidate is the whole text
// The patterns are one character class each, so they are matched by a single
// forward scan: linear in the text whatever it holds.
class EntityPattern {
public:
  static constexpr EntityPattern avm1() { return EntityPattern(true); }
  static constexpr EntityPattern e4x() { return EntityPattern(false); }

  struct Match {
    std::size_t start;  // the "&"
    std::size_t end;    // just past the ";"
  };
  // The leftmost match starting at or after `from`.
  std::optional<Match> find(std::string_view text, std::size_t from) const;

private:
  explicit constexpr EntityPattern(bool ampersand_ends_candidate)
      : ampersand_ends_candidate_(ampersand_ends_candidate) {}
  bool ampersand_ends_candidate_;
};

// Checks that `bytes` are UTF-8, then copies them with every match of
// `pattern` that is a reference replaced by its character: "&lt;", "&gt;",
// "&amp;", "&apos;", "&quot;", "&#" decimal digits ";" and "&#x" hexadecimal
// digits ";". Other matches (unknown names, malformed numbers, numbers that
// are not characters: 0, surrogates, past U+10FFFF) are copied unchanged.
[[nodiscard]] base::Result<std::string, Utf8Error> unescape_entities(std::string_view bytes,
                                                                     const EntityPattern& pattern);

[[nodiscard]] inline base::Result<std::string, Utf8Error> unescape_avm1(std::string_view bytes) {
  return unescape_entities(bytes, EntityPattern::avm1());
}
[[nodiscard]] inline base::Result<std::string, Utf8Error> unescape_e4x(std::string_view bytes) {
  return unescape_entities(bytes, EntityPattern::e4x());
}

// The part of `name` before its first ":", or none without a ":".
std::optional<std::string_view> name_prefix(std::string_view name);

struct QualifiedName {
  std::string_view local_name;
  std::optional<std::string_view> prefix;

  friend bool operator==(const QualifiedName&, const QualifiedName&) = default;
};
// With a ":", the prefix is the part before the first ":" and the local name
// the rest; without, the local name is the whole name and there is no prefix.
QualifiedName split_qualified_name(std::string_view name);

}  // namespace kestrune::xml
