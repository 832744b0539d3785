// The conversions and comparisons of AS3 on Value.
#include "core/avm2/value.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

// Booleans and ints are stored as their whole payload word and read back
// through their own members: the low bytes of the word.
static_assert(std::endian::native == std::endian::little, "Value payloads are read from the word's low bytes");

namespace {

// The ten single digits come from the common strings, so 7 allocates nothing, while 10 and -7 each
// make a new string.
AvmString integer_string(Context& cx, std::int64_t i) {
  if (i >= 0 && i <= 9) return cx.common().ascii_char(static_cast<std::uint8_t>('0' + i));
  return AvmString::new_utf8(cx.mc, std::to_string(i));
}

// An absent URI of a QName or Namespace object compares as stated by the caller.
bool uri_equal(const std::optional<AvmString>& a, const std::optional<AvmString>& b) {
  // An absent URI equals only another absent one; it does not match a present URI, whatever its
  // text.
  if (!a || !b) return !a && !b;
  return Value(*a).strict_equals(Value(*b));
}

std::optional<AvmString> qname_uri(const QNameObjectData& q) {
  const auto only = q.name().ns().only();
  if (!only) return std::nullopt;
  return only->uri();
}

}  // namespace

Result<double> Value::coerce_to_number(Context& cx) const {
  switch (tag_) {
    case ValueTag::Undefined: return std::numeric_limits<double>::quiet_NaN();
    case ValueTag::Null: return 0.0;
    case ValueTag::Bool: return b_ ? 1.0 : 0.0;
    case ValueTag::Number: return n_;
    case ValueTag::Integer: return static_cast<double>(i_);
    case ValueTag::String: {
      // The decimal grammar is tried first. It refuses "0x1F", having stopped at the x, and the
      // integer parser then picks radix 16 from the prefix and gives 31. Text that both refuse,
      // such as "12px", ends as NaN.
      if (auto n = value::string_to_f64(s_.as_wstr(), calling_swf_version(cx.avm2), true)) return *n;
      return value::string_to_int(s_.as_wstr(), 0, true);
    }
    default: {
      // The recursion is one level deep: coerce_to_primitive hands back either a non-object or an
      // error.
      Value prim = OSTREL_TRY(coerce_to_primitive(Hint::Number, cx));
      return prim.coerce_to_number(cx);
    }
  }
}

// Out-of-range numbers wrap modulo 2^32 instead of clamping, so -1 gives 4294967295; NaN and the
// infinities give 0. Strings and objects become a number first, which for an object may run script
// code.
Result<std::uint32_t> Value::coerce_to_u32(Context& cx) const {
  switch (tag_) {
    case ValueTag::Undefined:
    case ValueTag::Null: return 0u;
    case ValueTag::Bool: return b_ ? 1u : 0u;
    case ValueTag::Integer: return static_cast<std::uint32_t>(i_);
    case ValueTag::Number: return f64_to_u32(n_);
    default: return f64_to_u32(OSTREL_TRY(coerce_to_number(cx)));
  }
}

// Goes through the unsigned conversion and reinterprets the bits, so 3000000000 becomes
// -1294967296.
Result<std::int32_t> Value::coerce_to_i32(Context& cx) const {
  if (tag_ == ValueTag::Integer) return i_;
  return static_cast<std::int32_t>(OSTREL_TRY(coerce_to_u32(cx)));
}

Result<AvmString> Value::coerce_to_string(Context& cx) const {
  const CommonStrings& common = cx.common();
  switch (tag_) {
    case ValueTag::Undefined: return common.str_undefined();
    case ValueTag::Null: return common.str_null();
    case ValueTag::Bool: return b_ ? common.str_true() : common.str_false();
    case ValueTag::Integer: return integer_string(cx, i_);
    case ValueTag::Number: {
      if (std::isnan(n_)) return common.str_NaN();
      if (std::isinf(n_)) return n_ > 0 ? common.str_Infinity() : common.str_minus_Infinity();
      // Below 1e15 a whole double fits an int64 exactly, so the cast loses nothing. It also turns
      // negative zero into 0, which prints without a sign.
      if (n_ == std::trunc(n_) && std::fabs(n_) < 1e15) return integer_string(cx, static_cast<std::int64_t>(n_));
      return AvmString::new_utf8(cx.mc, value::number_to_string(n_));
    }
    case ValueTag::String: return s_;
    default: {
      Value prim = OSTREL_TRY(coerce_to_primitive(Hint::String, cx));
      return prim.coerce_to_string(cx);
    }
  }
}

