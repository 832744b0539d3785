#pragma once
// The XML name test of E4X and isXMLName: a non-colonised name of XML 1.0,
// with that edition's character classes (not Unicode's current ones), read
// as UTF-16. Characters outside the Basic Multilingual Plane never qualify.
#include "wstr/common.hpp"

namespace kestrune::avm2::e4x::is_xml_name {

// The empty string, a lone surrogate and ":" anywhere all fail.
bool is_xml_name(wstr::WStr s);

}  // namespace kestrune::avm2::e4x::is_xml_name
