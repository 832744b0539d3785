#pragma once
// What the validator's parts share: per-type facts computed once, and the
// error under construction.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "render/shader_ir/validator.hpp"

namespace render::shader_ir::detail {

struct TypeFacts {
  bool valid = false;
  bool constructible = false;   // may be a variable, an argument, a result, a zero value
  bool opaque = false;          // image or sampler
  bool host_shareable = false;  // may sit in a uniform (no bool, no opaque, right strides)
  bool io = false;              // scalar or vector of numbers: an entry point input or output
  std::uint32_t align = 0;      // std140, for host-shareable types
  std::uint32_t size = 0;
  std::uint32_t depth = 1;  // structs and arrays inside each other
};

inline ValidationError error(ValidationErrorKind kind, std::string detail) {
  return ValidationError{kind, std::move(detail), {}, {}, {}};
}

// Facts of every type of the arena, in order; the first invalid type is an error.
base::Result<std::vector<TypeFacts>, ValidationError> check_types(const TypeArena& types);
// Bindings, address spaces and uniform layouts of the globals.
base::Result<void, ValidationError> check_globals(const Module& module, const std::vector<TypeFacts>& facts);

}  // namespace render::shader_ir::detail
