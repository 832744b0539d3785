// Start-up cost of the GPU backend: the shared descriptors and the pipeline set
// a window of bgra8unorm at four samples needs.
#include <benchmark/benchmark.h>

#include "gpu/gpu.hpp"
#include "render/gpu/descriptors.hpp"

namespace {

void BM_DescriptorsAndPipelines(benchmark::State& state) {
  gpu::Instance instance;
  auto adapter = instance.request_adapter();
  if (!adapter) {
    state.SkipWithError(adapter.error().message.c_str());
    return;
  }
  auto device = adapter->request_device({"bench", gpu::Features::None, adapter->limits()});
  if (!device) {
    state.SkipWithError(device.error().message.c_str());
    return;
  }
  for (auto _ : state) {
    auto descriptors = render::gpu::Descriptors::create(*adapter, device->first, device->second);
    if (!descriptors) {
      state.SkipWithError(descriptors.error().message.c_str());
      return;
    }
    auto pipelines = (*descriptors)->pipelines(4, gpu::TextureFormat::Bgra8Unorm);
    if (!pipelines) {
      state.SkipWithError(pipelines.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(pipelines->get());
  }
}
void BM_DescriptorsOnly(benchmark::State& state) {
  gpu::Instance instance;
  auto adapter = instance.request_adapter();
  auto device = adapter->request_device({"bench", gpu::Features::None, adapter->limits()});
  for (auto _ : state) {
    auto descriptors = render::gpu::Descriptors::create(*adapter, device->first, device->second);
    benchmark::DoNotOptimize(descriptors);
  }
}
void BM_ShadersOnly(benchmark::State& state) {
  gpu::Instance instance;
  auto adapter = instance.request_adapter();
  auto device = adapter->request_device({"bench", gpu::Features::None, adapter->limits()});
  for (auto _ : state) {
    auto shaders = render::gpu::Shaders::create(device->first);
    benchmark::DoNotOptimize(shaders);
  }
}
BENCHMARK(BM_ShadersOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DescriptorsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DescriptorsAndPipelines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
