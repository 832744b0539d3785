/*
 * Keeps a few shape handles tessellated at different scales and finds the closest usable one.
 * entries_ runs from least to most recently used: get moves its hit to the end, and insert drops
 * the first entry when full.
 */
#include "core/drawing/tessellation_cache.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/log.hpp"
#include "core/drawing/log_targets.hpp"

namespace kestrune {

// Length of the transformed vector (1, 1) divided by the root of 2, so a uniform scale of 2 gives
// 2 with or without rotation.
float tessellation_scale(const render::Matrix& m) {
  const float x = m.a + m.c;
  const float y = m.b + m.d;
  return std::sqrt((x * x + y * y) * 0.5f);
}

std::optional<float> TessellationCache::cacheable_scale(float scale) {
  if (!std::isfinite(scale) || scale < MIN_SCALE) return std::nullopt;
  return std::min(scale, MAX_SCALE);
}

std::optional<render::ShapeHandle> TessellationCache::get(float scale) {
  std::optional<std::size_t> best;
  float best_distance = 0.0f;
  for (std::size_t i = 0; i < count_; ++i) {
    const float ratio = std::abs(scale / entries_[i].scale);
    // An entry serves from half to twice its own scale, both included. Written as a negation so
    // that a NaN ratio is skipped too.
    if (!(ratio >= 0.5f && ratio <= 2.0f)) continue;
    const float distance = std::abs(ratio - 1.0f);
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  if (!best) return std::nullopt;
  Entry used = std::move(entries_[*best]);
  for (std::size_t i = *best; i + 1 < count_; ++i) entries_[i] = std::move(entries_[i + 1]);
  entries_[count_ - 1] = std::move(used);
  return entries_[count_ - 1].handle;
}

void TessellationCache::insert(float scale, render::ShapeHandle handle) {
  if (count_ == CAPACITY) {
    for (std::size_t i = 0; i + 1 < CAPACITY; ++i) entries_[i] = std::move(entries_[i + 1]);
    --count_;
  }
  entries_[count_++] = Entry{scale, std::move(handle)};
}

void TessellationCache::log_retessellated(std::uint16_t id, float scale) const {
  base::log::debug(LOG_TARGET_GRAPHIC, "Graphic id={} retessellated: new_scale={:.2f}, cache_size={}", id, scale,
                   count_);
}

}  // namespace kestrune
