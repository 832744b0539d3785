// The conversions and comparisons of values, by SWF version.
#include "core/avm1/coercion.hpp"

#include <cmath>
#include <limits>

#include "core/avm1/activation.hpp"
#include "core/avm1/number.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {
// Turns a value into a number, boolean, string, object or blend mode, and compares two values,
// following the rules of the SWF version the running code has. Objects are converted by calling
// their valueOf or toString, so many of these functions can run script and hand its error back
// through Result. The comparisons build on the conversions: loose equality and less-than first
// reduce objects through valueOf, then compare what is left by tag. Display objects and clip
// values get their own branches, since they mostly stand for a path or for NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Undefined and null count as 0 up to version 6 and as NaN from 7 on; to_number and lt_number
// share this, so arithmetic and ordering agree.
double nullish_number(std::uint8_t v) { return v < 7 ? 0 : kNaN; }
double object_number(std::uint8_t v) { return v >= 5 ? kNaN : 0; }

// The Special reason makes callee_identifier count a bytecode valueOf against its own nesting
// limit of 65 and leave the function count alone.
Result<Value> call_value_of(Activation& activation, Object object) {
  return object.call_method(activation, activation.common().str_valueOf(), {}, ExecutionReason::Special);
}
}  // namespace

bool is_display_object(Object object) { return is_display_kind(object.native_kind()); }

// Truncates toward zero, then wraps modulo 2^32: -1 gives 4294967295, 4294967297.5 gives 1 and
// -0.5 gives 0.
std::uint32_t f64_to_wrapping_u32(double n) {
  // Counts and indices are in range: truncation is the whole conversion.
  if (n >= 0 && n < 4294967296.0) return static_cast<std::uint32_t>(n);
  // NaN fails both range tests above and arrives here with the infinities; casting any of them to
  // an integer would be undefined behaviour.
  if (!std::isfinite(n)) return 0;
  const double t = std::trunc(n);
  double r = std::fmod(t, 4294967296.0);
  // fmod keeps the sign of its first operand, so a negative remainder is moved up into range
  // before the cast.
  if (r < 0) r += 4294967296.0;
  return static_cast<std::uint32_t>(r);
}

bool string_eq(AvmString a, AvmString b) {
  if (AvmString::ptr_eq(a, b)) return true;
  // Two interned strings at different addresses must differ in text, so the characters need
  // comparing only when at least one is not interned.
  if (a.is_interned() && b.is_interned()) return false;
  return a.as_wstr() == b.as_wstr();
}

// Display objects and clip values come back unchanged, and valueOf may itself return an object, so
// callers must still expect one in the result.
Result<Value> Value::to_primitive_num(Activation& activation) const {
  if (is_object() && !is_display_object(object_)) return call_value_of(activation, object_);
  return *this;
}

Result<Value> Value::to_primitive(Activation& activation) const {
  if (tag_ == Tag::Object) {
    // A Date turns into its text rather than its number here, but only from version 6 on.
    const bool date_text = object_.native_is(NativeKind::Date) && activation.swf_version() >= 6;
    const AvmString method = date_text ? activation.common().str_toString() : activation.common().str_valueOf();
    const Value result = OSTREL_TRY(object_.call_method(activation, method, {}, ExecutionReason::Special));
    // A method that yields another object has not produced a primitive, so the original value is
    // returned and the caller sees an object.
    if (result.is_object() || result.is_movie_clip()) return *this;
    return result;
  }
  if (tag_ == Tag::MovieClip) {
    auto resolved = OSTREL_TRY(to_object(activation));
    const Object object = resolved ? *resolved : Object::bare(activation.mc());
    const Value result = OSTREL_TRY(call_value_of(activation, object));
    if (!result.is_undefined()) return *this;
    return Value(OSTREL_TRY(to_string(activation)));
  }
  return *this;
}

