// Engine CPU per frame for a clock-like command list: 300 shapes under their own
// transforms, a few of them inside two nested masks. The first benchmark builds
// the list and records it into chunks; the second runs the whole frame (caches
// none, draw passes encoded, one submission) on a 256 x 256 texture target,
// with the wait for the GPU between frames left out of the timing; an empty
// list gives the fixed cost of a frame. The third gives, for frames of many
// small draws that all move from one frame to the next, the longest the
// frame's work runs without asking the host whether to stop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "gpu/gpu.hpp"
#include "render/gpu/backend.hpp"

namespace {

using namespace render;
using namespace render::gpu;

struct Fixture {
  ::gpu::Instance instance;
  std::shared_ptr<Descriptors> descriptors;
  std::unique_ptr<GpuRenderBackend> backend;
  std::vector<ShapeHandle> shapes;
  std::vector<swf::FillStyle> fills;
};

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
  auto descriptors = Descriptors::create(*adapter, device->first, device->second);
  auto target = TextureTarget::create(device->first, 256, 256, ::gpu::TextureFormat::Rgba8Unorm);
  if (!descriptors || !target) {
    state.SkipWithError("descriptors or target could not be made");
    return false;
  }
  f.descriptors = *descriptors;
  auto backend = GpuRenderBackend::create(f.descriptors, std::make_unique<TextureTarget>(std::move(*target)));
  if (!backend) {
    state.SkipWithError(backend.error().c_str());
    return false;
  }
  f.backend = std::move(*backend);
  // Ten kinds of tick and hand, each a small quadrilateral.
  f.fills.reserve(10);
  EmptyBitmapSource none;
  for (int i = 0; i < 10; ++i) {
    f.fills.push_back(swf::ColorFill{swf::Color{std::uint8_t(20 * i), 100, 200, 255}});
    auto tw = [](int v) { return swf::Twips(v * 20); };
    ShapePaths paths;
    paths.shape_bounds = paths.edge_bounds = swf::Rectangle{tw(-2), tw(2), tw(-20), tw(0)};
    FillPath path;
    path.style = &f.fills.back();
    path.commands = {MoveTo{{tw(-2), tw(0)}}, LineTo{{tw(2), tw(0)}}, LineTo{{tw(1), tw(-20 - i)}},
                     LineTo{{tw(-1), tw(-20 - i)}}, LineTo{{tw(-2), tw(0)}}};
    paths.paths.push_back(std::move(path));
    f.shapes.push_back(f.backend->register_shape(std::move(paths), none));
  }
  return true;
}

CommandList clock_face(const Fixture& f) {
  CommandList list;
  auto place = [&](int i) {
    Transform t;
    const float angle = static_cast<float>(i) * 0.1047f;
    t.matrix = Matrix{std::cos(angle), std::sin(angle),      -std::sin(angle),
                      std::cos(angle), swf::Twips(128 * 20), swf::Twips(128 * 20)};
    t.color_transform.a_multiply = swf::Fixed8::from_raw(static_cast<std::int16_t>(128 + i % 128));
    list.render_shape(f.shapes[i % f.shapes.size()], t);
  };
  for (int i = 0; i < 280; ++i) place(i);
  list.push_mask();
  place(0);
  list.activate_mask();
  list.push_mask();
  place(1);
  list.activate_mask();
  for (int i = 280; i < 300; ++i) place(i);
  list.deactivate_mask();
  place(1);
  list.pop_mask();
  list.deactivate_mask();
  place(0);
  list.pop_mask();
  return list;
}

void BM_BuildAndRecordClockFace(benchmark::State& state) {
  Fixture f;
  if (!open(f, state)) return;
  DrawContext context = f.backend->draw_context(f.backend->texture_pool());
  for (auto _ : state) {
    std::vector<Chunk> chunks = chunk_blends(clock_face(f), context, {StageQuality::Low, 256, 256, false},
                                             LayerParentNone{});
    benchmark::DoNotOptimize(chunks.data());
  }
}

void BM_SubmitClockFaceFrame(benchmark::State& state) {
  Fixture f;
  if (!open(f, state)) return;
  f.backend->set_quality(static_cast<StageQuality>(state.range(0)));
  const bool empty = state.range(1) != 0;
  for (auto _ : state) {
    f.backend->submit_frame(swf::Color{255, 255, 255, 255}, empty ? CommandList{} : clock_face(f), {});
    state.PauseTiming();
    (void)f.descriptors->device.poll(::gpu::Maintain::wait());
    state.ResumeTiming();
  }
}

// `count` small shapes in a grid, all shifted by a pixel on odd frames.
CommandList many_draws(const Fixture& f, int count, int frame) {
  CommandList list;
  for (int i = 0; i < count; ++i) {
    Transform t;
    t.matrix = Matrix{1.0f, 0.0f, 0.0f, 1.0f, swf::Twips(((i % 200) + frame % 2) * 20),
                      swf::Twips(((i / 200) % 250) * 20)};
    list.render_shape(f.shapes[static_cast<std::size_t>(i) % f.shapes.size()], t);
  }
  return list;
}

void BM_LongestStretchBetweenAsks(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Fixture f;
  if (!open(f, state)) return;
  const int count = static_cast<int>(state.range(0));
  Clock::time_point last;
  double longest = 0;
  std::uint64_t asks = 0;
  const auto note = [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  };
  f.backend->set_work_interrupt([&] {
    note();
    ++asks;
    return false;
  });
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CommandList list = many_draws(f, count, frame++);
    state.ResumeTiming();
    last = Clock::now();
    f.backend->submit_frame(swf::Color{255, 255, 255, 255}, std::move(list), {});
    note();
    state.PauseTiming();
    (void)f.descriptors->device.poll(::gpu::Maintain::wait());
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = longest;
  state.counters["asks_per_frame"] = static_cast<double>(asks) / static_cast<double>(frame);
}

}  // namespace

BENCHMARK(BM_LongestStretchBetweenAsks)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_BuildAndRecordClockFace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmitClockFaceFrame)
    ->Args({static_cast<int>(StageQuality::Low), 0})
    ->Args({static_cast<int>(StageQuality::Best), 0})
    ->Args({static_cast<int>(StageQuality::Low), 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);
