// GradientGlowFilter and GradientBevelFilter: one record, one table and one
// native for both; the three parallel arrays colors, alphas and ratios are
// stored as one list of at most 16 gradient entries, `count` of them in use.
#include <algorithm>

#include "bitmap_filter_kinds.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

namespace gradient {

using F = avm1::GradientFilter;

// Index 1000 of the shared native constructs a gradient bevel.
constexpr std::uint16_t kConstructBevel = 1000;

// A new array of one number per entry in use.
Value entries_array(Activation& activation, const F& record, double (*of)(const swf::GradientRecord&)) {
  std::vector<Value> values;
  values.reserve(record.count);
  for (std::size_t i = 0; i < record.count; ++i) values.emplace_back(of(record.entries[i]));
  return Value(array_object::from_values(activation.strings(), activation.prototypes().array, values));
}

Value get_colors(Activation& activation, const F& record) {
  return entries_array(activation, record, [](const swf::GradientRecord& e) { return rgb_number(e.color); });
}
Value get_alphas(Activation& activation, const F& record) {
  return entries_array(activation, record, [](const swf::GradientRecord& e) { return e.color.a / 255.0; });
}
Value get_ratios(Activation& activation, const F& record) {
  return entries_array(activation, record, [](const swf::GradientRecord& e) { return static_cast<double>(e.ratio); });
}

// Read again at every step: an element's valueOf may change the filter.
std::size_t current_count(gc::GcCell<F> cell) { return cell.borrow()->count; }

// Any value: the count becomes min(length, 16), the colours of those entries
// are replaced; alphas and ratios stay.
Result<void> set_colors(Activation& activation, gc::GcCell<F> cell, Value value) {
  const Object list = OSTREL_TRY(value.coerce_to_object(activation));
  const std::int32_t length = OSTREL_TRY(avm1::length(activation, list));
  const auto count = static_cast<std::uint8_t>(std::clamp<std::int32_t>(length, 0, F::kMaxEntries));
  cell.borrow_mut(activation.mc())->count = count;
  for (std::int32_t i = 0; i < count; ++i) {
    const double n = OSTREL_TRY(avm1::get_element(activation, list, i).to_number(activation));
    swf::Color& c = cell.borrow_mut(activation.mc())->entries[static_cast<std::size_t>(i)].color;
    c = with_rgb(c, n);
  }
  return {};
}

// Objects only: entries with an element get its alpha (non-finite opaque),
// entries past the list's length become opaque; the count stays.
Result<void> set_alphas(Activation& activation, gc::GcCell<F> cell, Value value) {
  const auto list = value.as_object();
  if (!list) return {};
  const std::int32_t length = std::max(OSTREL_TRY(avm1::length(activation, *list)), 0);
  for (std::size_t i = 0; i < current_count(cell); ++i) {
    std::uint8_t alpha = 255;
    if (static_cast<std::int32_t>(i) < length) {
      const double n = OSTREL_TRY(
          avm1::get_element(activation, *list, static_cast<std::int32_t>(i)).to_number(activation));
      if (std::isfinite(n)) alpha = static_cast<std::uint8_t>(std::clamp(n * 255.0 + 0.5, 0.0, 255.0));
    }
    cell.borrow_mut(activation.mc())->entries[i].color.a = alpha;
  }
  return {};
}

// Objects only: a shorter list lowers the count to its length.
Result<void> set_ratios(Activation& activation, gc::GcCell<F> cell, Value value) {
  const auto list = value.as_object();
  if (!list) return {};
  const std::int32_t length = std::max(OSTREL_TRY(avm1::length(activation, *list)), 0);
  {
    auto record = cell.borrow_mut(activation.mc());
    record->count = static_cast<std::uint8_t>(std::min<std::int32_t>(record->count, length));
  }
  for (std::size_t i = 0; i < current_count(cell); ++i) {
    const double n = OSTREL_TRY(
        avm1::get_element(activation, *list, static_cast<std::int32_t>(i)).to_number(activation));
    cell.borrow_mut(activation.mc())->entries[i].ratio = static_cast<std::uint8_t>(
        std::clamp(args::to_int32(n), 0, 255));
  }
  return {};
}

constexpr std::array<Property<F>, 11> kTable = {{
    member<&F::distance, kind::Distance>("distance"),
    member<&F::angle, kind::Angle>("angle"),
    {"colors", get_colors, set_colors},
    {"alphas", get_alphas, set_alphas},
    {"ratios", get_ratios, set_ratios},
    member<&F::blur_x, kind::BlurOrZero>("blurX"),
    member<&F::blur_y, kind::BlurOrZero>("blurY"),
    member<&F::quality, kind::Quality>("quality"),
    member<&F::strength, kind::Strength>("strength"),
    member<&F::knockout, kind::Bool>("knockout"),
    member<&F::type, kind::Type>("type"),
}};
// distance, angle, colors, alphas, ratios, blurX, blurY, strength, quality, type, knockout
constexpr std::array<std::uint8_t, 11> kArgs = {0, 1, 2, 3, 4, 5, 6, 8, 7, 10, 9};

Result<Value> native(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index) {
  if (index == 0) return construct_by_positions<native::GradientGlowFilter>(activation, self, args, kTable, kArgs);
  if (index == kConstructBevel)
    return construct_by_positions<native::GradientBevelFilter>(activation, self, args, kTable, kArgs);
  return dispatch_property<F>(activation, self, args, index, kTable);
}

Result<Value> construct_glow(Activation& activation, Object self, std::span<const Value> args) {
  return native(activation, self, args, 0);
}
Result<Value> construct_bevel(Activation& activation, Object self, std::span<const Value> args) {
  return native(activation, self, args, kConstructBevel);
}

std::span<const Declaration> declarations() {
  static const auto t = declarations_of(kTable, native);
  return t;
}

}  // namespace gradient

const FilterClass gradient_glow_filter{gradient::native, gradient::construct_glow, gradient::declarations};
const FilterClass gradient_bevel_filter{gradient::native, gradient::construct_bevel, gradient::declarations};

}  // namespace kestrune::avm1::globals::bitmap_filter
