/*
 * Checks compute_spectrum on small made-up histories, in plain sample mode and in FFT mode. The
 * answer holds 256 values for the left channel followed by 256 for the right, and the stretch
 * argument decides which frames or bins fill them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/audio/spectrum.hpp"

namespace kestrune::audio {
namespace {

SampleHistory ramp() {
  SampleHistory h{};
  // The left sample equals its frame number and the right its negative, so a value tells which
  // frame and channel it came from.
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = {static_cast<float>(i), -static_cast<float>(i)};
  return h;
}

TEST(ComputeSpectrum, SilenceGivesZerosInEitherMode) {
  for (const bool fft : {false, true}) {
    const auto values = compute_spectrum(SampleHistory{}, fft, 0);
    // A bare logarithm of an empty bin would be minus infinity, which this comparison rejects.
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; }));
  }
}

TEST(ComputeSpectrum, StretchChoosesFramesAndRepeats) {
  struct Case {
    std::int32_t stretch;
    std::size_t index;  // within the 256 values of one channel
    float left;
  };
  const Case cases[] = {
      {0, 0, 0.0f}, {0, 1, 2.0f}, {0, 255, 510.0f},         // every other frame of the first 512
      {1, 255, 255.0f}, {2, 255, 255.0f}, {-7, 9, 9.0f},     // one each
      {3, 0, 0.0f}, {3, 1, 0.0f}, {3, 2, 1.0f}, {3, 255, 127.0f},  // the first 128 twice
      {4, 5, 1.0f}, {std::numeric_limits<std::int32_t>::max(), 255, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stretch " << c.stretch << " value " << c.index);
    const auto values = compute_spectrum(ramp(), false, c.stretch);
    EXPECT_EQ(values[c.index], c.left);
    // At frame 0 this compares 0.0 with -0.0, which count as equal.
    EXPECT_EQ(values[256 + c.index], -c.left);
  }
}

TEST(ComputeSpectrum, TheSpectrumOfAConstantIsItsLevelAtBinZero) {
  SampleHistory h{};
  for (auto& frame : h) frame = {1.0f, 0.0f};
  const auto values = compute_spectrum(h, true, 0);
  // 512 ones sum to 512 in bin 0; bin 4 holds whole periods and cancels.
  EXPECT_NEAR(values[0], 0.25 * std::log(512.0), 1e-6);
  // Stretch 0 takes every other bin, so value 2 is bin 4.
  EXPECT_EQ(values[2], 0.0f);
  EXPECT_EQ(values[256], 0.0f);  // the silent right channel
}

TEST(ComputeSpectrum, NaNSamplesGiveAZeroSpectrum) {
  SampleHistory h{};
  h[3] = {std::numeric_limits<float>::quiet_NaN(), 1.0f};
  const auto values = compute_spectrum(h, true, 1);
  // One NaN sample would spread through the sums into the whole left channel; only that half is
  // checked.
  EXPECT_TRUE(std::all_of(values.begin(), values.begin() + 256, [](float v) { return v == 0.0f; }));
}

}  // namespace
}  // namespace kestrune::audio
