#pragma once
// The API version of a root movie: which parts of the built-in AS3 library it
// sees, from its SWF version and the runtime the engine reports.
#include <cstdint>

namespace kestrune::avm2 {

std::uint8_t api_version_for(std::uint8_t swf_version, std::uint8_t runtime_kind);

}  // namespace kestrune::avm2
