#include "core/audio/spectrum.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kestrune::audio {

namespace {

constexpr std::size_t kBins = kSpectrumFftPoints / 2 + 1;
constexpr std::size_t kTransformedFrames = 512;
constexpr std::size_t kPerChannel = kSpectrumValues / 2;

// Planned once per process, on first use, and shared: planning is slow and
// not safe to run on two threads at once, running the plan is. Unaligned, so
// that every call may run it over buffers of its own.
fftw_plan forward_plan() {
  static std::once_flag once;
  static fftw_plan plan = nullptr;
  std::call_once(once, [] {
    double* in = fftw_alloc_real(kSpectrumFftPoints);
    fftw_complex* out = fftw_alloc_complex(kBins);
    plan = fftw_plan_dft_r2c_1d(static_cast<int>(kSpectrumFftPoints), in, out, FFTW_ESTIMATE | FFTW_UNALIGNED);
    fftw_free(in);
    fftw_free(out);
  });
  return plan;
}

void transform(SampleHistory& frames, std::size_t channel) {
  std::array<double, kSpectrumFftPoints> in{};
  std::array<fftw_complex, kBins> out{};
  for (std::size_t i = 0; i < kTransformedFrames; ++i) in[i] = frames[i][channel];
  fftw_execute_dft_r2c(forward_plan(), in.data(), out.data());
  for (std::size_t k = 0; k < kTransformedFrames; ++k) {
    // A zero part has the logarithm minus infinity, floored at 0 like the
    // rest; so is the NaN of a backend's NaN samples.
    const double level = std::log(std::abs(out[k][0]));
    frames[k][channel] = static_cast<float>(0.25 * (level > 0.0 ? level : 0.0));
  }
}

}  // namespace

std::array<float, kSpectrumValues> compute_spectrum(const SampleHistory& history, bool fft_mode,
                                                    std::int32_t stretch) {
  SampleHistory frames = history;
  if (fft_mode) {
    transform(frames, 0);
    transform(frames, 1);
  }
  if (stretch == 0)
    for (std::size_t i = 0; i < kPerChannel; ++i) frames[i] = frames[2 * i];
  const std::int64_t repeat_wanted = std::int64_t{stretch} - 1;
  const std::size_t repeat = repeat_wanted >= 2 ? static_cast<std::size_t>(std::min<std::int64_t>(repeat_wanted, kPerChannel)) : 1;
  std::array<float, kSpectrumValues> out{};
  for (std::size_t channel = 0; channel < 2; ++channel)
    for (std::size_t i = 0; i < kPerChannel; ++i) out[channel * kPerChannel + i] = frames[i / repeat][channel];
  return out;
}

}  // namespace kestrune::audio
