// flash.display::Graphics: the natives that add segments and shapes, and the
// command-list and triangle routines drawGraphicsData shares.
#include <algorithm>
#include <cmath>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/graphics.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/runtime/stub.hpp"
#include "render/numeric.hpp"

namespace kestrune::avm2::globals::flash::display::graphics {

namespace shapes = kestrune::graphics;

namespace {

// Turns the arguments of the Graphics natives into commands and shapes on the receiver's Drawing.
// The simple natives go through with_drawing, which finds the Drawing and runs a callback on it;
// segment coordinates arrive in pixels and are truncated to twips, while rectangles and ellipses
// go to the shapes helpers as doubles. drawPath and drawTriangles first check their arguments and
// look up a winding or culling name. They then pass their vectors to process_commands and
// draw_triangles_internal, which read all the numbers before the drawing changes.
swf::Point point(const Value& x, const Value& y) {
  return swf::Point{render::pixels_to_twips_trunc(number_arg(x)), render::pixels_to_twips_trunc(number_arg(y))};
}

// The numbers of a vector, copied out under one short borrow: nothing the
// drawing does afterwards can reach script code.
std::vector<double> numbers_of(Object vector) {
  // An object that is not a Vector counts as an empty list, not as an error.
  const auto v = VectorObject::from(Value(vector));
  if (!v) return {};
  // The borrow has to outlive the loop, since elements() is read through it.
  const auto storage = v->storage_ref();
  std::vector<double> out;
  out.reserve(storage->elements().size());
  for (const Value& element : storage->elements()) out.push_back(number_arg(element));
  return out;
}

void stub_drawing(Context& cx, std::string_view method, std::string_view detail) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_method("flash.display.Graphics", method, detail));
}

Error invalid_parameter(Context& cx) { return error::make_error(cx, ErrorId::InvalidParameter); }

double number_at(std::span<const Value> args, std::size_t i) { return number_arg(arg(args, i)); }

// The callback runs at most once and before this returns, so callers may capture their arguments
// by reference. Without a Drawing it is skipped, along with the argument conversions inside it,
// and the result is undefined in both cases.
template <class Draw>
Result<Value> with_drawing(Context& cx, const Value& receiver, Draw draw) {
  if (Drawing* drawing = drawing_of(cx, receiver)) draw(*drawing);
  return Value();
}

// The rounded rectangle of arguments 0 to 3 with the given corners.
Result<Value> round_rect(Context& cx, const Value& receiver, std::span<const Value> args,
                         const shapes::RoundRectRadii& radii) {
  return with_drawing(cx, receiver, [&](Drawing& d) {
    shapes::draw_round_rect_internal(d, number_at(args, 0), number_at(args, 1), number_at(args, 2), number_at(args, 3),
                                     radii);
  });
}

}  // namespace

// Both vectors are copied before the first command is carried out. Only OddData becomes an
// InvalidParameter error; any other result counts as success.
Result<void> process_commands(Context& cx, Drawing& drawing, Object commands, Object data, FillRule rule) {
  const std::vector<double> codes = numbers_of(commands);
  const std::vector<double> numbers = numbers_of(data);
  if (shapes::process_commands(drawing, codes, numbers, rule) == shapes::PathResult::OddData)
    return std::unexpected(invalid_parameter(cx));
  return {};
}

