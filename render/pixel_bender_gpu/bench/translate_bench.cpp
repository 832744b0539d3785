// Parsing and translating a large shader, the work done once per shader a
// movie hands over (the GLSL compile that follows is shaderc's, not ours).
#include <benchmark/benchmark.h>

#include "assembler.hpp"
#include "render/pixel_bender/parser.hpp"
#include "render/pixel_bender_gpu/translate.hpp"

namespace render::pixel_bender {
namespace {

using testing::f;
using testing::i;
using T = PixelBenderTypeOpcode;

// 2,000 operations of the common kinds: arithmetic on partial registers,
// functions, comparisons, selects, samples and nested ifs.
std::vector<std::uint8_t> large_shader() {
  testing::Assembler a;
  a.texture(0, 4, "src").input(T::TFloat2, f(0, "xy"), "_OutCoord").input(T::TFloat4, f(5), "tint");
  a.input(T::TFloat3x3, f(10, ""), "matrix").output(T::TFloat4, f(1));
  std::size_t n = 0;
  while (n < 2000) {
    const auto r = static_cast<std::uint16_t>(2 + n % 6);
    a.sample(Opcode::SampleLinear, f(1), f(0, "xy"), 0);
    a.op(Opcode::Add, f(r, "xy"), f(5, "zw"));
    a.op(Opcode::Mul, f(1), f(r));
    a.op(Opcode::Sqrt, f(r, "xyz"), f(1, "x"));
    a.matrix_op(Opcode::MatVecMul, f(r, "xyz"), f(10), 3);
    a.op(Opcode::LessThan, f(r, "x"), f(1, "y"));
    a.if_(i(0, "x"));
    a.op(Opcode::Max, f(1), f(r));
    a.else_();
    a.select(f(1, "z"), i(0, "x"), f(r, "x"), f(5, "y"));
    a.end_if();
    n += 11;
  }
  return a.bytes();
}

void BM_PixelBenderTranslate2000(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = large_shader();
  for (auto _ : state) {
    auto shader = parse_shader(bytes, true);
    if (!shader) {
      state.SkipWithError(shader.error().message().c_str());
      return;
    }
    auto translated = translate_pixel_bender(*shader);
    if (!translated) {
      state.SkipWithError(translated.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(translated->fragment.entry_points.size());
  }
}
BENCHMARK(BM_PixelBenderTranslate2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace render::pixel_bender
