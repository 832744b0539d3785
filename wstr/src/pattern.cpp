// The needle and single-unit searchers.
#include <cstring>

#include "wstr/pattern.hpp"

namespace wstr::pattern {
using detail::equal_at;
using detail::units_of;

bool StrSearcher::matches_at(std::uint32_t pos) const {
  const std::uint32_t nlen = needle_.len();
  // pos is checked against the length first, so the subtraction in the second test cannot wrap.
  if (pos > haystack_.len() || nlen > haystack_.len() - pos) wstr::detail::out_of_bounds();
  switch (kind_) {
    case Kind::Narrow: return equal_at(units_of<std::uint8_t>(haystack_) + pos, units_of<std::uint8_t>(needle_), nlen);
    case Kind::Wide: return equal_at(units_of<std::uint16_t>(haystack_) + pos, units_of<std::uint16_t>(needle_), nlen);
    case Kind::Mixed:
      // Only the haystack needs testing, since in the mixed case the needle has the other width.
      if (haystack_.is_wide())
        return equal_at(units_of<std::uint16_t>(haystack_) + pos, units_of<std::uint8_t>(needle_), nlen);
      return equal_at(units_of<std::uint8_t>(haystack_) + pos, units_of<std::uint16_t>(needle_), nlen);
    case Kind::Empty: return true;
  }
  return false;
}

// For a non-empty needle, front_ and back_ are both positions still to be tried, so the search
// ends when they cross. For an empty needle back_ is exclusive, and each step gives a zero-length
// match.
SearchStep StrSearcher::next() {
  if (kind_ == Kind::Empty) {
    if (front_ >= back_) return SearchStep::done();
    const std::uint32_t p = front_++;
    return SearchStep::match(p, p);
  }
  if (front_ > back_) return SearchStep::done();
  const std::uint32_t pos = front_;
  const std::uint32_t nlen = needle_.len();
  if (matches_at(pos)) {
    // Skips the whole match, so matches do not overlap. Searching "aaa" for "aa" from front_ 0
    // with back_ 1, the match at 0 moves front_ to 2 and the next call is done.
    front_ = pos + nlen;
    return SearchStep::match(pos, pos + nlen);
  }
  front_ = pos + 1;
  return SearchStep::reject(pos, pos + 1);
}

SearchStep StrSearcher::next_back() {
  if (kind_ == Kind::Empty) {
    if (back_ <= front_) return SearchStep::done();
    const std::uint32_t p = --back_;
    return SearchStep::match(p, p);
  }
  if (front_ > back_) return SearchStep::done();
  const std::uint32_t pos = back_;
  const std::uint32_t nlen = needle_.len();
  if (matches_at(pos)) {
    // The positions are unsigned, so pos - nlen would wrap when the match lies closer to the start
    // than one needle length; the search is ended instead.
    if (pos < nlen) exhaust();
    else back_ = pos - nlen;
    return SearchStep::match(pos, pos + nlen);
  }
  if (pos == 0) exhaust();
  else back_ = pos - 1;
  // Going backwards, the unit ruled out is the last one of the window: for pos 3 and a needle of 2
  // units the reject covers 4 to 5.
  return SearchStep::reject(pos + nlen - 1, pos + nlen);
}

// Ends because each step that is not done moves front_ forward.
std::optional<Range> StrSearcher::next_match_by_steps() {
  for (;;) {
    SearchStep step = next();
    if (step.kind == SearchStep::Kind::Match) return Range{step.start, step.end};
    if (step.kind == SearchStep::Kind::Done) return std::nullopt;
  }
}

std::optional<Range> StrSearcher::next_match_back() {
  for (;;) {
    SearchStep step = next_back();
    if (step.kind == SearchStep::Kind::Match) return Range{step.start, step.end};
    if (step.kind == SearchStep::Kind::Done) return std::nullopt;
  }
}

std::optional<Range> CharSearcher::next_match_back() {
  while (back_ > front_) {
    // back_ is exclusive here and is lowered before the read, so a unit that was found is not
    // reported again by the next call.
    const std::uint32_t i = --back_;
    if (haystack_.unit(i) == unit_) return Range{i, i + 1};
  }
  return std::nullopt;
}

}  // namespace wstr::pattern
