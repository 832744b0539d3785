/*
 * Implements the script Color object, a handle that reads and changes the colour transform of a
 * clip. The constructor only stores the target; each method looks the clip up again through
 * target_clip and returns undefined when there is none. Setters first mark the clip as transformed
 * by script, then edit a copy of its transform and hand that back to the display host. Percentages
 * and plain numbers on the script side become 8.8 fixed-point multipliers and 16-bit additions.
 */
#include "core/avm1/globals/color.hpp"

#include <array>
#include <cmath>

#include "core/avm1/context.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::globals::color {

namespace {

// Both lists run red, green, blue, alpha, the order fields relies on to pair a name with its
// channel.
constexpr std::array<std::string_view, 4> kMultipliers = {"ra", "ga", "ba", "aa"};
constexpr std::array<std::string_view, 4> kAdditions = {"rb", "gb", "bb", "ab"};

DisplayHost& host(Activation& activation) { return activation.context().display; }

// The clip the target names from the calling timeline, or none.
Result<std::optional<DisplayHandle>> target_clip(Activation& activation, Object self) {
  const Value target = OSTREL_TRY(geometry::read(activation, self, "target"));
  // An undefined target is caught before resolving, so it means no clip.
  if (target.is_undefined()) return std::optional<DisplayHandle>();
  return activation.resolve_target_display_object(activation.target_clip_or_root(), target, false);
}

// Not finite gives 0; otherwise truncated and wrapped into 16 bits.
std::int16_t wrap_i16(double v) {
  // The test must precede the casts, as converting a NaN or an infinity to an integer is
  // undefined.
  if (!std::isfinite(v)) return 0;
  // The remainder lies strictly between -65536 and 65536, so the cast to 32 bits cannot overflow.
  // For example, 40000 ends as -25536, and -1.5 is cut to -1, lifted to 65535 and comes out as -1.
  const double m = std::fmod(std::trunc(v), 65536.0);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(m < 0 ? m + 65536.0 : m)));
}

// Entries 0 to 3 are raw multipliers and 4 to 7 additions. The pointers lead into t, so t must
// outlive the array.
std::array<std::int16_t*, 8> fields(swf::ColorTransform& t) {
  return {&t.r_multiply.raw, &t.g_multiply.raw, &t.b_multiply.raw, &t.a_multiply.raw,
          &t.r_add,          &t.g_add,          &t.b_add,          &t.a_add};
}

Result<Value> get_rgb(Activation& activation, Object self, std::span<const Value>) {
  const auto clip = OSTREL_TRY(target_clip(activation, self));
  if (!clip) return Value();
  const swf::ColorTransform t = host(activation).color_transform(*clip);
  // Additions are signed and not masked. Red 255, green 128, blue 0 gives 16744448, while a blue
  // of -1 sets all bits and the result is -1.
  const std::int32_t rgb = (std::int32_t{t.r_add} * 65536) | (std::int32_t{t.g_add} * 256) | std::int32_t{t.b_add};
  return Value(static_cast<double>(rgb));
}

Result<Value> set_rgb(Activation& activation, Object self, std::span<const Value> args) {
  const auto clip = OSTREL_TRY(target_clip(activation, self));
  if (!clip) return Value();
  host(activation).mark_transformed_by_script(activation.mc(), *clip);
  // The conversion can fail, and by then the clip is already marked though its colour is
  // unchanged.
  const std::uint32_t v = OSTREL_TRY(geometry::arg(args, 0).to_u32(activation));
  swf::ColorTransform t = host(activation).color_transform(*clip);
  // Zero multipliers drop the clip's own colours, leaving the additions as a flat tint. Alpha is
  // not touched, so transparency survives.
  t.r_multiply = t.g_multiply = t.b_multiply = swf::Fixed8::zero();
  t.r_add = static_cast<std::int16_t>((v >> 16) & 0xFF);
  t.g_add = static_cast<std::int16_t>((v >> 8) & 0xFF);
  t.b_add = static_cast<std::int16_t>(v & 0xFF);
  host(activation).set_color_transform_by_script(activation.mc(), *clip, t);
  return Value();
}

Result<Value> get_transform(Activation& activation, Object self, std::span<const Value>) {
  const auto clip = OSTREL_TRY(target_clip(activation, self));
  if (!clip) return Value();
  swf::ColorTransform t = host(activation).color_transform(*clip);
  const Object out = Object::make(activation.strings(), Value(activation.prototypes().object));
  const auto f = fields(t);
  for (std::size_t i = 0; i < 4; ++i)
    OSTREL_TRY(geometry::write(activation, out, kMultipliers[i], Value(*f[i] / 256.0 * 100.0)));
  for (std::size_t i = 0; i < 4; ++i)
    OSTREL_TRY(geometry::write(activation, out, kAdditions[i], Value(static_cast<double>(*f[i + 4]))));
  return Value(out);
}

// Only the transform object's own properties count; nothing is applied when
// a read or conversion fails.
Result<Value> set_transform(Activation& activation, Object self, std::span<const Value> args) {
  const auto clip = OSTREL_TRY(target_clip(activation, self));
  if (!clip) return Value();
  host(activation).mark_transformed_by_script(activation.mc(), *clip);
  // Starting from the current transform means that a channel absent from the argument keeps its
  // value.
  swf::ColorTransform t = host(activation).color_transform(*clip);
  const Object source = OSTREL_TRY(geometry::arg(args, 0).coerce_to_object(activation));
  const auto f = fields(t);
  for (std::size_t i = 0; i < 8; ++i) {
    const bool multiplier = i < 4;
    const AvmString name = geometry::key(activation, multiplier ? kMultipliers[i] : kAdditions[i - 4]);
    if (!source.has_own_property(activation, name)) continue;
    const Value v = OSTREL_TRY(source.get(activation, name));
    double n = OSTREL_TRY(v.to_number(activation));
    // Turns percent into raw units: 50 becomes 128 and 100 becomes 256. Additions skip this step.
    if (multiplier) n = n * 256.0 / 100.0;
    *f[i] = wrap_i16(n);
  }
  host(activation).set_color_transform_by_script(activation.mc(), *clip, t);
  return Value();
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  // Stored as given, without resolving, so a path may name a clip that appears later.
  self.define_value(activation.mc(), geometry::key(activation, "target"), geometry::arg(args, 0), DE_DD_RO);
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::method("setRGB", set_rgb, DE_DD_RO),
      decl::method("setTransform", set_transform, DE_DD_RO),
      decl::method("getRGB", get_rgb, DE_DD_RO),
      decl::method("getTransform", get_transform, DE_DD_RO),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::color
