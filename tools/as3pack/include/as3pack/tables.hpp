#pragma once
// The C++ sources generated for a packed library (see
// builtins/include/as3_builtins/builtins.hpp for what they declare).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "as3pack/library.hpp"

namespace as3pack {

// File name (relative to the output folder) to contents.
using GeneratedFiles = std::map<std::string, std::string>;

GeneratedFiles generate_tables(const PackedLibrary& library, const std::vector<std::uint8_t>& movie);

// "flash::display::movie_clip::goto_and_play" -> "flash_display_movie_clip_goto_and_play".
std::string enum_id(const std::string& function);

}  // namespace as3pack
