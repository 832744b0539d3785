#pragma once
// Strings of action records are bytes in the movie's text encoding:
// windows-1252 below SWF 6, UTF-8 from 6. Malformed sequences become U+FFFD;
// plain ASCII is borrowed without a copy.
#include <cstdint>
#include <span>

#include "wstr/wstr.hpp"

namespace kestrune {

wstr::MaybeOwned decode_windows_1252(std::span<const std::uint8_t> bytes);
wstr::MaybeOwned decode_utf8_replacing(std::span<const std::uint8_t> bytes);
wstr::MaybeOwned decode_swf_string(std::span<const std::uint8_t> bytes, std::uint8_t swf_version);

}  // namespace kestrune
