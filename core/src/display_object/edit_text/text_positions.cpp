// Positions in a field's text: paragraphs (split at LF and CR), the LF-only
// newlines that selection steps over, and the words a double-click selects.
// Indices past the text (a remembered click that outlived a longer text)
// are taken as the text's end.
#include <algorithm>

#include "core/display_object/edit_text.hpp"
#include "core/display_object/word_break.hpp"

namespace kestrune {

namespace {

bool is_paragraph_break(std::uint16_t unit) { return unit == 0x0A || unit == 0x0D; }
bool is_white(std::uint16_t unit) { return unit == '\t' || unit == 0x0A || unit == 0x0D || unit == ' '; }

bool has_non_white(wstr::WStr text, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t i = from; i < to; ++i)
    if (!is_white(text[i])) return true;
  return false;
}

}  // namespace

// A break belongs to the paragraph it ends: in "ab", LF, "cd", index 2 gives 0 and index 3 gives
// 3. The text's end is a valid index; anything beyond it gives no value.
std::optional<std::uint32_t> EditText::first_char_in_paragraph(std::uint32_t index) const {
  const wstr::WStr all = text();
  if (index > all.len()) return std::nullopt;
  for (std::uint32_t i = index; i > 0; --i)
    if (is_paragraph_break(all[i - 1])) return i;
  return 0;
}

// The length includes the closing break: in "ab", LF, "cd", index 0 gives 3 and index 4 gives 2.
// At the very end, index 5, one extra position is counted, giving 3.
std::optional<std::uint32_t> EditText::paragraph_length(std::uint32_t index) const {
  const auto first = first_char_in_paragraph(index);
  if (!first) return std::nullopt;
  const wstr::WStr all = text();
  if (index == all.len()) return index + 1 - *first;
  for (std::uint32_t i = index; i < all.len(); ++i)
    if (is_paragraph_break(all[i])) return i + 1 - *first;
  return all.len() - *first;
}

bool EditText::is_newline_at(std::uint32_t index) const {
  const wstr::WStr all = text();
  return index < all.len() && all[index] == 0x0A;
}

// CR does not count here, unlike in the paragraph functions. Without a later LF the result is the
// text's length.
std::uint32_t EditText::next_newline(std::uint32_t index) const {
  const wstr::WStr all = text();
  for (std::uint32_t i = index; i < all.len(); ++i)
    if (all[i] == 0x0A) return i;
  return all.len();
}

std::uint32_t EditText::word_end(std::uint32_t index, bool stop_at_space) const {
  const wstr::WStr all = text();
  index = std::min(index, all.len());
  if (stop_at_space && index < all.len() && is_white(all[index])) return index;
  const wstr::WStr rest = all.slice_from(index);
  const std::vector<std::uint32_t> bounds = word_boundaries(rest);
  // Segments of pure white space are skipped: from index 2 of "ab  cd" the result is 6, or 2 with
  // stop_at_space. The boundaries count from `index`, so it is added back.
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
    if (has_non_white(rest, bounds[k], bounds[k + 1])) return index + bounds[k + 1];
  return all.len();
}

std::uint32_t EditText::word_start(std::uint32_t index, bool stop_at_space) const {
  const wstr::WStr all = text();
  index = std::min(index, all.len());
  if (stop_at_space && index > 0 && is_white(all[index - 1])) return index;
  // Only the text before `index` is segmented, so a word around it is cut there: index 4 in "ab
  // cd" sees "ab c" and gives 3. These boundaries already count from the text's start.
  const wstr::WStr before = all.slice_to(index);
  const std::vector<std::uint32_t> bounds = word_boundaries(before);
  // Walks the segments backward; with fewer than two boundaries the loop does not run and the
  // result is 0.
  for (std::size_t k = bounds.size(); k-- > 1;)
    if (has_non_white(before, bounds[k - 1], bounds[k])) return bounds[k - 1];
  return 0;
}

}  // namespace kestrune