// Without indices, six numbers make a triangle: 12 values are 6 points and 2 triangles, while 8
// values are 4 points and an error. With indices, the vertices are a table of points and every
// three indices pick one triangle. A vertices object that is not a Vector draws nothing and raises
// nothing.
Result<void> draw_triangles_internal(Context& cx, Drawing& drawing, Object vertices, std::optional<Object> indices,
                                     shapes::TriangleCulling culling) {
  const auto vertex_vector = VectorObject::from(Value(vertices));
  // Indices that are missing, or are an object other than a Vector, both end as nullopt and select
  // the path without indices.
  const auto index_vector = indices ? VectorObject::from(Value(*indices)) : std::nullopt;
  if (!vertex_vector) return {};
  // Read under the vectors' borrows: nothing here runs script code. The
  // error is made after they end.
  bool invalid = false;
  std::vector<shapes::Triangle> triangles;
  {
    const auto vertex_storage = vertex_vector->storage_ref();
    const std::span<const Value> values = vertex_storage->elements();
    // The odd count is tested first; zero is even, so an empty vector falls through to the next
    // branch.
    if (values.size() % 2 != 0) {
      invalid = true;
    } else if (values.empty()) {
      // Leaves before the indices are looked at: with no vertices, even a wrong number of indices
      // is no error.
      return {};
    } else if (index_vector) {
      const auto index_storage = index_vector->storage_ref();
      const std::span<const Value> index_values = index_storage->elements();
      if (index_values.size() % 3 != 0) {
        // Seven indices are an error, for example. Zero indices pass this test and leave the
        // triangle list empty.
        invalid = true;
      } else if (index_values.size() >= 3) {
        std::vector<swf::Point> points;
        points.reserve(values.size() / 2);
        for (const auto& [x, y] : collect_twips_pairs(values)) points.push_back({swf::Twips(x), swf::Twips(y)});
        std::vector<std::uint32_t> index_list;
        index_list.reserve(index_values.size());
        // Integers are cast, so -1 becomes 4294967295; other elements must be Numbers and go
        // through f64_to_u32.
        for (const Value& index : index_values)
          index_list.push_back(index.is_integer() ? static_cast<std::uint32_t>(index.as_integer())
                                                  : f64_to_u32(index.expect_f64()));
        triangles = shapes::triangles_from_indices(points, index_list);
      }
    } else if ((values.size() / 2) % 3 != 0) {
      invalid = true;
    } else {
      // Triangles beyond kMaxTriangles are dropped silently. As count is never above size / 6, the
      // first count * 6 values are always there.
      const std::size_t count = std::min(values.size() / 6, shapes::kMaxTriangles);
      for (const auto& t : collect_twips_triangles(values.first(count * 6))) {
        // Each t is x, y, x, y, x, y in twips, so the corners start at 0, 2 and 4.
        const auto p = [&](std::size_t i) { return swf::Point{swf::Twips(t[i]), swf::Twips(t[i + 1])}; };
        triangles.push_back({p(0), p(2), p(4)});
      }
    }
  }
  if (invalid) return std::unexpected(invalid_parameter(cx));
  shapes::draw_triangles(drawing, triangles, culling);
  return {};
}

Result<Value> move_to(Context& cx, Value receiver, std::span<const Value> args) {
  return with_drawing(cx, receiver, [&](Drawing& d) { d.push_command(render::MoveTo{point(arg(args, 0), arg(args, 1))}); });
}

Result<Value> line_to(Context& cx, Value receiver, std::span<const Value> args) {
  return with_drawing(cx, receiver, [&](Drawing& d) { d.push_command(render::LineTo{point(arg(args, 0), arg(args, 1))}); });
}

// As in ActionScript, the first pair is the control point and the second the end of the curve.
Result<Value> curve_to(Context& cx, Value receiver, std::span<const Value> args) {
  return with_drawing(cx, receiver, [&](Drawing& d) {
    d.push_command(render::QuadraticCurveTo{point(arg(args, 0), arg(args, 1)), point(arg(args, 2), arg(args, 3))});
  });
}

// Two control points come first, then the end point.
Result<Value> cubic_curve_to(Context& cx, Value receiver, std::span<const Value> args) {
  return with_drawing(cx, receiver, [&](Drawing& d) {
    d.push_command(render::CubicCurveTo{point(arg(args, 0), arg(args, 1)), point(arg(args, 2), arg(args, 3)),
                                        point(arg(args, 4), arg(args, 5))});
  });
}

Result<Value> draw_rect(Context& cx, Value receiver, std::span<const Value> args) {
  return with_drawing(cx, receiver, [&](Drawing& d) {
    shapes::draw_rect(d, number_at(args, 0), number_at(args, 1), number_at(args, 2), number_at(args, 3));
  });
}

// Arguments 4 and 5 are full corner diameters, hence the halving. A NaN height takes the width and
// must be replaced before the division: width 20 with height NaN gives radii of 10 and 10.
Result<Value> draw_round_rect(Context& cx, Value receiver, std::span<const Value> args) {
  const double ellipse_width = number_at(args, 4);
  double ellipse_height = number_at(args, 5);
  if (std::isnan(ellipse_height)) ellipse_height = ellipse_width;
  const shapes::CornerRadii r{ellipse_width / 2, ellipse_height / 2};
  return round_rect(cx, receiver, args, {r, r, r, r});
}

