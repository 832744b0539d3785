/*
 * Trims Unicode white space from UTF-8 text and lowers its case with ICU, independent of the
 * user's locale.
 */
#include "morvath/text.hpp"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace morvath::text {
namespace {

// The code point that starts at `i`, and its length; invalid bytes are not space.
UChar32 next_code_point(std::string_view s, std::size_t i, std::size_t& length) {
  int32_t offset = static_cast<int32_t>(i);
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), offset, static_cast<int32_t>(s.size()), c);
  length = static_cast<std::size_t>(offset) - i;
  return c;
}

}  // namespace

// Returns a view into the input, so the input's storage must outlive it. Malformed bytes decode to
// a negative value and end the trimming at that side.
std::string_view trim_unicode_space(std::string_view utf8) {
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t length = 0;
    UChar32 c = next_code_point(utf8, start, length);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start += length;
  }
  std::size_t end = utf8.size();
  while (end > start) {
    // Step back to the start of the last code point.
    std::size_t back = end - 1;
    while (back > start && (static_cast<unsigned char>(utf8[back]) & 0xc0) == 0x80 && end - back < 4) --back;
    std::size_t length = 0;
    UChar32 c = next_code_point(utf8, back, length);
    // U+3000 is the bytes E3 80 80: back moves to E3, the length is 3, and all three go. If the
    // length does not reach end, stray bytes follow the code point and nothing more is cut.
    if (c < 0 || back + length != end || !u_isUWhiteSpace(c)) break;
    end = back;
  }
  return utf8.substr(start, end - start);
}

std::string to_lower(std::string_view utf8) {
  auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace morvath::text