Result<Value> Value::coerce_to_primitive(Hint hint, Context& cx) const {
  if (!is_object()) return *this;
  // Without a hint, dates prefer their text and other objects their number; this decides which of
  // the two methods runs first.
  if (hint == Hint::None) hint = is_kind(ObjectKind::DateObject) ? Hint::String : Hint::Number;
  const CommonStrings& common = cx.common();
  const AvmString first = hint == Hint::String ? common.str_toString() : common.str_valueOf();
  const AvmString second = hint == Hint::String ? common.str_valueOf() : common.str_toString();
  for (AvmString method : {first, second}) {
    // Each call may run script code, and an error it raises ends the conversion at once. The
    // second method is called only when the first returned an object.
    Value result = OSTREL_TRY(call_property(cx.public_name(method), {}, cx));
    if (!result.is_object()) return result;
  }
  return std::unexpected(error_messages::make_error_1050(cx, *this));
}

// Runs no script code and cannot fail. Strings are judged by length alone, so "0" and "false" are
// both true, and an object is true whatever its valueOf would return.
bool Value::coerce_to_boolean() const {
  switch (tag_) {
    case ValueTag::Undefined:
    case ValueTag::Null: return false;
    case ValueTag::Bool: return b_;
    case ValueTag::Number: return !std::isnan(n_) && n_ != 0;
    case ValueTag::Integer: return i_ != 0;
    case ValueTag::String: return !s_.is_empty();
    default: return true;
  }
}

bool Value::strict_equals(const Value& other) const {
  // Integer and Number are two storage forms of one numeric type, so they must be compared before
  // the tags are: Integer 1 equals Number 1.0. NaN is unequal even to itself.
  if (is_numeric() && other.is_numeric()) return expect_f64() == other.expect_f64();
  if (is_object() || other.is_object()) return is_object() && other.is_object() && o_ == other.o_;
  if (tag_ != other.tag_) return false;
  switch (tag_) {
    case ValueTag::Undefined:
    case ValueTag::Null: return true;
    case ValueTag::Bool: return b_ == other.b_;
    case ValueTag::String:
      if (AvmString::ptr_eq(s_, other.s_)) return true;
      // Interning keeps one copy of each text, so two interned strings at different addresses must
      // differ. Only when at least one is not interned are the characters compared.
      if (s_.is_interned() && other.s_.is_interned()) return false;
      return s_.as_wstr() == other.s_.as_wstr();
    default: return false;
  }
}

Result<bool> Value::loose_equals(const Value& other, Context& cx) const {
  const Value& x = *this;
  const Value& y = other;
  // XML rules get the first say whenever an object is involved; an empty answer means they do not
  // apply and the ordinary rules below decide.
  if (x.is_object() || y.is_object())
    if (auto xml = e4x::xml_loose_equals(cx, x, y)) return std::move(*xml);
  if (x.is_object() && y.is_object()) {
    if (auto qx = QNameObject::from(x)) {
      if (auto qy = QNameObject::from(y)) {
        if (!uri_equal(qname_uri(*qx.value().ptr), qname_uri(*qy.value().ptr))) return false;
        // A QName without a local name is compared as if it were named "*", so it equals another
        // nameless one, or one literally named "*", under the same URI.
        const Value star(cx.common().ascii_char('*'));
        const Value lx = qx.value()->name().name() ? Value(*qx.value()->name().name()) : star;
        const Value ly = qy.value()->name().name() ? Value(*qy.value()->name().name()) : star;
        return lx.strict_equals(ly);
      }
    }
    if (auto nx = NamespaceObject::from(x)) {
      if (auto ny = NamespaceObject::from(y)) {
        // Unlike the QName case above, a missing namespace is not a state of its own here: it
        // compares as the common empty string.
        const AvmString empty = cx.common().empty_string();
        const AvmString ux = nx.value()->ns() ? nx.value()->ns()->uri() : empty;
        const AvmString uy = ny.value()->ns() ? ny.value()->ns()->uri() : empty;
        return Value(ux).strict_equals(Value(uy));
      }
    }
    return x.o_ == y.o_;
  }
  if (x.is_object() || y.is_object()) {
    const Value& prim_side = x.is_object() ? y : x;
    const Value& obj_side = x.is_object() ? x : y;
    // Settled before any conversion, so comparing an object with null never runs its valueOf.
    if (prim_side.is_null_or_undefined()) return false;
    if (prim_side.is_bool()) {
      // The boolean becomes a number before the object is converted. With true against an object
      // whose valueOf returns 1, the next round compares 1.0 with the object, and the one after
      // that 1.0 with 1.
      const Value number(prim_side.b_ ? 1.0 : 0.0);
      return x.is_object() ? x.loose_equals(number, cx) : number.loose_equals(y, cx);
    }
    Value prim = OSTREL_TRY(obj_side.coerce_to_primitive(Hint::Number, cx));
    // The operands keep their sides, and both are primitives now, so the next call ends in the
    // rules below.
    return x.is_object() ? prim.loose_equals(y, cx) : x.loose_equals(prim, cx);
  }
  // Both primitives.
  if (x.is_null_or_undefined() || y.is_null_or_undefined()) return x.is_null_or_undefined() && y.is_null_or_undefined();
  if (x.is_bool() && y.is_bool()) return x.b_ == y.b_;
  if (x.is_string() && y.is_string()) return x.strict_equals(y);
  // Numbers against numbers, strings or booleans: numerically.
  const double a = OSTREL_TRY(x.coerce_to_number(cx));
  const double b = OSTREL_TRY(y.coerce_to_number(cx));
  return a == b;
}

