// A Pixel Bender job as a script's ShaderJob runs it: a 512 x 512 float4
// kernel reading a float image of the same size (a byte array's pixels) and
// written back as bytes, through the backend on the software driver. The
// first run, which builds the pipeline, happens before the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "assembler.hpp"
#include "gpu/gpu.hpp"
#include "render/gpu/backend.hpp"
#include "render/pixel_bender/parser.hpp"

namespace {

using namespace render;
using namespace render::gpu;
using ::render::pixel_bender::Opcode;
using ::render::pixel_bender::testing::Assembler;
using ::render::pixel_bender::testing::f;
using T = PixelBenderTypeOpcode;

constexpr std::uint32_t kSize = 512;

// dst = src at the output pixel, times a float4 amount.
PixelBenderShader scaling_kernel() {
  Assembler a;
  a.input(T::TFloat2, f(0, "xy"), "_OutCoord");
  a.texture(0, 4, "src");
  a.input(T::TFloat4, f(2), "amount");
  a.output(T::TFloat4, f(1));
  a.sample(Opcode::SampleNearest, f(1), f(0, "xy"), 0);
  a.op(Opcode::Mul, f(1), f(2));
  auto parsed = ::render::pixel_bender::parse_shader(a.bytes(), true);
  return parsed ? *parsed : PixelBenderShader{};
}

void BM_ShaderJob512(benchmark::State& state) {
  ::gpu::Instance instance;
  auto adapter = instance.request_adapter();
  if (!adapter) return state.SkipWithError(adapter.error().message.c_str());
  auto device = adapter->request_device({"bench", ::gpu::Features::None, adapter->limits()});
  if (!device) return state.SkipWithError(device.error().message.c_str());
  auto descriptors = Descriptors::create(*adapter, device->first, device->second);
  if (!descriptors) return state.SkipWithError(descriptors.error().message.c_str());
  auto target = TextureTarget::create(device->first, 8, 8, ::gpu::TextureFormat::Rgba8Unorm);
  if (!target) return state.SkipWithError(target.error().message.c_str());
  auto backend = GpuRenderBackend::create(*descriptors, std::make_unique<TextureTarget>(std::move(*target)));
  if (!backend) return state.SkipWithError(backend.error().c_str());
  auto shader = (*backend)->compile_pixelbender_shader(scaling_kernel());
  if (!shader) return state.SkipWithError(shader.error().message().c_str());

  PixelBenderFloatImage pixels{kSize, kSize, 4, {}};
  pixels.data.reserve(std::size_t{kSize} * kSize * 4);
  for (std::uint32_t k = 0; k < kSize * kSize * 4; ++k) pixels.data.push_back(static_cast<float>(k % 251) / 250.0f);
  const std::vector<PixelBenderShaderArgument> args = {
      PixelBenderValueInput{0, {T::TFloat2, {0, 0}, {}, {}}},
      PixelBenderImageInput{0, 4, "src", std::move(pixels)},
      PixelBenderValueInput{2, {T::TFloat4, {0.5f, 0.25f, 2.0f, 1.0f}, {}, {}}}};
  auto run = [&]() -> bool {
    auto out = (*backend)->run_pixelbender_shader(*shader, args, PixelBenderTargetBytes{kSize, kSize});
    if (!out) {
      state.SkipWithError(out.error().message().c_str());
      return false;
    }
    benchmark::DoNotOptimize(std::get<std::vector<std::uint8_t>>(*out).data());
    return std::get<std::vector<std::uint8_t>>(*out).size() == std::size_t{kSize} * kSize * 16;
  };
  if (!run()) return;
  for (auto _ : state) {
    if (!run()) return;
  }
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_ShaderJob512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
