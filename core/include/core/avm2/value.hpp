#pragma once
// avm2::Value: every ActionScript 3 value the interpreter pushes, a slot holds
// or a native receives. A 16-byte tagged union passed by value: tags 0-49 are
// the object kinds (the tag is the object's kind), then Undefined, Null,
// Bool, Number, Integer and String. Integer and Number stay distinct variants
// but are equal in every comparison. A Value owns nothing; it is traced with
// the record that holds it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object_handle.hpp"
#include "core/avm2/object_kind.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::avm2 {

struct Context;
class Multiname;
class Class;
class VTable;
struct LookupCache;

enum class ValueTag : std::uint8_t {
  // 0-49: Object, the tag being the kind.
  Undefined = 50,
  Null = 51,
  Bool = 52,
  Number = 53,
  Integer = 54,
  String = 55,
};

enum class Hint : std::uint8_t { None, String, Number };

class Value {
public:
  Value() : head_(head_word(ValueTag::Undefined)), n_(0) {}
  static Value undefined() { return Value(); }
  static Value null() { return Value(ValueTag::Null); }
  Value(bool b) : head_(head_word(ValueTag::Bool)), word_(b) {}
  Value(double n) : head_(head_word(ValueTag::Number)), n_(n) {}
  Value(std::int32_t i) : head_(head_word(ValueTag::Integer)), word_(static_cast<std::uint32_t>(i)) {}
  Value(AvmString s) : head_(head_word(ValueTag::String)), s_(s) {}
  Value(Object o) : head_(static_cast<std::uint8_t>(o.kind())), o_(o.ptr()) {}
  // A pointer would otherwise become a Bool.
  template <class T>
  Value(T*) = delete;
  // An unsigned integer: an Integer when it fits, else a Number.
  static Value from_u32(std::uint32_t u) {
    return u <= 0x7FFF'FFFFu ? Value(static_cast<std::int32_t>(u)) : Value(static_cast<double>(u));
  }

  ValueTag tag() const { return tag_; }
  bool is_undefined() const { return tag_ == ValueTag::Undefined; }
  bool is_null() const { return tag_ == ValueTag::Null; }
  bool is_null_or_undefined() const { return tag_ == ValueTag::Undefined || tag_ == ValueTag::Null; }
  bool is_bool() const { return tag_ == ValueTag::Bool; }
  bool is_number() const { return tag_ == ValueTag::Number; }
  bool is_integer() const { return tag_ == ValueTag::Integer; }
  bool is_numeric() const { return tag_ == ValueTag::Number || tag_ == ValueTag::Integer; }
  bool is_string() const { return tag_ == ValueTag::String; }
  bool is_object() const { return static_cast<std::uint8_t>(tag_) < kObjectKindCount; }
  bool is_primitive() const { return !is_object(); }
  bool is_kind(ObjectKind kind) const { return static_cast<std::uint8_t>(tag_) == static_cast<std::uint8_t>(kind); }

  // Unchecked payloads: the caller has tested the tag.
  bool as_bool() const { return b_; }
  double as_number() const { return n_; }
  std::int32_t as_integer() const { return i_; }
  AvmString as_string() const { return s_; }
  Object as_object() const { return Object(static_cast<ObjectKind>(tag_), o_); }
  std::optional<Object> object() const {
    if (!is_object()) return std::nullopt;
    return as_object();
  }

  // ----- coercions -----
  Result<double> coerce_to_number(Context& cx) const;
  // ToNumber with the numeric fast path inline.
  Result<double> as_f64(Context& cx) const {
    if (tag_ == ValueTag::Number) return n_;
    if (tag_ == ValueTag::Integer) return static_cast<double>(i_);
    return coerce_to_number(cx);
  }
  Result<std::uint32_t> coerce_to_u32(Context& cx) const;
  Result<std::int32_t> coerce_to_i32(Context& cx) const;
  Result<AvmString> coerce_to_string(Context& cx) const;
  Result<Value> coerce_to_primitive(Hint hint, Context& cx) const;
  bool coerce_to_boolean() const;
  // The type test and the coercion against a class, by its built-in tag.
  bool is_of_type(gc::Gc<Class> cls) const;
  Result<Value> coerce_to_type(Context& cx, gc::Gc<Class> cls) const;

  // ----- comparisons -----
  bool strict_equals(const Value& other) const;
  Result<bool> loose_equals(const Value& other, Context& cx) const;
  // true, false, or none for undefined.
  Result<std::optional<bool>> less_than(const Value& other, Context& cx) const;

  // ----- numeric accessors for values already known to be numbers -----
  std::optional<std::uint32_t> as_u32_index() const;
  double expect_f64() const;
  std::uint32_t expect_u32() const;
  std::int32_t expect_i32() const;

  // The text of the value inside a type-coercion message.
  Result<AvmString> to_error_display(Context& cx) const;

