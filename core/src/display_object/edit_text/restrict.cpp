// The restrict pattern of an input field: which typed characters it keeps.
// A pattern is read in one pass into allowed and disallowed ranges; the lists
// are then sorted and merged so that testing a character stays a binary
// search even for a pattern of a megabyte.
#include <algorithm>

#include "core/display_object/edit_text.hpp"

namespace kestrune {

namespace {

constexpr std::uint32_t MAX_CHAR = 0x10FFFF;
// Markers numbered above the Unicode range, so that one token list holds
// literals and markers alike.
constexpr std::uint32_t DASH = 0x110000;
constexpr std::uint32_t CARET = 0x110001;
constexpr std::uint32_t REPLACEMENT = 0xFFFD;

using Range = EditTextRestrict::Range;

std::vector<std::uint32_t> tokenise(wstr::WStr pattern) {
  std::vector<std::uint32_t> tokens;
  tokens.reserve(pattern.len());
  bool escaped = false;
  for (const wstr::DecodedChar decoded : pattern.chars()) {
    const std::uint32_t c = decoded.unpaired ? REPLACEMENT : static_cast<std::uint32_t>(decoded.value);
    if (escaped) {
      tokens.push_back(c);
      escaped = false;
    } else if (c == '\\') {
      escaped = true;  // a "\" at the very end is dropped
    } else if (c == '-') {
      tokens.push_back(DASH);
    } else if (c == '^') {
      tokens.push_back(CARET);
    } else {
      tokens.push_back(c);
    }
  }
  return tokens;
}

bool is_literal(std::uint32_t token) { return token <= MAX_CHAR; }

// Sorted by their low ends, overlapping and touching ranges joined.
void sort_and_merge(std::vector<Range>& ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::size_t kept = 0;
  for (const Range& range : ranges) {
    if (kept > 0 && range.first <= std::uint64_t{ranges[kept - 1].second} + 1) {
      ranges[kept - 1].second = std::max(ranges[kept - 1].second, range.second);
    } else {
      ranges[kept++] = range;
    }
  }
  ranges.resize(kept);
}

bool in_ranges(const std::vector<Range>& ranges, std::uint32_t c) {
  // The first range whose high end reaches c.
  const auto it = std::lower_bound(ranges.begin(), ranges.end(), c,
                                   [](const Range& range, std::uint32_t value) { return range.second < value; });
  return it != ranges.end() && it->first <= c;
}

void append(std::vector<Range>& into, std::vector<Range>& from) {
  into.insert(into.end(), from.begin(), from.end());
  from.clear();
}

}  // namespace

EditTextRestrict EditTextRestrict::parse(std::optional<wstr::WStr> pattern) {
  EditTextRestrict out;
  if (!pattern) return out;
  out.allowed.clear();
  out.source = pattern->to_owned();
  if (pattern->is_empty()) return out;

  const std::vector<std::uint32_t> tokens = tokenise(*pattern);
  std::vector<Range> current;
  bool allow_mode = true;
  std::optional<std::uint32_t> last_literal;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::uint32_t token = tokens[i];
    if (is_literal(token)) {
      current.emplace_back(token, token);
      last_literal = token;
    } else if (token == DASH) {
      // The last literal is always the entry just appended.
      std::uint32_t low = 0;
      if (last_literal) {
        low = *last_literal;
        current.pop_back();
      }
      std::uint32_t high = low;
      if (i + 1 < tokens.size() && is_literal(tokens[i + 1])) high = std::max(tokens[++i], low);
      current.emplace_back(low, high);
      last_literal.reset();
    } else {  // CARET
      if (allow_mode) {
        if (!current.empty()) {
          append(out.allowed, current);
        } else if (out.allowed.empty()) {
          out.allowed.emplace_back(0, MAX_CHAR);
        }
      } else {
        append(out.disallowed, current);
      }
      current.clear();
      allow_mode = !allow_mode;
      last_literal.reset();
    }
  }
  append(allow_mode ? out.allowed : out.disallowed, current);
  sort_and_merge(out.allowed);
  sort_and_merge(out.disallowed);
  return out;
}

bool EditTextRestrict::allows(std::uint32_t c) const { return in_ranges(allowed, c) && !in_ranges(disallowed, c); }

std::optional<std::uint32_t> EditTextRestrict::filter(std::uint32_t c) const {
  if (allows(c)) return c;
  if (c >= 'a' && c <= 'z' && allows(c - 0x20)) return c - 0x20;
  if (c >= 'A' && c <= 'Z' && allows(c + 0x20)) return c + 0x20;
  return std::nullopt;
}

void EditText::set_restrict(gc::Mutation& mc, std::optional<wstr::WStr> pattern) const {
  data_mut(mc).restrict = EditTextRestrict::parse(pattern);
}

bool EditText::is_char_allowed(std::uint32_t c) const { return data().restrict.allows(c); }

std::optional<std::uint32_t> EditText::filter_char(std::uint32_t c) const { return data().restrict.filter(c); }

}  // namespace kestrune
