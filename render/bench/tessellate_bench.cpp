// Tessellating every shape of the real movies at scale 1, as a backend does when
// the movies' shapes are first drawn; and, apart, every glyph of their fonts.
#include <benchmark/benchmark.h>

#include "base/log.hpp"
#include "render/real_movies.hpp"
#include "render/shape_paths.hpp"
#include "render/tessellator.hpp"

namespace {

// Glyphs (argument 1) or DefineShape shapes (argument 0).
void BM_TessellateReal(benchmark::State& state) {
  base::log::set_filter(base::log::Filter::parse("off"));
  const bool glyphs = state.range(0) == 1;
  const auto& movies = render::testing::real_movies();
  std::vector<render::ShapePaths> paths;
  for (const auto& shape : movies.shapes) {
    if (shape.is_glyph == glyphs) paths.push_back(render::ShapePaths::from_swf_shape(shape.shape));
  }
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
BENCHMARK(BM_TessellateReal)->ArgName("glyphs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