// Arguments 4 to 7 are radii already, so they are not halved; each serves for both axes of its
// corner.
Result<Value> draw_round_rect_complex(Context& cx, Value receiver, std::span<const Value> args) {
  const auto corner = [&](std::size_t i) { return shapes::CornerRadii{number_at(args, i), number_at(args, i)}; };
  return round_rect(cx, receiver, args, {corner(4), corner(5), corner(6), corner(7)});
}

// Draws the circle as a rounded square whose corners use up its sides. Centre 50, 50 with radius
// 10 gives a box at 40, 40 of size 20 by 20. round_rect does not fit here, as it takes the box
// straight from arguments 0 to 3.
Result<Value> draw_circle(Context& cx, Value receiver, std::span<const Value> args) {
  const double radius = number_at(args, 2);
  const shapes::CornerRadii r{radius, radius};
  return with_drawing(cx, receiver, [&](Drawing& d) {
    shapes::draw_round_rect_internal(d, number_at(args, 0) - radius, number_at(args, 1) - radius, 2 * radius,
                                     2 * radius, {r, r, r, r});
  });
}

// Radii of half the box make the corners meet: 40 by 20 gives radii 20 and 10.
Result<Value> draw_ellipse(Context& cx, Value receiver, std::span<const Value> args) {
  const shapes::CornerRadii r{number_at(args, 2) / 2, number_at(args, 3) / 2};
  return round_rect(cx, receiver, args, {r, r, r, r});
}

// The arguments are checked even when the receiver has no Drawing, so bad ones raise errors first:
// commands, then data, then winding.
Result<Value> draw_path(Context& cx, Value receiver, std::span<const Value> args) {
  Drawing* drawing = drawing_of(cx, receiver);
  const Value commands = arg(args, 0);
  const Value data = arg(args, 1);
  if (!commands.is_object()) return std::unexpected(error_messages::make_error_2007(cx, "commands"));
  if (!data.is_object()) return std::unexpected(error_messages::make_error_2007(cx, "data"));
  const Value winding = args.size() > 2 ? args[2] : Value(cx.intern("evenOdd"));
  const AvmString winding_name = OSTREL_TRY(winding.coerce_to_string(cx));
  const auto rule = shapes::lookup_name<FillRule>(shapes::kWindings, winding_name.as_wstr());
  if (!rule) return std::unexpected(error_messages::make_error_2008(cx, "winding"));
  stub_drawing(cx, "drawPath", "fill behavior");
  // A receiver that is no display object's Graphics cannot come from a
  // script (the class refuses construction); it draws nothing.
  if (!drawing) return Value();
  OSTREL_TRY(process_commands(cx, *drawing, commands.as_object(), data.as_object(), *rule));
  return Value();
}

// Unlike draw_path, a receiver without a Drawing returns before any argument is checked. An
// unknown culling name gives InvalidParameter here, not error 2008.
Result<Value> draw_triangles(Context& cx, Value receiver, std::span<const Value> args) {
  Drawing* drawing = drawing_of(cx, receiver);
  if (!drawing) return Value();
  const Value vertices = arg(args, 0);
  if (!vertices.is_object()) return std::unexpected(error_messages::make_error_2007(cx, "vertices"));
  const Value culling_value = args.size() > 3 ? args[3] : Value(cx.intern("none"));
  const AvmString culling_name = OSTREL_TRY(culling_value.coerce_to_string(cx));
  const auto culling = shapes::lookup_name<shapes::TriangleCulling>(shapes::kCullings, culling_name.as_wstr());
  if (!culling) return std::unexpected(invalid_parameter(cx));
  stub_drawing(cx, "drawTriangles", "winding behavior");
  // The uvt argument is only reported to the stub tracker; it has no effect on what is drawn.
  if (arg(args, 2).is_object()) stub_drawing(cx, "drawTriangles", "with uvt data");
  // A null indices argument becomes an empty optional, which selects triangles taken directly from
  // the vertices.
  OSTREL_TRY(draw_triangles_internal(cx, *drawing, vertices.as_object(), arg(args, 1).object(), *culling));
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display::graphics
