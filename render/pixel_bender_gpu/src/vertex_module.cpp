// The filter vertex stage as a module: positions in texture space ((0, 0) top
// left, (1, 1) bottom right) to clip space, the texture coordinate passed on.
// filter__main_vertex is an ordinary function so that other shaders can call
// it; the entry point only forwards to it.
#include "render/pixel_bender_gpu/translate.hpp"
#include "render/shader_ir/builder.hpp"

namespace render::pixel_bender {
namespace {

using namespace shader_ir;

Module build_vertex_module() {
  Module m;
  const TypeHandle vec2 = m.add_type(types::vec(2));
  const TypeHandle vec4 = m.add_type(types::vec(4));
  const TypeHandle input = m.add_type(
      types::structure("filter__VertexInput", {{"position", vec2, Location{0}}, {"uv", vec2, Location{1}}}));
  const TypeHandle output = m.add_type(
      types::structure("filter__VertexOutput", {{"position", vec4, BuiltIn::ClipPosition}, {"uv", vec2, Location{0}}}));
  Function main_vertex{.name = "filter__main_vertex",
                       .arguments = {{"in", input, std::nullopt}},
                       .result = FunctionResult{output, std::nullopt}};
  {
    FunctionBuilder b(main_vertex);
    const ExprHandle v = b.add(FunctionArgument{0});
    const ExprHandle position = b.push_expression(AccessIndex{v, 0});
    const ExprHandle two = b.add(literal(2.0f)), one = b.add(literal(1.0f)), zero = b.add(literal(0.0f));
    const ExprHandle px = b.push_expression(AccessIndex{position, 0});
    const ExprHandle py = b.push_expression(AccessIndex{position, 1});
    const ExprHandle x = b.push_expression(
        Binary{BinaryOp::Subtract, b.push_expression(Binary{BinaryOp::Multiply, px, two}), one});
    const ExprHandle y = b.push_expression(
        Binary{BinaryOp::Subtract, one, b.push_expression(Binary{BinaryOp::Multiply, py, two})});
    const ExprHandle clip = b.push_expression(Compose{vec4, {x, y, zero, one}});
    b.ret(b.push_expression(Compose{output, {clip, b.push_expression(AccessIndex{v, 1})}}));
    b.finish();
  }
  const FunctionHandle main = m.add_function(std::move(main_vertex));
  EntryPoint entry{"filter__vertex_entry_point", Stage::Vertex, false, {}};
  entry.function.arguments.push_back({"in", input, std::nullopt});
  entry.function.result = FunctionResult{output, std::nullopt};
  {
    FunctionBuilder b(entry.function);
    b.ret(*b.call(main, {b.add(FunctionArgument{0})}, true));
    b.finish();
  }
  m.entry_points.push_back(std::move(entry));
  return m;
}

}  // namespace

const Module& filter_vertex_module() {
  // Initialised once, even when translations start on several threads.
  static const Module module = build_vertex_module();
  return module;
}

}  // namespace render::pixel_bender
