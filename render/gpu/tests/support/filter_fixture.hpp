#pragma once
// Filter passes on the shared test device: textures made from pixels, a
// filter context of the test's own (encoder, pool, belt), and the result read
// back once everything recorded has run.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "descriptors_fixture.hpp"
#include "render/gpu/filters.hpp"
#include "render/gpu/surface.hpp"
#include "render/gpu/texture.hpp"

namespace render::gpu::testing {

using ::gpu::testing::Rgba;

class FilterFixture : public DescriptorsTest {
protected:
  void SetUp() override {
    DescriptorsTest::SetUp();
    if (HasFatalFailure()) return;
    encoder_.emplace(OSTREL_GPU_OK(device().create_command_encoder("filter test")));
  }

  FilterContext context() { return FilterContext{descriptors(), pool_, *encoder_, belt_}; }
  const FilterPrograms& programs() { return descriptors().filters; }

  // A bitmap texture holding the pixels (premultiplied RGBA, row by row).
  ::gpu::Texture texture(std::uint32_t width, std::uint32_t height, const std::vector<Rgba>& pixels) {
    ::gpu::Texture made = OSTREL_GPU_OK(create_bitmap_texture(device(), width, height));
    OSTREL_GPU_OK(queue().write_texture({made, 0, {0, 0, 0}, ::gpu::TextureAspect::All},
                                        std::as_bytes(std::span<const Rgba>(pixels)), {0, width * 4, std::nullopt},
                                        {width, height, 1}));
    return made;
  }
  FilterInput whole(const ::gpu::Texture& texture) { return {texture, 0, 0, texture.width(), texture.height()}; }

  // Submits what was recorded and reads the texture back.
  std::vector<Rgba> read(const ::gpu::Texture& texture) {
    submit();
    return read_rgba(texture);
  }
  std::vector<Rgba> read(const CommandTarget& target) { return read(target.color_texture()); }
  void submit() {
    belt_.finish();
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder_->finish())));
    belt_.recall();
    encoder_.emplace(OSTREL_GPU_OK(device().create_command_encoder("filter test")));
  }

  // The filter applied through the framework, read back.
  std::vector<Rgba> filtered(const FilterInput& input, const Filter& filter) {
    FilterContext c = context();
    auto target = programs().apply(c, input, filter);
    if (!target) {
      ADD_FAILURE() << target.error().message;
      return {};
    }
    return read(*target);
  }

  TexturePool pool_;
  ::gpu::StagingBelt belt_{65536};
  std::optional<::gpu::CommandEncoder> encoder_;
};

// Pixels (or radians) as the filters' 16.16 fixed point.
inline swf::Fixed16 fixed(double v) {
  return swf::Fixed16::from_raw(static_cast<std::int32_t>(std::lround(v * 65536)));
}

// The pixels of a region of row-by-row pixels.
inline std::vector<Rgba> crop(const std::vector<Rgba>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                              std::uint32_t w, std::uint32_t h) {
  std::vector<Rgba> out;
  for (std::uint32_t row = y; row < y + h; ++row) {
    for (std::uint32_t col = x; col < x + w; ++col) out.push_back(pixels[std::size_t{row} * width + col]);
  }
  return out;
}

}  // namespace render::gpu::testing
