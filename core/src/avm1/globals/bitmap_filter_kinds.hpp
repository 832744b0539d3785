#pragma once
// The shared model of the script filter classes: how a property value is
// coerced into a record field and read back (one kind per rule), a property
// table per class, and the one indexed native each class has: index 0
// constructs, 2k - 1 reads and 2k writes the k-th property. A setter coerces
// first and stores after, with no borrow of the record held while script code
// (a valueOf) runs, so such code may read the same filter.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/avm1/activation.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/globals/bitmap_filter_records.hpp"
#include "core/avm1/globals/declaration.hpp"
#include "core/avm1/native_object.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

// ----- number rules -----

// 0 ... 255; NaN stays NaN.
double clamp_blur(double n);
// 0 ... 255; NaN gives 0 (the gradient filters' blur).
double clamp_blur_or_zero(double n);
// n x 255 clamped to 0 ... 255 and truncated; NaN gives 0.
std::uint8_t alpha_byte(double n);
// n x 256 clamped to 0 ... 65535 and truncated (NaN 0), then at most 65280.
std::uint16_t strength_value(double n);
// Non-finite 0, else ToInt32 clamped to 0 ... 15.
std::int32_t quality_value(double n);
// Degrees modulo 360 (sign of the dividend), in radians.
double angle_radians(double degrees);
// Red, green and blue from the low 24 bits of ToUint32; alpha kept.
swf::Color with_rgb(swf::Color color, double n);
double rgb_number(swf::Color color);
BevelFilterType bevel_type_of(wstr::WStr name);
Value bevel_type_name(Activation& activation, BevelFilterType type);

// ----- kinds: coerce(activation, value) -> Result<C>, store(field, C), read(field) -----

namespace kind {
struct Blur {
  static Result<double> coerce(Activation& a, Value v) { return clamp_blur(OSTREL_TRY(v.to_number(a))); }
  static void store(double& f, double c) { f = c; }
  static Value read(Activation&, double f) { return Value(f); }
};
struct BlurOrZero : Blur {
  static Result<double> coerce(Activation& a, Value v) { return clamp_blur_or_zero(OSTREL_TRY(v.to_number(a))); }
};
struct Distance : Blur {
  static Result<double> coerce(Activation& a, Value v) { return v.to_number(a); }
};
struct Angle {
  static Result<double> coerce(Activation& a, Value v) { return angle_radians(OSTREL_TRY(v.to_number(a))); }
  static void store(double& f, double c) { f = c; }
  static Value read(Activation&, double f) { return Value(f * 57.29577951308232); }
};
struct Alpha {
  static Result<std::uint8_t> coerce(Activation& a, Value v) { return alpha_byte(OSTREL_TRY(v.to_number(a))); }
  static void store(swf::Color& f, std::uint8_t c) { f.a = c; }
  static Value read(Activation&, swf::Color f) { return Value(f.a / 255.0); }
};
struct Color {
  static Result<double> coerce(Activation& a, Value v) { return v.to_number(a); }
  static void store(swf::Color& f, double c) { f = with_rgb(f, c); }
  static Value read(Activation&, swf::Color f) { return Value(rgb_number(f)); }
};
struct Strength {
  static Result<std::uint16_t> coerce(Activation& a, Value v) { return strength_value(OSTREL_TRY(v.to_number(a))); }
  static void store(std::uint16_t& f, std::uint16_t c) { f = c; }
  static Value read(Activation&, std::uint16_t f) { return Value(f * 0.00390625); }
};
struct Quality {
  static Result<std::int32_t> coerce(Activation& a, Value v) { return quality_value(OSTREL_TRY(v.to_number(a))); }
  static void store(std::int32_t& f, std::int32_t c) { f = c; }
  static Value read(Activation&, std::int32_t f) { return Value(static_cast<double>(f)); }
};
struct Bool {
  static Result<bool> coerce(Activation& a, Value v) { return v.as_bool(a.swf_version()); }
  static void store(bool& f, bool c) { f = c; }
  static Value read(Activation&, bool f) { return Value(f); }
};
struct Type {
  static Result<BevelFilterType> coerce(Activation& a, Value v) {
    return bevel_type_of(OSTREL_TRY(v.to_string(a)).as_wstr());
  }
  static void store(BevelFilterType& f, BevelFilterType c) { f = c; }
  static Value read(Activation& a, BevelFilterType f) { return bevel_type_name(a, f); }
};
}  // namespace kind

