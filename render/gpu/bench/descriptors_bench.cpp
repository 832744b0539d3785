// Start-up cost of the GPU backend: the shared descriptors and the pipeline set
// a window of bgra8unorm at four samples needs. The set's families are built on
// first use, and their mask states on the first pass that draws in them; the
// benchmarks build the set alone, what a vector frame draws with (without and
// with masks), and everything, as a first frame that used every blend mode and
// mask would.
#include <benchmark/benchmark.h>

#include <optional>

#include "base/result.hpp"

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

// What is built after the descriptors: the pipeline set alone, the pipelines
// a vector frame without masks draws with (colour and gradient fills), the
// same with their mask states, or every pipeline of the set.
enum class Built { Set, VectorFrame, MaskedVectorFrame, Everything };

base::Result<void, gpu::Error> build(const render::gpu::Pipelines& pipelines, Built built) {
  if (built == Built::Everything) {
    OSTREL_TRY(pipelines.build_all());
    return {};
  }
  if (built == Built::Set) return {};
  for (auto family : {render::gpu::PipelineFamily::Color, render::gpu::PipelineFamily::Gradient}) {
    const render::gpu::MaskedPipeline* made = OSTREL_TRY(pipelines.family(family));
    if (built == Built::MaskedVectorFrame) OSTREL_TRY(made->build_mask_states());
  }
  return {};
}

void run(benchmark::State& state, Built built) {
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
    if (auto made = build(**pipelines, built); !made) {
      state.SkipWithError(made.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(pipelines->get());
  }
}

void BM_DescriptorsAndPipelineSet(benchmark::State& state) { run(state, Built::Set); }
void BM_DescriptorsAndVectorFramePipelines(benchmark::State& state) { run(state, Built::VectorFrame); }
void BM_DescriptorsAndMaskedVectorFramePipelines(benchmark::State& state) { run(state, Built::MaskedVectorFrame); }
void BM_DescriptorsAndEveryPipeline(benchmark::State& state) { run(state, Built::Everything); }

BENCHMARK(BM_DescriptorsAndPipelineSet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DescriptorsAndVectorFramePipelines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DescriptorsAndMaskedVectorFramePipelines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DescriptorsAndEveryPipeline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
