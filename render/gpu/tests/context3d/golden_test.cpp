// A textured, depth-tested pair of quads drawn by a command sequence with an
// AGAL program and presented, compared with committed images at one and four samples.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "render/gpu/context3d.hpp"
#include "support/context3d_fixture.hpp"
#include "support/golden_image.hpp"

namespace render::gpu {
namespace {

using testing::Context3DTest;
namespace cmd = testing::cmd;

constexpr std::uint32_t kSize = 32;

// A 4 x 4 checker of red and white, then one of blue and yellow.
std::vector<std::uint8_t> checker(std::array<std::uint8_t, 4> a, std::array<std::uint8_t, 4> b) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const auto& c = (x + y) % 2 == 0 ? a : b;
      pixels.insert(pixels.end(), c.begin(), c.end());
    }
  }
  return pixels;
}

class Context3DGoldenTest : public Context3DTest {
protected:
  void draw_scene(std::uint32_t anti_alias) {
    run(cmd::ConfigureBackBuffer{kSize, kSize, anti_alias, true});
    auto front_texture = *context_->create_texture(4, 4, Context3DTextureFormat::Bgra, false, 0);
    auto back_texture = *context_->create_texture(4, 4, Context3DTextureFormat::Bgra, false, 0);
    run(cmd::CopyBitmapToTexture{front_texture, checker({255, 0, 0, 255}, {255, 255, 255, 255}), 4, 4, 0});
    run(cmd::CopyBitmapToTexture{back_texture, checker({0, 0, 255, 255}, {255, 255, 0, 255}), 4, 4, 0});
    run(cmd::SetShaders{agal_program(testing::kTexturedVertexAgal, testing::kTexturedFragmentAgal)});
    // x, y, z, u, v: a tilted quad (its depth runs 0.2 to 0.8 across x) and a
    // flat one at 0.5 drawn after it, so the depth test cuts it diagonally.
    auto tilted = vertices(
        5, {-0.8f, -0.8f, 0.2f, 0, 1, 0.4f, -0.8f, 0.8f, 1, 1, 0.4f, 0.6f, 0.8f, 1, 0, -0.8f, 0.6f, 0.2f, 0, 0});
    auto flat = vertices(
        5, {-0.4f, -0.5f, 0.5f, 0, 1, 0.8f, -0.5f, 0.5f, 1, 1, 0.8f, 0.9f, 0.5f, 1, 0, -0.4f, 0.9f, 0.5f, 0, 0});
    auto quad_indices = indices({0, 1, 2, 0, 2, 3});
    run(cmd::SetProgramConstantsFromVector{Context3DProgramType::Fragment, 0, {1, 1, 1, 1}});
    run(cmd::SetProgramConstantsFromVector{Context3DProgramType::Vertex, 0, {0, 0, 0, 0}});
    run(cmd::Clear{0.2, 0.2, 0.2, 1});
    for (const auto& [buffer, texture] : {std::pair{tilted, front_texture}, std::pair{flat, back_texture}}) {
      run(cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{buffer, 0, Context3DVertexBufferFormat::Float3}});
      run(cmd::SetVertexBufferAt{1, cmd::VertexBufferBinding{buffer, 3, Context3DVertexBufferFormat::Float2}});
      run(cmd::SetTextureAt{0, texture, false});
      run(cmd::DrawTriangles{quad_indices, 0, 2});
    }
    context_->present();
  }
};

TEST_F(Context3DGoldenTest, QuadPairMatchesItsImages) {
  for (auto [anti_alias, samples] : {std::pair{0u, 1u}, std::pair{4u, 4u}}) {
    const std::string name = fmt::format("context3d_quads_s{}", samples);
    SCOPED_TRACE(name);
    draw_scene(anti_alias);
    ASSERT_EQ(context_->back_buffer_sample_count(), samples);
    testing::expect_golden(name, testing::PngImage{kSize, kSize, front_pixels()});
  }
}

}  // namespace
}  // namespace render::gpu
