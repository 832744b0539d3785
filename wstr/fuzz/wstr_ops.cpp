// Engine strings built from untrusted bytes: lenient decoding, the text forms,
// searches, splitting, replacing and parsing must hold their invariants on any
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "wstr/wstr.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The same units stored wide.
wstr::WString widened(wstr::WStr s) {
  wstr::WString out;
  out.push_str(wstr::WStr::from_wide(u""));
  out.push_str(s);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks a needle length; the rest is decoded as text.
  const std::size_t split = std::min<std::size_t>(data[0] % 8, size - 1);
  const std::span<const std::uint8_t> needle_bytes(data + 1, split);
  const std::span<const std::uint8_t> text_bytes(data + 1 + split, size - 1 - split);

  wstr::MaybeOwned text = wstr::from_utf8(text_bytes);
  wstr::MaybeOwned needle = wstr::from_utf8(needle_bytes);
  const wstr::WStr s = text.view();
  const wstr::WStr n = needle.view();
  check(s.len() <= text_bytes.size());

  // Decoding the lossy UTF-8 form again gives the same units when nothing was
  // replaced (no unpaired surrogates).
  const wstr::Utf8Text utf8 = s.to_utf8_lossy();
  bool unpaired = false;
  for (wstr::DecodedChar c : s.chars()) unpaired |= c.unpaired;
  if (!unpaired) check(wstr::WString::from_utf8_parts(utf8.view()).as_wstr() == s);
  auto end = s.utf8_offset_to_index(utf8.view().size());
  if (!unpaired) check(end && end->index == s.len());
  std::string debug = s.debug();
  check(debug.size() >= 2);

  // Width does not change identity.
  const wstr::WString wide = widened(s);
  check(wide.as_wstr() == s);
  check(wstr::fast_hash(wide) == wstr::fast_hash(s));
  check(wstr::fnv1a_hash(wide) == wstr::fnv1a_hash(s));
  check(s.cmp(wide) == std::strong_ordering::equal);
  check(s.eq_ignore_case(wide.as_wstr().to_ascii_uppercase()));

  // Searches agree with the standard search, across widths and from both ends.
  const std::u16string s16(s.begin(), s.end()), n16(n.begin(), n.end());
  const std::size_t expected = std::u16string_view(s16).find(n16);
  const auto first = s.find(n);
  check(first ? *first == expected : expected == std::u16string_view::npos);
  check(first == wide.as_wstr().find(n));
  check(s.find(wstr::WStr::from_wide(n16)) == first);
  const auto last = s.rfind(n);
  if (first) check(last && *last >= *first && s.slice(*first, *first + n.len()) == n);
  if (!first) check(!last);

  // Pieces and replacements account for every unit.
  std::uint64_t pieces = 0, units = 0;
  for (wstr::WStr piece : s.split(',')) {
    ++pieces;
    units += piece.len();
  }
  check(units + pieces - 1 == s.len());
  if (s.len() < 4096 && n.len() > 0) {
    const wstr::WString replaced = s.replace(n, wstr::WStr::from_latin1("#"));
    check(replaced.len() <= s.len());
  }
  if (s.len() < 4096) {
    wstr::WString twice = s.to_owned();
    twice.push_str(twice);
    check(twice.as_wstr() == s.repeat(2));
  }
  (void)s.trim().parse_f64();
  (void)wstr::parse_i32_wrapping(s, 10);
  (void)wstr::parse_u32_radix(s, 36);
  (void)s.trim_start_whitespace();
  if (s.len() < 1024) (void)s.repeat(3);
  return 0;
}
