#pragma once
// Text read from AMF bytes as UTF-8, each malformed sequence (bad lead or
// continuation byte, overlong form, surrogate, past U+10FFFF, cut short)
// replaced by U+FFFD.
#include <cstdint>
#include <span>
#include <string>

namespace kestrune::amf {

std::string lenient_utf8(std::span<const std::uint8_t> bytes);

}  // namespace kestrune::amf
