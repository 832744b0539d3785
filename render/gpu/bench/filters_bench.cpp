// GPU time of the blur, the costliest filter: a 1024 x 1024 texture blurred by
// 16 x 16 pixels at quality 3 (six passes) and 1 (two), recorded, submitted
// and waited for on the software driver. Pipelines and pooled targets are made
// before the timing starts, as they are after a movie's first filtered frame.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "gpu/gpu.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/surface.hpp"
#include "render/gpu/texture.hpp"

namespace {

using namespace render;
using namespace render::gpu;

constexpr std::uint32_t kSize = 1024;

// Lives through a whole benchmark, so that the pool and the belt carry their resources from one
// blur to the next. The optional members stay empty until open fills them.
struct Fixture {
  ::gpu::Instance instance;
  std::optional<::gpu::Device> device;
  std::optional<::gpu::Queue> queue;
  std::shared_ptr<Descriptors> descriptors;
  std::optional<::gpu::Texture> source;
  TexturePool pool;
  ::gpu::StagingBelt belt{65536};
};

// On failure it marks the benchmark as skipped and returns false with the fixture only partly
// filled, so the caller must return at once.
bool open(Fixture& f, benchmark::State& state) {
  auto adapter = f.instance.request_adapter();
  if (!adapter) {
    state.SkipWithError(adapter.error().message.c_str());
    return false;
  }
  auto device = adapter->request_device({"bench", ::gpu::Features::None, adapter->limits()});
  if (!device) {
    state.SkipWithError(device.error().message.c_str());
    return false;
  }
  // Has to come before the texture is made, which uses the stored device.
  f.device.emplace(device->first);
  f.queue.emplace(device->second);
  auto descriptors = Descriptors::create(*adapter, device->first, device->second);
  auto texture = create_bitmap_texture(*f.device, kSize, kSize);
  if (!descriptors || !texture) {
    state.SkipWithError("descriptors or texture could not be made");
    return false;
  }
  f.descriptors = *descriptors;
  // A checkerboard of 8-pixel squares, opaque and clear.
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t{kSize} * kSize * 4);
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      // Pixel (8, 0) gives 1 + 0, odd, so 255; pixel (8, 8) gives 1 + 1, even, so 0. All four
      // channels share the value, so clear pixels have no colour either.
      const std::uint8_t v = ((x / 8 + y / 8) % 2) ? 255 : 0;
      pixels.insert(pixels.end(), {v, v, v, v});
    }
  }
  if (!f.queue->write_texture({*texture, 0, {0, 0, 0}, ::gpu::TextureAspect::All},
                              std::as_bytes(std::span<const std::uint8_t>(pixels)), {0, kSize * 4, std::nullopt},
                              {kSize, kSize, 1})) {
    state.SkipWithError("pixels could not be uploaded");
    return false;
  }
  // The upload above still needs the local texture, so the move comes last.
  f.source.emplace(std::move(*texture));
  return true;
}

// Records the blur, submits it and waits for the GPU.
bool blur_once(Fixture& f, const Filter& filter) {
  auto encoder = f.device->create_command_encoder("blur bench");
  if (!encoder) return false;
  FilterContext context{*f.descriptors, f.pool, *encoder, f.belt};
  // The target is held until the function returns, which is after the wait for the GPU.
  auto target = f.descriptors->filters.apply(context, {*f.source, 0, 0, kSize, kSize}, filter);
  if (!target) return false;
  // The belt's buffers must be closed before the commands that copy from them are submitted, and
  // are recalled for reuse only once the wait has succeeded.
  f.belt.finish();
  auto buffer = encoder->finish();
  if (!buffer) return false;
  auto index = f.queue->submit(std::move(*buffer));
  if (!index || !f.device->poll(::gpu::Maintain::wait_for(*index))) return false;
  f.belt.recall();
  return true;
}

void run(benchmark::State& state, unsigned quality) {
  Fixture f;
  if (!open(f, state)) return;
  // The sizes are 16.16 fixed point, so 16 << 16 is 16 pixels. The quality sits above the three
  // low bits of the flags: 3 becomes 24 and 1 becomes 8.
  const Filter filter = BlurFilter{swf::Fixed16::from_raw(16 << 16), swf::Fixed16::from_raw(16 << 16),
                                   static_cast<std::uint8_t>(quality << 3)};
  // An untimed first run, which builds the pipelines and fills the pool.
  if (!blur_once(f, filter)) {
    state.SkipWithError("the blur could not be run");
    return;
  }
  for (auto _ : state) {
    if (!blur_once(f, filter)) {
      state.SkipWithError("the blur could not be run");
      return;
    }
  }
}

void BM_FilterBlur1024Q3(benchmark::State& state) { run(state, 3); }
void BM_FilterBlur1024Q1(benchmark::State& state) { run(state, 1); }

// A software driver may do its work on other threads, so CPU time is taken for the whole process
// and the wall clock decides how many iterations run.
BENCHMARK(BM_FilterBlur1024Q3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FilterBlur1024Q1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
