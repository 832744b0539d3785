#pragma once
// The shader's per-draw Transforms record: world matrix (four columns), colour
// multiplier and colour addition.
#include <array>
#include <cstdint>

namespace render::gpu {

struct TransformsRecord {
  std::array<float, 16> world_matrix{};
  std::array<float, 4> mult_color{};
  std::array<float, 4> add_color{};
  bool operator==(const TransformsRecord&) const = default;
};
static_assert(sizeof(TransformsRecord) == 96);

// The unit quad scaled to width x height, colour unchanged.
inline TransformsRecord whole_target_record(std::uint32_t width, std::uint32_t height) {
  TransformsRecord record;
  record.world_matrix = {
      static_cast<float>(width), 0, 0, 0, 0, static_cast<float>(height), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  record.mult_color = {1, 1, 1, 1};
  return record;
}

}  // namespace render::gpu
