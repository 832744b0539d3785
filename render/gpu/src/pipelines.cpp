/*
 * Builds render pipelines on first request and keeps them by family. Pipelines::family looks up a
 * slot under a lock, has build fill it when empty, and hands out a pointer into the slot. A
 * MaskedPipeline holds one pipeline without stencil and adds one for each mask state on demand,
 * under a mutex of its own. build_all goes through the same calls to create them ahead of use. The
 * copy and resolve pipelines at the end are made anew on each call and belong to the caller.
 */
#include "render/gpu/pipelines.hpp"

#include <mutex>

#include "render/gpu/descriptors.hpp"

namespace render::gpu {
namespace {

using ::gpu::BlendComponent;
using ::gpu::BlendFactor;
using ::gpu::BlendOperation;
using ::gpu::BlendState;
using ::gpu::ColorWrites;
using ::gpu::CompareFunction;
using ::gpu::StencilOperation;

// How one mask state treats the stencil and the colour target. The states that change the stencil
// write no colour, and the states that write colour keep the stencil. With reference 0 the second
// row raises a stencil of 0 to 1; with reference 1 the third row then draws only on those pixels,
// and the fourth lowers them back to 0.
struct MaskStateInfo {
  CompareFunction compare;
  StencilOperation pass;
  ColorWrites writes;
};
// By MaskState.
constexpr std::array<MaskStateInfo, kMaskStateCount> kMaskStates = {{
    {CompareFunction::Always, StencilOperation::Keep, ColorWrites::All},
    {CompareFunction::Equal, StencilOperation::IncrementClamp, ColorWrites::None},
    {CompareFunction::Equal, StencilOperation::Keep, ColorWrites::All},
    {CompareFunction::Equal, StencilOperation::DecrementClamp, ColorWrites::None},
}};

::gpu::DepthStencilState stencil_state(::gpu::StencilFaceState face, std::uint32_t masks) {
  ::gpu::DepthStencilState state;
  state.format = ::gpu::TextureFormat::Stencil8;
  // Stencil8 has no depth part, so depth must be neither written nor able to reject a pixel.
  state.depth_write_enabled = false;
  state.depth_compare = CompareFunction::Always;
  // Front and back faces behave alike, so the winding of a triangle doesn't matter. The same mask
  // serves for reading and writing.
  state.stencil = {face, face, masks, masks};
  return state;
}

::gpu::RenderPipelineDescriptor describe(const ::gpu::ShaderModule& module, const ::gpu::PipelineLayout& layout,
                                         std::vector<::gpu::VertexBufferLayout> buffers, ::gpu::TextureFormat format,
                                         std::uint32_t sample_count, BlendState blend, ColorWrites writes,
                                         ::gpu::PrimitiveTopology topology) {
  ::gpu::RenderPipelineDescriptor d{.layout = layout,
                                    .vertex = {.module = module, .buffers = std::move(buffers)},
                                    .fragment = ::gpu::FragmentState{.module = module}};
  d.primitive.topology = topology;
  d.multisample.count = sample_count;
  d.fragment->targets.push_back(::gpu::ColorTargetState{format, blend, writes});
  // No stencil state is set here. Callers whose pass has a stencil attachment add it to the
  // returned descriptor.
  return d;
}

}  // namespace

// The factors assume premultiplied colour. All four modes blend alpha the same way, as source over
// destination, and differ only in the colour part.
BlendState pipeline_blend_state(PipelineBlend blend) {
  const BlendComponent alpha{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add};
  switch (blend) {
    case PipelineBlend::Normal: return {alpha, alpha};
    case PipelineBlend::Add: return {{BlendFactor::One, BlendFactor::One, BlendOperation::Add}, alpha};
    // Reversed, so the source is taken from the destination: 0.8 in the target and 0.3 from the
    // shader leave 0.5.
    case PipelineBlend::Subtract: return {{BlendFactor::One, BlendFactor::One, BlendOperation::ReverseSubtract}, alpha};
    // Source plus destination times one minus source: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    case PipelineBlend::Screen: return {{BlendFactor::One, BlendFactor::OneMinusSrc, BlendOperation::Add}, alpha};
  }
  OSTREL_UNREACHABLE();
}

::gpu::VertexBufferLayout position_layout() {
  // Two floats of 4 bytes each; the stride has to match the position-only vertices that the mesh
  // code packs.
  return {8, ::gpu::VertexStepMode::Vertex, {{::gpu::VertexFormat::Float32x2, 0, 0}}};
}

::gpu::VertexBufferLayout position_color_layout() {
  // Two floats of position and four of colour make 24 bytes, with the colour starting at byte 8.
  // This has to match the order in which the mesh code fills its colour vertices.
  return {24,
          ::gpu::VertexStepMode::Vertex,
          {{::gpu::VertexFormat::Float32x2, 0, 0}, {::gpu::VertexFormat::Float32x4, 8, 1}}};
}

// Creates only the pipeline without stencil; the mask states wait for for_mask_state. The
// description keeps module and layout as pointers that are read again at that later time, so both
// must outlive the result.
base::Result<MaskedPipeline, ::gpu::Error> MaskedPipeline::build(const ::gpu::Device& device,
                                                                 const MaskedPipelineDescription& m) {
  MaskedPipeline out;
  out.device_ = device;
  out.description_ = m;
  out.pipelines_.push_back(OSTREL_TRY(device.create_render_pipeline(describe(
      *m.module, *m.layout, m.vertex_buffers, m.format, m.sample_count, m.blend, ColorWrites::All, m.topology))));
  // Having this object is what marks a pipeline as able to build mask states. Behind a pointer,
  // the mutex and the slots also stay in place when the MaskedPipeline is moved.
  out.mask_states_ = std::make_unique<MaskStates>();
  return out;
}

// Wraps a fixed list of finished pipelines. It has neither device nor mask states, so
// for_mask_state must not be called on the result.
MaskedPipeline MaskedPipeline::of(std::vector<::gpu::RenderPipeline> pipelines) {
  MaskedPipeline out;
  out.pipelines_ = std::move(pipelines);
  return out;
}

// Returns the pipeline for a mask state, creating it on the first request. The pointer leads into
// the slot and is valid as long as this object's mask states are.
base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> MaskedPipeline::for_mask_state(MaskState state) const {
  if (!mask_states_ || !device_) OSTREL_UNREACHABLE();
  const auto index = static_cast<std::size_t>(state);
  // Held during creation as well, so two threads asking for the same state can't both build it.
  std::lock_guard lock(mask_states_->mutex);
  std::optional<::gpu::RenderPipeline>& slot = mask_states_->pipelines[index];
  if (!slot) {
    const MaskedPipelineDescription& m = description_;
    const MaskStateInfo& info = kMaskStates[index];
    ::gpu::RenderPipelineDescriptor d = describe(*m.module, *m.layout, m.vertex_buffers, m.format, m.sample_count,
                                                 m.blend, info.writes, m.topology);
    // Only a pixel that passes the comparison can change the stencil. The full mask makes the
    // comparison and the update use the whole value.
    d.depth_stencil = stencil_state({info.compare, StencilOperation::Keep, StencilOperation::Keep, info.pass},
                                    0xFFFFFFFFu);
    // On an error the function returns before the slot is filled, so a later call tries again.
    slot.emplace(OSTREL_TRY(device_->create_render_pipeline(d)));
  }
  return &*slot;
}

base::Result<void, ::gpu::Error> MaskedPipeline::build_mask_states() const {
  // Pipelines made by of have no mask states, which is no error here and lets build_all treat the
  // families alike.
  if (!mask_states_) return {};
  for (std::size_t i = 0; i < kMaskStateCount; ++i) OSTREL_TRY(for_mask_state(static_cast<MaskState>(i)));
  return {};
}

// Lists what exists at this moment and creates nothing: the fixed pipelines first, then the filled
// mask states in order.
std::vector<const ::gpu::RenderPipeline*> MaskedPipeline::built() const {
  std::vector<const ::gpu::RenderPipeline*> out;
  for (const ::gpu::RenderPipeline& pipeline : pipelines_) out.push_back(&pipeline);
  if (!mask_states_) return out;
  // Another thread may be filling a slot in for_mask_state at the same time.
  std::lock_guard lock(mask_states_->mutex);
  for (const auto& slot : mask_states_->pipelines) {
    if (slot) out.push_back(&*slot);
  }
  return out;
}

Pipelines::Pipelines(::gpu::Device device, Shaders shaders, ::gpu::TextureFormat format, std::uint32_t sample_count,
                     Layouts layouts)
    : device_(std::move(device)),
      shaders_(std::move(shaders)),
      format_(format),
      sample_count_(sample_count),
      layouts_(std::move(layouts)) {}

base::Result<std::shared_ptr<Pipelines>, ::gpu::Error> Pipelines::create(const ::gpu::Device& device,
                                                                         const Shaders& shaders,
                                                                         ::gpu::TextureFormat format,
                                                                         std::uint32_t sample_count,
                                                                         const BindLayouts& layouts) {
  // Groups 0 and 1 are the same in each layout, so families differ only in group 2. An empty list
  // leaves group 2 out, as colour drawing needs no more.
  auto layout_of = [&](std::vector<::gpu::BindGroupLayout> group2) {
    std::vector<::gpu::BindGroupLayout> groups{layouts.globals, layouts.transforms};
    groups.insert(groups.end(), group2.begin(), group2.end());
    return device.create_pipeline_layout({{}, std::move(groups)});
  };
  // The values fill the fields by position, so this order has to follow the declaration of
  // Layouts. Braces evaluate from left to right, and the first failure ends create.
  Layouts made{OSTREL_TRY(layout_of({})), OSTREL_TRY(layout_of({layouts.bitmap})),
               OSTREL_TRY(layout_of({layouts.gradient})), OSTREL_TRY(layout_of({layouts.blend})),
               OSTREL_TRY(layout_of({layouts.alpha_mask}))};
  return std::make_shared<Pipelines>(device, shaders, format, sample_count, std::move(made));
}

base::Result<MaskedPipeline, ::gpu::Error> Pipelines::build(PipelineFamily family) const {
  const BlendState over = BlendState::premultiplied_alpha_blending();
  // module and layout are passed on by address, so they have to be references to objects that live
  // as long as the cached pipeline, not temporaries.
  auto masked = [&](const ::gpu::ShaderModule& module, const ::gpu::PipelineLayout& layout,
                    ::gpu::VertexBufferLayout vertices, BlendState blend,
                    ::gpu::PrimitiveTopology topology = ::gpu::PrimitiveTopology::TriangleList) {
    return MaskedPipeline::build(device_,
                                 {format_, sample_count_, &module, {std::move(vertices)}, &layout, blend, topology});
  };
  // Some families are told apart by their distance from the first of their group, so the
  // enumerators must stay adjacent and in the order of PipelineBlend and of the blend shaders.
  // BitmapNormal gives distance 0, the next one 1.
  const auto index = static_cast<std::size_t>(family);
  switch (family) {
    case PipelineFamily::Color: return masked(shaders_.color, layouts_.color, position_color_layout(), over);
    case PipelineFamily::Lines:
      // Same shader and vertices as Color; only the topology differs.
      return masked(shaders_.color, layouts_.color, position_color_layout(), over, ::gpu::PrimitiveTopology::LineStrip);
    case PipelineFamily::Gradient: return masked(shaders_.gradient, layouts_.gradient, position_layout(), over);
    case PipelineFamily::AlphaMask: return masked(shaders_.alpha_mask, layouts_.alpha_mask, position_layout(), over);
    case PipelineFamily::BitmapNormal:
    case PipelineFamily::BitmapAdd:
    case PipelineFamily::BitmapSubtract:
    case PipelineFamily::BitmapScreen:
      return masked(shaders_.bitmap, layouts_.bitmap, position_layout(),
                    pipeline_blend_state(
                        static_cast<PipelineBlend>(index - static_cast<std::size_t>(PipelineFamily::BitmapNormal))));
    case PipelineFamily::BitmapOpaque: {
      // Opaque bitmaps replace colour and never touch the destination's alpha.
      ::gpu::RenderPipelineDescriptor opaque = describe(shaders_.bitmap, layouts_.bitmap, {position_layout()}, format_,
                                                        sample_count_, BlendState::replace(), ColorWrites::Color,
                                                        ::gpu::PrimitiveTopology::TriangleList);
      // Set for the variant without stencil only and cleared again before the second one is
      // created from the same descriptor.
      opaque.fragment->constants = {{"late_saturate", 1.0}};
      std::vector<::gpu::RenderPipeline> pair;
      pair.push_back(OSTREL_TRY(device_.create_render_pipeline(opaque)));
      opaque.fragment->constants.clear();
      // Lets the second variant run in a pass that has a stencil attachment. With a write mask of
      // 0 it can't change the masks stored there.
      opaque.depth_stencil = stencil_state({}, 0);
      pair.push_back(OSTREL_TRY(device_.create_render_pipeline(opaque)));
      // The order matters: bitmap_opaque takes position 0 and bitmap_opaque_dummy_stencil position
      // 1.
      return MaskedPipeline::of(std::move(pair));
    }
    default: break;
  }
  // What is left are the blend shaders, counted from Multiply. Their output replaces the target,
  // so the fixed-function blender adds nothing of its own.
  const std::size_t blend = index - static_cast<std::size_t>(PipelineFamily::Multiply);
  return masked(shaders_.blend(blend), layouts_.blend, position_layout(), BlendState::replace());
}

// The lock is held while building, so a family is built once even when several threads ask for it.
// build must therefore not call back into family. An error leaves the slot empty and the next call
// tries again.
base::Result<const MaskedPipeline*, ::gpu::Error> Pipelines::family(PipelineFamily family) const {
  std::lock_guard lock(mutex_);
  std::optional<MaskedPipeline>& slot = families_[static_cast<std::size_t>(family)];
  if (!slot) slot.emplace(OSTREL_TRY(build(family)));
  return &*slot;
}

// Reverses the subtraction in build, so both rely on the same order of enumerators.
base::Result<const MaskedPipeline*, ::gpu::Error> Pipelines::bitmap(PipelineBlend blend) const {
  return family(static_cast<PipelineFamily>(static_cast<std::size_t>(PipelineFamily::BitmapNormal) +
                                            static_cast<std::size_t>(blend)));
}

base::Result<const MaskedPipeline*, ::gpu::Error> Pipelines::complex_blend(ComplexBlend blend) const {
  return family(static_cast<PipelineFamily>(static_cast<std::size_t>(PipelineFamily::Multiply) +
                                            static_cast<std::size_t>(blend)));
}

base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> Pipelines::bitmap_opaque() const {
  return &OSTREL_TRY(family(PipelineFamily::BitmapOpaque))->at(0);
}

base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> Pipelines::bitmap_opaque_dummy_stencil() const {
  return &OSTREL_TRY(family(PipelineFamily::BitmapOpaque))->at(1);
}

// Fills each family and its mask states, stops at the first error and returns how many pipelines
// exist. What was built before an error stays cached. family has released its lock by the time the
// mask states are built.
base::Result<std::size_t, ::gpu::Error> Pipelines::build_all() const {
  for (std::size_t i = 0; i < kPipelineFamilyCount; ++i) {
    OSTREL_TRY(OSTREL_TRY(family(static_cast<PipelineFamily>(i)))->build_mask_states());
  }
  return built_pipeline_count();
}

// Counts single pipelines, not families: the opaque bitmap family adds 2, a masked family 1 plus
// the mask states built so far. The family lock is taken before the mask lock inside built, and
// code holding a mask lock must not ask for the family lock.
std::size_t Pipelines::built_pipeline_count() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& slot : families_) {
    if (slot) count += slot->built().size();
  }
  return count;
}

