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
  // What one call of perlinNoise shares among its pixels: the frequencies
  // (moved onto the tile when stitching) and the first octave's stitch state.
  struct Plan {
    double frequency_x = 0;
    double frequency_y = 0;
    std::uint32_t octaves = 0;
    bool fractal_sum = false;
    bool stitch = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t wrap_x = 0;
    std::int64_t wrap_y = 0;
  };

  static Turbulence from_seed(std::int32_t seed);

  static Plan plan(double base_frequency_x, double base_frequency_y, std::uint32_t octaves, bool fractal_sum,
                   bool stitch, const Tile& tile);
  // The sum of the octaves at `point` for a colour channel (0-3). Octave k is
  // taken at (point + offsets[k]) * frequency * 2^k (an offset missing from
  // the list is (0, 0)) and adds noise / 2^k, or |noise| / 2^k without the
  // fractal sum.
  double turbulence(std::uint32_t channel, Offset point, const Plan& plan, std::span<const Offset> offsets) const {
    std::array<double, 4> sums{};
    turbulence_of_channels(channel, 1, point, plan, offsets, sums);
    return sums[channel];
  }
  // The same for channels first..first + count - 1 at once (into sums[first]
  // onwards): the lattice work of a point is shared by its channels.
  void turbulence_of_channels(std::uint32_t first, std::uint32_t count, Offset point, const Plan& plan,
                              std::span<const Offset> offsets, std::array<double, 4>& sums) const;
  double turbulence(std::uint32_t channel, Offset point, double base_frequency_x, double base_frequency_y,
                    std::uint32_t octaves, bool fractal_sum, bool stitch, const Tile& tile,
                    std::span<const Offset> offsets) const {
    return turbulence(channel, point, plan(base_frequency_x, base_frequency_y, octaves, fractal_sum, stitch, tile),
                      offsets);
  }

private:
  static constexpr std::size_t LATTICE = 256;
  static constexpr std::size_t ENTRIES = LATTICE + LATTICE + 2;
  struct Stitch {
    std::int64_t width;
    std::int64_t height;
    std::int64_t wrap_x;
    std::int64_t wrap_y;
  };
  void noise2(std::uint32_t first, std::uint32_t count, double x, double y, const Stitch* stitch,
              std::array<double, 4>& noise) const;

  using Gradient = std::array<double, 2>;
  std::array<std::int32_t, ENTRIES> lattice_{};
  // Per lattice entry, the gradient of each colour channel.
  std::array<std::array<Gradient, 4>, ENTRIES> gradients_{};
};

}  // namespace kestrune::bitmap