// An empty optional means that NaN took part and the order is undefined. Callers must keep it
// apart from false: swapping the operands or negating the result does not give "greater or equal"
// in that case.
Result<std::optional<bool>> Value::less_than(const Value& other, Context& cx) const {
  if (is_numeric() && other.is_numeric()) {
    const double a = expect_f64(), b = other.expect_f64();
    if (std::isnan(a) || std::isnan(b)) return std::optional<bool>();
    return std::optional<bool>(a < b);
  }
  // The left operand is converted before the right, so script code in their valueOf methods runs
  // in that order.
  Value px = OSTREL_TRY(coerce_to_primitive(Hint::Number, cx));
  Value py = OSTREL_TRY(other.coerce_to_primitive(Hint::Number, cx));
  // Two strings are ordered as text, so "10" comes before "9"; if either side is not a string,
  // both are compared as numbers.
  if (px.is_string() && py.is_string()) return std::optional<bool>(px.s_.as_wstr().cmp(py.s_.as_wstr()) < 0);
  const double a = OSTREL_TRY(px.coerce_to_number(cx));
  const double b = OSTREL_TRY(py.coerce_to_number(cx));
  if (std::isnan(a) || std::isnan(b)) return std::optional<bool>();
  return std::optional<bool>(a < b);
}

// Accepts whole numbers only and never parses strings: 2.0 gives 2, while 2.5, -1 and NaN give
// nothing. The upper bound is exclusive, so the largest index is 4294967294.
std::optional<std::uint32_t> Value::as_u32_index() const {
  if (tag_ == ValueTag::Integer) {
    if (i_ >= 0) return static_cast<std::uint32_t>(i_);
    return std::nullopt;
  }
  if (tag_ == ValueTag::Number) {
    if (n_ >= 0 && n_ < 4294967295.0 && n_ == std::trunc(n_)) return static_cast<std::uint32_t>(n_);
  }
  return std::nullopt;
}

// For callers that have already made sure the value is a Number or Integer: there is no conversion
// and no error to return, and another tag is fatal.
double Value::expect_f64() const {
  if (tag_ == ValueTag::Number) return n_;
  if (tag_ == ValueTag::Integer) return static_cast<double>(i_);
  base::fatal("Expected Number or Integer");
}

std::uint32_t Value::expect_u32() const {
  if (tag_ == ValueTag::Integer) return static_cast<std::uint32_t>(i_);
  if (tag_ == ValueTag::Number) return f64_to_u32(n_);
  base::fatal("Expected Number or Integer");
}

std::int32_t Value::expect_i32() const {
  if (tag_ == ValueTag::Integer) return i_;
  if (tag_ == ValueTag::Number) return f64_to_i32(n_);
  base::fatal("Expected Number or Integer");
}

