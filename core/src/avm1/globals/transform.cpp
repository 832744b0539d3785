/*
 * Backs a script object that exposes a movie clip's matrix, colour transform and pixel bounds as
 * properties. Construction stores a clip reference as the object's native payload; a later
 * property access enters the shared native function, which resolves that reference again and
 * dispatches on an index. Reads turn the display's values into script objects, while the two
 * setters check their argument and answer undefined, leaving the clip as it was, when it does not
 * fit. Only the reference is kept on the object, so a read shows the clip as it is at that moment.
 */
#include "core/avm1/globals/transform.hpp"

#include <algorithm>
#include <array>

#include "core/avm1/coercion.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/globals/color_transform.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/globals/matrix.hpp"
#include "core/avm1/movie_clip_reference.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/runtime/geometry_numbers.hpp"

namespace kestrune::avm1::globals::transform {

namespace {

// These numbers reach native as its index argument, so a new property needs a value here, a case
// in the switch and a row in the declaration table. An index without a case answers undefined.
enum Index : std::uint16_t {
  Construct = 0,
  GetMatrix = 101,
  SetMatrix = 102,
  GetConcatenatedMatrix = 103,
  GetColorTransform = 105,
  SetColorTransform = 106,
  GetConcatenatedColorTransform = 107,
  GetPixelBounds = 109,
};

DisplayHost& host(Activation& activation) { return activation.context().display; }

// The live clip of a Transform, or none (no payload, no reference, gone).
std::optional<DisplayHandle> clip_of(Activation& activation, Object self) {
  const NativeObject& native = self.native();
  const auto* payload = native.get<native::Transform>();
  if (!payload || !payload->clip) return std::nullopt;
  // Resolved on each call, because the clip may have been removed since construction. A removed
  // clip counts as none, so getters and setters then both answer undefined.
  const auto resolved = payload->clip->resolve(activation);
  if (!resolved || host(activation).is_removed(resolved->display)) return std::nullopt;
  return resolved->display;
}

// The order is four multipliers, then four offsets, each as red, green, blue, alpha. from_raw,
// to_object and the concatenation loop rely on the offset of channel i sitting at i + 4.
std::array<std::int16_t, 8> raw_channels(const swf::ColorTransform& t) {
  return {t.r_multiply.raw, t.g_multiply.raw, t.b_multiply.raw, t.a_multiply.raw, t.r_add, t.g_add, t.b_add, t.a_add};
}
swf::ColorTransform from_raw(const std::array<std::int16_t, 8>& c) {
  return swf::ColorTransform{swf::Fixed8::from_raw(c[0]),
                             swf::Fixed8::from_raw(c[1]),
                             swf::Fixed8::from_raw(c[2]),
                             swf::Fixed8::from_raw(c[3]),
                             c[4],
                             c[5],
                             c[6],
                             c[7]};
}

Result<Value> to_object(Activation& activation, const swf::ColorTransform& t) {
  const auto raw = raw_channels(t);
  color_transform::Channels channels{};
  // Multipliers are 8.8 fixed point: raw 256 reads as 1.0 and raw 128 as 0.5. Offsets are plain
  // integers and pass through unscaled.
  for (std::size_t i = 0; i < 4; ++i) channels[i] = raw[i] / 256.0;
  for (std::size_t i = 4; i < 8; ++i) channels[i] = raw[i];
  return color_transform::make(activation, channels);
}


Result<Value> construct_on(Activation& activation, Object self, std::span<const Value> args) {
  if (args.size() != 1) return Value();
  std::optional<MovieClipReference> clip;
  if (args[0].is_movie_clip()) clip = args[0].as_clip_unchecked();
  else if (args[0].is_object()) clip = MovieClipReference::try_from_object(activation, args[0].as_object_unchecked());
  else return Value();
  // An object that yields no clip reference still gets a payload, with an empty clip, and is
  // returned as usual; its properties then read as undefined.
  self.set_native(activation.mc(), native::Transform{clip});
  return Value(self);
}

Result<Value> set_matrix(Activation& activation, DisplayHandle clip, std::span<const Value> args) {
  if (args.size() != 1) return Value();
  const Object source = OSTREL_TRY(args[0].coerce_to_object(activation));
  // All six must be own properties, so inherited ones do not count. The test runs before the
  // conversion, and one missing name leaves the clip's matrix unchanged.
  for (std::string_view name : {"a", "b", "c", "d", "tx", "ty"})
    if (!source.has_own_property(activation, geometry::key(activation, name))) return Value();
  const render::Matrix m = OSTREL_TRY(matrix::object_to_matrix(activation, source));
  host(activation).set_matrix_by_script(activation.mc(), clip, m);
  return Value();
}

Result<Value> set_color_transform(Activation& activation, DisplayHandle clip, std::span<const Value> args) {
  if (args.size() != 1 || !args[0].is_object()) return Value();
  const auto channels = color_transform::channels_of(args[0].as_object_unchecked());
  if (!channels) return Value();
  std::array<std::int16_t, 8> raw{};
  // Split at the same place as raw_channels, since multipliers and offsets go through different
  // conversions to 16 bits.
  for (std::size_t i = 0; i < 4; ++i) raw[i] = kestrune::geometry::color_multiplier((*channels)[i]);
  for (std::size_t i = 4; i < 8; ++i) raw[i] = kestrune::geometry::color_offset((*channels)[i]);
  host(activation).set_color_transform_by_script(activation.mc(), clip, from_raw(raw));
  return Value();
}

// The clip's own transform with each ancestor's applied after it, in 16-bit
// fixed point: products in 32 bits shifted by 8, every result wrapped.
swf::ColorTransform concatenated_color_transform(Activation& activation, DisplayHandle clip) {
  DisplayHost& h = host(activation);
  auto acc = raw_channels(h.color_transform(clip));
  auto parent = h.parent(clip);
  // An AS3 parent's own transform plays no part in the first step.
  if (parent && h.is_action_script_3(*parent)) parent = h.parent(*parent);
  // Applies ancestors from the nearest outwards. The step limit ends the walk even if the parent
  // chain never did.
  for (int steps = 0; parent && steps < 10000; ++steps, parent = h.parent(*parent)) {
    const auto anc = raw_channels(h.color_transform(*parent));
    for (std::size_t i = 0; i < 4; ++i) {
      const std::int32_t mul = anc[i];
      // With a clip offset of 100 and an ancestor multiplier of 128 and offset of 10, this gives
      // (12800 >> 8) + 10 = 60. The shift rounds down, so 128 * -1 gives -1 and not 0.
      acc[i + 4] = static_cast<std::int16_t>(((mul * acc[i + 4]) >> 8) + anc[i + 4]);
      // Wrapping shows with large factors: raw 25600 (100.0) times itself is 2560000 after the
      // shift, which is stored as 4096 (16.0).
      acc[i] = static_cast<std::int16_t>((mul * acc[i]) >> 8);
    }
  }
  return from_raw(acc);
}

Result<Value> pixel_bounds(Activation& activation, DisplayHandle clip) {
  swf::Rectangle r = host(activation).stage_bounds(clip);
  // Reports zero position and size instead of leaking the marker's coordinates into script.
  if (r == render::invalid_rectangle()) r = swf::Rectangle{};
  // The constructor takes position, then size. Edges at 100 and 500 twips give x = 5 and width =
  // 400 / 20 = 20 pixels; the subtraction is done in 64 bits so that edges far apart cannot
  // overflow.
  const Value args[] = {Value(kestrune::geometry::twips_to_pixels(r.x_min)),
                        Value(kestrune::geometry::twips_to_pixels(r.y_min)),
                        Value(static_cast<double>(r.x_max.value - std::int64_t{r.x_min.value}) / 20.0),
                        Value(static_cast<double>(r.y_max.value - std::int64_t{r.y_min.value}) / 20.0)};
  return activation.prototypes().rectangle_constructor.construct(activation, args);
}

}  // namespace

Result<Value> native(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index) {
  // Has to come before the clip lookup: an object under construction has no payload yet, so
  // clip_of would find nothing and the call would end in undefined.
  if (index == Construct) return construct_on(activation, self, args);
  const auto clip = clip_of(activation, self);
  if (!clip) return Value();
  switch (index) {
    case GetMatrix: return matrix::matrix_to_object(activation, host(activation).matrix(*clip));
    case SetMatrix: return set_matrix(activation, *clip, args);
    case GetConcatenatedMatrix:
      return matrix::matrix_to_object(activation, host(activation).concatenated_matrix(*clip));
    case GetColorTransform: return to_object(activation, host(activation).color_transform(*clip));
    case SetColorTransform: return set_color_transform(activation, *clip, args);
    case GetConcatenatedColorTransform: return to_object(activation, concatenated_color_transform(activation, *clip));
    case GetPixelBounds: return pixel_bounds(activation, *clip);
    default: return Value();
  }
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  return native(activation, self, args, Construct);
}

std::span<const Declaration> prototype_declarations() {
  // Static because the returned span points into it after the call. The rows given std::nullopt
  // have no setter index.
  static const Declaration t[] = {
      decl::indexed_property("matrix", native, GetMatrix, SetMatrix, VERSION_8),
      decl::indexed_property("concatenatedMatrix", native, GetConcatenatedMatrix, std::nullopt, VERSION_8),
      decl::indexed_property("colorTransform", native, GetColorTransform, SetColorTransform, VERSION_8),
      decl::indexed_property("concatenatedColorTransform", native, GetConcatenatedColorTransform, std::nullopt,
                             VERSION_8),
      decl::indexed_property("pixelBounds", native, GetPixelBounds, std::nullopt, VERSION_8),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::transform
