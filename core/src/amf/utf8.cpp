/*
 * Turns arbitrary bytes into well-formed UTF-8 text. The leading ASCII run is copied in one block;
 * after it, a non-ASCII byte is put to sequence_length, which decides whether a whole sequence is
 * copied or a replacement is written.
 */
#include "amf/utf8.hpp"

namespace kestrune::amf {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `i`, or 0.
std::size_t sequence_length(std::span<const std::uint8_t> b, std::size_t i) {
  const std::uint8_t lead = b[i];
  std::size_t n = 0;
  std::uint32_t min = 0;
  std::uint32_t cp = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) { n = 2; min = 0x80; cp = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { n = 3; min = 0x800; cp = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { n = 4; min = 0x10000; cp = lead & 0x07; }
  else return 0;
  if (b.size() - i < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b[i + k] & 0x3F);
  }
  // The minimum for the length catches overlong forms: C0 80 decodes to 0, below 0x80, and is
  // refused.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string lenient_utf8(std::span<const std::uint8_t> bytes) {
  // The ASCII run at the start is copied as it stands.
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] < 0x80) ++i;
  std::string out(reinterpret_cast<const char*>(bytes.data()), i);
  if (i == bytes.size()) return out;
  out.reserve(bytes.size());
  while (i < bytes.size()) {
    if (bytes[i] < 0x80) {
      out.push_back(static_cast<char>(bytes[i++]));
      continue;
    }
    const std::size_t n = sequence_length(bytes, i);
    if (n == 0) {
      out += kReplacement;
      // One byte is passed over, so the next may start a good sequence: E2 82 41 gives two
      // replacements and then A.
      ++i;
    } else {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
      i += n;
    }
  }
  return out;
}

}  // namespace kestrune::amf