// Replaces the target with the output of the copy shader. It binds its source through the bitmap
// layout in group 2, and format and sample count must match the pass it is used in.
base::Result<::gpu::RenderPipeline, ::gpu::Error> create_copy_pipeline(const ::gpu::Device& device,
                                                                       const Shaders& shaders,
                                                                       const BindLayouts& layouts,
                                                                       ::gpu::TextureFormat format,
                                                                       std::uint32_t sample_count) {
  const ::gpu::PipelineLayout layout = OSTREL_TRY(
      device.create_pipeline_layout({{}, {layouts.globals, layouts.transforms, layouts.bitmap}}));
  return device.create_render_pipeline(describe(shaders.copy, layout, {position_layout()}, format, sample_count,
                                                BlendState::replace(), ColorWrites::All,
                                                ::gpu::PrimitiveTopology::TriangleList));
}

// Differs from the copy pipeline in its group 2 layout and in its fixed sample count of 1, so it
// can only draw to a target with a single sample.
base::Result<::gpu::RenderPipeline, ::gpu::Error> create_resolve_pipeline(const ::gpu::Device& device,
                                                                          const Shaders& shaders,
                                                                          const BindLayouts& layouts,
                                                                          ::gpu::TextureFormat format) {
  const ::gpu::PipelineLayout layout = OSTREL_TRY(
      device.create_pipeline_layout({{}, {layouts.globals, layouts.transforms, layouts.resolve}}));
  return device.create_render_pipeline(describe(shaders.resolve, layout, {position_layout()}, format, 1,
                                                BlendState::replace(), ColorWrites::All,
                                                ::gpu::PrimitiveTopology::TriangleList));
}

}  // namespace render::gpu
