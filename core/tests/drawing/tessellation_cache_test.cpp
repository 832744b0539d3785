/*
 * Checks which tessellation is drawn when a shape appears at changing scales. CachedShape plays
 * the shape's owner: draw passes the cache two callbacks, one returning the definition's handle
 * and one registering a new version at a given scale. The tests then read two traces: the
 * backend's registrations, in the order they were made, and the cache entries, which run from the
 * least to the most recently used.
 */
#include "core/drawing/tessellation_cache.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/log.hpp"
#include "render/recording_backend.hpp"

namespace kestrune {
namespace {

using render::testing::RecordedShapeHandle;
using render::testing::RecordingRenderBackend;

// A shape definition as a Graphic holds it: its own handle and a cache, drawn
// through the recording backend.
class CachedShape {
public:
  // Members are built in the order they are declared, so backend and bitmaps_ must stay above
  // definition_, which needs both. This registration is the backend's first.
  CachedShape() : definition_(backend.register_shape(render::ShapePaths{}, bitmaps_)) {}

  render::ShapeHandle draw(float scale) {
    return cache.handle_for(
        7, scale, [&] { return definition_; },
        [&](float s) -> std::optional<render::ShapeHandle> {
          if (!has_library) return std::nullopt;
          return backend.register_shape_with_scale(render::ShapePaths{}, bitmaps_, s);
        });
  }
  // The scales registered after the definition's own.
  std::vector<float> tessellated_scales() const {
    std::vector<float> scales;
    for (std::size_t i = 1; i < backend.shapes().size(); ++i) scales.push_back(backend.shapes()[i].scale);
    return scales;
  }
  std::vector<float> cached_scales() const {
    std::vector<float> scales;
    for (std::size_t i = 0; i < cache.size(); ++i) scales.push_back(cache.entry(i).scale);
    return scales;
  }
  const render::ShapeHandle& definition() const { return definition_; }

