// DisplacementMapFilter: a map bitmap shared with its BitmapData object, the
// map point, the two components, the scales, the colour with its alpha and
// the mode. Wrong kinds of value never throw: a non-BitmapData map is
// ignored, a non-object point resets it, an unknown mode name is "wrap".
#include <algorithm>
#include <cmath>
#include <limits>

#include "bitmap_filter_kinds.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

namespace displacement {

using M = avm1::DisplacementMapFilter;
using Mode = render::DisplacementMapFilterMode;

// Each read gives a new object for the same store.
Value get_map_bitmap(Activation& activation, const M& record) {
  if (!record.map_bitmap) return Value();
  return Value(Object::make(activation.strings(), Value(activation.prototypes().bitmap_data),
                            NativeObject(native::BitmapData{*record.map_bitmap})));
}

Result<void> set_map_bitmap(Activation& activation, gc::GcCell<M> cell, Value value) {
  if (const auto store = bitmap_data::store_of(value)) cell.borrow_mut(activation.mc())->map_bitmap = *store;
  return {};
}

Value get_map_point(Activation& activation, const M& record) {
  const Value values[] = {Value(static_cast<double>(record.map_point_x)),
                          Value(static_cast<double>(record.map_point_y))};
  const auto point = activation.prototypes().point_constructor.construct(activation, values);
  return point ? *point : Value();
}

// Truncated toward zero within the signed 32-bit range; anything beyond it,
// and NaN, is the lowest value.
std::int32_t point_coordinate(double n) {
  if (!(n >= -2147483648.0 && n <= 2147483647.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(n);
}

// Only the object's own stored x and y count: none inherited, no getter.
Result<void> set_map_point(Activation& activation, gc::GcCell<M> cell, Value value) {
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (const auto object = value.as_object()) {
    auto& interner = activation.strings().interner;
    const auto stored_x = object->get_local_stored(activation, interner.intern_static(activation.mc(), "x"));
    const auto stored_y = object->get_local_stored(activation, interner.intern_static(activation.mc(), "y"));
    if (stored_x && stored_y) {
      x = point_coordinate(OSTREL_TRY(stored_x->to_number(activation)));
      y = point_coordinate(OSTREL_TRY(stored_y->to_number(activation)));
    }
  }
  auto record = cell.borrow_mut(activation.mc());
  record->map_point_x = x;
  record->map_point_y = y;
  return {};
}

// The stored 32 bits, read back signed.
struct Component {
  static Result<std::uint32_t> coerce(Activation& a, Value v) { return v.to_u32(a); }
  static void store(std::uint32_t& f, std::uint32_t c) { f = c; }
  static Value read(Activation&, std::uint32_t f) { return Value(static_cast<double>(static_cast<std::int32_t>(f))); }
};

// NaN is the lowest scale.
struct Scale {
  static Result<float> coerce(Activation& a, Value v) {
    const double n = OSTREL_TRY(v.to_number(a));
    return static_cast<float>(std::isnan(n) ? -65535.0 : std::clamp(n, -65535.0, 65535.0));
  }
  static void store(float& f, float c) { f = c; }
  static Value read(Activation&, float f) { return Value(static_cast<double>(f)); }
};

// The names match exactly; any other is wrap.
struct ModeName {
  static Result<Mode> coerce(Activation& a, Value v) {
    const auto name = OSTREL_TRY(v.to_string(a)).as_wstr().to_utf8_lossy();
    const std::string_view text = name.view();
    if (text == "clamp") return Mode::Clamp;
    if (text == "ignore") return Mode::Ignore;
    if (text == "color") return Mode::Color;
    return Mode::Wrap;
  }
  static void store(Mode& f, Mode c) { f = c; }
  static Value read(Activation& a, Mode f) {
    static constexpr std::string_view kNames[] = {"clamp", "color", "ignore", "wrap"};
    return Value(a.strings().interner.intern_static(a.mc(), kNames[static_cast<std::size_t>(f)]));
  }
};

constexpr std::array<Property<M>, 9> kTable = {{
    {"mapBitmap", get_map_bitmap, set_map_bitmap},
    {"mapPoint", get_map_point, set_map_point},
    member<&M::component_x, Component>("componentX"),
    member<&M::component_y, Component>("componentY"),
    member<&M::scale_x, Scale>("scaleX"),
    member<&M::scale_y, Scale>("scaleY"),
    member<&M::mode, ModeName>("mode"),
    member<&M::color, kind::Color>("color"),
    member<&M::color, kind::Alpha>("alpha"),
}};
// The constructor's arguments are the properties in table order.
constexpr std::array<std::uint8_t, 9> kArgs = {0, 1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace displacement

const FilterClass displacement_map_filter =
    SimpleClass<native::DisplacementMapFilter, displacement::kTable, displacement::kArgs>::cls;

}  // namespace kestrune::avm1::globals::bitmap_filter
