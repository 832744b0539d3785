#pragma once
// The property name a style sheet stores a CSS declaration under: the
// hyphenated CSS name in camel case ("font-family" is "fontFamily"). Both
// machines' style-sheet parsers use it.
#include "wstr/buf.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::html::style_sheet {

// A name without a dash comes back as the same units, not copied. Otherwise
// a new string of the name's width: a dash is dropped and the unit after it
// upper-cased (ASCII letters only), except that the second of two dashes in
// a row stays and leaves the unit after it alone.
wstr::MaybeOwned css_name_to_property(wstr::WStr name);

}  // namespace kestrune::html::style_sheet
