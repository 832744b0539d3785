// One fill of many edges: a comb whose teeth all meet the fill tessellator's
// sweep at once, and a star of spikes round a centre, tessellated whole (as
// one contour handed to the tessellator) and cut into cells first.
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "render/shape_paths.hpp"
#include "render/tessellator.hpp"

namespace {

swf::Point comb_point(int x, int y) { return swf::Point{swf::Twips(x), swf::Twips(y)}; }

// `edges` edges (a multiple of 4) in one closed contour, in twips.
std::vector<render::DrawCommand> comb(int edges) {
  std::vector<render::DrawCommand> commands;
  const int teeth = edges / 4;
  commands.emplace_back(render::MoveTo{comb_point(0, 0)});
  for (int t = 0; t < teeth; ++t) {
    const int x = t * 40;
    if (t > 0) commands.emplace_back(render::LineTo{comb_point(x, 0)});
    commands.emplace_back(render::LineTo{comb_point(x, 8000)});
    commands.emplace_back(render::LineTo{comb_point(x + 20, 8000)});
    commands.emplace_back(render::LineTo{comb_point(x + 20, 0)});
  }
  return commands;
}

std::vector<render::DrawCommand> star(int edges) {
  std::vector<render::DrawCommand> commands;
  for (int i = 0; i < edges; ++i) {
    const double angle = 2 * M_PI * i / edges;
    const double radius = i % 2 ? 600000 : 200000;
    const swf::Point p = comb_point(static_cast<int>(std::lround(radius * std::cos(angle))),
                                    static_cast<int>(std::lround(radius * std::sin(angle))));
    if (i == 0) {
      commands.emplace_back(render::MoveTo{p});
    } else {
      commands.emplace_back(render::LineTo{p});
    }
  }
  return commands;
}

// Arguments: edges, shape (0 comb, 1 star), the most edges of a cell (0: not cut).
void BM_TessellateOneHugeFill(benchmark::State& state) {
  base::log::set_filter(base::log::Filter::parse("off"));
  const int edges = static_cast<int>(state.range(0));
  const swf::FillStyle red = swf::ColorFill{swf::Color{255, 0, 0, 255}};
  render::ShapePaths shape;
  shape.paths.emplace_back(
      render::FillPath{&red, state.range(1) == 0 ? comb(edges) : star(edges), render::FillRule::NonZero});
  render::tessellator::FillLimits limits;
  if (state.range(2) == 0) {
    limits.cell_edges = std::numeric_limits<std::size_t>::max();
    limits.shape_edges = std::numeric_limits<std::size_t>::max() / 16;
  } else {
    limits.cell_edges = static_cast<std::size_t>(state.range(2));
    limits.shape_edges = std::numeric_limits<std::size_t>::max() / 16;
  }
  render::tessellator::ShapeTessellator tessellator(limits);
  render::EmptyBitmapSource bitmaps;
  std::size_t triangles = 0;
  for (auto _ : state) {
    triangles = 0;
    const render::tessellator::Mesh mesh = tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f);
    for (const auto& draw : mesh.draws) triangles += draw.indices.size() / 3;
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_TessellateOneHugeFill)
    ->ArgNames({"edges", "star", "cell"})
    ->ArgsProduct({{10000, 20000}, {0, 1}, {0}})
    ->ArgsProduct({{10000, 100000, 200000}, {0, 1}, {256, 1024}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
