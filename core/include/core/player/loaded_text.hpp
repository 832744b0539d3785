#pragma once
// Loaded text bodies (variables, LoadVars and style sheets) as text: a byte
// order mark at the start overrides the encoding the caller assumed, and
// malformed input becomes U+FFFD.
#include <cstdint>
#include <span>
#include <string>

#include "core/avm2/charset.hpp"

namespace kestrune::loaded_text {

// EF BB BF: UTF-8, else FF FE: UTF-16LE, else FE FF: UTF-16BE, each without
// its mark; any other body is read whole in `fallback`.
std::u16string decode(std::span<const std::uint8_t> body, const avm2::charset::Encoding& fallback);

// The encoding ICU's detector guesses from the whole body; UTF-8 when it
// names none or one the encoding table does not know.
const avm2::charset::Encoding& detect(std::span<const std::uint8_t> body);

}  // namespace kestrune::loaded_text
