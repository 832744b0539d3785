// The SVG face's costs that a run pays: making its pipelines at start, and one
// frame of the shipped face at 1920 by 1080 while a digit fades and while
// nothing moves. Frames are drawn headless and waited for, so the time is what
// the software driver spends; "cpu_ms" counts every thread of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/clock.hpp"
#include "gpu/device.hpp"
#include "gpu/instance.hpp"
#include "morvath/renderer/svg/loading_indicator.hpp"
#include "morvath/renderer/svg/loading_logo.hpp"
#include "morvath/renderer/svg/pipelines.hpp"
#include "morvath/svg/raster.hpp"
#include "morvath/renderer/svg/svg_clock_renderer.hpp"
#include "morvath/renderer/svg/svg_preparation.hpp"
#include "base/testing/paths.hpp"

namespace {

using namespace morvath;
using namespace morvath::renderer::svg;
using namespace std::chrono_literals;

constexpr gpu::TextureFormat kFormat = gpu::TextureFormat::Bgra8Unorm;

struct Gpu {
  gpu::Instance instance{gpu::InstanceDescriptor{gpu::Backends::all(), gpu::InstanceFlags::None}};
  std::optional<gpu::Device> device;
  std::optional<gpu::Queue> queue;
  Gpu() {
    auto adapter = instance.request_adapter();
    if (!adapter) return;
    auto made = adapter->request_device({"svg face bench", gpu::Features::None, gpu::Limits::defaults()});
    if (!made) return;
    device.emplace(made->first);
    queue.emplace(made->second);
  }
};

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The driver's fixed cost of a start: an instance, an adapter and a device,
// nothing made on them. The first of a process also loads the drivers (a face
// pays that while its window is made).
void BM_GpuDeviceCreate(benchmark::State& state) {
  for (auto _ : state) {
    Gpu gpu;
    if (!gpu.device) return state.SkipWithError("no GPU device");
    benchmark::DoNotOptimize(gpu.device);
  }
}
BENCHMARK(BM_GpuDeviceCreate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_GpuDeviceCreate)
    ->Name("BM_GpuDeviceCreateFirstInProcess")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_SvgPipelinesCreate(benchmark::State& state) {
  Gpu gpu;
  if (!gpu.device) return state.SkipWithError("no GPU device");
  for (auto _ : state) {
    auto pipelines = SvgPipelines::create(*gpu.device, kFormat);
    if (!pipelines) return state.SkipWithError(pipelines.error().message.c_str());
    benchmark::DoNotOptimize(pipelines);
  }
}
BENCHMARK(BM_SvgPipelinesCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a start pays: the first pipelines of the process (run this one alone,
// in a process of its own, for the figure of a start).
void BM_SvgPipelinesFirstInProcess(benchmark::State& state) {
  Gpu gpu;
  if (!gpu.device) return state.SkipWithError("no GPU device");
  for (auto _ : state) {
    auto pipelines = SvgPipelines::create(*gpu.device, kFormat);
    if (!pipelines) return state.SkipWithError(pipelines.error().message.c_str());
    benchmark::DoNotOptimize(pipelines);
  }
}
BENCHMARK(BM_SvgPipelinesFirstInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

std::string classic_face() {
  std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/faces/classic.svg");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped face prepared headless on a clock that moves only when told.
struct Face {
  Gpu gpu;
  base::ManualClock clock;
  std::unique_ptr<SvgClockRenderer> renderer;
  std::optional<gpu::Texture> target;
  std::optional<gpu::TextureView> view;

  explicit Face(std::uint32_t width, std::uint32_t height) {
    if (!gpu.device) return;
    gpu::SurfaceConfiguration configuration;
    configuration.format = kFormat;
    configuration.width = width;
    configuration.height = height;
    auto preparation = SvgPreparation::start_on(
        classic_face(), Settings{}, FaceGpu{*gpu.device, *gpu.queue, std::nullopt, configuration, nullptr}, clock);
    if (!preparation) return;
    for (int i = 0; i < 4000 && !renderer; ++i) {
      auto polled = (*preparation)->poll();
      if (std::holds_alternative<RendererError>(polled)) return;
      if (auto* made = std::get_if<std::unique_ptr<ClockRenderer>>(&polled)) {
        renderer.reset(static_cast<SvgClockRenderer*>(made->release()));
      }
      std::this_thread::sleep_for(5ms);
    }
    if (!renderer) return;
    target = *gpu.device->create_texture({"target",
                                          {width, height, 1},
                                          1,
                                          1,
                                          gpu::TextureDimension::D2,
                                          kFormat,
                                          gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopyDst,
                                          {}});
    view = *target->create_view();
    // The full-size background, as a running face has it.
    for (int i = 0; i < 4000 && (renderer->full_size_pending() || i == 0); ++i) {
      draw(ClockTime{10, 8, 36, 0});
      std::this_thread::sleep_for(5ms);
    }
  }
  // Over the last frame: as into the window's own image on a software driver.
  bool over_last = false;
  bool draw(const ClockTime& time) {
    const bool drawn = over_last ? renderer->draw_over_last(time, *view).has_value()
                                 : renderer->draw_to(time, *view).has_value();
    (void)gpu.device->poll(gpu::Maintain::wait());
    return drawn;
  }
};

void run_frames(benchmark::State& state, Face& face, const ClockTime& time) {
  const double cpu_before = process_cpu_seconds();
  for (auto _ : state) {
    if (!face.draw(time)) return state.SkipWithError("frame not drawn");
  }
  state.counters["cpu_ms"] = benchmark::Counter((process_cpu_seconds() - cpu_before) * 1000.0 /
                                                static_cast<double>(state.iterations()));
}

// The clock stands still inside a fade of the seconds' ones digit: every frame
// mixes the two glyphs, as the fade's 16 ms frames do.
void BM_FadeFrame(benchmark::State& state) {
  Face face(1920, 1080);
  if (!face.renderer) return state.SkipWithError("the face did not prepare");
  face.draw(ClockTime{10, 8, 36, 0});
  face.clock.advance(1s);
  face.draw(ClockTime{10, 8, 37, 0});  // 36 -> 37 starts the fade
  face.clock.advance(50ms);
  if (!face.renderer->next_frame_time()) return state.SkipWithError("no fade running");
  run_frames(state, face, ClockTime{10, 8, 37, 0});
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frames drawn over the last one: only the fading digit's area.
void BM_FadeFrameOverLast(benchmark::State& state) {
  Face face(1920, 1080);
  if (!face.renderer) return state.SkipWithError("the face did not prepare");
  face.over_last = true;
  face.draw(ClockTime{10, 8, 36, 0});
  face.clock.advance(1s);
  face.draw(ClockTime{10, 8, 37, 0});
  face.clock.advance(50ms);
  if (!face.renderer->next_frame_time()) return state.SkipWithError("no fade running");
  run_frames(state, face, ClockTime{10, 8, 37, 0});
}
BENCHMARK(BM_FadeFrameOverLast)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame on a clock update with nothing fading.
void BM_StillFrame(benchmark::State& state) {
  Face face(1920, 1080);
  if (!face.renderer) return state.SkipWithError("the face did not prepare");
  face.draw(ClockTime{10, 8, 36, 0});
  face.clock.advance(10s);
  face.draw(ClockTime{10, 8, 36, 0});
  run_frames(state, face, ClockTime{10, 8, 36, 0});
}
BENCHMARK(BM_StillFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loading indicator's logo rasterised at the size a 1280 by 720 window shows it.
void BM_LoadingLogoRaster(benchmark::State& state) {
  for (auto _ : state) {
    auto image = morvath::svg::raster::rasterize(loading_logo_svg(123.4f), 1280, 720);
    if (!image) return state.SkipWithError(image.error().message.c_str());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_LoadingLogoRaster)->Unit(benchmark::kMillisecond)->UseRealTime();

// One whole loading-indicator frame in a 1280 by 720 window, waited for; the
// first of the process (run alone) pays the driver's first draw and the
// rasteriser's set-up.
void BM_LoadingIndicatorFrame(benchmark::State& state) {
  Gpu gpu;
  if (!gpu.device) return state.SkipWithError("no GPU device");
  auto pipelines = SvgPipelines::create(*gpu.device, kFormat);
  if (!pipelines) return state.SkipWithError(pipelines.error().message.c_str());
  auto target = gpu.device->create_texture(
      {"target", {1280, 720, 1}, 1, 1, gpu::TextureDimension::D2, kFormat, gpu::TextureUsage::RenderAttachment, {}});
  if (!target) return state.SkipWithError("no target");
  auto view = target->create_view();
  base::ManualClock clock;
  LoadingIndicator indicator(1280, 720, *gpu.device, *gpu.queue, std::nullopt, *pipelines, clock);
  const double cpu_before = process_cpu_seconds();
  for (auto _ : state) {
    clock.advance(20ms);
    if (!indicator.draw(*view)) return state.SkipWithError("frame not drawn");
    (void)gpu.device->poll(gpu::Maintain::wait());
  }
  state.counters["cpu_ms"] = benchmark::Counter((process_cpu_seconds() - cpu_before) * 1000.0 /
                                                static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LoadingIndicatorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadingIndicatorFrame)
    ->Name("BM_LoadingIndicatorFirstFrameInProcess")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
