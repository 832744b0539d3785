#pragma once
// Serialises an ABC file model back into the ABC byte format. The output is a
// pure function of the model, so identical models give identical bytes.
#include <cstdint>
#include <vector>

#include "swf/avm2/types.hpp"

namespace as3pack {

std::vector<std::uint8_t> write_abc(const swf::avm2::types::AbcFile& file);

}  // namespace as3pack
