// A Stage3D program's first draw (its shaders compiled, its pipeline built) and
// the draws that follow with nothing changed, which reuse the pipeline and
// bind group. A first-draw iteration presents and waits for its draw on the
// device; the cached draws cover a few pixels each and are waited for as the
// context submits them, in batches.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "gpu/gpu.hpp"
#include "render/gpu/context3d.hpp"
#include "render/gpu/descriptors.hpp"

namespace {

namespace cmd = render::context3d_command;
using render::gpu::GpuContext3D;

// {} is a constant that makes every first-draw program a new source.
constexpr const char* kProgram = R"(
#version 450
#ifdef OSTREL_VERTEX
layout(set = 0, binding = 0) uniform VertexConstants {{ vec4 vc[128]; }};
layout(location = 0) in vec3 va0;
layout(location = 0) out vec4 v0;
void main_vertex() {{ gl_Position = vec4(va0, 1.0) + vc[0]; v0 = vec4(va0, {}.0); }}
#endif
#ifdef OSTREL_FRAGMENT
layout(set = 0, binding = 1) uniform FragmentConstants {{ vec4 fc[28]; }};
layout(location = 0) in vec4 v0;
layout(location = 0) out vec4 oc;
void main_fragment() {{ oc = fc[0] * v0; }}
#endif
)";

class Source final : public render::gpu::ShaderTranslator {
public:
  explicit Source(std::string glsl) : glsl_(std::move(glsl)) {}
  base::Result<std::string, std::string> translate(gpu::ShaderStage,
                                                   const render::gpu::ShaderCompileKey&) const override {
    return glsl_;
  }

private:
  std::string glsl_;
};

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
  void use_program(int n) {
    auto program = std::make_shared<render::gpu::ShaderPairAgal>(
        std::make_unique<Source>(fmt::format(fmt::runtime(kProgram), n)), render::gpu::DeclaredSamplers{});
    context->process_command(cmd::SetShaders{std::move(program)});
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
    setup.use_program(++n);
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
  setup.use_program(0);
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
