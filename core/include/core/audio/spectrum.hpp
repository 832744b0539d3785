#pragma once
// What SoundMixer.computeSpectrum shows of the audio output: 256 left values
// then 256 right values, from the backend's recent samples or from their
// spectrum.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/runtime/backend/audio.hpp"

namespace kestrune::audio {

inline constexpr std::size_t kSpectrumValues = 512;
inline constexpr std::size_t kSpectrumFftPoints = 2048;

// `fft_mode`: frames 0 to 511 become 0.25 * max(ln |Re X[k]|, 0) of the
// 2,048-point transform of each channel's first 512 samples. A stretch of 0
// takes every other frame of the first 512; a stretch s >= 3 repeats each
// frame s - 1 times.
std::array<float, kSpectrumValues> compute_spectrum(const SampleHistory& history, bool fft_mode,
                                                    std::int32_t stretch);

}  // namespace kestrune::audio
