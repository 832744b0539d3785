/*
 * Implements the script matrix object and its conversion to and from the renderer's matrix. Most
 * operations read the six fields of the script object into a render matrix, compute there and
 * write all six back, so the script object holds the state between calls. Translation is in pixels
 * on the script side and in twips, twenty to a pixel, on the render side. A point maps to x' = a*x
 * + c*y + tx and y' = b*x + d*y + ty. Reads and writes touch script properties and may fail, which
 * ends the operation with that error.
 */
#include "core/avm1/globals/matrix.hpp"

#include <array>
#include <cmath>

#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/globals/point.hpp"
#include "core/avm1/runtime.hpp"
#include "core/runtime/geometry_numbers.hpp"
#include "render/numeric.hpp"

namespace kestrune::avm1::globals::matrix {

namespace {

using geometry::arg;
using geometry::key;
using kestrune::geometry::pixels_to_twips;
using geometry::read;
using kestrune::geometry::twips_to_pixels;
using geometry::write;

// This order is shared by the number arrays, the constructor's arguments and the printed form, so
// it must match wherever the six values are indexed.
constexpr std::array<std::string_view, 6> kFields = {"a", "b", "c", "d", "tx", "ty"};
// Determinants no larger than this in size count as zero in invert.
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kGradientUnit = 1638.4f;

render::Matrix from_numbers(const std::array<double, 6>& n) {
  return kestrune::geometry::matrix_from_numbers(n[0], n[1], n[2], n[3], n[4], n[5]);
}

// Leaves the values unconverted, so clone and toString work with what the script stored, be it a
// string or undefined.
Result<std::array<Value, 6>> read_raw(Activation& activation, Object object) {
  std::array<Value, 6> raw;
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = OSTREL_TRY(read(activation, object, kFields[i]));
  return raw;
}

// The gradient box: width and height over 1638.4, turned by the angle, and
// centred by half the size plus the translation.
render::Matrix gradient_box(double width, double height, double rotation, swf::Twips tx, swf::Twips ty) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float angle = static_cast<float>(rotation);
  const float cos = std::cos(angle);
  const float sin = std::sin(angle);
  // The centre offset is computed from half the size: a width of 200 gives 100 pixels or 2000
  // twips, and a tx of 200 twips moves that to 2200.
  const swf::Twips half_w = pixels_to_twips(static_cast<double>(w * 0.5f));
  const swf::Twips half_h = pixels_to_twips(static_cast<double>(h * 0.5f));
  // The turn comes first and the scale second, so a and c, which feed x', use the width while b
  // and d, which feed y', use the height. Unrotated, a width of 200 gives a = 200 / 1638.4, about
  // 0.122.
  return render::Matrix{cos * (w / kGradientUnit), sin * (h / kGradientUnit),        -sin * (w / kGradientUnit),
                        cos * (h / kGradientUnit), render::wrapping_add(half_w, tx), render::wrapping_add(half_h, ty)};
}

// Reads this as a matrix, puts `by` after it and writes the product back.
Result<Value> premultiply(Activation& activation, Object self, const render::Matrix& by) {
  const render::Matrix m = OSTREL_TRY(object_to_matrix(activation, self));
  // Because the new step comes last, it also acts on the translation: scaling by 2 turns a tx of
  // 10 into 20.
  OSTREL_TRY(apply_matrix_to_object(activation, kestrune::geometry::multiply(by, m), self));
  return Value();
}

Result<Value> identity(Activation& activation, Object self, std::span<const Value>) {
  // The order scripts' watchers see.
  static constexpr std::pair<std::string_view, int> steps[] = {{"d", 1}, {"a", 1},  {"c", 0},
                                                               {"b", 0}, {"ty", 0}, {"tx", 0}};
  for (const auto& [name, v] : steps) OSTREL_TRY(write(activation, self, name, Value(v)));
  return Value();
}

// Passing all six raw values makes the argument list non-empty, so construct copies them and does
// not fall back to identity, even if they are undefined.
Result<Value> clone(Activation& activation, Object self, std::span<const Value>) {
  const auto raw = OSTREL_TRY(read_raw(activation, self));
  return activation.prototypes().matrix_constructor.construct(activation, raw);
}

// Both matrices are read in full before anything is written, so a matrix can be concatenated with
// itself: a plain scale of 2 becomes a scale of 4.
Result<Value> concat(Activation& activation, Object self, std::span<const Value> args) {
  const render::Matrix m = OSTREL_TRY(object_to_matrix(activation, self));
  const Value other = arg(args, 0);
  std::array<double, 6> n{};
  for (std::size_t i = 0; i < n.size(); ++i) {
    // The coercion is repeated for each field, so script that it runs may run up to six times.
    const Object o = OSTREL_TRY(other.coerce_to_object(activation));
    n[i] = OSTREL_TRY(geometry::read_number(activation, o, kFields[i]));
  }
  // The argument is applied after this matrix, the same order that premultiply uses.
  OSTREL_TRY(apply_matrix_to_object(activation, kestrune::geometry::multiply(from_numbers(n), m), self));
  return Value();
}

// For a = 2, d = 4, tx = 10 and ty = 20 with b and c zero, the determinant is 8 and the result is
// a = 0.5, d = 0.25, tx = -5, ty = -5.
Result<Value> invert(Activation& activation, Object self, std::span<const Value>) {
  const render::Matrix m = OSTREL_TRY(object_to_matrix(activation, self));
  const float det = m.a * m.d - m.c * m.b;
  render::Matrix out = render::Matrix::identity();
  // A matrix without a usable inverse becomes the identity, translation included. So does one
  // whose determinant is NaN, since the comparison is then false. Scaling both axes by 0.0003
  // gives 9e-8 and falls under the limit too.
  if (std::abs(det) > kFloatEpsilon) {
    // The translation is worked in twips throughout, and the products are rounded back to whole
    // twips below.
    const float tx = static_cast<float>(m.tx.value);
    const float ty = static_cast<float>(m.ty.value);
    out = render::Matrix{m.d / det,
                         -m.b / det,
                         -m.c / det,
                         m.a / det,
                         swf::Twips(kestrune::geometry::round_product((m.c * ty - m.d * tx) / det)),
                         swf::Twips(kestrune::geometry::round_product((m.b * tx - m.a * ty) / det))};
  }
  OSTREL_TRY(apply_matrix_to_object(activation, out, self));
  return Value();
}

// An absent argument means no offset, while one passed explicitly, even undefined, goes through
// number conversion.
Result<swf::Twips> twips_arg(Activation& activation, std::span<const Value> args, std::size_t i) {
  if (i >= args.size()) return swf::Twips(0);
  return pixels_to_twips(OSTREL_TRY(args[i].to_number(activation)));
}

// The arguments are converted in order before the first write, so a failing conversion leaves the
// matrix as it was. The old field values are not read.
Result<Value> create_box(Activation& activation, Object self, std::span<const Value> args) {
  const double sx = OSTREL_TRY(arg(args, 0).to_number(activation));
  const double sy = OSTREL_TRY(arg(args, 1).to_number(activation));
  const double rotation = OSTREL_TRY(arg(args, 2).to_number(activation));
  const swf::Twips tx = OSTREL_TRY(twips_arg(activation, args, 3));
  const swf::Twips ty = OSTREL_TRY(twips_arg(activation, args, 4));
  const float angle = static_cast<float>(rotation);
  const float cos = std::cos(angle);
  const float sin = std::sin(angle);
  const float fx = static_cast<float>(sx);
  const float fy = static_cast<float>(sy);
  // This is a turn followed by a scale. With sx = 2, sy = 3 and a quarter turn it gives a = 0, b =
  // 3, c = -2, d = 0, up to rounding.
  OSTREL_TRY(apply_matrix_to_object(activation, render::Matrix{fx * cos, fy * sin, -fx * sin, fy * cos, tx, ty}, self));
  return Value();
}

Result<Value> create_gradient_box(Activation& activation, Object self, std::span<const Value> args) {
  const double w = OSTREL_TRY(arg(args, 0).to_number(activation));
  const double h = OSTREL_TRY(arg(args, 1).to_number(activation));
  // A rotation that is left out is 0; converting the missing value could give NaN and spoil the
  // four scale terms.
  const double rotation = args.size() > 2 ? OSTREL_TRY(args[2].to_number(activation)) : 0.0;
  const swf::Twips tx = OSTREL_TRY(twips_arg(activation, args, 3));
  const swf::Twips ty = OSTREL_TRY(twips_arg(activation, args, 4));
  OSTREL_TRY(apply_matrix_to_object(activation, gradient_box(w, h, rotation, tx, ty), self));
  return Value();
}

// The angle is in radians, as std::cos and std::sin take it.
Result<Value> rotate(Activation& activation, Object self, std::span<const Value> args) {
  const float angle = static_cast<float>(OSTREL_TRY(arg(args, 0).to_number(activation)));
  const float cos = std::cos(angle);
  const float sin = std::sin(angle);
  return premultiply(activation, self, render::Matrix{cos, sin, -sin, cos, swf::Twips(0), swf::Twips(0)});
}

Result<Value> scale(Activation& activation, Object self, std::span<const Value> args) {
  const double sx = OSTREL_TRY(arg(args, 0).to_number(activation));
  const double sy = OSTREL_TRY(arg(args, 1).to_number(activation));
  return premultiply(
      activation, self,
      render::Matrix::create_box(static_cast<float>(sx), static_cast<float>(sy), swf::Twips(0), swf::Twips(0)));
}

Result<Value> translate(Activation& activation, Object self, std::span<const Value> args) {
  const double dx = OSTREL_TRY(arg(args, 0).to_number(activation));
  const double dy = OSTREL_TRY(arg(args, 1).to_number(activation));
  // The offset is turned into twips before the product, so it is held in steps of a twentieth of a
  // pixel.
  return premultiply(activation, self, render::Matrix::translate(pixels_to_twips(dx), pixels_to_twips(dy)));
}

// With a = 2, d = 3, tx = 10, ty = 20 and b and c zero, the point (1, 1) maps to (12, 23) with
// translation and to (2, 3) without.
Result<Value> map_point(Activation& activation, Object self, std::span<const Value> args, bool with_translation) {
  const render::Matrix m = OSTREL_TRY(object_to_matrix(activation, self));
  const auto [x, y] = OSTREL_TRY(point::value_to_point(activation, arg(args, 0)));
  // The products are taken in double although the matrix terms were narrowed to float, so large
  // point coordinates lose less precision.
  double nx = static_cast<double>(m.c) * y + static_cast<double>(m.a) * x;
  double ny = static_cast<double>(m.d) * y + static_cast<double>(m.b) * x;
  if (with_translation) {
    // The point is in pixels, so the twips must be converted before they are added.
    nx += twips_to_pixels(m.tx);
    ny += twips_to_pixels(m.ty);
  }
  return point::point_to_object(activation, nx, ny);
}

Result<Value> transform_point(Activation& activation, Object self, std::span<const Value> args) {
  return map_point(activation, self, args, true);
}
// Leaving out the translation suits differences between points, which do not depend on where the
// origin lies.
Result<Value> delta_transform_point(Activation& activation, Object self, std::span<const Value> args) {
  return map_point(activation, self, args, false);
}

Result<Value> to_string(Activation& activation, Object self, std::span<const Value>) {
  const auto raw = OSTREL_TRY(read_raw(activation, self));
  return Value(OSTREL_TRY(geometry::format_fields(activation, kFields, raw)));
}

}  // namespace

