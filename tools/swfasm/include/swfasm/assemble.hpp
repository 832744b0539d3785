#pragma once
// The movie assembler: a .swfasm text (header, definitions, timeline and AVM1
// assembly; see tools/swfasm/README.md) to the bytes of a SWF file, written
// through the SWF writer.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "swfasm/source.hpp"

namespace swfasm {

// Relative font paths are taken from `base_dir` (the source's folder).
Result<std::vector<std::uint8_t>> assemble_movie(std::string_view source, const std::filesystem::path& base_dir);

}  // namespace swfasm
