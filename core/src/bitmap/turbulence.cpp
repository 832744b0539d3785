/*
 * Computes gradient noise summed over octaves, from a lattice that the seed alone determines.
 * from_seed draws the gradients and shuffles the index table; plan then settles the frequencies,
 * the octave count and, for stitched noise, the wrap limits of each octave. Evaluation works per
 * axis: samples turns one coordinate into lattice corners, distances and a weight for each octave,
 * and sum_octaves joins an x set and a y set through the lattice. The y set does not depend on x,
 * so turbulence_of_row computes it once for the whole row, while turbulence builds both sets for a
 * single point.
 */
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

// Needs a seed in 1 to MODULUS - 1 and stays in that range. The difference can be negative, and
// one MODULUS brings it back: seed 127773 gives 16807 * 0 - 2836 * 1 = -2836, then 2147480811,
// which is 16807 * 127773.
std::int64_t next_random(std::int64_t seed) {
  std::int64_t result = MULTIPLIER * (seed % QUOTIENT) - REMAINDER * (seed / QUOTIENT);
  if (result <= 0) result += MODULUS;
  return result;
}

// Brings every seed into the range next_random needs; 0 or MODULUS would make it return MODULUS
// for ever. So 0 becomes 1, -5 becomes 6 and the largest 32-bit seed drops by one. The negation is
// done in 64 bits, where the smallest 32-bit value has a positive counterpart.
std::int64_t set_up_seed(std::int32_t seed) {
  std::int64_t s = seed;
  if (s <= 0) s = (-s) % (MODULUS - 1) + 1;
  return std::min(s, MODULUS - 1);
}

// Truncation toward zero into the signed 32-bit range; NaN is 0.
std::int64_t saturating_trunc(double value) {
  if (std::isnan(value)) return 0;
  // The clamp has to come before the cast, since converting a double that the integer type cannot
  // hold is undefined.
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

// Its slope is 0 at both t = 0 and t = 1, so neighbouring lattice cells join without a crease.
constexpr double s_curve(double t) { return t * t * (3.0 - 2.0 * t); }
constexpr double lerp(double t, double a, double b) { return a + t * (b - a); }

// The frequency nearest `frequency` that fits whole periods into the tile.
double stitched_frequency(double frequency, double tile_size) {
  // A zero frequency would make both candidates 0 and the comparison below 0 / 0.
  if (frequency == 0) return 0;
  const double low = std::floor(tile_size * frequency) / tile_size;
  const double high = std::ceil(tile_size * frequency) / tile_size;
  // Nearness is measured as a ratio. For a tile of 100 and a frequency of 0.034 the candidates are
  // 0.03 and 0.04; 0.034 / 0.03 = 1.13 is below 0.04 / 0.034 = 1.18, so 0.03 wins. Below one
  // period low is 0, its ratio is infinite, and high is taken.
  return frequency / low < high / frequency ? low : high;
}

}  // namespace

// The order of the draws is part of the result: channel by channel, then cell by cell, x before y,
// and the shuffle last, all from one running seed. Swapping loops or adding a draw changes the
// noise of every seed.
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
  // Swaps keep the table a permutation of the cell numbers, so its entries can serve as indices
  // again. The partner is drawn from the whole table, not just from the part still to be visited.
  for (std::size_t i = LATTICE - 1; i > 0; --i) {
    s = next_random(s);
    std::swap(t.lattice_[i], t.lattice_[static_cast<std::size_t>(s % LATTICE)]);
  }
  // The repeated entries let sum_octaves add a corner of up to 255 to a table value of up to 255
  // and look up the sum without masking it. The copy must run upward: its last two steps read
  // entries that its first two wrote.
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
  const std::int64_t width = saturating_trunc(tile.width * plan.frequency_x + 0.5);
  const std::int64_t height = saturating_trunc(tile.height * plan.frequency_y + 0.5);
  // The wrap value is the first lattice coordinate past the tile, with the offset that sample
  // adds. A tile at 0, 100 wide, with frequency 0.03 has size 3 and wrap 4099, so corner 4099
  // becomes 4096, the tile's first.
  Wrap x{width, saturating_trunc(tile.x * plan.frequency_x) + LATTICE_OFFSET + width};
  Wrap y{height, saturating_trunc(tile.y * plan.frequency_y) + LATTICE_OFFSET + height};
  for (std::uint32_t octave = 0; octave < plan.octaves; ++octave) {
    plan.wrap_x[octave] = x;
    plan.wrap_y[octave] = y;
    // Only the part above the offset may double, so one offset is taken off again: wrap 4099
    // becomes 2 * 4099 - 4096 = 4102, which is 4096 plus the doubled size 6.
    x = {doubled(x.size), doubled(x.wrap, LATTICE_OFFSET)};
    y = {doubled(y.size), doubled(y.wrap, LATTICE_OFFSET)};
  }
  return plan;
}

// For v = 2.25 without wrapping, t is 4098.25 and n is 4098; the corners mask to 2 and 3, the
// distances are 0.25 and -0.75, and the weight is 0.15625.
Turbulence::Sample Turbulence::sample(double v, const Wrap* wrap) {
  const double t = v + LATTICE_OFFSET;
  const std::int64_t n = saturating_trunc(t);
  std::int64_t corner0 = n;
  std::int64_t corner1 = n + 1;
  if (wrap) {
    // Each corner is tested by itself, since in the tile's last cell only corner1 reaches the wrap
    // value. The distance below still uses the unwrapped n.
    if (corner0 >= wrap->wrap) corner0 -= wrap->size;
    if (corner1 >= wrap->wrap) corner1 -= wrap->size;
  }
  const double distance = t - static_cast<double>(n);
  return {static_cast<std::uint32_t>(corner0 & 0xFF), static_cast<std::uint32_t>(corner1 & 0xFF), distance,
          distance - 1.0, s_curve(distance)};
}