Result<double> Value::to_number(Activation& activation) const {
  const std::uint8_t v = activation.swf_version();
  switch (tag_) {
    case Tag::Undefined:
    case Tag::Null: return nullish_number(v);
    case Tag::Bool: return boolean_ ? 1.0 : 0.0;
    case Tag::Number: return number_;
    case Tag::String: return string_to_f64(string_.as_wstr(), v);
    case Tag::Object:
    case Tag::MovieClip: break;
  }
  Object object = object_;
  if (tag_ == Tag::MovieClip) {
    auto resolved = OSTREL_TRY(to_object(activation));
    object = resolved ? *resolved : Object::bare(activation.mc());
  }
  // Tested before valueOf, so converting a display object to a number runs no script on it.
  if (is_display_object(object)) return object_number(v);
  const Value primitive = OSTREL_TRY(call_value_of(activation, object));
  switch (primitive.tag_) {
    case Tag::Object: return object_number(v);
    case Tag::MovieClip: return kNaN;
    // Only tags other than Object and MovieClip get here, so this recursion goes one level deep
    // and calls no further valueOf.
    default: return primitive.to_number(activation);
  }
}

Result<std::uint32_t> Value::to_u32(Activation& activation) const {
  return f64_to_wrapping_u32(OSTREL_TRY(to_number(activation)));
}

// A failed conversion gives an empty optional and its error is dropped; NaN is returned only as
// the ordinary result of a successful one.
std::optional<double> coerce_to_f64_or_nan(Activation& activation, Value value) {
  auto n = value.to_number(activation);
  if (!n) return std::nullopt;
  return *n;
}

// Runs no script: an object is true whatever its valueOf would say.
bool Value::as_bool(std::uint8_t swf_version) const {
  switch (tag_) {
    case Tag::Undefined:
    case Tag::Null: return false;
    case Tag::Bool: return boolean_;
    case Tag::Number: return number_ != 0 && !std::isnan(number_);
    case Tag::String: {
      // From version 7 any non-empty text is true; before that the text is read as a number. So
      // "0" is true in 7 and false in 6.
      if (swf_version >= 7) return !string_.is_empty();
      const double n = string_to_f64(string_.as_wstr(), swf_version);
      return n != 0 && !std::isnan(n);
    }
    case Tag::Object:
    case Tag::MovieClip: return true;
  }
  return false;
}

