#pragma once
// Named character sets of ByteArray.readMultiByte and writeMultiByte: the
// encodings and labels of the WHATWG Encoding Standard. The legacy
// encodings run through ICU's converters; where ICU's tables differ from
// the standard's (windows-1252, which also answers for iso-8859-1 and
// us-ascii) or has none (iso-8859-16, x-user-defined), our own tables decide.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrune::avm2::charset {

enum class Family : std::uint8_t { Utf8, Utf16Le, Utf16Be, Windows1252, Iso885916, UserDefined, Replacement, Icu };

struct Encoding {
  std::string_view name;      // the standard's name
  Family family;
  std::string_view icu_name;  // the ICU converter, for Family::Icu
};

// The encoding of a label: ASCII letters compared without case, ASCII white
// space around it ignored; an unknown label is UTF-8.
const Encoding& for_label(std::string_view label);
const Encoding& utf8();
const Encoding& utf16_le();
const Encoding& utf16_be();

// The standard's decoder: malformed input becomes U+FFFD.
std::u16string decode(const Encoding& encoding, std::span<const std::uint8_t> bytes);
// The standard's encoder over UTF-16 units whose lone surrogates were made
// U+FFFD: UTF-16 as units without a mark; characters other encodings cannot
// hold as "&#" decimal ";".
std::string encode(const Encoding& encoding, std::u16string_view text);

}  // namespace kestrune::avm2::charset
