/*
 * Runs script regular expressions, whose indexes count UTF-16 units, on an engine that works in
 * UTF-8 byte offsets. exec compiles the pattern when needed, turns the start index into a byte
 * offset, searches, and turns the ranges found back into units. Both conversions go through the
 * SubjectCache, whose one forward cursor serves ascending queries cheaply and is reset when a
 * query lies behind it. A new source or new flags drop the compiled pattern but keep the cache,
 * which depends on the subject alone.
 */
#include "core/avm2/regexp/regexp.hpp"

#include <algorithm>

namespace kestrune::avm2 {

// Unknown letters are skipped and repeated ones change nothing: "gzg" gives just Global.
RegExpFlags RegExpFlags::from_text(wstr::WStr text) {
  RegExpFlags flags;
  for (const std::uint16_t u : text) {
    switch (u) {
      case 'g': flags.bits |= Global; break;
      case 'i': flags.bits |= IgnoreCase; break;
      case 'm': flags.bits |= Multiline; break;
      case 's': flags.bits |= Dotall; break;
      case 'x': flags.bits |= Extended; break;
      default: break;
    }
  }
  return flags;
}

// ----- subject cache -----

SubjectCache::SubjectCache(AvmString subject) : subject_(subject) {
  const wstr::WStr units = subject.as_wstr();
  utf8_ = units.to_utf8_lossy().view();
  // A non-ASCII character takes more UTF-8 bytes than units, so equal lengths mean pure ASCII, and
  // the whole subject becomes the prefix.
  if (utf8_.size() == units.len()) {
    prefix_ = units.len();
  } else if (!units.is_wide()) {
    prefix_ = units.split_ascii_prefix().first.len();
  }
  reset_cursor();
}

void SubjectCache::trace(gc::Tracer& tracer) const { tracer.trace(subject_); }

// Compares buffer address and length word, not text. An equal string in another buffer merely
// causes a new cache.
bool SubjectCache::is_for(AvmString s) const {
  const wstr::WStr a = s.as_wstr(), b = subject_.as_wstr();
  return a.data() == b.data() && a.len_word() == b.len_word();
}

void SubjectCache::advance() {
  const auto lead = static_cast<std::uint8_t>(utf8_[cursor_byte_]);
  // The lead byte gives the character's length. Four bytes mean a surrogate pair in UTF-16, hence
  // two units.
  const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  cursor_byte_ = std::min(cursor_byte_ + bytes, utf8_.size());
  cursor_unit_ += bytes == 4 ? 2 : 1;
}

// In "aé", unit 2 is byte 3. A unit inside a surrogate pair gives the byte after the pair, and one
// past the end gives nullopt.
std::optional<std::size_t> SubjectCache::byte_of_unit(std::uint64_t unit) {
  if (unit <= prefix_) return static_cast<std::size_t>(unit);
  if (cursor_unit_ > unit) reset_cursor();
  while (cursor_unit_ < unit) {
    if (cursor_byte_ >= utf8_.size()) return std::nullopt;
    advance();
  }
  return cursor_byte_;
}

// The byte must not exceed the text's size, since this loop has no end check.
std::uint32_t SubjectCache::unit_of_byte(std::size_t byte) {
  if (byte <= prefix_) return static_cast<std::uint32_t>(byte);
  if (cursor_byte_ > byte) reset_cursor();
  while (cursor_byte_ < byte) advance();
  return cursor_unit_;
}

// ----- RegExp -----

void RegExp::trace(gc::Tracer& tracer) const {
  tracer.trace(source_);
  if (cache_) cache_->trace(tracer);
}

void RegExp::set_source(AvmString source) {
  source_ = source;
  state_ = State::NotCompiled;
  pattern_.reset();
}

void RegExp::set_flags(RegExpFlags flags) {
  flags_ = flags;
  state_ = State::NotCompiled;
  pattern_.reset();
}

// A failure is remembered as well, so a bad pattern is compiled once and gives nullptr until the
// source or flags change.
const regexp::CompiledPattern* RegExp::compiled() {
  if (state_ == State::NotCompiled) {
    const regexp::EngineOptions options{.ignore_case = flags_.has(RegExpFlags::IgnoreCase),
                                        .multiline = flags_.has(RegExpFlags::Multiline),
                                        .dotall = flags_.has(RegExpFlags::Dotall),
                                        .extended = flags_.has(RegExpFlags::Extended)};
    pattern_ = regexp::CompiledPattern::compile(source_.as_wstr().to_utf8_lossy().view(), options);
    state_ = pattern_ ? State::Compiled : State::Failed;
  }
  return pattern_ ? &*pattern_ : nullptr;
}

// Does not compile: the span is empty until compiled() has succeeded.
std::span<const std::optional<std::string>> RegExp::group_names() const {
  if (!pattern_) return {};
  return pattern_->group_names();
}

// nullopt stands for a pattern that failed to compile, a start past the end, or no match; a search
// limit comes back as the error.
base::Result<std::optional<RegExpMatch>, regexp::SearchLimit> RegExp::exec(AvmString subject, std::uint64_t start) {
  const regexp::CompiledPattern* pattern = compiled();
  if (!pattern) return std::nullopt;
  if (!cache_ || !cache_->is_for(subject)) cache_.emplace(subject);
  const std::optional<std::size_t> offset = cache_->byte_of_unit(start);
  if (!offset) return std::nullopt;
  const bool found = OSTREL_TRY(pattern->find_into(cache_->utf8(), *offset, scratch_));
  if (!found) return std::nullopt;
  const regexp::EngineMatch& m = scratch_;
  RegExpMatch out;
  out.captures.resize(m.captures.size());

  // Within the ASCII prefix offsets are indexes already.
  const std::size_t prefix = cache_->ascii_prefix();
  // A group inside a lookahead can end after the match does, so the groups' ends are checked too.
  bool inside_prefix = m.range.end <= prefix;
  for (const auto& g : m.captures) inside_prefix = inside_prefix && (!g || g->end <= prefix);
  if (inside_prefix) {
    out.range = {static_cast<std::uint32_t>(m.range.start), static_cast<std::uint32_t>(m.range.end)};
    for (std::size_t g = 0; g < m.captures.size(); ++g)
      if (m.captures[g])
        out.captures[g] = UnitRange{static_cast<std::uint32_t>(m.captures[g]->start),
                                    static_cast<std::uint32_t>(m.captures[g]->end)};
    return out;
  }

  // Every position, converted in ascending order so that one forward walk of
  // the cursor serves them all. Slot 2k / 2k + 1: start / end of range k
  // (range 0 the whole match, k >= 1 group k).
  positions_.clear();
  positions_.push_back({m.range.start, 0});
  positions_.push_back({m.range.end, 1});
  for (std::uint32_t g = 0; g < m.captures.size(); ++g) {
    if (!m.captures[g]) continue;
    positions_.push_back({m.captures[g]->start, 2 * (g + 1)});
    positions_.push_back({m.captures[g]->end, 2 * (g + 1) + 1});
  }
  const auto by_byte = [](const Position& a, const Position& b) { return a.byte < b.byte; };
  // Twenty positions are the match and nine groups. Ties may fall in any order, as equal bytes
  // convert to equal units.
  if (positions_.size() > 20) {
    std::stable_sort(positions_.begin(), positions_.end(), by_byte);
  } else {
    for (std::size_t i = 1; i < positions_.size(); ++i)
      for (std::size_t k = i; k > 0 && by_byte(positions_[k], positions_[k - 1]); --k)
        std::swap(positions_[k], positions_[k - 1]);
  }
  // Slots of groups that took no part stay 0 and are not read below.
  units_.assign(2 + 2 * m.captures.size(), 0);
  for (const Position& p : positions_) units_[p.slot] = cache_->unit_of_byte(p.byte);
  out.range = {units_[0], units_[1]};
  for (std::uint32_t g = 0; g < m.captures.size(); ++g)
    if (m.captures[g]) out.captures[g] = UnitRange{units_[2 * (g + 1)], units_[2 * (g + 1) + 1]};
  return out;
}

}  // namespace kestrune::avm2
