/*
 * Collects plain value structs that nest into one RenderPipelineDescriptor, from vertex input
 * through primitive, depth-stencil and multisample state to the fragment targets, plus the shared
 * handle that stands for a finished pipeline. Default member values describe a single-sampled,
 * unculled triangle list without depth or stencil state, so a caller sets just what differs.
 */
#pragma once
// Render pipelines: every fixed-function state the renderer sets, in the
// abstraction's vocabulary.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gpu/bind_group.hpp"
#include "gpu/format.hpp"
#include "gpu/shader.hpp"
#include "gpu/types.hpp"

namespace gpu {

namespace detail {
struct RenderPipelineImpl;
}

struct VertexAttribute {
  VertexFormat format = VertexFormat::Float32x2;
  std::uint64_t offset = 0;
  std::uint32_t shader_location = 0;
};

// Several attributes can share one buffer: a Float32x2 at offset 0 followed by a Unorm8x4 at
// offset 8 needs a stride of 12.
struct VertexBufferLayout {
  std::uint64_t array_stride = 0;
  VertexStepMode step_mode = VertexStepMode::Vertex;
  std::vector<VertexAttribute> attributes;
};

// Override constants by name (or by decimal constant id), as 64-bit floats that
// are converted to the constant's type.
using OverrideConstants = std::vector<std::pair<std::string, double>>;

struct VertexState {
  ShaderModule module;
  // Matches the vertex name that an empty entry point list in ShaderModuleDescriptor stands for,
  // so such a module works without setting this.
  std::string entry_point = "main_vertex";
  OverrideConstants constants{};
  std::vector<VertexBufferLayout> buffers{};
};

struct BlendComponent {
  BlendFactor src_factor = BlendFactor::One;
  // One, Zero and Add give src * 1 + dst * 0, which is the source itself; replace() relies on
  // these defaults.
  BlendFactor dst_factor = BlendFactor::Zero;
  BlendOperation operation = BlendOperation::Add;
  constexpr bool operator==(const BlendComponent&) const = default;
};

struct BlendState {
  BlendComponent color;
  BlendComponent alpha;

  static constexpr BlendState replace() { return {}; }
  // For colours already multiplied by their alpha: a source of 0.5 at alpha 0.5 over 0.4 gives 0.5
  // + 0.4 * 0.5 = 0.7.
  static constexpr BlendState premultiplied_alpha_blending() {
    constexpr BlendComponent over{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add};
    return {over, over};
  }
  // For colours not yet multiplied by alpha. The alpha channel takes One as its source factor,
  // because SrcAlpha would square it: 0.5 over 0 must stay 0.5 and not become 0.25.
  static constexpr BlendState alpha_blending() {
    return {{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
            {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add}};
  }
  constexpr bool operator==(const BlendState&) const = default;
};

struct ColorTargetState {
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::optional<BlendState> blend{};  // none: written unblended
  ColorWrites write_mask = ColorWrites::All;
};

struct FragmentState {
  ShaderModule module;
  std::string entry_point = "main_fragment";
  OverrideConstants constants{};
  // An empty element keeps its place in the vector, so the targets after it keep their indices.
  std::vector<std::optional<ColorTargetState>> targets{};
};

struct PrimitiveState {
  PrimitiveTopology topology = PrimitiveTopology::TriangleList;
  std::optional<IndexFormat> strip_index_format;
  FrontFace front_face = FrontFace::Ccw;
  CullMode cull_mode = CullMode::None;
  bool unclipped_depth = false;
};

struct StencilFaceState {
  CompareFunction compare = CompareFunction::Always;
  StencilOperation fail_op = StencilOperation::Keep;
  StencilOperation depth_fail_op = StencilOperation::Keep;
  StencilOperation pass_op = StencilOperation::Keep;
};

struct StencilState {
  StencilFaceState front;
  StencilFaceState back;
  std::uint32_t read_mask = 0xFFFFFFFFu;
  std::uint32_t write_mask = 0xFFFFFFFFu;
};

struct DepthBiasState {
  std::int32_t constant = 0;
  float slope_scale = 0.0f;
  float clamp = 0.0f;
};

struct DepthStencilState {
  // This format has no depth aspect, which agrees with the defaults below: no depth writes, and a
  // comparison that passes regardless of depth.
  TextureFormat format = TextureFormat::Stencil8;
  bool depth_write_enabled = false;
  CompareFunction depth_compare = CompareFunction::Always;
  StencilState stencil;
  DepthBiasState bias;
};

struct MultisampleState {
  std::uint32_t count = 1;
  // The zero is 64 bits wide before it is inverted; inverting a 32-bit zero and then widening it
  // would leave the upper half clear.
  std::uint64_t mask = ~std::uint64_t{0};
  bool alpha_to_coverage_enabled = false;
};

struct RenderPipelineDescriptor {
  std::string label{};
  PipelineLayout layout;
  VertexState vertex;
  PrimitiveState primitive{};
  std::optional<DepthStencilState> depth_stencil{};
  MultisampleState multisample{};
  std::optional<FragmentState> fragment;
};

class RenderPipeline {
public:
  explicit RenderPipeline(std::shared_ptr<detail::RenderPipelineImpl> impl) : impl_(std::move(impl)) {}
  // Compares the shared object, not the state it was made from: copies of one handle are equal.
  bool operator==(const RenderPipeline& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<detail::RenderPipelineImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::RenderPipelineImpl> impl_;
};

}  // namespace gpu
