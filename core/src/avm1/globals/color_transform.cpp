/*
 * Implements the script ColorTransform: eight doubles, four multipliers and four offsets, in a
 * garbage-collected cell attached to the object as native data. Properties, rgb and concat work on
 * that cell through cell_of and give undefined for an object without one. Setters convert their
 * argument before borrowing the cell for writing. Other code reads the values with channels_of and
 * creates objects with make, which goes through the script constructor.
 */
#include "core/avm1/globals/color_transform.hpp"

#include <cmath>

#include "core/avm1/coercion.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::globals::color_transform {

namespace {

// Each offset sits four places after the multiplier of the same colour, which concat depends on.
enum Channel : std::size_t { RedMul, GreenMul, BlueMul, AlphaMul, RedOff, GreenOff, BlueOff, AlphaOff };
constexpr Channels kIdentity = {1, 1, 1, 1, 0, 0, 0, 0};

std::optional<gc::GcCell<Channels>> cell_of(Object object) {
  const NativeObject& native = object.native();
  if (const auto* p = native.get<native::ColorTransform>()) return p->values;
  return std::nullopt;
}

template <std::size_t C>
Result<Value> get_channel(Activation&, Object self, std::span<const Value>) {
  const auto cell = cell_of(self);
  if (!cell) return Value();
  return Value((*cell->borrow())[C]);
}

template <std::size_t C>
Result<Value> set_channel(Activation& activation, Object self, std::span<const Value> args) {
  const auto cell = cell_of(self);
  if (args.empty() || !cell) return Value();
  // Conversion can run a script's valueOf, which may touch this same object, so it has to finish
  // before the mutable borrow begins.
  const double v = OSTREL_TRY(args[0].to_number(activation));
  (*cell->borrow_mut(activation.mc()))[C] = v;
  return Value();
}

Result<Value> get_rgb(Activation&, Object self, std::span<const Value>) {
  const auto cell = cell_of(self);
  if (!cell) return Value();
  const Channels& c = *cell->borrow();
  // The parts are added unmasked, so large offsets carry over: a green of 256 adds 65536, the same
  // as a red of 1.
  const std::uint32_t rgb = (f64_to_wrapping_u32(c[RedOff]) << 16) + (f64_to_wrapping_u32(c[GreenOff]) << 8) +
                            f64_to_wrapping_u32(c[BlueOff]);
  return Value(static_cast<double>(rgb));
}

Result<Value> set_rgb(Activation& activation, Object self, std::span<const Value> args) {
  const auto cell = cell_of(self);
  if (args.empty() || !cell) return Value();
  const std::uint32_t v = f64_to_wrapping_u32(OSTREL_TRY(args[0].to_number(activation)));
  auto c = cell->borrow_mut(activation.mc());
  (*c)[RedMul] = (*c)[GreenMul] = (*c)[BlueMul] = 0;
  (*c)[RedOff] = (v >> 16) & 0xFF;
  (*c)[GreenOff] = (v >> 8) & 0xFF;
  (*c)[BlueOff] = v & 0xFF;
  return Value();
}

// The argument applies first, this object's transform after it.
Result<Value> concat(Activation& activation, Object self, std::span<const Value> args) {
  const auto cell = cell_of(self);
  const auto other_object = geometry::arg(args, 0).as_object();
  if (!cell || !other_object) return Value();
  // This is a copy, so passing the object itself as argument does not clash with the mutable
  // borrow below.
  const auto other = channels_of(*other_object);
  if (!other) return Value();
  auto c = cell->borrow_mut(activation.mc());
  // The offset must be computed before the multiplier is overwritten. With own multiplier 0.5 and
  // offset 10, and an argument of 2 and 20, the offset is 20 * 0.5 + 10 = 20 and the multiplier 1;
  // the reverse order would give 30.
  for (std::size_t i = 0; i < 4; ++i) {
    (*c)[i + 4] = (*other)[i + 4] * (*c)[i] + (*c)[i + 4];
    (*c)[i] = (*c)[i] * (*other)[i];
  }
  return Value();
}

Result<Value> to_string(Activation& activation, Object self, std::span<const Value>) {
  static constexpr std::string_view names[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                               "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};
  std::array<Value, 8> values;
  // Values are read by property name and not from the cell, so a failing read ends the conversion.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = OSTREL_TRY(geometry::read(activation, self, names[i]));
  return Value(OSTREL_TRY(geometry::format_fields(activation, names, values)));
}

template <std::size_t C>
Declaration channel(std::string_view name) {
  return decl::property(name, get_channel<C>, set_channel<C>);
}

}  // namespace

// Hands out a copy, so the caller holds no borrow and later changes to the object do not reach it.
std::optional<Channels> channels_of(Object object) {
  if (const auto cell = cell_of(object)) return *cell->borrow();
  return std::nullopt;
}

Result<Value> make(Activation& activation, const Channels& channels) {
  std::array<Value, 8> args;
  // All eight values are passed, which leads construct into its numeric branch.
  for (std::size_t i = 0; i < args.size(); ++i) args[i] = Value(channels[i]);
  return activation.prototypes().color_transform_constructor.construct(activation, args);
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  Channels channels = kIdentity;
  // Eight or more arguments are needed for numbers to count, and extras are ignored. Three
  // numbers, for instance, leave the identity transform.
  if (args.size() >= 8) {
    for (std::size_t i = 0; i < channels.size(); ++i) channels[i] = OSTREL_TRY(args[i].to_number(activation));
  } else if (args.size() == 1 && args[0].is_object()) {
    // An object of another kind keeps the identity. A matching one is copied by value into a fresh
    // cell, so the two stay independent.
    if (const auto copied = channels_of(args[0].as_object_unchecked())) channels = *copied;
  }
  // Attached last, so a failed conversion above leaves the object without new native data.
  self.set_native(activation.mc(), native::ColorTransform{gc::GcCell<Channels>::make(activation.mc(), channels)});
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      channel<AlphaMul>("alphaMultiplier"),    channel<RedMul>("redMultiplier"),
      channel<GreenMul>("greenMultiplier"),    channel<BlueMul>("blueMultiplier"),
      channel<AlphaOff>("alphaOffset"),        channel<RedOff>("redOffset"),
      channel<GreenOff>("greenOffset"),        channel<BlueOff>("blueOffset"),
      decl::property("rgb", get_rgb, set_rgb), decl::method("concat", concat),
      decl::method("toString", to_string),
  };
  static_assert(std::size(t) == 11);
  return t;
}

}  // namespace kestrune::avm1::globals::color_transform
