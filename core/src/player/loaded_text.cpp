/*
 * Turns the bytes of a loaded text into UTF-16. decode follows a byte order mark at the start of
 * the body and otherwise uses the encoding it is given; detect asks ICU for a guess that can serve
 * as that encoding.
 */
#include "core/player/loaded_text.hpp"

#include <algorithm>
#include <climits>
#include <memory>

#include <unicode/ucsdet.h>

namespace kestrune::loaded_text {

namespace charset = avm2::charset;

namespace {

bool starts_with(std::span<const std::uint8_t> body, std::initializer_list<std::uint8_t> mark) {
  return body.size() >= mark.size() && std::equal(mark.begin(), mark.end(), body.begin());
}

struct DetectorCloser {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

}  // namespace

std::u16string decode(std::span<const std::uint8_t> body, const charset::Encoding& fallback) {
  // The mark is cut off before decoding: EF BB BF 41 gives just "A".
  if (starts_with(body, {0xEF, 0xBB, 0xBF})) return charset::decode(charset::utf8(), body.subspan(3));
  if (starts_with(body, {0xFF, 0xFE})) return charset::decode(charset::utf16_le(), body.subspan(2));
  if (starts_with(body, {0xFE, 0xFF})) return charset::decode(charset::utf16_be(), body.subspan(2));
  return charset::decode(fallback, body);
}

// A failed ICU call or a missing match gives UTF-8, so callers need no error path.
const charset::Encoding& detect(std::span<const std::uint8_t> body) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return charset::utf8();
  // The detector reads a prefix of its own choosing; a body past INT_MAX
  // bytes is judged by its first INT_MAX.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(body.size(), INT_MAX));
  // ICU reads this text in place and the match belongs to the detector, so both must outlive the
  // calls below.
  ucsdet_setText(detector.get(), reinterpret_cast<const char*>(body.data()), length, &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  if (U_FAILURE(status) || match == nullptr) return charset::utf8();
  const char* name = ucsdet_getName(match, &status);
  if (U_FAILURE(status) || name == nullptr) return charset::utf8();
  return charset::for_label(name);
}

}  // namespace kestrune::loaded_text
