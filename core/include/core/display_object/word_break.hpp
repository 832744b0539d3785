#pragma once
// Word boundaries of a text field's text, by the word-boundary rules of
// Unicode text segmentation, on the 16-bit units directly (a lone surrogate
// counts as U+FFFD). Double-clicks select the words these give.
#include <cstdint>
#include <vector>

#include "wstr/wstr.hpp"

namespace kestrune {

// Every boundary in increasing order, 0 and the text length included (an
// empty text gives just 0).
std::vector<std::uint32_t> word_boundaries(wstr::WStr text);

}  // namespace kestrune
