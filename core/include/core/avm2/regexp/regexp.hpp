#pragma once
// The RegExp record behind every AS3 RegExp object: source, flags, lastIndex,
// the lazily compiled engine pattern and the UTF-8 form of the last subject.
// Scripts count positions in UTF-16 units; only the engine sees UTF-8, and the
// subject cache maps between the two with a forward-walking cursor so that a
// loop over one subject walks its text once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm2/regexp/engine.hpp"
#include "gc/gc.hpp"

namespace kestrune::avm2 {

struct RegExpFlags {
  enum Bit : std::uint8_t { Global = 1, IgnoreCase = 2, Multiline = 4, Dotall = 8, Extended = 16 };
  std::uint8_t bits = 0;
  bool has(Bit b) const { return (bits & b) != 0; }
  // The flag letters of a flags text; other units are ignored.
  static RegExpFlags from_text(wstr::WStr text);
  friend bool operator==(RegExpFlags, RegExpFlags) = default;
};

struct UnitRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const UnitRange&, const UnitRange&) = default;
};

// A match in UTF-16 units of the subject; captures group 1 first, absent for
// groups that did not take part.
struct RegExpMatch {
  UnitRange range;
  std::vector<std::optional<UnitRange>> captures;
};

// The UTF-8 text of one subject string and the cursor between its two
// position systems.
class SubjectCache {
public:
  explicit SubjectCache(AvmString subject);
  void trace(gc::Tracer& tracer) const;

  // Same storage, not only the same text.
  bool is_for(AvmString s) const;
  // Leading units where a unit index equals a byte offset.
  std::uint32_t ascii_prefix() const { return prefix_; }
  std::string_view utf8() const { return utf8_; }
  // The byte offset of the first character boundary at or after a unit index;
  // none past the end.
  std::optional<std::size_t> byte_of_unit(std::uint64_t unit);
  // The unit index of a character boundary's byte offset.
  std::uint32_t unit_of_byte(std::size_t byte);

private:
  void reset_cursor() { cursor_byte_ = cursor_unit_ = prefix_; }
  void advance();

  AvmString subject_;
  std::string utf8_;
  std::uint32_t prefix_ = 0;  // leading units that are ASCII: index == offset
  std::size_t cursor_byte_ = 0;
  std::uint32_t cursor_unit_ = 0;
};

class RegExp {
public:
  explicit RegExp(AvmString source) : source_(source) {}
  void trace(gc::Tracer& tracer) const;

  AvmString source() const { return source_; }
  RegExpFlags flags() const { return flags_; }
  std::uint64_t last_index() const { return last_index_; }
  void set_last_index(std::uint64_t i) { last_index_ = i; }
  // Either change drops the compiled pattern; cache and lastIndex stay.
  void set_source(AvmString source);
  void set_flags(RegExpFlags flags);

  // The first match at or after a unit index; none also when the pattern
  // does not compile. A resource limit of the engine is the error.
  base::Result<std::optional<RegExpMatch>, regexp::SearchLimit> exec(AvmString subject, std::uint64_t start);
  // The names of the groups of the compiled pattern (empty before the first
  // search and for a rejected pattern).
  std::span<const std::optional<std::string>> group_names() const;

private:
  const regexp::CompiledPattern* compiled();

  AvmString source_;
  std::uint64_t last_index_ = 0;
  RegExpFlags flags_;
  enum class State : std::uint8_t { NotCompiled, Failed, Compiled } state_ = State::NotCompiled;
  std::optional<regexp::CompiledPattern> pattern_;
  std::optional<SubjectCache> cache_;
  // Reused by every search: the engine's match and the positions to convert.
  struct Position {
    std::size_t byte;
    std::uint32_t slot;
  };
  regexp::EngineMatch scratch_;
  std::vector<Position> positions_;
  std::vector<std::uint32_t> units_;
};

}  // namespace kestrune::avm2
