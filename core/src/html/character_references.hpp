#pragma once
// Character references of the HTML dialect of text fields: the six names
// (any case) "amp", "lt", "gt", "quot", "apos", "nbsp", and "#" decimal or
// "#x" hexadecimal numbers read modulo 65536 (surrogate values are dropped).
// Anything else stays as written. One left-to-right pass; a number of any
// length is reduced as its digits stream by.
#include "wstr/wstr.hpp"

namespace kestrune::html {

// `text` itself when it holds no "&", otherwise the decoded copy.
wstr::MaybeOwned decode_character_references(wstr::WStr text);

}  // namespace kestrune::html
