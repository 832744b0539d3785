/*
 * Builds errors shared by the writer's sources. refuse already wraps its error in std::unexpected,
 * so a function returning a Result can return it directly.
 */
#pragma once
// The writer's recurring errors.
#include "swf/error.hpp"

namespace swf::write::detail {

inline Error excessive_value() { return Error::io(IoErrorKind::InvalidInput, "excessive value for bits written"); }
inline Error excessive_bits() { return Error::io(IoErrorKind::InvalidInput, "excessive bits for type written"); }
inline std::unexpected<Error> refuse(const char* text) { return std::unexpected(Error::invalid_data(text)); }

}  // namespace swf::write::detail