// Objects show their class name and a fixed suffix instead of their toString, so describing a
// value for an error message does not run script code. Strings are quoted, which tells "5" from 5.
Result<AvmString> Value::to_error_display(Context& cx) const {
  if (is_string()) {
    wstr::WString quoted;
    quoted.push_byte('"');
    quoted.push_str(s_.as_wstr());
    quoted.push_byte('"');
    return AvmString::from_wstring(cx.mc, std::move(quoted));
  }
  if (is_object()) {
    std::string text = as_object()->instance_class()->name().to_qualified_name_text();
    text += "@00000000000";
    return AvmString::new_utf8(cx.mc, text);
  }
  return coerce_to_string(cx);
}

// ----- collectors -----

std::vector<std::pair<float, float>> collect_f32_pairs(std::span<const Value> values) {
  std::vector<std::pair<float, float>> out;
  out.reserve(values.size() / 2);
  // A leftover value without a partner is ignored: five values give two pairs.
  for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    out.emplace_back(static_cast<float>(values[i].expect_f64()), static_cast<float>(values[i + 1].expect_f64()));
  return out;
}

namespace {

// Pixels to twips: x 20, clamped to 32 bits, truncated, NaN giving 0.
std::int32_t twips_of(const Value& value) {
  const double t = value.expect_f64() * 20;
  // NaN fails both range tests below, so it has to be caught first. Those tests must in turn
  // precede the cast, because casting a double outside the int32 range is undefined behaviour.
  if (std::isnan(t)) return 0;
  if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

}  // namespace

std::vector<std::pair<std::int32_t, std::int32_t>> collect_twips_pairs(std::span<const Value> values) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  out.reserve(values.size() / 2);
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) out.emplace_back(twips_of(values[i]), twips_of(values[i + 1]));
  return out;
}

std::vector<std::array<std::int32_t, 6>> collect_twips_triangles(std::span<const Value> values) {
  std::vector<std::array<std::int32_t, 6>> out;
  out.reserve(values.size() / 6);
  // Takes whole groups of six, three points each; 13 values give two triangles and the last value
  // is dropped.
  for (std::size_t i = 0; i + 5 < values.size(); i += 6) {
    std::array<std::int32_t, 6> triangle;
    for (std::size_t k = 0; k < 6; ++k) triangle[k] = twips_of(values[i + k]);
    out.push_back(triangle);
  }
  return out;
}

std::vector<float> collect_f32_values(std::span<const Value> values, std::size_t count) {
  std::vector<float> out;
  // The result can be shorter than the requested count, so callers must go by its size.
  count = std::min(count, values.size());
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<float>(values[i].expect_f64()));
  return out;
}

std::vector<float> collect_vertex_values(std::span<const Value> values, std::size_t count) {
  return collect_f32_values(values, count);
}

std::vector<std::uint16_t> collect_index_values(std::span<const Value> values, std::size_t count) {
  std::vector<std::uint16_t> out;
  count = std::min(count, values.size());
  out.reserve(count);
  // Keeps the low 16 bits, so index 65537 becomes 1.
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint16_t>(values[i].expect_u32()));
  return out;
}

std::vector<double> collect_f64_values(std::span<const Value> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const Value& v : values) out.push_back(v.expect_f64());
  return out;
}

std::vector<std::int32_t> collect_i32_values(std::span<const Value> values) {
  std::vector<std::int32_t> out;
  out.reserve(values.size());
  for (const Value& v : values) out.push_back(v.expect_i32());
  return out;
}

std::vector<std::uint32_t> collect_u32_values(std::span<const Value> values) {
  std::vector<std::uint32_t> out;
  out.reserve(values.size());
  for (const Value& v : values) out.push_back(v.expect_u32());
  return out;
}

// The index is checked here and reported as a range error, but the element's type is not: it must
// already be numeric.
Result<double> next_matrix3d_value(Context& cx, std::span<const Value> values, std::size_t index) {
  if (index >= values.size())
    return std::unexpected(
        error_messages::make_error_1125(cx, static_cast<double>(index), static_cast<std::uint32_t>(values.size())));
  return values[index].expect_f64();
}

Result<std::int32_t> next_tab_stop_value(Context& cx, const std::optional<Value>& element) {
  if (!element) return 0;
  const double n = OSTREL_TRY(element->coerce_to_number(cx));
  // Both infinities and NaN map to the smallest int32, so positive infinity does not clamp to the
  // largest.
  if (!std::isfinite(n)) return std::numeric_limits<std::int32_t>::min();
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double r = std::rint(n);
  if (r <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (r >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

}  // namespace kestrune::avm2
