#pragma once
// The lattice gradient-noise generator behind perlinNoise: 256 gradients per
// colour channel and a shuffled lattice, all drawn from one seed with the
// minimal-standard generator, so that a seed always gives the same picture.
#include <array>
#include <cstdint>
#include <span>

namespace kestrune::bitmap {

class Turbulence {
public:
  // Octaves past this many add less than 2^-32 to a value, and their stitch
  // widths would pass 2^31: a script's octave count is cut to it.
  static constexpr std::uint32_t MAX_OCTAVES = 32;

  struct Offset {
    double x = 0;
    double y = 0;
  };
  struct Tile {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
  };
  // Where one axis of a stitched octave wraps: lattice corners at or past
  // `wrap` move back by `size`.
  struct Wrap {
    std::int64_t size = 0;
    std::int64_t wrap = 0;
  };
  // What all points of one call share: the frequencies (moved onto the tile
  // when stitching) and each octave's wrap per axis.
  struct Plan {
    double frequency_x = 0;
    double frequency_y = 0;
    std::uint32_t octaves = 0;
    bool fractal_sum = false;
    bool stitch = false;
    std::array<Wrap, MAX_OCTAVES> wrap_x{};
    std::array<Wrap, MAX_OCTAVES> wrap_y{};
  };

  static Turbulence from_seed(std::int32_t seed);

  static Plan plan(double base_frequency_x, double base_frequency_y, std::uint32_t octaves, bool fractal_sum,
                   bool stitch, const Tile& tile);

  // The sum of the octaves at `point` for a colour channel (0-3). Octave k is
  // taken at (point + offsets[k]) * frequency * 2^k (an offset missing from
  // the list is (0, 0)) and adds noise / 2^k, or |noise| / 2^k without the
  // fractal sum.
  double turbulence(std::uint32_t channel, Offset point, const Plan& plan, std::span<const Offset> offsets) const;
  double turbulence(std::uint32_t channel, Offset point, double base_frequency_x, double base_frequency_y,
                    std::uint32_t octaves, bool fractal_sum, bool stitch, const Tile& tile,
                    std::span<const Offset> offsets) const {
    return turbulence(channel, point, plan(base_frequency_x, base_frequency_y, octaves, fractal_sum, stitch, tile),
                      offsets);
  }
  // The sums of channels 0..count - 1 (count at most 4) at the points
  // (x, y) to (x + sums.size() - 1, y): the points of a row share their
  // lattice rows, and the channels of a point its lattice cell.
  void turbulence_of_row(std::uint32_t count, double x, double y, const Plan& plan, std::span<const Offset> offsets,
                         std::span<std::array<double, 4>> sums) const;

private:
  static constexpr std::size_t LATTICE = 256;
  static constexpr std::size_t ENTRIES = LATTICE + LATTICE + 2;
  // One axis of a point in one octave: its two lattice corners (wrapped and
  // masked), the distances to them and the blend weight.
  struct Sample {
    std::uint32_t corner0;
    std::uint32_t corner1;
    double distance0;
    double distance1;
    double weight;
  };
  static Sample sample(double v, const Wrap* wrap);
  // One axis of a point in every octave.
  static std::array<Sample, MAX_OCTAVES> samples(double coordinate, double offset_of(const Offset&),
                                                 double frequency, const std::array<Wrap, MAX_OCTAVES>& wraps,
                                                 const Plan& plan, std::span<const Offset> offsets);
  template <std::uint32_t Count>
  void sum_octaves(std::uint32_t first, const Sample* xs, const Sample* ys, const Plan& plan, double* sums) const;
  void sum_octaves(std::uint32_t first, std::uint32_t count, const Sample* xs, const Sample* ys, const Plan& plan,
                   double* sums) const;

  using Gradient = std::array<double, 2>;
  std::array<std::int32_t, ENTRIES> lattice_{};
  // Per lattice entry, the gradient of each colour channel.
  std::array<std::array<Gradient, 4>, ENTRIES> gradients_{};
};

}  // namespace kestrune::bitmap
