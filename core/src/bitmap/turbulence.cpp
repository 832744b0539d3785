#include "core/bitmap/turbulence.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune::bitmap {

namespace {

// The minimal-standard generator: 16807 * seed mod 2^31 - 1, with Schrage's
// split so that no product passes 32 bits.
constexpr std::int64_t MODULUS = 2147483647;
constexpr std::int64_t MULTIPLIER = 16807;
constexpr std::int64_t QUOTIENT = 127773;  // MODULUS / MULTIPLIER
constexpr std::int64_t REMAINDER = 2836;   // MODULUS % MULTIPLIER
// Keeps lattice coordinates positive for points down to -4096.
constexpr std::int64_t LATTICE_OFFSET = 4096;

std::int64_t next_random(std::int64_t seed) {
  std::int64_t result = MULTIPLIER * (seed % QUOTIENT) - REMAINDER * (seed / QUOTIENT);
  if (result <= 0) result += MODULUS;
  return result;
}

std::int64_t set_up_seed(std::int32_t seed) {
  std::int64_t s = seed;
  if (s <= 0) s = (-s) % (MODULUS - 1) + 1;
  return std::min(s, MODULUS - 1);
}

// Truncation toward zero into the signed 32-bit range; NaN is 0.
std::int64_t saturating_trunc(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int64_t>(std::clamp(std::trunc(value), double{std::numeric_limits<std::int32_t>::min()},
                                              double{std::numeric_limits<std::int32_t>::max()}));
}

// The stitch values double with each octave. Lattice corners stay within
// 2^32, so past 2^33 a wrap value compares with every corner as it would
// unbounded, and a width that large is a multiple of 256 (it doubled at
// least nine times), which the corner's mask does not see; a bound of 2^40,
// itself such a multiple, keeps 32 doublings inside 64 bits.
constexpr std::int64_t STITCH_BOUND = std::int64_t{1} << 40;
std::int64_t doubled(std::int64_t value, std::int64_t less = 0) {
  return std::clamp(2 * value - less, -STITCH_BOUND, STITCH_BOUND);
}

constexpr double s_curve(double t) { return t * t * (3.0 - 2.0 * t); }
constexpr double lerp(double t, double a, double b) { return a + t * (b - a); }

// The frequency nearest `frequency` that fits whole periods into the tile.
double stitched_frequency(double frequency, double tile_size) {
  if (frequency == 0) return 0;
  const double low = std::floor(tile_size * frequency) / tile_size;
  const double high = std::ceil(tile_size * frequency) / tile_size;
  return frequency / low < high / frequency ? low : high;
}

}  // namespace

Turbulence Turbulence::from_seed(std::int32_t seed) {
  Turbulence t;
  std::int64_t s = set_up_seed(seed);
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t i = 0; i < LATTICE; ++i) {
      t.lattice_[i] = static_cast<std::int32_t>(i);
      Gradient& g = t.gradients_[i][k];
      for (double& component : g) {
        s = next_random(s);
        component = static_cast<double>(s % (2 * LATTICE) - LATTICE) / LATTICE;
      }
      // Both draws can give 256, a zero vector: it stays zero rather than
      // turning the noise around it into NaN.
      const double length = std::sqrt(g[0] * g[0] + g[1] * g[1]);
      if (length != 0) {
        g[0] /= length;
        g[1] /= length;
      }
    }
  }
  for (std::size_t i = LATTICE - 1; i > 0; --i) {
    s = next_random(s);
    std::swap(t.lattice_[i], t.lattice_[static_cast<std::size_t>(s % LATTICE)]);
  }
  for (std::size_t i = 0; i < LATTICE + 2; ++i) {
    t.lattice_[LATTICE + i] = t.lattice_[i];
    t.gradients_[LATTICE + i] = t.gradients_[i];
  }
  return t;
}