// ----- property tables -----

template <class R>
struct Property {
  std::string_view name;
  Value (*get)(Activation&, const R&);
  Result<void> (*set)(Activation&, gc::GcCell<R>, Value);
};

template <class T>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
};
template <auto M>
using RecordOf = typename MemberOf<decltype(M)>::Record;

template <auto M, class Kind>
Value get_member(Activation& activation, const RecordOf<M>& record) {
  return Kind::read(activation, record.*M);
}
template <auto M, class Kind>
Result<void> set_member(Activation& activation, gc::GcCell<RecordOf<M>> cell, Value value) {
  const auto coerced = OSTREL_TRY(Kind::coerce(activation, value));
  Kind::store((*cell.borrow_mut(activation.mc())).*M, coerced);
  return {};
}
// A property whose rule is one kind applied to one field.
template <auto M, class Kind>
constexpr Property<RecordOf<M>> member(std::string_view name) {
  return {name, get_member<M, Kind>, set_member<M, Kind>};
}

// The record of an object whose payload holds an R (either gradient kind for
// the gradient record); none for any other object.
template <class R>
std::optional<gc::GcCell<R>> record_of(Object object) {
  std::optional<gc::GcCell<R>> found;
  std::visit(
      [&](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (requires { typename P::RecordType; })
          if constexpr (std::is_same_v<typename P::RecordType, R>) found = p.record;
      },
      object.native().payload());
  return found;
}

// Indices 1 and up of a class's native: read or write the property that the
// index names. A wrong receiver or an index past the table answers undefined;
// a setter without an argument changes nothing.
template <class R>
Result<Value> dispatch_property(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index,
                                std::span<const Property<R>> table) {
  const auto cell = record_of<R>(self);
  if (!cell || index == 0 || index > 2 * table.size()) return Value();
  const Property<R>& p = table[(index - 1) / 2];
  if (index % 2 == 1) {
    // A copy: a getter may construct an object whose setters run script
    // that writes this very filter.
    const R record = *cell->borrow();
    return p.get(activation, record);
  }
  if (!args.empty()) OSTREL_TRY(p.set(activation, *cell, args[0]));
  return Value();
}

// Builds a record from the defaults and the arguments present, argument i
// going through the setter of property positions[i]; attaches it only when
// every coercion succeeded.
template <class Payload>
Result<Value> construct_by_positions(Activation& activation, Object self, std::span<const Value> args,
                                     std::span<const Property<typename Payload::RecordType>> table,
                                     std::span<const std::uint8_t> positions) {
  using R = typename Payload::RecordType;
  const auto cell = gc::GcCell<R>::make(activation.mc());
  for (std::size_t i = 0; i < args.size() && i < positions.size(); ++i)
    OSTREL_TRY(table[positions[i]].set(activation, cell, args[i]));
  self.set_native(activation.mc(), NativeObject(Payload{cell}));
  return Value(self);
}

// The prototype declarations of a table: each property through the class's
// native, visible from SWF 8.
template <class R, std::size_t N>
std::array<Declaration, N> declarations_of(const std::array<Property<R>, N>& table, NativeMethod native) {
  std::array<Declaration, N> out;
  for (std::size_t k = 0; k < N; ++k)
    out[k] = decl::indexed_property(table[k].name, native, static_cast<std::uint16_t>(2 * k + 1),
                                    static_cast<std::uint16_t>(2 * k + 2), VERSION_8);
  return out;
}

// One class whose constructor stores argument i through property Positions[i].
template <class Payload, const auto& Table, const auto& Positions>
struct SimpleClass {
  using R = typename Payload::RecordType;
  static Result<Value> native(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index) {
    if (index == 0) return construct(activation, self, args);
    return dispatch_property<R>(activation, self, args, index, Table);
  }
  static Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
    return construct_by_positions<Payload>(activation, self, args, Table, Positions);
  }
  static std::span<const Declaration> declarations() {
    static const auto t = declarations_of(Table, native);
    return t;
  }
  static constexpr FilterClass cls{native, construct, declarations};
};
}  // namespace kestrune::avm1::globals::bitmap_filter
