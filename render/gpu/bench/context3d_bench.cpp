// A Stage3D program's first draw (its shaders compiled, its pipeline built) and
// the draws that follow with nothing changed, which reuse the pipeline and
// bind group. A first-draw iteration presents and waits for its draw on the
// device; the cached draws cover a few pixels each and are waited for as the
// context submits them, in batches.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "agal_assembler.hpp"
#include "gpu/gpu.hpp"
#include "render/gpu/context3d.hpp"
#include "render/gpu/descriptors.hpp"

namespace {

namespace cmd = render::context3d_command;
using render::gpu::GpuContext3D;

struct Setup {
  gpu::Instance instance;
  std::shared_ptr<render::gpu::Descriptors> descriptors;
  std::unique_ptr<GpuContext3D> context;
  render::IndexBuffer3DHandle indices;

  bool open(benchmark::State& state) {
    auto adapter = instance.request_adapter();
    if (!adapter) return skip(state, adapter.error().message);
    auto device = adapter->request_device({"bench", gpu::Features::None, adapter->limits()});
    if (!device) return skip(state, device.error().message);
    auto made = render::gpu::Descriptors::create(*adapter, device->first, device->second);
    if (!made) return skip(state, made.error().message);
    descriptors = *made;
    auto created = GpuContext3D::create(descriptors, render::Context3DProfile::Baseline);
    if (!created) return skip(state, created.error().message);
    context = std::move(*created);
    context->process_command(cmd::ConfigureBackBuffer{256, 256, 0, true});
    const std::vector<float> quad{-1, -1, 0.5f, -0.9f, -1, 0.5f, -0.9f, -0.9f, 0.5f, -1, -0.9f, 0.5f};
    auto vertices = context->create_vertex_buffer(4, 3);
    std::vector<std::uint8_t> bytes(quad.size() * 4);
    std::memcpy(bytes.data(), quad.data(), bytes.size());
    context->process_command(cmd::UploadToVertexBuffer{vertices, 0, 3, bytes});
    context->process_command(
        cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{vertices, 0, render::Context3DVertexBufferFormat::Float3}});
    indices = context->create_index_buffer(6);
    context->process_command(cmd::UploadToIndexBuffer{indices, 0, {0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 3, 0}});
    context->process_command(
        cmd::SetProgramConstantsFromVector{render::Context3DProgramType::Fragment, 0, {1, 0, 0, 1}});
    return true;
  }
  static bool skip(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    return false;
  }
  // Program n reads its own pair of constant registers, so that no two
  // programs translate to the same shaders (of the first 3584).
  bool use_program(benchmark::State& state, int n) {
    using render::agal::ShaderType;
    using render::agal::testing::assemble;
    std::optional<render::Program3DHandle> slot;
    const std::string vertex = fmt::format("add op, va0, vc{}\nmov v0, va0", n % 128);
    const std::string fragment = fmt::format("mul oc, v0, fc{}", (n / 128) % 28);
    auto made = context->create_program(slot, assemble(ShaderType::Vertex, vertex),
                                        assemble(ShaderType::Fragment, fragment));
    if (!made) return skip(state, made.error().message);
    context->process_command(cmd::SetShaders{*slot});
    return true;
  }
  bool draw(benchmark::State& state) {
    const std::uint64_t before = context->draw_count();
    context->process_command(cmd::DrawTriangles{indices, 0, 2});
    if (context->draw_count() == before) return skip(state, "the draw was refused");
    return true;
  }
  // Waits for everything the context has submitted.
  bool wait() {
    const auto submitted = context->last_submission();
    return !submitted || descriptors->device.poll(gpu::Maintain::wait_for(*submitted)).has_value();
  }
};

void BM_Context3DFirstDraw(benchmark::State& state) {
  Setup setup;
  if (!setup.open(state)) return;
  int n = 0;
  for (auto _ : state) {
    if (!setup.use_program(state, ++n)) return;
    setup.context->process_command(cmd::Clear{});
    if (!setup.draw(state)) return;
    setup.context->present();
    if (!setup.wait()) return;
  }
}
BENCHMARK(BM_Context3DFirstDraw)->Unit(benchmark::kMillisecond);

void BM_Context3DCachedDraw(benchmark::State& state) {
  Setup setup;
  if (!setup.open(state)) return;
  if (!setup.use_program(state, 0)) return;
  setup.context->process_command(cmd::Clear{});
  if (!setup.draw(state)) return;
  for (auto _ : state) {
    if (!setup.draw(state)) return;
    if (setup.context->draw_count() % render::gpu::kMaxPendingDraws == 0 && !setup.wait()) return;
  }
  setup.context->present();
  setup.wait();
}
BENCHMARK(BM_Context3DCachedDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