Turbulence::Plan Turbulence::plan(double base_frequency_x, double base_frequency_y, std::uint32_t octaves,
                                  bool fractal_sum, bool stitch, const Tile& tile) {
  Plan plan{base_frequency_x, base_frequency_y, std::min(octaves, MAX_OCTAVES), fractal_sum, stitch};
  if (!stitch) return plan;
  plan.frequency_x = stitched_frequency(base_frequency_x, tile.width);
  plan.frequency_y = stitched_frequency(base_frequency_y, tile.height);
  plan.width = saturating_trunc(tile.width * plan.frequency_x + 0.5);
  plan.height = saturating_trunc(tile.height * plan.frequency_y + 0.5);
  plan.wrap_x = saturating_trunc(tile.x * plan.frequency_x) + LATTICE_OFFSET + plan.width;
  plan.wrap_y = saturating_trunc(tile.y * plan.frequency_y) + LATTICE_OFFSET + plan.height;
  return plan;
}

void Turbulence::noise2(std::uint32_t first, std::uint32_t count, double x, double y, const Stitch* stitch,
                        std::array<double, 4>& noise) const {
  const double tx = x + LATTICE_OFFSET;
  const double ty = y + LATTICE_OFFSET;
  const std::int64_t nx = saturating_trunc(tx);
  const std::int64_t ny = saturating_trunc(ty);
  std::int64_t bx0 = nx, bx1 = nx + 1, by0 = ny, by1 = ny + 1;
  const double rx0 = tx - static_cast<double>(nx);
  const double ry0 = ty - static_cast<double>(ny);
  const double rx1 = rx0 - 1.0;
  const double ry1 = ry0 - 1.0;
  if (stitch) {
    if (bx0 >= stitch->wrap_x) bx0 -= stitch->width;
    if (bx1 >= stitch->wrap_x) bx1 -= stitch->width;
    if (by0 >= stitch->wrap_y) by0 -= stitch->height;
    if (by1 >= stitch->wrap_y) by1 -= stitch->height;
  }
  const auto masked = [](std::int64_t v) { return static_cast<std::size_t>(v & 0xFF); };
  const std::size_t i = static_cast<std::size_t>(lattice_[masked(bx0)]);
  const std::size_t j = static_cast<std::size_t>(lattice_[masked(bx1)]);
  const auto& g00 = gradients_[static_cast<std::size_t>(lattice_[i + masked(by0)])];
  const auto& g10 = gradients_[static_cast<std::size_t>(lattice_[j + masked(by0)])];
  const auto& g01 = gradients_[static_cast<std::size_t>(lattice_[i + masked(by1)])];
  const auto& g11 = gradients_[static_cast<std::size_t>(lattice_[j + masked(by1)])];
  const double sx = s_curve(rx0);
  const double sy = s_curve(ry0);
  for (std::uint32_t k = first; k < first + count; ++k) {
    const double a = lerp(sx, rx0 * g00[k][0] + ry0 * g00[k][1], rx1 * g10[k][0] + ry0 * g10[k][1]);
    const double b = lerp(sx, rx0 * g01[k][0] + ry1 * g01[k][1], rx1 * g11[k][0] + ry1 * g11[k][1]);
    noise[k] = lerp(sy, a, b);
  }
}

void Turbulence::turbulence_of_channels(std::uint32_t first, std::uint32_t count, Offset point, const Plan& plan,
                                        std::span<const Offset> offsets, std::array<double, 4>& sums) const {
  count = std::min<std::uint32_t>(count, first < 4 ? 4 - first : 0);
  for (std::uint32_t k = first; k < first + count; ++k) sums[k] = 0;
  Stitch stitch{plan.width, plan.height, plan.wrap_x, plan.wrap_y};
  double ratio = 1;
  std::array<double, 4> noise{};
  for (std::uint32_t octave = 0; octave < plan.octaves; ++octave) {
    const Offset offset = octave < offsets.size() ? offsets[octave] : Offset{};
    noise2(first, count, (point.x + offset.x) * plan.frequency_x * ratio,
           (point.y + offset.y) * plan.frequency_y * ratio, plan.stitch ? &stitch : nullptr, noise);
    for (std::uint32_t k = first; k < first + count; ++k) {
      sums[k] += (plan.fractal_sum ? noise[k] : std::abs(noise[k])) / ratio;
    }
    ratio *= 2;
    if (plan.stitch) {
      stitch.width = doubled(stitch.width);
      stitch.height = doubled(stitch.height);
      stitch.wrap_x = doubled(stitch.wrap_x, LATTICE_OFFSET);
      stitch.wrap_y = doubled(stitch.wrap_y, LATTICE_OFFSET);
    }
  }
}

}  // namespace kestrune::bitmap
