/*
 * Turns a pair of numbers, a category and an index, into a callable script function. as_native
 * returns one such function, while set_native installs a run of them on a target object under a
 * comma-separated list of names. Both go through make, which looks the category up in kCategories
 * and stores the index in the function, where the category's native receives it as its last
 * parameter. set_native is itself listed there, as category 4.
 */
#include "core/avm1/globals/as_native.hpp"

#include <algorithm>
#include <cmath>

#include "core/avm1/activation.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/globals/camera.hpp"
#include "core/avm1/globals/date.hpp"
#include "core/avm1/globals/global_functions.hpp"
#include "core/avm1/globals/math.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/globals/transform.hpp"
#include "core/avm1/globals/unimplemented_classes.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::as_native {

namespace {

// Category 2: whether the calling activation was called as a constructor.
Result<Value> call_kind(Activation& activation, Object, std::span<const Value>, std::uint16_t index) {
  if (index != 0) return Value();
  return Value(activation.id().reason == ExecutionReason::ConstructorCall);
}

// One native serves a whole category and picks the function by the index it is given.
struct Category {
  std::int32_t number;
  NativeMethod native;
};

// Not constexpr: the filter natives come from the filter classes' records.
const Category kCategories[] = {
    {2, call_kind},
    {4, set_native},
    {100, global_function},
    {101, object::method},
    {103, date::native},
    {200, math::native},
    {252, array::native},
    {1101, bitmap_filter::drop_shadow_filter.native},
    {1102, bitmap_filter::blur_filter.native},
    {1103, bitmap_filter::glow_filter.native},
    {1106, transform::native},
    {1107, bitmap_filter::bevel_filter.native},
    {1108, bitmap_filter::gradient_glow_filter.native},
    {1109, bitmap_filter::convolution_filter.native},
    {1110, bitmap_filter::color_matrix_filter.native},
    {1111, bitmap_filter::displacement_map_filter.native},
    {1999, unimplemented::accessibility},
    {2102, camera::method},
    {2700, unimplemented::stage_capture},
    {2800, unimplemented::action_generator},
    {2900, unimplemented::configuration},
};

// An unknown category gives undefined. An unknown index still gives a function, and what happens
// then is up to the native when it is called: call_kind, for one, answers undefined.
Value make(Activation& activation, std::int32_t category, std::uint32_t index) {
  const auto native = category_native(category);
  if (!native) return Value();
  // The index is held to 65535 before it is narrowed to 16 bits. Without that, 65536 would wrap to
  // 0 and reach the category's first function.
  return Value(function_object::make(activation.strings(),
                                     Executable(*native, static_cast<std::uint16_t>(std::min(index, 65535u))),
                                     Value(activation.prototypes().function)));
}

// The version prefix of one name: its bits and how many units it takes.
std::pair<Attribute, std::uint32_t> version_prefix(wstr::WStr name) {
  switch (name.get(0).value_or(0)) {
    case '6': return {VERSION_6, 1};
    case '7': return {VERSION_7, 1};
    case '8': return {VERSION_8, 1};
    case '9': return {VERSION_9, 1};
    case '1':
      // "10foo" gives VERSION_10 and drops two units, leaving "foo". "1foo" also loses its digit
      // but gets no version bit.
      return name.get(1) == std::optional<std::uint16_t>('0') ? std::pair{VERSION_10, 2u}
                                                              : std::pair{Attribute::None, 1u};
    default: return {Attribute::None, 0};
  }
}

}  // namespace

std::optional<NativeMethod> category_native(std::int32_t category) {
  for (const Category& c : kCategories)
    if (c.number == category) return c.native;
  return std::nullopt;
}

Result<Value> as_native(Activation& activation, Object, std::span<const Value> args) {
  // Exactly two arguments are accepted; any other number gives undefined before anything is
  // converted.
  if (args.size() != 2) return Value();
  const std::int32_t category = args::to_int32(OSTREL_TRY(args[0].to_number(activation)));
  const std::uint32_t index = args::to_uint32(OSTREL_TRY(args[1].to_number(activation)));
  return make(activation, category, index);
}

Result<Value> set_native(Activation& activation, Object, std::span<const Value> args, std::uint16_t index) {
  // Index 0 installs plain functions and index 1 installs properties with a getter and a setter.
  if (index > 1) return Value();
  if (args.size() < 3) return Value();
  const Object target = OSTREL_TRY(args[0].coerce_to_object(activation));
  const std::int32_t category = args::to_int32(OSTREL_TRY(args[1].to_number(activation)));
  const AvmString names = OSTREL_TRY(args[2].to_string(activation));
  std::uint32_t running = args.size() > 3 ? args::to_uint32(OSTREL_TRY(args[3].to_number(activation))) : 0;
  gc::Mutation& mc = activation.mc();
  for (const wstr::WStr piece : names.as_wstr().split(',')) {
    const auto [bits, skip] = version_prefix(piece);
    // The prefix's units were read: each can be dropped.
    wstr::WStr bare = piece;
    for (std::uint32_t i = 0; i < skip; ++i) bare = bare.skip_first_unit();
    const AvmString name = AvmString::new_wstr(mc, bare);
    if (index == 0) {
      const Value f = make(activation, category, running);
      // The index advances before the empty name is skipped, so a gap in the list uses up a
      // number. Starting at 5, "foo,,bar" puts 5 on foo and 7 on bar.
      ++running;
      if (name.as_wstr().is_empty()) continue;
      const bool existed = target.has_own_property(activation, name);
      OSTREL_TRY(target.set(activation, name, f));
      // A property the target already had keeps its attributes; the version bits go on new ones
      // alone.
      if (!existed) target.set_attributes(mc, name, bits, Attribute::None);
    } else {
      const Value getter = make(activation, category, running);
      const Value setter = make(activation, category, running + 1);
      // Each name takes two indexes, the getter's and then the setter's. Starting at 0, "a,b"
      // gives a the pair 0 and 1, and b the pair 2 and 3. An empty name uses up its pair too.
      running += 2;
      if (name.as_wstr().is_empty() || !getter.is_object()) continue;
      std::optional<Object> s;
      if (setter.is_object()) s = setter.as_object_unchecked();
      target.add_property(mc, name, getter.as_object_unchecked(), s, Attribute::None);
      target.set_attributes(mc, name, bits, Attribute::None);
    }
  }
  return Value();
}

}  // namespace kestrune::avm1::globals::as_native