// Fills only the first plan.octaves entries. An octave without an offset uses 0, and an offset is
// added before the frequency scales it, so it is in the units of the point.
std::array<Turbulence::Sample, Turbulence::MAX_OCTAVES> Turbulence::samples(
    double coordinate, double offset_of(const Offset&), double frequency, const std::array<Wrap, MAX_OCTAVES>& wraps,
    const Plan& plan, std::span<const Offset> offsets) {
  std::array<Sample, MAX_OCTAVES> out;
  double ratio = 1;
  for (std::uint32_t octave = 0; octave < plan.octaves; ++octave) {
    const double offset = octave < offsets.size() ? offset_of(offsets[octave]) : 0.0;
    out[octave] = sample((coordinate + offset) * frequency * ratio, plan.stitch ? &wraps[octave] : nullptr);
    ratio *= 2;
  }
  return out;
}

template <std::uint32_t Count>
void Turbulence::sum_octaves(std::uint32_t first, const Sample* xs, const Sample* ys, const Plan& plan,
                             double* sums) const {
  std::array<double, Count> total{};
  // Dividing by 2^k is multiplying by 2^-k, exactly.
  double scale = 1;
  for (std::uint32_t octave = 0; octave < plan.octaves; ++octave) {
    const Sample& x = xs[octave];
    const Sample& y = ys[octave];
    // The x corner is permuted first, then the y corner is added and the sum permuted again, so
    // the gradient depends on both. The channels share these four lookups and differ only in k.
    const std::size_t i = static_cast<std::size_t>(lattice_[x.corner0]);
    const std::size_t j = static_cast<std::size_t>(lattice_[x.corner1]);
    const auto& g00 = gradients_[static_cast<std::size_t>(lattice_[i + y.corner0])];
    const auto& g10 = gradients_[static_cast<std::size_t>(lattice_[j + y.corner0])];
    const auto& g01 = gradients_[static_cast<std::size_t>(lattice_[i + y.corner1])];
    const auto& g11 = gradients_[static_cast<std::size_t>(lattice_[j + y.corner1])];
    for (std::uint32_t c = 0; c < Count; ++c) {
      const std::uint32_t k = first + c;
      const double a = lerp(x.weight, x.distance0 * g00[k][0] + y.distance0 * g00[k][1],
                            x.distance1 * g10[k][0] + y.distance0 * g10[k][1]);
      const double b = lerp(x.weight, x.distance0 * g01[k][0] + y.distance1 * g01[k][1],
                            x.distance1 * g11[k][0] + y.distance1 * g11[k][1]);
      const double noise = lerp(y.weight, a, b);
      // A fractal sum keeps the sign, the other kind folds it away. Noise of 0.5 and then -0.5 in
      // two octaves gives 0.5 - 0.25 = 0.25 in the first case and 0.5 + 0.25 = 0.75 in the second.
      total[c] += (plan.fractal_sum ? noise : std::abs(noise)) * scale;
    }
    scale *= 0.5;
  }
  for (std::uint32_t c = 0; c < Count; ++c) sums[c] = total[c];
}

void Turbulence::sum_octaves(std::uint32_t first, std::uint32_t count, const Sample* xs, const Sample* ys,
                             const Plan& plan, double* sums) const {
  switch (count) {
    case 0: return;
    case 1: return sum_octaves<1>(first, xs, ys, plan, sums);
    case 2: return sum_octaves<2>(first, xs, ys, plan, sums);
    case 3: return sum_octaves<3>(first, xs, ys, plan, sums);
    default: return sum_octaves<4>(first, xs, ys, plan, sums);
  }
}

namespace {
double x_of(const Turbulence::Offset& offset) { return offset.x; }
double y_of(const Turbulence::Offset& offset) { return offset.y; }
}  // namespace

double Turbulence::turbulence(std::uint32_t channel, Offset point, const Plan& plan,
                              std::span<const Offset> offsets) const {
  if (channel >= 4) return 0;
  const auto xs = samples(point.x, x_of, plan.frequency_x, plan.wrap_x, plan, offsets);
  const auto ys = samples(point.y, y_of, plan.frequency_y, plan.wrap_y, plan, offsets);
  double sum = 0;
  sum_octaves(channel, 1, xs.data(), ys.data(), plan, &sum);
  return sum;
}

void Turbulence::turbulence_of_row(std::uint32_t count, double x, double y, const Plan& plan,
                                   std::span<const Offset> offsets, std::span<std::array<double, 4>> sums) const {
  // Each sum has room for four channels; entries from count on are left as the caller had them.
  count = std::min<std::uint32_t>(count, 4);
  const auto ys = samples(y, y_of, plan.frequency_y, plan.wrap_y, plan, offsets);
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const auto xs = samples(x + static_cast<double>(i), x_of, plan.frequency_x, plan.wrap_x, plan, offsets);
    sum_octaves(0, count, xs.data(), ys.data(), plan, sums[i].data());
  }
}

}  // namespace kestrune::bitmap
