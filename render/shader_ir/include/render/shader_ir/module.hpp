#pragma once
// A shader module: types, global variables with their bindings, functions and
// entry points. A module is a plain value: copying it copies everything.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/shader_ir/expression.hpp"
#include "render/shader_ir/statement.hpp"
#include "render/shader_ir/types.hpp"

namespace render::shader_ir {

enum class AddressSpace : std::uint8_t { Uniform, Handle, Private };
enum class Stage : std::uint8_t { Vertex, Fragment };

struct ResourceBinding {
  std::uint32_t group = 0;
  std::uint32_t binding = 0;
  bool operator==(const ResourceBinding&) const = default;
};

struct Global {
  std::string name;
  AddressSpace space = AddressSpace::Private;
  std::optional<ResourceBinding> binding;  // uniform and handle globals need one
  TypeHandle type;
};

struct Argument {
  std::string name;
  TypeHandle type;
  std::optional<Binding> binding;
};

struct FunctionResult {
  TypeHandle type;
  std::optional<Binding> binding;
};

// Without an initialiser a local starts at zero. An initialiser is a constant
// expression: a literal, a zero value, or a compose or splat of constants.
struct Local {
  std::string name;
  TypeHandle type;
  std::optional<ExprHandle> init;
};

struct Function {
  std::string name;
  std::vector<Argument> arguments;
  std::optional<FunctionResult> result;
  std::vector<Local> locals;
  std::vector<Expression> expressions;
  Block body;

  ExprHandle add_expression(Expression expression) {
    expressions.push_back(std::move(expression));
    return {static_cast<std::uint32_t>(expressions.size() - 1)};
  }
  LocalHandle add_local(Local local) {
    locals.push_back(std::move(local));
    return {static_cast<std::uint32_t>(locals.size() - 1)};
  }
};

struct EntryPoint {
  std::string name;
  Stage stage = Stage::Fragment;
  bool early_depth_test = false;
  Function function;
};

struct Module {
  TypeArena types;
  std::vector<Global> globals;
  std::vector<Function> functions;  // a function calls only functions before it
  std::vector<EntryPoint> entry_points;

  TypeHandle add_type(Type type) { return types.add(std::move(type)); }
  GlobalHandle add_global(Global global) {
    globals.push_back(std::move(global));
    return {static_cast<std::uint32_t>(globals.size() - 1)};
  }
  FunctionHandle add_function(Function function) {
    functions.push_back(std::move(function));
    return {static_cast<std::uint32_t>(functions.size() - 1)};
  }
};

}  // namespace render::shader_ir
