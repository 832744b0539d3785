#include <gtest/gtest.h>

#include <set>

#include "support/descriptors_fixture.hpp"

namespace render::gpu {
namespace {

using DescriptorsTest = testing::DescriptorsTest;
using ::gpu::TextureFormat;

std::size_t pipeline_count(const Pipelines& p) {
  std::size_t n = 2;  // bitmap_opaque and its dummy-stencil twin
  for (const MaskedPipeline* m : {&p.color, &p.lines, &p.gradient, &p.alpha_mask}) n += m->pipelines.size();
  for (const MaskedPipeline& m : p.bitmap) n += m.pipelines.size();
  for (const MaskedPipeline& m : p.complex_blend) n += m.pipelines.size();
  return n;
}

TEST_F(DescriptorsTest, EveryShaderSourceStartsWithItsPrefix) {
  for (std::size_t i = 0; i < kShaderCount; ++i) {
    const std::string source = shader_source(static_cast<ShaderId>(i));
    EXPECT_EQ(source.rfind("#version 450\n", 0), 0u) << shader_label(static_cast<ShaderId>(i));
    const bool filter = i >= static_cast<std::size_t>(ShaderId::color_matrix_filter);
    EXPECT_EQ(source.find("filter__main_vertex") != std::string::npos, filter) << shader_label(static_cast<ShaderId>(i));
  }
}

// Building a set checks every shader's bindings against the layouts: the
// validation layers must stay silent (the fixture fails the test otherwise).
TEST_F(DescriptorsTest, PipelineSetsBuildForOneAndFourSamples) {
  struct Case {
    std::uint32_t samples;
    TextureFormat format;
  };
  for (const Case c : {Case{1, TextureFormat::Rgba8Unorm}, Case{4, TextureFormat::Bgra8Unorm}}) {
    auto set = descriptors().pipelines(c.samples, c.format);
    ASSERT_TRUE(set) << set.error().message;
    EXPECT_EQ(pipeline_count(**set), 87u);
    std::set<const void*> distinct;
    const Pipelines& p = **set;
    for (const MaskedPipeline& m : p.complex_blend) {
      for (const auto& pipeline : m.pipelines) distinct.insert(pipeline.impl().get());
    }
    EXPECT_EQ(distinct.size(), 45u);
    auto copy = descriptors().copy_pipeline(c.format, c.samples);
    ASSERT_TRUE(copy) << copy.error().message;
  }
}

TEST_F(DescriptorsTest, ASecondRequestForAKeyBuildsNothing) {
  auto first = descriptors().pipelines(4, TextureFormat::Bgra8Unorm);
  auto second = descriptors().pipelines(4, TextureFormat::Bgra8Unorm);
  auto other = descriptors().pipelines(1, TextureFormat::Bgra8Unorm);
  ASSERT_TRUE(first && second && other);
  EXPECT_EQ(first->get(), second->get());
  EXPECT_NE(first->get(), other->get());
  auto copy_a = descriptors().copy_pipeline(TextureFormat::Rgba8Unorm, 1);
  auto copy_b = descriptors().copy_pipeline(TextureFormat::Rgba8Unorm, 1);
  ASSERT_TRUE(copy_a && copy_b);
  EXPECT_EQ(copy_a->get(), copy_b->get());
}

TEST_F(DescriptorsTest, FillSamplersFollowRepeatAndSmoothing) {
  const BitmapSamplers& s = descriptors().bitmap_samplers;
  EXPECT_EQ(s.for_fill(true, true), s.samplers[0]);
  EXPECT_EQ(s.for_fill(true, false), s.samplers[1]);
  EXPECT_EQ(s.for_fill(false, true), s.samplers[2]);
  EXPECT_EQ(s.for_fill(false, false), s.samplers[3]);
  EXPECT_EQ(s.anisotropic.size(), 16u);
}

}  // namespace
}  // namespace render::gpu