  // ----- property access (property_access.cpp); never on undefined or null -----
  // `cache`: the memo of a lookup site whose name is fixed (see LookupCache).
  Result<Value> get_property(const Multiname& name, Context& cx, LookupCache* cache = nullptr) const;
  Result<void> set_property(const Multiname& name, Value value, Context& cx, LookupCache* cache = nullptr) const;
  Result<void> init_property(const Multiname& name, Value value, Context& cx) const;
  Result<Value> call_property(const Multiname& name, std::span<const Value> args, Context& cx,
                              LookupCache* cache = nullptr) const;
  Result<Value> construct_prop(const Multiname& name, std::span<const Value> args, Context& cx) const;
  Result<bool> delete_property(const Multiname& name, Context& cx) const;
  Result<Value> call_method(std::uint32_t disp, std::span<const Value> args, Context& cx) const;
  // This value called as a function with a receiver.
  Result<Value> call(Value receiver, std::span<const Value> args, Context& cx) const;
  // `new` of this function object.
  Result<Value> construct(std::span<const Value> args, Context& cx) const;
  bool has_trait(const Multiname& name, Context& cx, LookupCache* cache = nullptr) const;
  gc::Gc<Class> instance_class(Context& cx) const;
  gc::Gc<VTable> vtable(Context& cx) const;
  std::optional<Object> proto(Context& cx) const;
  Result<bool> is_instance_of(Object type, Context& cx) const;
  Result<Value> get_public_property(AvmString name, Context& cx) const;
  Result<bool> has_public_property(AvmString name, Context& cx) const;
  Result<Value> call_public_method(AvmString name, std::span<const Value> args, Context& cx) const;

  void trace(gc::Tracer& tracer) const;

private:
  explicit Value(ValueTag tag) : head_(head_word(tag)), n_(0) {}

  static constexpr std::uint64_t head_word(ValueTag tag) { return static_cast<std::uint8_t>(tag); }

  // The tag is written as the whole first word (the rest zero), so that a
  // copy reading that word right after the value was made finds it in one
  // store, as the payload's word below.
  union {
    ValueTag tag_;
    std::uint64_t head_;
  };
  union {
    bool b_;
    double n_;
    std::int32_t i_;
    AvmString s_;
    gc::Gc<ObjectBase> o_;
    // Booleans and ints are written as the whole word (zero-extended), so a
    // copy that reads the word right after a push finds it in one store.
    std::uint64_t word_;
  };
};

static_assert(sizeof(Value) <= 16, "a Value is two words at most");
static_assert(std::is_trivially_copyable_v<Value>);
static_assert(static_cast<std::uint8_t>(ValueTag::Undefined) == kObjectKindCount, "primitive tags follow the kinds");

// ToUint32 / ToInt32 of a double: NaN and the infinities give 0, otherwise
// trunc(x) modulo 2^32.
std::uint32_t f64_to_u32(double x);
inline std::int32_t f64_to_i32(double x) { return static_cast<std::int32_t>(f64_to_u32(x)); }

namespace value {

// The string-to-number grammar. No number is nullopt. `swf_version` is the
// root movie's (it decides the digit walk); strict requires the whole string
// to be a number (ToNumber), non-strict ignores trailing text (parseFloat).
std::optional<double> string_to_f64(wstr::WStr s, std::uint8_t swf_version, bool strict);
// Integer parsing in a radix (0: decimal, or hex after "0x"); NaN on failure.
double string_to_int(wstr::WStr s, std::int32_t radix, bool strict);

// Number to string as ToString does it, into UTF-8/ASCII.
std::string number_to_string(double n);
// The shortest decimal form that reads back as the same double, positional.
std::string shortest_positional(double n);

}  // namespace value

// ----- collectors over the elements of typed vectors -----
std::vector<std::pair<float, float>> collect_f32_pairs(std::span<const Value> values);
std::vector<std::pair<std::int32_t, std::int32_t>> collect_twips_pairs(std::span<const Value> values);
// Triangles of three (x, y) points in twips, one per whole group of six.
std::vector<std::array<std::int32_t, 6>> collect_twips_triangles(std::span<const Value> values);
std::vector<float> collect_f32_values(std::span<const Value> values, std::size_t count);
std::vector<float> collect_vertex_values(std::span<const Value> values, std::size_t count);
std::vector<std::uint16_t> collect_index_values(std::span<const Value> values, std::size_t count);
std::vector<double> collect_f64_values(std::span<const Value> values);
std::vector<std::int32_t> collect_i32_values(std::span<const Value> values);
std::vector<std::uint32_t> collect_u32_values(std::span<const Value> values);
Result<double> next_matrix3d_value(Context& cx, std::span<const Value> values, std::size_t index);
// `element` is none for a hole or an index past the end.
Result<std::int32_t> next_tab_stop_value(Context& cx, const std::optional<Value>& element);

}  // namespace kestrune::avm2
