// Start-up cost of the GPU backend: the shared descriptors and the pipeline set
// a window of bgra8unorm at four samples needs. The set's families are built on
// first use; the second benchmark builds all of them, as a first frame that used
// every blend mode and mask would.
#include <benchmark/benchmark.h>

#include <optional>

#include "gpu/gpu.hpp"
#include "render/gpu/descriptors.hpp"

namespace {

struct Device {
  gpu::Instance instance;
  std::optional<gpu::Adapter> adapter;
  std::optional<std::pair<gpu::Device, gpu::Queue>> device;
};

bool open(Device& d, benchmark::State& state) {
  auto adapter = d.instance.request_adapter();
  if (!adapter) {
    state.SkipWithError(adapter.error().message.c_str());
    return false;
  }
  d.adapter.emplace(*adapter);
  auto device = adapter->request_device({"bench", gpu::Features::None, adapter->limits()});
  if (!device) {
    state.SkipWithError(device.error().message.c_str());
    return false;
  }
  d.device.emplace(*device);
  return true;
}

void run(benchmark::State& state, bool every_family) {
  Device d;
  if (!open(d, state)) return;
  for (auto _ : state) {
    auto descriptors = render::gpu::Descriptors::create(*d.adapter, d.device->first, d.device->second);
    if (!descriptors) {
      state.SkipWithError(descriptors.error().message.c_str());
      return;
    }
    auto pipelines = (*descriptors)->pipelines(4, gpu::TextureFormat::Bgra8Unorm);
    if (!pipelines) {
      state.SkipWithError(pipelines.error().message.c_str());
      return;
    }
    if (every_family && !(*pipelines)->build_all()) {
      state.SkipWithError("a pipeline could not be built");
      return;
    }
    benchmark::DoNotOptimize(pipelines->get());
  }
}

void BM_DescriptorsAndPipelineSet(benchmark::State& state) { run(state, false); }
void BM_DescriptorsAndEveryPipeline(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_DescriptorsAndPipelineSet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DescriptorsAndEveryPipeline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
