// Engine CPU per frame of drawing the built-in clock face through the GPU
// backend on the software Vulkan driver (validation layers off): the movie
// played to its first frames, then its display list drawn 1,000 times per
// iteration.
//
// BM_ClockFaceBuildAndRecord: the display list walked into a command list and
// the list recorded into draw chunks (the backend's recorder), with nothing
// handed to the GPU; the "record" counter is the recording's share.
// BM_ClockFaceGpuFrame: whole frames (build, record, caches, the draw passes
// encoded, one submission) in the thread's CPU time, the wait for the
// driver's execution after each frame left out and shown (wall clock) as the
// "wait" counter.
// BM_ClockFaceWholeFrameAtScreenSize: what the first frame of a full-screen
// clock costs, by the wall clock: the face at 1280x800 drawn whole (partial
// redraw off) at the device's samples, each frame waited for; the
// "process_cpu_ms" counter is the CPU of all its threads per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "base/file.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "gpu_frame.hpp"
#include "render/gpu/surface/commands.hpp"
#include "swf/container.hpp"
#include "tool_support/virtual_clock.hpp"
#include "base/testing/paths.hpp"

namespace {

using namespace kestrune;
using Clock = std::chrono::steady_clock;

// A CPU-time clock: the calling thread's (the engine's own work, without the
// time it spends blocked while a loaded machine or the driver's threads run)
// or the whole process's (the driver's threads included).
template <clockid_t Id>
struct CpuClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<CpuClock, duration>;
  static time_point now() {
    timespec t{};
    clock_gettime(Id, &t);
    return time_point(duration(std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec));
  }
};
using ThreadCpuClock = CpuClock<CLOCK_THREAD_CPUTIME_ID>;
using ProcessCpuClock = CpuClock<CLOCK_PROCESS_CPUTIME_ID>;

constexpr int kFrames = 1000;
constexpr std::uint32_t kWidth = 550, kHeight = 400;
constexpr std::uint32_t kScreenWidth = 1280, kScreenHeight = 800;

std::shared_ptr<const SwfMovie> clock_face() {
  auto bytes = base::read_file_bounded(OSTREL_CLOCK_FACE_SWF, swf::read::MAX_DECOMPRESSED_LEN);
  if (!bytes) return nullptr;
  auto movie = SwfMovie::from_data(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                   "file:///clock_face.swf");
  if (!movie) return nullptr;
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

// The GPU backend for everything but the frame, which it only records: the
// command list goes through the recorder the backend's own frame uses, and
// the chunks are dropped.
class RecordOnlyBackend final : public render::RenderBackend {
public:
  explicit RecordOnlyBackend(render::gpu::GpuRenderBackend& gpu) : gpu_(gpu) {}

  ThreadCpuClock::duration recording{};

  render::TypeId type_id() const override { return render::type_id_of<RecordOnlyBackend>(); }
  render::ViewportDimensions viewport_dimensions() const override { return gpu_.viewport_dimensions(); }
  void set_viewport_dimensions(render::ViewportDimensions d) override { gpu_.set_viewport_dimensions(d); }
  render::ShapeHandle register_shape(render::ShapePaths shape, render::BitmapSource& source) override {
    return gpu_.register_shape(std::move(shape), source);
  }
  render::ShapeHandle register_shape_with_scale(render::ShapePaths shape, render::BitmapSource& source,
                                                float scale) override {
    return gpu_.register_shape_with_scale(std::move(shape), source, scale);
  }
  std::optional<render::SyncHandle> render_offscreen(render::BitmapHandle handle, render::CommandList commands,
                                                     render::StageQuality quality,
                                                     render::PixelRegion region) override {
    return gpu_.render_offscreen(std::move(handle), std::move(commands), quality, region);
  }
  std::optional<render::SyncHandle> apply_filter(render::BitmapHandle source, std::uint32_t sx, std::uint32_t sy,
                                                 std::uint32_t sw, std::uint32_t sh, render::BitmapHandle destination,
                                                 std::int32_t dx, std::int32_t dy, render::Filter filter) override {
    return gpu_.apply_filter(std::move(source), sx, sy, sw, sh, std::move(destination), dx, dy, std::move(filter));
  }
  bool is_filter_supported(const render::Filter& filter) const override { return gpu_.is_filter_supported(filter); }
  bool is_offscreen_supported() const override { return gpu_.is_offscreen_supported(); }
  void submit_frame(swf::Color, render::CommandList commands, std::vector<render::BitmapCacheEntry>) override {
    const auto start = ThreadCpuClock::now();
    render::gpu::DrawContext context = gpu_.draw_context(gpu_.texture_pool());
    const render::ViewportDimensions size = gpu_.viewport_dimensions();
    std::vector<render::gpu::Chunk> chunks = render::gpu::chunk_blends(
        std::move(commands), context, {quality_, size.width, size.height, false}, render::gpu::LayerParentNone{});
    benchmark::DoNotOptimize(chunks.data());
    recording += ThreadCpuClock::now() - start;
  }
  base::Result<render::BitmapHandle, render::Error> create_empty_texture(std::uint32_t w, std::uint32_t h) override {
    return gpu_.create_empty_texture(w, h);
  }
  base::Result<render::BitmapHandle, render::Error> register_bitmap(render::Bitmap bitmap) override {
    return gpu_.register_bitmap(std::move(bitmap));
  }
  base::Result<void, render::Error> update_texture(const render::BitmapHandle& handle, render::Bitmap bitmap,
                                                   render::PixelRegion region) override {
    return gpu_.update_texture(handle, std::move(bitmap), region);
  }
  base::Result<std::unique_ptr<render::RenderContext3D>, render::Error> create_context3d(
      render::Context3DProfile profile) override {
    return gpu_.create_context3d(profile);
  }
  std::string debug_info() const override { return gpu_.debug_info(); }
  std::string_view name() const override { return gpu_.name(); }
  void set_quality(render::StageQuality quality) override {
    quality_ = quality;
    gpu_.set_quality(quality);
  }
  base::Result<render::PixelBenderShaderHandle, render::Error> compile_pixelbender_shader(
      const render::PixelBenderShader& shader) override {
    return gpu_.compile_pixelbender_shader(shader);
  }
  base::Result<render::PixelBenderOutput, render::Error> run_pixelbender_shader(
      render::PixelBenderShaderHandle shader, std::span<const render::PixelBenderShaderArgument> arguments,
      const render::PixelBenderTarget& target) override {
    return gpu_.run_pixelbender_shader(std::move(shader), arguments, target);
  }
  base::Result<void, render::Error> resolve_sync_handle(render::SyncHandle handle,
                                                        render::SyncCallback callback) override {
    return gpu_.resolve_sync_handle(std::move(handle), std::move(callback));
  }

private:
  render::gpu::GpuRenderBackend& gpu_;
  render::StageQuality quality_ = render::StageQuality::Low;
};

struct Bench {
  std::unique_ptr<swfrender::GpuFrame> gpu;
  std::unique_ptr<RecordOnlyBackend> record_only;
  tool_support::VirtualClock clock{std::chrono::milliseconds(0), std::chrono::minutes(0)};
  std::optional<PlayerHandle> player;
  std::size_t commands = 0;
  ThreadCpuClock::time_point built;  // when the frame's command list was complete
};

// The face played to its third frame, drawn by the GPU backend itself or
// only recorded.
bool open(Bench& b, benchmark::State& state, bool record_only, std::uint32_t width = kWidth,
          std::uint32_t height = kHeight) {
  const auto movie = clock_face();
  if (!movie) {
    state.SkipWithError("the built-in clock face cannot be read");
    return false;
  }
  auto gpu = swfrender::GpuFrame::create(width, height, false);
  if (!gpu) {
    state.SkipWithError(gpu.error().c_str());
    return false;
  }
  b.gpu = std::move(*gpu);
  render::RenderBackend* backend = &b.gpu->backend();
  if (record_only) {
    b.record_only = std::make_unique<RecordOnlyBackend>(b.gpu->gpu_backend());
    backend = b.record_only.get();
  }
  const auto inspect = [&b](const render::CommandList& list, const std::vector<render::BitmapCacheEntry>&) {
    b.commands = list.commands().size();
    b.built = ThreadCpuClock::now();
  };
  b.player = PlayerBuilder()
                 .with_clock(b.clock)
                 .with_movie(movie)
                 .with_viewport_dimensions(width, height, 1.0)
                 .with_quality(StageQuality::High)
                 .with_renderer(display_object::render_seam(*backend, {}, inspect))
                 .build();
  auto player = lock_player_or_die(**b.player);
  for (int frame = 0; frame < 3; ++frame) player->run_frame();
  return true;
}

double per_frame(std::chrono::nanoseconds total, benchmark::State& state) {
  return std::chrono::duration<double>(total).count() / (static_cast<double>(state.iterations()) * kFrames);
}

void BM_ClockFaceBuildAndRecord(benchmark::State& state) {
  Bench b;
  if (!open(b, state, true)) return;
  auto player = lock_player_or_die(**b.player);
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) player->render();
  }
  state.counters["commands"] = static_cast<double>(b.commands);
  state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kFrames),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["record"] = per_frame(b.record_only->recording, state);
}
BENCHMARK(BM_ClockFaceBuildAndRecord)->Unit(benchmark::kMillisecond);