  RecordingRenderBackend backend;
  TessellationCache cache;
  bool has_library = true;

private:
  render::EmptyBitmapSource bitmaps_;
  render::ShapeHandle definition_;
};

std::uint32_t number(const render::ShapeHandle& handle) {
  return render::downcast_handle<RecordedShapeHandle>(*handle).number;
}

TEST(TessellationCacheTest, ScaleOfATransform) {
  struct Case {
    render::Matrix matrix;
    float scale;
  };
  // The values fit the root of half the sum of the four squares: factors 3 and 1 give sqrt((9 + 1)
  // / 2) = sqrt(5), and a rotation keeps 1.
  const Case cases[] = {
      {render::Matrix::identity(), 1.0f},
      {render::Matrix{2, 0, 0, 2, {}, {}}, 2.0f},
      {render::Matrix{0, 1, -1, 0, {}, {}}, 1.0f},  // a quarter turn
      {render::Matrix{3, 0, 0, 1, {}, {}}, std::sqrt(5.0f)},
      {render::Matrix{0, 0, 0, 0, {}, {}}, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(tessellation_scale(c.matrix), c.scale);
}

TEST(TessellationCacheTest, RetessellatesOnlyBeyondAFactorOfTwo) {
  CachedShape shape;
  shape.draw(1.0f);
  shape.draw(1.9f);
  shape.draw(2.1f);
  EXPECT_EQ(shape.tessellated_scales(), (std::vector<float>{1.0f, 2.1f}));
}

TEST(TessellationCacheTest, AFullCacheDropsTheLeastRecentlyUsed) {
  CachedShape shape;
  // Each scale is four times the last, so none can serve for another. The fifth pushes out 1.0;
  // drawing 1.0 again registers it anew and pushes out 4.0.
  for (float s : {1.0f, 4.0f, 16.0f, 64.0f, 256.0f}) shape.draw(s);
  EXPECT_EQ(shape.cached_scales(), (std::vector<float>{4.0f, 16.0f, 64.0f, 256.0f}));
  shape.draw(1.0f);
  EXPECT_EQ(shape.tessellated_scales(), (std::vector<float>{1.0f, 4.0f, 16.0f, 64.0f, 256.0f, 1.0f}));
  EXPECT_EQ(shape.cached_scales(), (std::vector<float>{16.0f, 64.0f, 256.0f, 1.0f}));
}

TEST(TessellationCacheTest, PicksTheClosestRatioAndTheEarliestOnTies) {
  struct Case {
    std::vector<float> cached;
    float drawn;
    float chosen;
    std::vector<float> order_after;
  };
  // Distance is how far drawn / cached lies from 1: at 2, the entry 1 is 1 away and the entry 4 is
  // 0.5 away, so 4 wins. The cached scales of a row must lie more than a factor of two apart, or
  // filling the cache would reuse an entry.
  const Case cases[] = {
      {{1.0f}, 0.5f, 1.0f, {1.0f}},              // ratio 0.5 is inside
      {{1.0f}, 2.0f, 1.0f, {1.0f}},              // ratio 2 is inside
      {{1.0f, 4.0f}, 2.0f, 4.0f, {1.0f, 4.0f}},  // distances 1 and 0.5
      {{1.0f, 3.0f}, 1.5f, 1.0f, {3.0f, 1.0f}},  // a tie: the earlier wins and moves last
      {{4.0f, 1.0f, 16.0f}, 1.1f, 1.0f, {4.0f, 16.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    CachedShape shape;
    for (float s : c.cached) shape.draw(s);
    const std::size_t registered = shape.backend.shapes().size();
    const render::ShapeHandle handle = shape.draw(c.drawn);
    EXPECT_EQ(shape.backend.shapes().size(), registered) << "drawn at " << c.drawn;
    EXPECT_EQ(shape.backend.shapes()[number(handle) - 1].scale, c.chosen) << "drawn at " << c.drawn;
    EXPECT_EQ(shape.cached_scales(), c.order_after) << "drawn at " << c.drawn;
  }
}

TEST(TessellationCacheTest, UnusableScalesDrawWithTheDefinitionAndCacheNothing) {
  const float values[] = {
      0.0f, -0.0f, 1e-4f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  for (float value : values) {
    CachedShape shape;
    // The entry for 1.0 shows that an unusable scale neither borrows a cached handle nor disturbs
    // the cache.
    shape.draw(1.0f);
    for (int frame = 0; frame < 100; ++frame) EXPECT_EQ(shape.draw(value), shape.definition()) << value;
    EXPECT_EQ(shape.tessellated_scales(), std::vector<float>{1.0f}) << value;
    EXPECT_EQ(shape.cached_scales(), std::vector<float>{1.0f}) << value;
  }
}

TEST(TessellationCacheTest, HugeScalesAreClamped) {
  CachedShape shape;
  shape.draw(1e9f);
  // After clamping, both draws ask for the same scale, so the second finds the first one's entry.
  shape.draw(5e9f);
  EXPECT_EQ(shape.tessellated_scales(), std::vector<float>{TessellationCache::MAX_SCALE});
}

TEST(TessellationCacheTest, WithoutALibraryTheDefinitionIsDrawn) {
  CachedShape shape;
  shape.has_library = false;
  // The registering callback returns nullopt, and no entry is stored for the failed attempt.
  EXPECT_EQ(shape.draw(3.0f), shape.definition());
  EXPECT_EQ(shape.cache.size(), 0u);
}

TEST(TessellationCacheTest, LogsEachRetessellation) {
  base::log::Capture capture("kestrune_core::display_object::graphic=debug");
  CachedShape shape;
  shape.draw(1.0f);
  shape.draw(2.1f);
  // The size is logged before the new entry is added, so the first draw reports 0 and the second
  // 1.
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::graphic", base::log::Level::Debug,
                               "Graphic id=7 retessellated: new_scale=1.00, cache_size=0"));
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::graphic", base::log::Level::Debug,
                               "Graphic id=7 retessellated: new_scale=2.10, cache_size=1"));
  EXPECT_EQ(capture.records().size(), 2u);
}

}  // namespace
}  // namespace kestrune
