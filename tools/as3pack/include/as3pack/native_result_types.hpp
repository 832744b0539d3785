#pragma once
// Result types of natives as the compiler writes them. A type application
// such as `Vector.<IGraphicsData>` comes out as one qualified name split at
// its last dot ("Vector" and "<IGraphicsData>"), which names no class: a
// call of the native would fail to resolve its signature. The pass writes
// such a name as the type name it stands for: Vector applied to the class,
// the class found by its package when written with one, else as the one
// class of the file with that local name.
#include <string>
#include <vector>

#include "swf/avm2/types.hpp"

namespace as3pack {

// Mends the file in place; the messages name the natives whose result type
// cannot be read that way.
std::vector<std::string> mend_native_result_types(swf::avm2::types::AbcFile& file);

}  // namespace as3pack
