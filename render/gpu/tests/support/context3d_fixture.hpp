#pragma once
// A Stage3D context on the shared test device, with programs written directly
// in GLSL (with the bindings and entry points the context's programs use) and
// helpers for the usual commands and for reading the presented image.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "agal_assembler.hpp"
#include "render/gpu/context3d.hpp"
#include "render/gpu/texture.hpp"
#include "support/descriptors_fixture.hpp"

namespace render::gpu::testing {

namespace cmd = ::render::context3d_command;

// The same source for both stages; counts its translations.
class GlslTranslator final : public ShaderTranslator {
public:
  explicit GlslTranslator(std::string source, int* translations = nullptr)
      : source_(std::move(source)), translations_(translations) {}
  base::Result<TranslatedShader, std::string> translate(::gpu::ShaderStage stage,
                                                        const ShaderCompileKey&) const override {
    if (translations_) ++*translations_;
    return TranslatedShader{source_, stage == ::gpu::ShaderStage::Vertex ? "main_vertex" : "main_fragment"};
  }

private:
  std::string source_;
  int* translations_;
};

// Position (va0, float3, plus vc0) and texture coordinate (va1, float2) in;
// the fs0 texture times fc0 out.
inline constexpr const char* kTexturedProgram = R"(
#version 450
#ifdef OSTREL_VERTEX
layout(set = 0, binding = 0) uniform VertexConstants { vec4 vc[128]; };
layout(location = 0) in vec3 va0;
layout(location = 1) in vec2 va1;
layout(location = 0) out vec4 v0;
void main_vertex() { gl_Position = vec4(va0 + vc[0].xyz, 1.0); v0 = vec4(va1, 0.0, 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(set = 0, binding = 1) uniform FragmentConstants { vec4 fc[28]; };
layout(set = 0, binding = 2) uniform sampler s0;
layout(set = 0, binding = 10) uniform texture2D t0;
layout(location = 0) in vec4 v0;
layout(location = 0) out vec4 oc;
void main_fragment() { oc = texture(sampler2D(t0, s0), v0.xy) * fc[0]; }
#endif
)";

// Position (va0, float3) in, fc0 out.
inline constexpr const char* kFlatProgram = R"(
#version 450
#ifdef OSTREL_VERTEX
layout(set = 0, binding = 0) uniform VertexConstants { vec4 vc[128]; };
layout(location = 0) in vec3 va0;
void main_vertex() { gl_Position = vec4(va0, 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(set = 0, binding = 1) uniform FragmentConstants { vec4 fc[28]; };
layout(location = 0) out vec4 oc;
void main_fragment() { oc = fc[0]; }
#endif
)";

// The same textured program in AGAL: position va0 + vc0, texture coordinate
// va1 through v0, the fs0 texture (nearest, clamped) times fc0.
inline constexpr const char* kTexturedVertexAgal = "add op, va0, vc0\nmov v0, va1";
inline constexpr const char* kTexturedFragmentAgal = "tex ft0, v0, fs0 <2d,nearest,clamp,mipnone>\nmul oc, ft0, fc0";

inline std::vector<std::uint8_t> bytes_of_floats(const std::vector<float>& values) {
  std::vector<std::uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}
inline std::vector<std::uint8_t> bytes_of_indices(const std::vector<std::uint16_t>& values) {
  std::vector<std::uint8_t> out;
  for (std::uint16_t v : values) out.insert(out.end(), {std::uint8_t(v & 0xFF), std::uint8_t(v >> 8)});
  return out;
}

class Context3DTest : public DescriptorsTest {
protected:
  void SetUp() override {
    DescriptorsTest::SetUp();
    if (HasFatalFailure()) return;
    auto made = GpuContext3D::create(shared_descriptors(), Context3DProfile::Baseline);
    ASSERT_TRUE(made) << made.error().message;
    context_ = std::move(*made);
  }
  void TearDown() override {
    context_.reset();
    DescriptorsTest::TearDown();
  }

  static std::shared_ptr<ShaderPairAgal> program(std::string source, DeclaredSamplers samplers = {},
                                                 int* translations = nullptr) {
    return std::make_shared<ShaderPairAgal>(std::make_unique<GlslTranslator>(std::move(source), translations),
                                            samplers);
  }

  // A program made by the context from assembled AGAL; none when it is refused.
  std::shared_ptr<ShaderPairAgal> agal_program(std::string_view vertex, std::string_view fragment) {
    std::optional<Program3DHandle> slot;
    auto made = context_->create_program(slot, agal::testing::assemble(agal::ShaderType::Vertex, vertex),
                                         agal::testing::assemble(agal::ShaderType::Fragment, fragment));
    if (!made) {
      ADD_FAILURE() << made.error().kind << ": " << made.error().message;
      return nullptr;
    }
    return std::static_pointer_cast<ShaderPairAgal>(*slot);
  }

  void run(Context3DCommand command) { context_->process_command(std::move(command)); }

  VertexBuffer3DHandle vertices(std::uint8_t data32_per_vertex, const std::vector<float>& values) {
    const auto count = static_cast<std::uint32_t>(values.size() / data32_per_vertex);
    VertexBuffer3DHandle buffer = context_->create_vertex_buffer(count, data32_per_vertex);
    run(cmd::UploadToVertexBuffer{buffer, 0, data32_per_vertex, bytes_of_floats(values)});
    return buffer;
  }
  IndexBuffer3DHandle indices(const std::vector<std::uint16_t>& values) {
    IndexBuffer3DHandle buffer = context_->create_index_buffer(static_cast<std::uint32_t>(values.size()));
    run(cmd::UploadToIndexBuffer{buffer, 0, bytes_of_indices(values)});
    return buffer;
  }
  // A flat quad from (x0, y0) to (x1, y1) in clip space at depth z, on va0.
  void flat_quad(float x0, float y0, float x1, float y1, float z) {
    quad_ = vertices(3, {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z});
    run(cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{quad_, 0, Context3DVertexBufferFormat::Float3}});
  }
  void fragment_color(float r, float g, float b, float a) {
    run(cmd::SetProgramConstantsFromVector{Context3DProgramType::Fragment, 0, {r, g, b, a}});
  }
  void draw_quad() {
    if (!quad_indices_) quad_indices_ = indices({0, 1, 2, 0, 2, 3});
    run(cmd::DrawTriangles{quad_indices_, 0, 2});
  }

  // Draws the texture's (0, 0)-(u, v) corner over a whole new back buffer of
  // width x height with the AGAL program's nearest filtering, presents it and
  // returns the image.
  std::vector<std::uint8_t> show(const Texture3DHandle& texture, std::uint32_t width, std::uint32_t height, float u = 1,
                                 float v = 1) {
    run(cmd::ConfigureBackBuffer{width, height, 0, false});
    run(cmd::SetShaders{agal_program(kTexturedVertexAgal, kTexturedFragmentAgal)});
    auto quad = vertices(5, {-1, -1, 0.5f, 0, v, 1, -1, 0.5f, u, v, 1, 1, 0.5f, u, 0, -1, 1, 0.5f, 0, 0});
    run(cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{quad, 0, Context3DVertexBufferFormat::Float3}});
    run(cmd::SetVertexBufferAt{1, cmd::VertexBufferBinding{quad, 3, Context3DVertexBufferFormat::Float2}});
    run(cmd::SetTextureAt{0, texture, false});
    run(cmd::SetSamplerStateAt{0, Context3DWrapMode::Clamp, Context3DTextureFilter::Nearest});
    run(cmd::SetProgramConstantsFromVector{Context3DProgramType::Vertex, 0, {0, 0, 0, 0}});
    run(cmd::SetProgramConstantsFromVector{Context3DProgramType::Fragment, 0, {1, 1, 1, 1}});
    run(cmd::Clear{});
    run(cmd::DrawTriangles{indices({0, 1, 2, 0, 2, 3}), 0, 2});
    context_->present();
    return front_pixels();
  }

  // The presented image's RGBA bytes.
  std::vector<std::uint8_t> front_pixels() {
    OSTREL_GPU_OK(device_->poll(::gpu::Maintain::wait()));
    const auto& texture = downcast_handle<Texture>(*context_->bitmap_handle()).texture;
    const std::vector<std::byte> bytes = read_texture(texture);
    std::vector<std::uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
  }
  static std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x,
                                           std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }

  std::unique_ptr<GpuContext3D> context_;
  VertexBuffer3DHandle quad_;
  IndexBuffer3DHandle quad_indices_;
};

using Pixel = std::array<std::uint8_t, 4>;

}  // namespace render::gpu::testing
