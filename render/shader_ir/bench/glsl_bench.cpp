// GLSL emission for a fragment module of 2,000 expressions, and what shaderc
// then takes for the same text (through a headless device, for comparison).
#include <benchmark/benchmark.h>

#include "gpu/gpu.hpp"
#include "render/shader_ir/builder.hpp"
#include "render/shader_ir/glsl.hpp"
#include "render/shader_ir/validator.hpp"

namespace render::shader_ir {
namespace {

// Uniform reads, arithmetic, math, swizzles, conversions and branches, the
// mix a translated Pixel Bender or AGAL program has.
Module module_of_2000_expressions() {
  // Builds a single fragment entry point whose result depends on a long chain of values. The
  // benchmarks call it before their timed loops, so building is not measured.
  Module m;
  const TypeHandle vec4 = m.add_type(types::vec(4));
  const TypeHandle constants = m.add_type(types::array(vec4, 28, 16));
  const GlobalHandle registers = m.add_global(
      {"constant_registers", AddressSpace::Uniform, ResourceBinding{0, 1}, constants});
  EntryPoint ep{"main", Stage::Fragment, false, {}};
  ep.function.result = FunctionResult{vec4, Location{0}};
  FunctionBuilder b(ep.function);
  const LocalHandle temp = b.add_local({"temporary0", vec4, std::nullopt});
  const ExprHandle temp_ptr = b.add(LocalVariable{temp});
  const ExprHandle regs = b.add(GlobalVariable{registers});
  ExprHandle acc = b.push_expression(Load{temp_ptr});
  std::uint32_t i = 0;
  // The size is tested only between rounds, so the last round can end a little above 2,000. The
  // expressions counter reports the real number. The builder writes straight into ep.function,
  // which is why its size can be read here.
  while (ep.function.expressions.size() < 2000) {
    // The modulo keeps the index inside the 28 elements of the uniform array.
    const ExprHandle c = b.push_expression(Load{b.push_expression(AccessIndex{regs, i % 28})});
    const ExprHandle sum = b.push_expression(Binary{BinaryOp::Add, acc, c});
    const ExprHandle prod = b.push_expression(Binary{BinaryOp::Multiply, sum, c});
    const ExprHandle s = b.push_expression(Swizzle{4, prod, {3, 2, 1, 0}});
    const ExprHandle f = b.push_expression(Math{MathFunction::Fract, {s}});
    const ExprHandle x = b.push_expression(AccessIndex{f, 0});
    const ExprHandle n = b.push_expression(As{x, ScalarKind::I32});
    const ExprHandle back = b.push_expression(
        As{b.push_expression(Binary{BinaryOp::Remainder, n, b.add(literal(std::int32_t{3}))}), ScalarKind::F32});
    // acc goes into the next round's sum, so each round depends on the one before and the returned
    // value uses them all.
    acc = b.push_expression(Binary{BinaryOp::Add, f, b.push_expression(Splat{4, back})});
    // Rounds 15, 31, 47 and so on also get a branch.
    if (i % 16 == 15) {
      // The condition is computed before open_block, so it belongs to the enclosing block and is
      // available to the If. Only the store is collected into the branch.
      const ExprHandle cond = b.push_expression(Binary{BinaryOp::Less, x, b.add(literal(0.5f))});
      b.open_block();
      b.store(temp_ptr, acc);
      b.push_statement({If{cond, *b.close_block(), {}}});
    }
    ++i;
  }
  b.ret(acc);
  // Finish before the entry point is moved into the module, because the builder works on
  // ep.function in place.
  b.finish();
  m.entry_points.push_back(std::move(ep));
  return m;
}

void BM_ShaderIrGlsl2000(benchmark::State& state) {
  const Module module = module_of_2000_expressions();
  // The writer needs the validator's result. It is computed once out here, so the loop times the
  // emission alone.
  const auto info = validate(module);
  if (!info) {
    state.SkipWithError(info.error().message().c_str());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The output is created and destroyed within the iteration, so freeing it is part of the
    // measured time.
    GlslOutput out = write_glsl(module, *info);
    bytes = out.source.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["expressions"] = static_cast<double>(module.entry_points[0].function.expressions.size());
  state.counters["glsl_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ShaderIrGlsl2000)->Unit(benchmark::kMicrosecond);

void BM_ShaderIrValidate2000(benchmark::State& state) {
  const Module module = module_of_2000_expressions();
  for (auto _ : state) benchmark::DoNotOptimize(validate(module));
}
BENCHMARK(BM_ShaderIrValidate2000)->Unit(benchmark::kMicrosecond);

// The compiler's share, for the note: the same text through shaderc.
void BM_ShaderIrShaderc2000(benchmark::State& state) {
  const Module module = module_of_2000_expressions();
  const auto info = validate(module);
  const GlslOutput out = write_glsl(module, *info);
  ::gpu::Instance instance({::gpu::Backends::all(), ::gpu::InstanceFlags::None});
  auto adapter = instance.request_adapter();
  if (!adapter) {
    state.SkipWithError("no adapter");
    return;
  }
  auto device = adapter->request_device({"bench", ::gpu::Features::None, adapter->limits()});
  if (!device) {
    state.SkipWithError("no device");
    return;
  }
  // Instance, adapter and device are made beforehand; the loop times only the creation of the
  // shader module. The entry point is passed under the name the writer gave it in the text.
  for (auto _ : state) {
    auto made = device->first.create_shader_module(
        {"bench", out.source, {{::gpu::ShaderStage::Fragment, out.entry_points[0].glsl_name}}});
    if (!made) state.SkipWithError(made.error().message.c_str());
  }
}
// The iteration count is fixed at five instead of being chosen by the library. Times are in
// milliseconds here and in microseconds above, which matters when comparing them.
BENCHMARK(BM_ShaderIrShaderc2000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace render::shader_ir