std::optional<BlendMode> Value::as_blend_mode() const {
  // Indexed by numeric code. Codes 0 and 1 both mean Normal, so from code 1 on each entry sits one
  // place after its name's position in kNames.
  static constexpr BlendMode kByCode[] = {
      BlendMode::Normal,  BlendMode::Normal, BlendMode::Layer,      BlendMode::Multiply, BlendMode::Screen,
      BlendMode::Lighten, BlendMode::Darken, BlendMode::Difference, BlendMode::Add,      BlendMode::Subtract,
      BlendMode::Invert,  BlendMode::Alpha,  BlendMode::Erase,      BlendMode::Overlay,  BlendMode::HardLight};
  // A name's index is cast straight to BlendMode, so this list must keep the order of the
  // enumerators.
  static constexpr std::string_view kNames[] = {"normal", "layer",      "multiply", "screen",   "lighten",
                                                "darken", "difference", "add",      "subtract", "invert",
                                                "alpha",  "erase",      "overlay",  "hardlight"};
  switch (tag_) {
    case Tag::Undefined:
    case Tag::Null: return BlendMode::Normal;
    case Tag::Number: {
      // Only the low byte counts: 258 becomes 2, which is Layer, while -1 becomes 255, which is
      // past the table and gives nothing. NaN becomes 0, hence Normal.
      const std::uint32_t code = f64_to_wrapping_u32(number_) % 256;
      if (code < std::size(kByCode)) return kByCode[code];
      return std::nullopt;
    }
    case Tag::String: {
      const auto utf8 = string_.as_wstr().to_utf8_lossy();
      const std::string_view text = utf8.view();
      for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (text == kNames[i]) return static_cast<BlendMode>(i);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

Result<AvmString> Value::to_string(Activation& activation) const {
  const CommonStrings& common = activation.common();
  const std::uint8_t v = activation.swf_version();
  switch (tag_) {
    case Tag::Undefined: return v >= 7 ? common.str_undefined() : common.empty_string();
    case Tag::Null: return common.str_null();
    case Tag::Bool:
      if (v >= 5) return boolean_ ? common.str_true() : common.str_false();
      return common.ascii_char(boolean_ ? '1' : '0');
    case Tag::Number: return number_to_string(activation.strings(), number_);
    case Tag::String: return string_;
    case Tag::MovieClip: return clip_.to_path_string(activation);
    case Tag::Object: break;
  }
  const NativeObject& native = object_.native();
  // A boxed string gives its text directly, without calling a toString that script may have
  // replaced.
  if (auto* s = native.get<native::String>()) return s->value;
  if (auto display = native.display_object()) return activation.context().display.path(activation.mc(), *display);
  const Value text = OSTREL_TRY(object_.call_method(activation, common.str_toString(), {}, ExecutionReason::Special));
  if (text.is_string()) return text.string_;
  // A toString result that is not a string is not converted further; the fixed type text replaces
  // it.
  return is_callable(object_) ? common.str_bracket_type_Function() : common.str_bracket_type_Object();
}

// An empty optional means there is no object to be had (undefined, null, a clip that no longer
// resolves, or boxing that failed), while an error comes only from script or the calls made here.
Result<std::optional<Object>> Value::to_object(Activation& activation) const {
  const CommonStrings& common = activation.common();
  AvmString class_name = common.str_String();
  switch (tag_) {
    case Tag::Object: return object_;
    case Tag::MovieClip: {
      auto resolved = clip_.resolve(activation);
      if (!resolved) return std::nullopt;
      return resolved->object;
    }
    case Tag::Undefined:
    case Tag::Null: return std::nullopt;
    case Tag::Bool: class_name = common.str_Boolean(); break;
    case Tag::Number: class_name = common.str_Number(); break;
    case Tag::String: break;
  }
  const Object global = activation.environment().global();
  // Boxing goes through whatever the global object holds under the class name at this moment, so
  // script that replaces Number also changes how numbers are boxed. With the constructor from
  // build_globals, 5 becomes an object carrying native::Number{5}.
  auto constructor = OSTREL_TRY(global.lookup(activation, class_name, false));
  if (!constructor || !constructor->is_object() || !is_callable(constructor->object_)) return std::nullopt;
  const Value arg[] = {*this};
  const Value boxed = OSTREL_TRY(Executable::construct(activation, constructor->object_, arg));
  if (!boxed.is_object()) return std::nullopt;
  return boxed.object_;
}

// For callers that need some object in every case: where to_object finds none, each call makes a
// new bare one.
Result<Object> Value::coerce_to_object(Activation& activation) const {
  if (tag_ == Tag::Object) return object_;
  auto object = OSTREL_TRY(to_object(activation));
  if (object) return *object;
  return Object::bare(activation.mc());
}

AvmString Value::type_of(Activation& activation) const {
  const CommonStrings& common = activation.common();
  switch (tag_) {
    case Tag::Undefined: return common.str_undefined();
    case Tag::Null: return common.str_null();
    case Tag::Bool: return common.str_boolean();
    case Tag::Number: return common.str_number();
    case Tag::String: return common.str_string();
    // A display object held under the Object tag is reported here as an object; only a clip value
    // gives the movieclip name.
    case Tag::Object: return is_callable(object_) ? common.str_function() : common.str_object();
    case Tag::MovieClip: return common.str_movieclip();
  }
  return common.str_undefined();
}

namespace {

// The valueOf conversion of an object inside ==: nothing means the whole
// comparison is false.
Result<std::optional<Value>> eq_primitive(Activation& activation, Object object) {
  if (is_display_object(object)) return std::nullopt;
  const Value primitive = OSTREL_TRY(call_value_of(activation, object));
  // Passing an object on would make loose_eq call valueOf again, without end for a valueOf that
  // returns its own object.
  if (primitive.is_object() || primitive.is_movie_clip()) return std::nullopt;
  return primitive;
}

// Declared ahead because eq_via_value_of and loose_eq call each other.
Result<bool> loose_eq(Activation& activation, Value left, Value right);

// The callers never pass an Object as `other`, and the primitive is none either, so the comparison
// that follows needs no more valueOf calls.
Result<bool> eq_via_value_of(Activation& activation, Object object, Value other) {
  auto primitive = OSTREL_TRY(eq_primitive(activation, object));
  if (!primitive) return false;
  return loose_eq(activation, other, *primitive);
}

double bool_number(Value v) { return v.as_bool_unchecked() ? 1.0 : 0.0; }

Result<bool> loose_eq(Activation& activation, Value left, Value right) {
  using Tag = Value::Tag;
  const std::uint8_t v = activation.swf_version();
  if (v <= 5) {
    // The right side is converted before the left, an order script can observe when both valueOf
    // methods have side effects.
    right = OSTREL_TRY(right.to_primitive_num(activation));
    left = OSTREL_TRY(left.to_primitive_num(activation));
  }
  const Tag l = left.tag();
  switch (right.tag()) {
    case Tag::Undefined:
    case Tag::Null:
      if (left.is_nullish()) return true;
      if (l == Tag::Object) return eq_via_value_of(activation, left.as_object_unchecked(), right);
      return false;
    case Tag::Bool:
      if (l == Tag::Bool) return left.as_bool_unchecked() == right.as_bool_unchecked();
      // A boolean is compared as 1 or 0: "1" == true becomes "1" == 1, which the number case below
      // settles by reading the string as a number.
      return loose_eq(activation, left, Value(bool_number(right)));
    case Tag::Number: {
      const double r = right.as_number_unchecked();
      switch (l) {
        case Tag::Bool: return loose_eq(activation, right, Value(bool_number(left)));
        case Tag::Number: {
          const double a = left.as_number_unchecked();
          // NaN equals NaN here, unlike in C++. The string branch below uses the plain test, so a
          // string never equals NaN.
          return a == r || (std::isnan(a) && std::isnan(r));
        }
        case Tag::String: return string_to_f64(left.as_string_unchecked().as_wstr(), v) == r;
        case Tag::Object: return eq_via_value_of(activation, left.as_object_unchecked(), right);
        default: return false;
      }
    }
    case Tag::String:
      switch (l) {
        case Tag::Bool: return loose_eq(activation, right, Value(bool_number(left)));
        case Tag::Number: return string_to_f64(right.as_string_unchecked().as_wstr(), v) == left.as_number_unchecked();
        case Tag::String: return string_eq(left.as_string_unchecked(), right.as_string_unchecked());
        case Tag::Object: return eq_via_value_of(activation, left.as_object_unchecked(), right);
        default: return false;
      }
    case Tag::Object:
      if (l == Tag::Bool) return loose_eq(activation, right, Value(bool_number(left)));
      // Two objects are equal only if they are the same one. Up to version 5 the valueOf step
      // above has already replaced those that gave a primitive.
      if (l == Tag::Object) return left.as_object_unchecked() == right.as_object_unchecked();
      return eq_via_value_of(activation, right.as_object_unchecked(), left);
    case Tag::MovieClip:
      switch (l) {
        case Tag::Bool: return false;
        case Tag::Object: return eq_via_value_of(activation, left.as_object_unchecked(), right);
        case Tag::MovieClip:
          // Clips are matched by path, so two separate references to the same path are equal.
          return left.as_clip_unchecked().to_path_string(activation).as_wstr() ==
                 right.as_clip_unchecked().to_path_string(activation).as_wstr();
        default: return false;
      }
  }
  return false;
}

// The number side of <: Undefined means "not comparable".
double lt_number(Value value, std::uint8_t v) {
  // NaN is the mark for "not comparable"; abstract_lt turns it into undefined.
  switch (value.tag()) {
    case Value::Tag::Undefined:
    case Value::Tag::Null: return nullish_number(v);
    case Value::Tag::Bool: return bool_number(value);
    case Value::Tag::Number: return value.as_number_unchecked();
    case Value::Tag::String: return string_to_f64(value.as_string_unchecked().as_wstr(), v);
    // Only display objects get this far, as abstract_lt answers false for other objects
    // beforehand.
    case Value::Tag::Object: return v < 5 ? 0 : kNaN;
    case Value::Tag::MovieClip: return kNaN;
  }
  return kNaN;
}

}  // namespace

Result<Value> Value::abstract_eq(Activation& activation, Value right) const {
  return Value(OSTREL_TRY(loose_eq(activation, *this, right)));
}

// Compares without conversion and without running script: different tags are never equal, so
// undefined and null differ here although loose_eq matches them.
bool Value::eq(Value other) const {
  if (tag_ != other.tag_) return false;
  switch (tag_) {
    case Tag::Undefined:
    case Tag::Null: return true;
    case Tag::Bool: return boolean_ == other.boolean_;
    case Tag::Number: return number_ == other.number_ || (std::isnan(number_) && std::isnan(other.number_));
    case Tag::String: return string_eq(string_, other.string_);
    case Tag::Object: return object_ == other.object_;
    case Tag::MovieClip: return clip_.path().full_path.as_wstr() == other.clip_.path().full_path.as_wstr();
  }
  return false;
}

Result<Value> Value::abstract_lt(Activation& activation, Value y) const {
  const Value px = OSTREL_TRY(to_primitive_num(activation));
  // Returns before the right operand is converted, so its valueOf does not run in this case.
  if (px.is_object() && !is_display_object(px.object_)) return Value(false);
  const Value py = OSTREL_TRY(y.to_primitive_num(activation));
  if (py.is_object() && !is_display_object(py.object_)) return Value(false);
  // Two strings compare as text, so "10" is less than "9"; if either side is a number, both are
  // compared as numbers and 10 < "9" is false.
  if (px.is_string() && py.is_string()) return Value(px.string_.as_wstr().cmp(py.string_.as_wstr()) < 0);
  const double a = lt_number(px, activation.swf_version());
  const double b = lt_number(py, activation.swf_version());
  // The result has three outcomes: undefined < 1 is undefined in version 7, but true in version 6,
  // where undefined counts as 0.
  if (std::isnan(a) || std::isnan(b)) return Value();
  return Value(a < b);
}

Result<bool> Value::instance_of(Activation& activation, Value constructor) const {
  if (!is_object() && !is_movie_clip()) return false;
  auto constructor_object = OSTREL_TRY(constructor.to_object(activation));
  if (!constructor_object) return false;
  Value prototype;
  {
    // The borrow must end with this block, because the to_object call below can run script while
    // boxing a primitive.
    auto data = constructor_object->cell().borrow();
    // Reads the stored value among the constructor's own properties, without searching its
    // prototype chain. If there is none, `prototype` stays undefined and the answer is false.
    if (const Property* p = data->properties.get(activation.common().str_prototype(), activation.is_case_sensitive()))
      prototype = p->value;
  }
  auto prototype_object = OSTREL_TRY(prototype.to_object(activation));
  if (!prototype_object) return false;
  // For a clip value this is only a placeholder until the resolved clip's object replaces it.
  Object object = object_;
  if (is_movie_clip()) {
    auto resolved = clip_.resolve(activation);
    if (!resolved) return false;
    object = resolved->object;
  }
  return object.is_instance_of(activation, *prototype_object);
}

}  // namespace kestrune::avm1
