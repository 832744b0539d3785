// Fills through the GLU tessellator. It is told to emit plain triangles (an
// edge-flag callback suppresses fans and strips), and every vertex it makes
// where edges cross comes back through the combine callback.
#include <GL/glu.h>

#include <cstdint>

#include "geometry.hpp"

namespace render::tessellator {

// Turns closed contours into indexed triangles in a GeometrySink. The kit owns the GLU tessellator
// and frees it on destruction; a failed creation leaves it null, which fill_polylines reports as
// text. fill_polylines adds each contour point to the sink and passes GLU the resulting index as
// vertex data. The callbacks get those indices back, group them into triangles and add vertices
// where edges cross, sharing one FillRun per call.
struct ShapeTessellator::FillKit {
  GLUtesselator* tess = nullptr;
  FillKit() : tess(gluNewTess()) {}
  ~FillKit() {
    if (tess) gluDeleteTess(tess);
  }
};

// Made here, where the kit is complete; one GLU tessellator serves every shape.
ShapeTessellator::ShapeTessellator(FillLimits limits) : limits_(limits), fill_kit_(std::make_unique<FillKit>()) {
  vertices_.reserve(512);
  indices_.reserve(1024);
}
ShapeTessellator::~ShapeTessellator() = default;

namespace {

struct FillRun {
  GeometrySink* sink = nullptr;
  std::uint32_t pending[3] = {};
  int pending_count = 0;
  GLenum error = 0;
  bool too_many_vertices = false;
};

// The index itself travels in the pointer's bits, so these pointers must never be dereferenced.
void* id_to_data(std::uint32_t id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }
std::uint32_t data_to_id(void* data) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)); }

void GLAPIENTRY on_begin(GLenum, void*) {}
void GLAPIENTRY on_edge_flag(GLboolean, void*) {}
void GLAPIENTRY on_end(void*) {}

void GLAPIENTRY on_vertex(void* vertex, void* user) {
  auto* run = static_cast<FillRun*>(user);
  run->pending[run->pending_count++] = data_to_id(vertex);
  // With plain triangles only, each three vertices in a row form one: indices 4, 7, 5 arrive in
  // three calls, go out together, and the count returns to 0.
  if (run->pending_count == 3) {
    run->sink->add_triangle(run->pending[0], run->pending[1], run->pending[2]);
    run->pending_count = 0;
  }
}

void GLAPIENTRY on_combine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user) {
  auto* run = static_cast<FillRun*>(user);
  // GLU's neighbours and weights are ignored, since every vertex of a sink takes the same colour.
  const auto id = run->sink->add_vertex(Point2{static_cast<float>(coords[0]), static_cast<float>(coords[1])});
  if (!id) {
    run->too_many_vertices = true;
    *out = id_to_data(0);
    return;
  }
  *out = id_to_data(*id);
}

void GLAPIENTRY on_error(GLenum error, void* user) {
  auto* run = static_cast<FillRun*>(user);
  // The first error is kept; later ones do not overwrite it.
  if (run->error == 0) run->error = error;
}

using Callback = void(GLAPIENTRY*)();

}  // namespace

std::optional<std::string> fill_polylines(ShapeTessellator::FillKit& kit, const std::vector<Polyline>& polylines,
                                          FillRule rule, GeometrySink& sink) {
  if (!kit.tess) return "the GLU tessellator could not be created";
  GLUtesselator* tess = kit.tess;
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(on_begin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(on_edge_flag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(on_vertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(on_end));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(on_combine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(on_error));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                  rule == FillRule::NonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  gluTessNormal(tess, 0, 0, 1);

  // GLU keeps pointers to the coordinates until the polygon ends.
  std::size_t total = 0;
  for (const Polyline& line : polylines) total += line.points.size();
  std::vector<GLdouble> coords;
  // Reserving the full size up front keeps push_back from reallocating, which would leave GLU with
  // dangling pointers. Contours of 4 and 5 points reserve 27 doubles; skipped points only leave
  // some unused.
  coords.reserve(total * 3);

  FillRun run;
  run.sink = &sink;
  gluTessBeginPolygon(tess, &run);
  for (const Polyline& line : polylines) {
    if (line.points.size() < 3) continue;
    gluTessBeginContour(tess);
    // Repeated points (zero-length edges, the closing point) only make GLU merge them again.
    const Point2* previous = &line.points.back();
    for (const Point2& p : line.points) {
      // Starting from the last point drops a repeated closing point: a square given as A B C D A
      // skips the first A and sends B C D A.
      if (p.x == previous->x && p.y == previous->y) continue;
      previous = &p;
      const auto id = sink.add_vertex(p);
      if (!id) {
        run.too_many_vertices = true;
        break;
      }
      coords.push_back(p.x);
      coords.push_back(p.y);
      coords.push_back(0);
      gluTessVertex(tess, &coords[coords.size() - 3], id_to_data(*id));
    }
    // Reached after a full sink too, because the break leaves only the point loop; contour and
    // polygon are still ended in order before the tessellator is used again.
    gluTessEndContour(tess);
    if (run.too_many_vertices) break;
  }
  gluTessEndPolygon(tess);

  // Tested after the polygon ends, as combine callbacks run during that call and can also fill the
  // sink.
  if (run.too_many_vertices) return "too many vertices";
  if (run.error != 0) {
    const auto* text = reinterpret_cast<const char*>(gluErrorString(run.error));
    return text ? std::string(text) : "GLU tessellator error";
  }
  return std::nullopt;
}

}  // namespace render::tessellator
