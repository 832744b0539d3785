// Tessellating every shape and glyph of the real movies at scale 1, as a
// backend does when the movies' shapes are first drawn.
#include <benchmark/benchmark.h>

#include "base/log.hpp"
#include "render/real_movies.hpp"
#include "render/shape_paths.hpp"
#include "render/tessellator.hpp"

namespace {

void BM_TessellateRealShapes(benchmark::State& state) {
  base::log::set_filter(base::log::Filter::parse("off"));
  const auto& movies = render::testing::real_movies();
  std::vector<render::ShapePaths> paths;
  for (const auto& shape : movies.shapes) paths.push_back(render::ShapePaths::from_swf_shape(shape.shape));
  render::tessellator::ShapeTessellator tessellator;
  render::EmptyBitmapSource bitmaps;
  std::size_t triangles = 0;
  for (auto _ : state) {
    triangles = 0;
    for (const render::ShapePaths& shape : paths) {
      const render::tessellator::Mesh mesh = tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f);
      for (const auto& draw : mesh.draws) triangles += draw.indices.size() / 3;
    }
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["shapes"] = static_cast<double>(paths.size());
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_TessellateRealShapes)->Unit(benchmark::kMillisecond);

// Converting the shapes' records into paths, which registration does first.
void BM_ConvertRealShapes(benchmark::State& state) {
  const auto& movies = render::testing::real_movies();
  for (auto _ : state) {
    std::size_t count = 0;
    for (const auto& shape : movies.shapes) count += render::ShapePaths::from_swf_shape(shape.shape).paths.size();
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_ConvertRealShapes)->Unit(benchmark::kMillisecond);

}  // namespace
