/*
 * Runs recorded commands through a CommandRenderer whose pass is a log instead of a GPU encoder,
 * then compares the logged pipelines, bind groups, stencil references and index counts with what
 * is expected. The device is real, since pipelines, buffers and bind groups are made on it, but
 * nothing is drawn. The mask tests follow one rule: mask geometry is drawn with the number of
 * masks below it as its reference, and masked content with the full number.
 */
#include "render/gpu/surface/command_renderer.hpp"

#include <gtest/gtest.h>

#include "support/backend_fixture.hpp"

namespace render::gpu {
namespace {

// What the renderer asked of the pass, in order.
struct PassLog final : PassEncoder {
  void set_pipeline(const ::gpu::RenderPipeline& p) override { pipelines.push_back(p); }
  void set_bind_group(std::uint32_t index, const ::gpu::BindGroup& group, std::span<const std::uint32_t>) override {
    // Of the bind groups just index 2 is kept, the one in which the bitmap test compares the
    // groups of its draws.
    if (index == 2) groups.push_back(group);
  }
  void set_vertex_buffer(const ::gpu::Buffer&, std::uint64_t, std::uint64_t) override {}
  void set_index_buffer(const ::gpu::Buffer&, std::uint64_t, std::uint64_t) override {}
  void set_stencil_reference(std::uint32_t reference) override { references.push_back(reference); }
  void draw_indexed(std::uint32_t count) override { draws.push_back(count); }

  std::vector<::gpu::RenderPipeline> pipelines;
  std::vector<::gpu::BindGroup> groups;
  std::vector<std::uint32_t> references;
  std::vector<std::uint32_t> draws;
};

class CommandRendererTest : public testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (HasFatalFailure()) return;
    make_backend(16, 16);
    pipelines_ = OSTREL_GPU_OK(descriptors().pipelines(1, ::gpu::TextureFormat::Rgba8Unorm));
    transforms_.emplace(OSTREL_GPU_OK(DynamicTransforms::create(descriptors())));
  }

  // Each call gives a renderer with its own mask count and state, but they all write to the same
  // pass_, so a test with several reads their entries one after another.
  CommandRenderer renderer(bool needs_stencil, std::uint32_t masks = 0, MaskState state = MaskState::NoMask) {
    return CommandRenderer(pass_, *pipelines_, descriptors(), *transforms_, masks, needs_stencil, state);
  }

  // One colour draw of six indices whose mask geometry has none.
  std::shared_ptr<Mesh> mesh_without_mask_indices() {
    auto mesh = std::make_shared<Mesh>();
    // The vertices can all be zero because the log never rasterises them.
    const std::vector<float> vertices(36, 0.0f);
    const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
    mesh->vertex_buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"v", ::gpu::testing::bytes_of(vertices), ::gpu::BufferUsage::Vertex}));
    mesh->index_buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"i", ::gpu::testing::bytes_of(indices), ::gpu::BufferUsage::Index}));
    // The 24 index bytes are the six 32-bit indices; the 0 after the count of 6 is the mask's
    // index count.
    mesh->draws.push_back(Draw{draw_type::Color{}, {0, 96}, {0, 24}, 6, 0, std::nullopt, std::nullopt});
    return mesh;
  }

  PassLog pass_;
  std::shared_ptr<const Pipelines> pipelines_;
  std::optional<DynamicTransforms> transforms_;
};

// Activation moves the reference from 0 to 1, and popping the one mask takes it back to 0 along
// with the count.
TEST_F(CommandRendererTest, OneMaskPushedActivatedAndPopped) {
  CommandRenderer r = renderer(true);
  r.execute(recorded::PushMask{});
  EXPECT_EQ(r.mask_state(), MaskState::DrawMaskStencil);
  EXPECT_EQ(r.num_masks(), 1u);
  r.execute(recorded::ActivateMask{});
  EXPECT_EQ(r.mask_state(), MaskState::DrawMaskedContent);
  r.execute(recorded::PopMask{});
  EXPECT_EQ(r.mask_state(), MaskState::NoMask);
  EXPECT_EQ(r.num_masks(), 0u);
  // Each command first restates the reference of the state it starts in.
  EXPECT_EQ(pass_.references, (std::vector<std::uint32_t>{0, 0, 1, 1, 0}));
}

// Six commands give six references: the outer mask is drawn at 0 and its content at 1, the inner
// mask is drawn at 1, its content and its clearing use 2, and the pop returns to 1 for the outer
// content.
TEST_F(CommandRendererTest, TwoNestedPushesThenAPopLeaveTheOuterMaskActive) {
  CommandRenderer r = renderer(false);
  r.execute(recorded::PushMask{});
  r.execute(recorded::ActivateMask{});
  r.execute(recorded::PushMask{});
  EXPECT_EQ(pass_.references.back(), 1u);
  EXPECT_EQ(r.num_masks(), 2u);
  r.execute(recorded::ActivateMask{});
  r.execute(recorded::DeactivateMask{});
  r.execute(recorded::PopMask{});
  EXPECT_EQ(r.mask_state(), MaskState::DrawMaskedContent);
  EXPECT_EQ(pass_.references.back(), 1u);
  // Without a stencil attachment only the mask commands set a reference.
  EXPECT_EQ(pass_.references, (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 1}));
}

