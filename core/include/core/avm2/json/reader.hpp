#pragma once
// Reads one JSON text (RFC 8259) into a tree. Besides the grammar's own
// refusals it refuses arrays and objects nested kMaxNesting deep, numbers
// beyond a double's range, escaped lone surrogates and a leading byte order
// mark. The reader never recurses, so hostile nesting costs nothing but the
// refusal; the tree it builds is linear in the text.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "core/avm2/json/tree.hpp"

namespace kestrune::avm2::json {

// Levels of arrays and objects one inside the other that a text may have.
inline constexpr std::size_t kMaxNesting = 127;

// The reader's own description of a refusal (for logs and tests; scripts see
// one fixed message).
struct ReadError {
  std::string message;
};

base::Result<JsonValue, ReadError> read(std::string_view utf8_text);

}  // namespace kestrune::avm2::json
