/*
 * Maps a SWF version and a runtime kind to one API version number, in four ranges of SWF versions.
 */
#include "core/runtime/api_version.hpp"

namespace kestrune::avm2 {

std::uint8_t api_version_for(std::uint8_t swf_version, std::uint8_t runtime_kind) {
  if (swf_version < 10) return 0;
  // Added rather than ORed: 7 is odd, so 7 | 1 would stay 7.
  if (swf_version == 10) return static_cast<std::uint8_t>(7 + runtime_kind);
  // SWF 13 with kind 1 gives (10 + 4) | 1 = 15.
  if (swf_version < 40) return static_cast<std::uint8_t>((10 + 2 * (swf_version - 11)) | runtime_kind);
  return static_cast<std::uint8_t>(68 | runtime_kind);
}

}  // namespace kestrune::avm2
