#pragma once
// A module with one fragment entry point "main" that returns a vec4<f32> at
// location 0, built through FunctionBuilder: the shape of most test modules.
#include <optional>

#include "render/shader_ir/builder.hpp"
#include "render/shader_ir/module.hpp"

namespace render::shader_ir::testing {

class FragmentBuilder {
public:
  FragmentBuilder() {
    f32 = module.add_type(types::f32());
    i32 = module.add_type(types::i32());
    vec2 = module.add_type(types::vec(2));
    vec4 = module.add_type(types::vec(4));
    function.result = FunctionResult{vec4, Location{0}};
    builder.emplace(function);
  }
  FragmentBuilder(const FragmentBuilder&) = delete;
  FragmentBuilder& operator=(const FragmentBuilder&) = delete;

  FunctionBuilder& b() { return *builder; }
  ExprHandle lit(float v) { return b().add(literal(v)); }
  ExprHandle lit(std::int32_t v) { return b().add(literal(v)); }
  ExprHandle push(Expression e) { return b().push_expression(std::move(e)); }
  ExprHandle vec4_of(ExprHandle x, ExprHandle y, ExprHandle z, ExprHandle w) {
    return push(Compose{vec4, {x, y, z, w}});
  }

  // The module with its entry point; the builder is spent.
  Module finish() {
    builder->finish();
    module.entry_points.push_back(EntryPoint{"main", Stage::Fragment, false, std::move(function)});
    return std::move(module);
  }

  Module module;
  Function function;
  std::optional<FunctionBuilder> builder;
  TypeHandle f32, i32, vec2, vec4;
};

}  // namespace render::shader_ir::testing