// Reads and converts the fields one by one in the order a to ty, and the first error ends it.
// Fields that script changes during a later conversion keep the value already read.
Result<render::Matrix> object_to_matrix(Activation& activation, Object object) {
  std::array<double, 6> n{};
  for (std::size_t i = 0; i < n.size(); ++i) n[i] = OSTREL_TRY(geometry::read_number(activation, object, kFields[i]));
  return from_numbers(n);
}

// The fields are written one after another, so an error part way leaves the earlier ones changed.
// The float terms are widened to double, which is why a stored 0.1 can come back as
// 0.10000000149011612.
Result<void> apply_matrix_to_object(Activation& activation, const render::Matrix& m, Object object) {
  const std::array<double, 6> n = {m.a, m.b, m.c, m.d, twips_to_pixels(m.tx), twips_to_pixels(m.ty)};
  for (std::size_t i = 0; i < n.size(); ++i) OSTREL_TRY(write(activation, object, kFields[i], Value(n[i])));
  return {};
}

// Builds the object through the matrix constructor, so the arguments must stand in the order of
// kFields.
Result<Value> matrix_to_object(Activation& activation, const render::Matrix& m) {
  const Value args[] = {Value(static_cast<double>(m.a)), Value(static_cast<double>(m.b)),
                        Value(static_cast<double>(m.c)), Value(static_cast<double>(m.d)),
                        Value(twips_to_pixels(m.tx)),    Value(twips_to_pixels(m.ty))};
  return activation.prototypes().matrix_constructor.construct(activation, args);
}

