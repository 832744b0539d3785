#pragma once
// Statements: structured control flow over blocks. Block depth is bounded
// (limits.hpp) and every walk checks it before going deeper.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "render/shader_ir/handle.hpp"

namespace render::shader_ir {

struct Statement;

struct Block {
  std::vector<Statement> statements;
  bool empty() const { return statements.empty(); }
};

// Evaluates expressions [start, start + count) here, in order.
struct Emit {
  ExprHandle start;
  std::uint32_t count = 0;
};
struct BlockStatement {
  Block block;
};
struct If {
  ExprHandle condition;
  Block accept;
  Block reject;
};
// Writes `value` through `pointer` (a variable, or a part of one down to a
// single vector component).
struct Store {
  ExprHandle pointer;
  ExprHandle value;
};
struct Call {
  FunctionHandle function;
  std::vector<ExprHandle> arguments;
  std::optional<ExprHandle> result;  // a CallResult expression of this function
};
struct Return {
  std::optional<ExprHandle> value;
};
// Discards the fragment.
struct Kill {};

struct Statement {
  std::variant<Emit, BlockStatement, If, Store, Call, Return, Kill> kind;
};

}  // namespace render::shader_ir
