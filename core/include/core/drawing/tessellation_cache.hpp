#pragma once
// TessellationCache: a shape definition's tessellations at scales other than
// its own, so that a shape scaled up on screen is drawn from a finer one. Up to
// four entries in order of use, the most recently used last; a draw reuses an
// entry within a factor of 2 of its scale, the closest winning.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "render/handles.hpp"
#include "render/matrix.hpp"

namespace kestrune {

// The scale a transform draws a shape at: sqrt(((a + c)^2 + (b + d)^2) * 0.5) in f32.
float tessellation_scale(const render::Matrix& matrix);

class TessellationCache {
public:
  static constexpr std::size_t CAPACITY = 4;
  // Scales below this (zero, a collapsed transform) or not finite draw with
  // the definition's own tessellation and are never cached: caching them would
  // re-tessellate on every frame and push out the useful entries.
  static constexpr float MIN_SCALE = 1e-3f;
  // Larger scales tessellate as this one, so hostile transforms cannot ask for
  // ever finer tessellations.
  static constexpr float MAX_SCALE = 1e4f;

  struct Entry {
    float scale = 0.0f;
    render::ShapeHandle handle;
  };

  // The best entry within a factor of 2 (closest ratio to 1, the earliest on
  // ties), moved to the end as most recently used.
  std::optional<render::ShapeHandle> get(float scale);
  // Appends; a full cache first drops its least recently used entry.
  void insert(float scale, render::ShapeHandle handle);

  std::size_t size() const { return count_; }
  const Entry& entry(std::size_t index) const { return entries_[index]; }

  // The scale a draw at `scale` is cached under, or none when it is not to be cached.
  static std::optional<float> cacheable_scale(float scale);

  // The handle to draw definition `id` with at `scale`: a cached tessellation,
  // or a new one from `retessellate(scale)` (none when the definition cannot
  // be tessellated again), which is cached; the definition's own handle, from
  // `definition_handle()`, when the scale is not cacheable or nothing new could
  // be made. The definition's handle is asked for only then, so a shape always
  // drawn through the cache is tessellated once per cached scale.
  template <class DefinitionHandle, class Retessellate>
  render::ShapeHandle handle_for(std::uint16_t id, float scale, DefinitionHandle&& definition_handle,
                                 Retessellate&& retessellate) {
    const std::optional<float> usable = cacheable_scale(scale);
    if (!usable) return definition_handle();
    if (std::optional<render::ShapeHandle> hit = get(*usable)) return *hit;
    std::optional<render::ShapeHandle> made = retessellate(*usable);
    if (!made) return definition_handle();
    log_retessellated(id, *usable);
    insert(*usable, *made);
    return *made;
  }

private:
  void log_retessellated(std::uint16_t id, float scale) const;

  std::array<Entry, CAPACITY> entries_{};
  std::size_t count_ = 0;
};

}  // namespace kestrune