// The count is unsigned, so a pop at zero has to leave it alone or it would wrap to a huge number.
TEST_F(CommandRendererTest, APopWithoutMasksChangesNothing) {
  CommandRenderer r = renderer(true);
  r.execute(recorded::PopMask{});
  EXPECT_EQ(r.num_masks(), 0u);
  EXPECT_EQ(r.mask_state(), MaskState::NoMask);
  EXPECT_TRUE(pass_.references.empty());
}

// The reference stops at the top value while the count stays exact, so later pops can still be
// matched to their pushes.
TEST_F(CommandRendererTest, MasksBeyondTheStencilRangeShareItsTopValue) {
  CommandRenderer r = renderer(false);
  for (int i = 0; i < 300; ++i) r.execute(recorded::PushMask{});
  EXPECT_EQ(r.num_masks(), 300u);
  EXPECT_EQ(pass_.references.back(), kMaxStencilReference);
}

TEST_F(CommandRendererTest, ShapesWithoutMaskIndicesAreSkippedWhileDrawingMaskGeometry) {
  const auto mesh = mesh_without_mask_indices();
  struct Case {
    MaskState state;
    std::size_t draws;
  };
  // The two states that write or clear mask geometry use the mask's index count, which is 0 here,
  // so they draw nothing; the other two use the six colour indices.
  for (const Case c : {Case{MaskState::DrawMaskStencil, 0}, Case{MaskState::ClearMaskStencil, 0},
                       Case{MaskState::DrawMaskedContent, 1}, Case{MaskState::NoMask, 1}}) {
    // A fresh log for each case, as the draws would otherwise add up.
    pass_ = PassLog{};
    // The state is handed straight to the constructor, so no mask commands run and the shape is
    // the one thing logged.
    CommandRenderer r = renderer(true, 1, c.state);
    r.execute(recorded::RenderShape{mesh, 0});
    EXPECT_EQ(pass_.draws.size(), c.draws) << static_cast<int>(c.state);
    if (c.draws == 1) {
      EXPECT_EQ(pass_.draws[0], 6u);
      EXPECT_EQ(pass_.pipelines.at(0), *OSTREL_GPU_OK(OSTREL_GPU_OK(pipelines_->color())->for_mask_state(c.state)));
    }
  }
}

TEST_F(CommandRendererTest, OpaqueBitmapsUnderAStencilTakeTheDummyStencilPipeline) {
  auto texture = std::static_pointer_cast<const Texture>(rgba_bitmap(2, 2, std::vector<std::uint8_t>(16, 255)));
  // A pipeline must agree with its pass about the stencil attachment, so even a bitmap that
  // ignores masks needs a variant for passes that have one. The last argument marks the bitmap as
  // opaque.
  renderer(true, 1, MaskState::DrawMaskedContent)
      .execute(recorded::RenderBitmap{texture, 0, PipelineBlend::Normal, false, true});
  renderer(false).execute(recorded::RenderBitmap{texture, 0, PipelineBlend::Normal, false, true});
  ASSERT_EQ(pass_.pipelines.size(), 2u);
  EXPECT_EQ(pass_.pipelines[0], *OSTREL_GPU_OK(pipelines_->bitmap_opaque_dummy_stencil()));
  EXPECT_EQ(pass_.pipelines[1], *OSTREL_GPU_OK(pipelines_->bitmap_opaque()));
  EXPECT_EQ(pass_.draws, (std::vector<std::uint32_t>{6, 6}));
}

TEST_F(CommandRendererTest, SmoothedAndUnsmoothedDrawsMakeOneBindGroupEach) {
  auto texture = std::static_pointer_cast<const Texture>(rgba_bitmap(2, 2, std::vector<std::uint8_t>(16, 255)));
  // No bind group exists before the first draw; they are made on demand.
  EXPECT_FALSE(texture->has_bitmap_binds(true));
  CommandRenderer r = renderer(false);
  // Alternating the flag shows that the groups are reused: draws 0 and 2 share one and draws 1 and
  // 3 the other, so switching back does not make a third.
  for (bool smoothing : {true, false, true, false}) {
    r.execute(recorded::RenderBitmap{texture, 0, PipelineBlend::Normal, smoothing, false});
  }
  ASSERT_EQ(pass_.groups.size(), 4u);
  EXPECT_NE(pass_.groups[0], pass_.groups[1]);
  EXPECT_EQ(pass_.groups[0], pass_.groups[2]);
  EXPECT_EQ(pass_.groups[1], pass_.groups[3]);
  EXPECT_EQ(pass_.pipelines[0], OSTREL_GPU_OK(pipelines_->bitmap(PipelineBlend::Normal))->stencilless());
}

TEST_F(CommandRendererTest, LinesAndRectanglesDrawTheSharedQuad) {
  CommandRenderer r = renderer(false);
  r.execute(recorded::DrawRect{0});
  r.execute(recorded::DrawLine{0});
  r.execute(recorded::DrawLineRect{0});
  // Six indices are the two triangles of the filled rectangle and two are the ends of the line;
  // the outline takes five.
  EXPECT_EQ(pass_.draws, (std::vector<std::uint32_t>{6, 2, 5}));
  EXPECT_EQ(pass_.pipelines[0], OSTREL_GPU_OK(pipelines_->color())->stencilless());
  EXPECT_EQ(pass_.pipelines[1], OSTREL_GPU_OK(pipelines_->lines())->stencilless());
}

}  // namespace
}  // namespace render::gpu
