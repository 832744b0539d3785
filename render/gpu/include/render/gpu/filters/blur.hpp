#pragma once
// The blur filter: a separable box blur of fractional size, run as horizontal
// then vertical passes, as many rounds as its quality says, between two
// targets that take turns as source and destination.
#include <optional>
#include <vector>

#include "render/filters.hpp"
#include "render/gpu/filters/program.hpp"

namespace render::gpu {

// The kernel sums first_weight at step -1, a pair of full-weight texels per
// bilinear sample between (m of them), and last_weight at m2 + last_offset,
// all from a start m steps back; the weights add up to full_size.
struct BlurUniform {
  float dir_x = 0, dir_y = 0;
  float full_size = 0;
  float m = 0, m2 = 0;
  float first_weight = 0, last_offset = 0, last_weight = 0;
  bool operator==(const BlurUniform&) const = default;
};
static_assert(sizeof(BlurUniform) == 32);

// The largest blur size one pass draws, in pixels.
inline constexpr float kMaxBlurSize = 255.0f;

struct BlurPass {
  bool horizontal = true;
  float size = 0;  // pixels, above 1
  bool operator==(const BlurPass&) const = default;
};

// The passes the filter draws, in order: per round of its quality, the
// horizontal then the vertical one, each left out when its size is at most 1.
std::vector<BlurPass> blur_passes(const BlurFilter& filter);
// One pass's uniform over a texel grid of that size.
BlurUniform blur_uniform(const BlurPass& pass, std::uint32_t grid_width, std::uint32_t grid_height);

class BlurProgram {
public:
  static base::Result<BlurProgram, ::gpu::Error> create(const ::gpu::Device& device, const Shaders& shaders);

  // A target of the input's size holding the blurred region, or none when the
  // filter draws no pass.
  base::Result<std::optional<CommandTarget>, ::gpu::Error> apply(FilterContext& context, const FilterInput& input,
                                                                 const BlurFilter& filter) const;

  FilterProgram program;
};

}  // namespace render::gpu