// A gradient may be described by a box or by the six plain fields, and matrixType decides which
// set is read.
Result<render::Matrix> gradient_object_to_matrix(Activation& activation, Object object) {
  const Value type = OSTREL_TRY(read(activation, object, "matrixType"));
  const AvmString text = OSTREL_TRY(type.to_string(activation));
  if (text.as_wstr() != wstr::WStr::from_latin1("box")) return object_to_matrix(activation, object);
  static constexpr std::string_view box_fields[] = {"w", "h", "r", "x", "y"};
  std::array<double, 5> n{};
  for (std::size_t i = 0; i < n.size(); ++i)
    n[i] = OSTREL_TRY(geometry::read_number(activation, object, box_fields[i]));
  // Here x and y are the box's corner in pixels, and gradient_box adds half the size: x = 10 with
  // w = 200 puts the centre at 110.
  return gradient_box(n[0], n[1], n[2], pixels_to_twips(n[3]), pixels_to_twips(n[4]));
}

// The values are gathered first and converted in a second pass, so if one of the six is missing
// the identity is returned without running any conversion.
Result<render::Matrix> object_to_matrix_or_identity(Activation& activation, Object object) {
  std::array<Value, 6> stored;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto v = object.get_local_stored(activation, key(activation, kFields[i]));
    if (!v) return render::Matrix::identity();
    stored[i] = *v;
  }
  std::array<double, 6> n{};
  // A value that is present but fails to convert is an error, not a reason to fall back to the
  // identity.
  for (std::size_t i = 0; i < n.size(); ++i) n[i] = OSTREL_TRY(stored[i].to_number(activation));
  return from_numbers(n);
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  // Without arguments the fields take identity values. Otherwise just the given ones are written,
  // so a single argument sets a and leaves the other five unset.
  if (args.empty()) return identity(activation, self, args);
  // Arguments past the sixth are ignored, and values are stored as given; conversion waits until
  // an operation reads them.
  for (std::size_t i = 0; i < args.size() && i < kFields.size(); ++i)
    OSTREL_TRY(write(activation, self, kFields[i], args[i]));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::method("concat", concat),
      decl::method("invert", invert),
      decl::method("createBox", create_box),
      decl::method("createGradientBox", create_gradient_box),
      decl::method("clone", clone),
      decl::method("identity", identity),
      decl::method("rotate", rotate),
      decl::method("translate", translate),
      decl::method("scale", scale),
      decl::method("deltaTransformPoint", delta_transform_point),
      decl::method("transformPoint", transform_point),
      decl::method("toString", to_string),
  };
  // Keeps the method count in step with the table at build time.
  static_assert(std::size(t) == 12);
  return t;
}

}  // namespace kestrune::avm1::globals::matrix