void BM_ClockFaceGpuFrame(benchmark::State& state) {
  Bench b;
  if (!open(b, state, false)) return;
  auto player = lock_player_or_die(**b.player);
  std::chrono::nanoseconds build{}, submit{}, wait{};
  for (auto _ : state) {
    std::chrono::nanoseconds engine{};
    for (int i = 0; i < kFrames; ++i) {
      const auto start = ThreadCpuClock::now();
      player->render();
      const auto submitted = ThreadCpuClock::now();
      const auto waiting = Clock::now();
      (void)b.gpu->device().poll(::gpu::Maintain::wait());
      wait += Clock::now() - waiting;
      build += b.built - start;
      submit += submitted - b.built;
      engine += submitted - start;
    }
    state.SetIterationTime(std::chrono::duration<double>(engine).count());
  }
  state.counters["commands"] = static_cast<double>(b.commands);
  state.counters["frame"] = per_frame(build + submit, state);
  state.counters["build"] = per_frame(build, state);
  state.counters["record_and_submit"] = per_frame(submit, state);
  state.counters["wait"] = per_frame(wait, state);
}
BENCHMARK(BM_ClockFaceGpuFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_ClockFaceWholeFrameAtScreenSize(benchmark::State& state) {
  Bench b;
  if (!open(b, state, false, kScreenWidth, kScreenHeight)) return;
  b.gpu->gpu_backend().set_partial_redraw(false);
  auto player = lock_player_or_die(**b.player);
  const auto cpu_start = ProcessCpuClock::now();
  for (auto _ : state) {
    player->render();
    (void)b.gpu->device().poll(::gpu::Maintain::wait());
  }
  // The driver's threads included: on a loaded machine the wall clock also
  // counts the time they waited for a core.
  state.counters["process_cpu_ms"] =
      std::chrono::duration<double, std::milli>(ProcessCpuClock::now() - cpu_start).count() /
      static_cast<double>(state.iterations());
  state.counters["commands"] = static_cast<double>(b.commands);
}
BENCHMARK(BM_ClockFaceWholeFrameAtScreenSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
