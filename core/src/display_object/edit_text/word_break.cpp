// Word boundaries by the rules of Unicode text segmentation. The engine
// carries no Unicode property database, so each character's word-break
// class comes from the table below: exact for ASCII and Latin-1 and for the
// punctuation the rules name, by block elsewhere (letters of the alphabetic
// blocks, combining-mark blocks as Extend, ideographs and symbols as Other).
#include "core/display_object/word_break.hpp"

#include <algorithm>
#include <array>

namespace kestrune {

namespace {

enum class WordClass : std::uint8_t {
  Other,
  CR,
  LF,
  Newline,
  Extend,  // Extend, Format and ZWJ: all glue to what precedes them
  RegionalIndicator,
  Katakana,
  ALetter,
  SingleQuote,
  MidLetter,
  MidNum,
  MidNumLet,
  Numeric,
  ExtendNumLet,
  WSegSpace,
};

struct ClassRange {
  char32_t first;
  char32_t last;
  WordClass word_class;
};

// Sorted, not overlapping; what no range names is Other.
constexpr std::array CLASS_RANGES = {
    ClassRange{0x0A, 0x0A, WordClass::LF},
    ClassRange{0x0B, 0x0C, WordClass::Newline},
    ClassRange{0x0D, 0x0D, WordClass::CR},
    ClassRange{0x20, 0x20, WordClass::WSegSpace},
    ClassRange{0x27, 0x27, WordClass::SingleQuote},
    ClassRange{0x2C, 0x2C, WordClass::MidNum},
    ClassRange{0x2E, 0x2E, WordClass::MidNumLet},
    ClassRange{0x30, 0x39, WordClass::Numeric},
    ClassRange{0x3A, 0x3A, WordClass::MidLetter},
    ClassRange{0x3B, 0x3B, WordClass::MidNum},
    ClassRange{0x41, 0x5A, WordClass::ALetter},
    ClassRange{0x5F, 0x5F, WordClass::ExtendNumLet},
    ClassRange{0x61, 0x7A, WordClass::ALetter},
    ClassRange{0x85, 0x85, WordClass::Newline},
    ClassRange{0xAA, 0xAA, WordClass::ALetter},
    ClassRange{0xAD, 0xAD, WordClass::Extend},
    ClassRange{0xB5, 0xB5, WordClass::ALetter},
    ClassRange{0xB7, 0xB7, WordClass::MidLetter},
    ClassRange{0xBA, 0xBA, WordClass::ALetter},
    ClassRange{0xC0, 0xD6, WordClass::ALetter},
    ClassRange{0xD8, 0xF6, WordClass::ALetter},
    ClassRange{0xF8, 0x2FF, WordClass::ALetter},
    ClassRange{0x300, 0x36F, WordClass::Extend},
    ClassRange{0x370, 0x37D, WordClass::ALetter},
    ClassRange{0x37E, 0x37E, WordClass::MidNum},
    ClassRange{0x37F, 0x386, WordClass::ALetter},
    ClassRange{0x387, 0x387, WordClass::MidLetter},
    ClassRange{0x388, 0x482, WordClass::ALetter},
    ClassRange{0x483, 0x489, WordClass::Extend},
    ClassRange{0x48A, 0x588, WordClass::ALetter},
    ClassRange{0x589, 0x589, WordClass::MidNum},
    ClassRange{0x591, 0x5C7, WordClass::Extend},
    ClassRange{0x5D0, 0x5F3, WordClass::ALetter},
    ClassRange{0x5F4, 0x5F4, WordClass::MidLetter},
    ClassRange{0x60C, 0x60D, WordClass::MidNum},
    ClassRange{0x610, 0x61A, WordClass::Extend},
    ClassRange{0x620, 0x64A, WordClass::ALetter},
    ClassRange{0x64B, 0x65F, WordClass::Extend},
    ClassRange{0x660, 0x669, WordClass::Numeric},
    ClassRange{0x66C, 0x66C, WordClass::MidNum},
    ClassRange{0x66E, 0x6D3, WordClass::ALetter},
    ClassRange{0x6D6, 0x6ED, WordClass::Extend},
    ClassRange{0x6F0, 0x6F9, WordClass::Numeric},
    ClassRange{0x6FA, 0x8FF, WordClass::ALetter},
    ClassRange{0x900, 0x903, WordClass::Extend},
    ClassRange{0x904, 0x939, WordClass::ALetter},
    ClassRange{0x93A, 0x94F, WordClass::Extend},
    ClassRange{0x950, 0x963, WordClass::ALetter},
    ClassRange{0x966, 0x96F, WordClass::Numeric},
    ClassRange{0x970, 0xDFF, WordClass::ALetter},
    ClassRange{0xE00, 0xEFF, WordClass::Other},  // Thai and Lao: no spaces between words
    ClassRange{0xF00, 0x1AAF, WordClass::ALetter},
    ClassRange{0x1AB0, 0x1AFF, WordClass::Extend},
    ClassRange{0x1B00, 0x1DBF, WordClass::ALetter},
    ClassRange{0x1DC0, 0x1DFF, WordClass::Extend},
    ClassRange{0x1E00, 0x1FFF, WordClass::ALetter},
    ClassRange{0x2000, 0x2006, WordClass::WSegSpace},
    ClassRange{0x2008, 0x200A, WordClass::WSegSpace},
    ClassRange{0x200B, 0x200B, WordClass::Other},
    ClassRange{0x200C, 0x200F, WordClass::Extend},
    ClassRange{0x2018, 0x2019, WordClass::MidNumLet},
    ClassRange{0x2024, 0x2024, WordClass::MidNumLet},
    ClassRange{0x2027, 0x2027, WordClass::MidLetter},
    ClassRange{0x2028, 0x2029, WordClass::Newline},
    ClassRange{0x202A, 0x202E, WordClass::Extend},
    ClassRange{0x203F, 0x2040, WordClass::ExtendNumLet},
    ClassRange{0x2044, 0x2044, WordClass::MidNum},
    ClassRange{0x2054, 0x2054, WordClass::ExtendNumLet},
    ClassRange{0x205F, 0x205F, WordClass::WSegSpace},
    ClassRange{0x2060, 0x206F, WordClass::Extend},
    ClassRange{0x20D0, 0x20FF, WordClass::Extend},
    ClassRange{0x2C00, 0x2DFF, WordClass::ALetter},
    ClassRange{0x3000, 0x3000, WordClass::WSegSpace},
    ClassRange{0x302A, 0x302F, WordClass::Extend},
    ClassRange{0x3031, 0x3035, WordClass::Katakana},
    ClassRange{0x3099, 0x309A, WordClass::Extend},
    ClassRange{0x309B, 0x309C, WordClass::Katakana},
    ClassRange{0x30A0, 0x30FA, WordClass::Katakana},
    ClassRange{0x30FC, 0x30FF, WordClass::Katakana},
    ClassRange{0x3105, 0x312F, WordClass::ALetter},
    ClassRange{0x31F0, 0x31FF, WordClass::Katakana},
    ClassRange{0xA000, 0xA4CF, WordClass::ALetter},
    ClassRange{0xA4D0, 0xA7FF, WordClass::ALetter},
    ClassRange{0xAC00, 0xD7FF, WordClass::ALetter},  // Hangul
    ClassRange{0xFB00, 0xFB1D, WordClass::ALetter},
    ClassRange{0xFB1E, 0xFB1E, WordClass::Extend},
    ClassRange{0xFB1F, 0xFDFF, WordClass::ALetter},
    ClassRange{0xFE00, 0xFE0F, WordClass::Extend},
    ClassRange{0xFE10, 0xFE10, WordClass::MidNum},
    ClassRange{0xFE13, 0xFE13, WordClass::MidLetter},
    ClassRange{0xFE14, 0xFE14, WordClass::MidNum},
    ClassRange{0xFE20, 0xFE2F, WordClass::Extend},
    ClassRange{0xFE33, 0xFE34, WordClass::ExtendNumLet},
    ClassRange{0xFE4D, 0xFE4F, WordClass::ExtendNumLet},
    ClassRange{0xFE50, 0xFE50, WordClass::MidNum},
    ClassRange{0xFE52, 0xFE52, WordClass::MidNumLet},
    ClassRange{0xFE54, 0xFE54, WordClass::MidNum},
    ClassRange{0xFE55, 0xFE55, WordClass::MidLetter},
    ClassRange{0xFE70, 0xFEFC, WordClass::ALetter},
    ClassRange{0xFEFF, 0xFEFF, WordClass::Extend},
    ClassRange{0xFF07, 0xFF07, WordClass::MidNumLet},
    ClassRange{0xFF0C, 0xFF0C, WordClass::MidNum},
    ClassRange{0xFF0E, 0xFF0E, WordClass::MidNumLet},
    ClassRange{0xFF10, 0xFF19, WordClass::Numeric},
    ClassRange{0xFF1A, 0xFF1A, WordClass::MidLetter},
    ClassRange{0xFF1B, 0xFF1B, WordClass::MidNum},
    ClassRange{0xFF21, 0xFF3A, WordClass::ALetter},
    ClassRange{0xFF3F, 0xFF3F, WordClass::ExtendNumLet},
    ClassRange{0xFF41, 0xFF5A, WordClass::ALetter},
    ClassRange{0xFF66, 0xFF9D, WordClass::Katakana},
    ClassRange{0xFF9E, 0xFF9F, WordClass::Extend},
    ClassRange{0xFFA0, 0xFFDC, WordClass::ALetter},
    ClassRange{0x10000, 0x1CFFF, WordClass::ALetter},
    ClassRange{0x1D400, 0x1D7FF, WordClass::ALetter},
    ClassRange{0x1F1E6, 0x1F1FF, WordClass::RegionalIndicator},
    ClassRange{0xE0000, 0xE0FFF, WordClass::Extend},
};

constexpr bool sorted_without_overlap() {
  for (std::size_t i = 1; i < CLASS_RANGES.size(); ++i)
    if (CLASS_RANGES[i].first <= CLASS_RANGES[i - 1].last || CLASS_RANGES[i].first > CLASS_RANGES[i].last)
      return false;
  return true;
}
static_assert(sorted_without_overlap());

WordClass class_of(char32_t c) {
  const auto it = std::partition_point(CLASS_RANGES.begin(), CLASS_RANGES.end(),
                                       [&](const ClassRange& range) { return range.last < c; });
  if (it == CLASS_RANGES.end() || it->first > c) return WordClass::Other;
  return it->word_class;
}

bool is_ah_letter(WordClass c) { return c == WordClass::ALetter; }
bool is_mid_letter_q(WordClass c) {
  return c == WordClass::MidLetter || c == WordClass::MidNumLet || c == WordClass::SingleQuote;
}
bool is_mid_num_q(WordClass c) {
  return c == WordClass::MidNum || c == WordClass::MidNumLet || c == WordClass::SingleQuote;
}
bool is_line_end(WordClass c) { return c == WordClass::CR || c == WordClass::LF || c == WordClass::Newline; }

struct Item {
  WordClass word_class;
  std::uint32_t start;  // unit index
};

std::vector<Item> classify(wstr::WStr text) {
  std::vector<Item> items;
  items.reserve(text.len());
  std::uint32_t position = 0;
  for (const wstr::DecodedChar decoded : text.chars()) {
    const char32_t c = decoded.unpaired ? U'\uFFFD' : decoded.value;
    items.push_back(Item{class_of(c), position});
    position += c > 0xFFFF ? 2 : 1;
  }
  return items;
}

// Whether the rules keep items[k - 1] and items[k] together. `prev` is the
// nearest item before k that is not glue (Extend), `before_prev` the one
// before that, `next` the nearest after k; `ri_run` counts the regional
// indicators ending at prev.
struct Neighbours {
  std::optional<WordClass> before_prev;
  std::optional<WordClass> prev;
  WordClass current;
  std::optional<WordClass> next;
  std::size_t ri_run = 0;
};

bool joined(const Neighbours& n) {
  const WordClass p = *n.prev;
  const WordClass c = n.current;
  const auto next_is = [&](auto test) { return n.next && test(*n.next); };
  const auto before_is = [&](auto test) { return n.before_prev && test(*n.before_prev); };
  const auto is = [](WordClass want) { return [want](WordClass c) { return c == want; }; };
  if (is_ah_letter(p) && is_ah_letter(c)) return true;
  if (is_ah_letter(p) && is_mid_letter_q(c) && next_is(is_ah_letter)) return true;
  if (before_is(is_ah_letter) && is_mid_letter_q(p) && is_ah_letter(c)) return true;
  if (p == WordClass::Numeric && c == WordClass::Numeric) return true;
  if (is_ah_letter(p) && c == WordClass::Numeric) return true;
  if (p == WordClass::Numeric && is_ah_letter(c)) return true;
  if (before_is(is(WordClass::Numeric)) && is_mid_num_q(p) && c == WordClass::Numeric) return true;
  if (p == WordClass::Numeric && is_mid_num_q(c) && next_is(is(WordClass::Numeric))) return true;
  if (p == WordClass::Katakana && c == WordClass::Katakana) return true;
  if ((is_ah_letter(p) || p == WordClass::Numeric || p == WordClass::Katakana || p == WordClass::ExtendNumLet) &&
      c == WordClass::ExtendNumLet)
    return true;
  if (p == WordClass::ExtendNumLet && (is_ah_letter(c) || c == WordClass::Numeric || c == WordClass::Katakana))
    return true;
  if (p == WordClass::RegionalIndicator && c == WordClass::RegionalIndicator) return n.ri_run % 2 == 1;
  return false;
}

}  // namespace

std::vector<std::uint32_t> word_boundaries(wstr::WStr text) {
  std::vector<std::uint32_t> out{0};
  const std::vector<Item> items = classify(text);
  if (items.empty()) return out;

  // For each item, the nearest item after it that is not glue.
  std::vector<std::optional<WordClass>> next_solid(items.size());
  std::optional<WordClass> seen;
  for (std::size_t k = items.size(); k-- > 0;) {
    next_solid[k] = seen;
    if (items[k].word_class != WordClass::Extend) seen = items[k].word_class;
  }

  std::optional<WordClass> before_prev;
  std::optional<WordClass> prev = items[0].word_class;
  std::size_t ri_run = items[0].word_class == WordClass::RegionalIndicator ? 1 : 0;
  for (std::size_t k = 1; k < items.size(); ++k) {
    const WordClass raw_prev = items[k - 1].word_class;
    const WordClass current = items[k].word_class;
    bool keep;
    if (raw_prev == WordClass::CR && current == WordClass::LF) {
      keep = true;
    } else if (is_line_end(raw_prev) || is_line_end(current)) {
      keep = false;
    } else if (raw_prev == WordClass::WSegSpace && current == WordClass::WSegSpace) {
      keep = true;
    } else if (current == WordClass::Extend) {
      keep = true;  // glue: the item before decides for both
    } else {
      keep = joined(Neighbours{before_prev, prev, current, next_solid[k], ri_run});
    }
    if (!keep) out.push_back(items[k].start);

    // Glue after a line end or at the start of a segment stands alone as Other.
    if (current == WordClass::Extend && !is_line_end(raw_prev)) continue;
    const WordClass solid = current == WordClass::Extend ? WordClass::Other : current;
    before_prev = prev;
    prev = solid;
    ri_run = solid == WordClass::RegionalIndicator ? (keep ? ri_run + 1 : 1) : 0;
  }
  out.push_back(text.len());
  return out;
}

}  // namespace kestrune
