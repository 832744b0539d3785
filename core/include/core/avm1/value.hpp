#pragma once
// avm1::Value: every operand, variable, property value, argument and result of
// the AVM1 machine. The whole layout lives here and is checked below: a tag
// byte and an eight-byte payload, sixteen bytes in all, trivially copyable, so
// values are passed and stored by copy like numbers.
#include <cstdint>
#include <expected>
#include <optional>
#include <type_traits>

#include "common/avm_string.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/movie_clip_reference.hpp"

namespace kestrune::avm1 {

class Activation;
class Error;
enum class BlendMode : std::uint8_t;
template <class T>
using Result = std::expected<T, Error>;

class Value {
public:
  // In this order; the numbers are part of the value's identity in messages.
  enum class Tag : std::uint8_t {
    Undefined = 0,
    Null = 1,
    Bool = 2,
    Number = 3,
    String = 4,
    Object = 5,
    MovieClip = 6
  };

  constexpr Value() : number_(0), tag_(Tag::Undefined) {}
  static Value undefined() { return Value(); }
  static Value null() {
    Value v;
    v.tag_ = Tag::Null;
    return v;
  }
  constexpr Value(bool b) : boolean_(b), tag_(Tag::Bool) {}
  constexpr Value(double n) : number_(n), tag_(Tag::Number) {}
  constexpr Value(int n) : number_(n), tag_(Tag::Number) {}
  Value(AvmString s) : string_(s), tag_(Tag::String) {}
  Value(Object o) : object_(o), tag_(Tag::Object) {}
  Value(MovieClipReference m) : clip_(m), tag_(Tag::MovieClip) {}

  Tag tag() const { return tag_; }
  bool is_undefined() const { return tag_ == Tag::Undefined; }
  bool is_null() const { return tag_ == Tag::Null; }
  bool is_nullish() const { return tag_ <= Tag::Null; }
  bool is_bool() const { return tag_ == Tag::Bool; }
  bool is_number() const { return tag_ == Tag::Number; }
  bool is_string() const { return tag_ == Tag::String; }
  bool is_object() const { return tag_ == Tag::Object; }
  bool is_movie_clip() const { return tag_ == Tag::MovieClip; }

  // The payloads; asking for the payload of another tag is a broken invariant
  // checked by the callers' tag tests, not here (these are on every hot path).
  bool as_bool_unchecked() const { return boolean_; }
  double as_number_unchecked() const { return number_; }
  AvmString as_string_unchecked() const { return string_; }
  Object as_object_unchecked() const { return object_; }
  MovieClipReference as_clip_unchecked() const { return clip_; }

  std::optional<Object> as_object() const {
    if (tag_ == Tag::Object) return object_;
    return std::nullopt;
  }
  std::optional<AvmString> as_string() const {
    if (tag_ == Tag::String) return string_;
    return std::nullopt;
  }

  // ----- conversions (coercion.cpp); they follow the activation's SWF
  // version and may run valueOf / toString, whose errors propagate -----
  Result<double> to_number(Activation& activation) const;
  Result<std::uint32_t> to_u32(Activation& activation) const;
  bool as_bool(std::uint8_t swf_version) const;
  std::optional<BlendMode> as_blend_mode() const;
  Result<AvmString> to_string(Activation& activation) const;
  Result<std::optional<Object>> to_object(Activation& activation) const;
  // to_object, with a new empty object (no prototype) for none.
  Result<Object> coerce_to_object(Activation& activation) const;
  Result<Value> to_primitive_num(Activation& activation) const;
  // The operand conversion of Add2: valueOf (toString for a Date from SWF 6).
  Result<Value> to_primitive(Activation& activation) const;
  AvmString type_of(Activation& activation) const;
  // Equals2 with `*this` pushed first (left) and `right` pushed last.
  Result<Value> abstract_eq(Activation& activation, Value right) const;
  // StrictEquals: no conversion, no script call.
  bool eq(Value other) const;
  // Less2: Bool or Undefined.
  Result<Value> abstract_lt(Activation& activation, Value y) const;
  Result<bool> instance_of(Activation& activation, Value constructor) const;

  // Out of line: the object record is not complete here.
  void trace(gc::Tracer& tracer) const;

  // A copy of `v` read as its two words. A value just stored word by word
  // (as one returned in registers is) and copied whole is read with one
  // wide load, which cannot take its bytes from the two pending stores and
  // waits for them: where a value is handed on right after it was made, as
  // a call's result is, the copy is made this way.
  [[gnu::always_inline]] static Value copied_by_words(const Value& v) {
    std::uint64_t payload;
    std::uint64_t tag_word;
    __builtin_memcpy(&payload, &v, 8);
    __builtin_memcpy(&tag_word, reinterpret_cast<const unsigned char*>(&v) + 8, 8);
    // Kept apart: merged, the two loads would be the one wide load again.
    asm("" : "+r"(payload), "+r"(tag_word));
    Value out;
    __builtin_memcpy(static_cast<void*>(&out), &payload, 8);
    __builtin_memcpy(reinterpret_cast<unsigned char*>(static_cast<void*>(&out)) + 8, &tag_word, 8);
    return out;
  }
  // copied_by_words(v) stored at `to`, without the value made in between
  // (which a call nearby would have the compiler keep in memory).
  [[gnu::always_inline]] static void copy_by_words(const Value& v, Value* to) {
    std::uint64_t payload;
    std::uint64_t tag_word;
    __builtin_memcpy(&payload, &v, 8);
    __builtin_memcpy(&tag_word, reinterpret_cast<const unsigned char*>(&v) + 8, 8);
    asm("" : "+r"(payload), "+r"(tag_word));
    __builtin_memcpy(static_cast<void*>(to), &payload, 8);
    __builtin_memcpy(reinterpret_cast<unsigned char*>(static_cast<void*>(to)) + 8, &tag_word, 8);
  }

private:
  union {
    bool boolean_;
    double number_;
    AvmString string_;
    Object object_;
    MovieClipReference clip_;
  };
  Tag tag_;
};

static_assert(sizeof(AvmString) == 8 && sizeof(Object) == 8 && sizeof(MovieClipReference) == 8,
              "every value payload is one pointer or one double");
static_assert(sizeof(Value) == 16, "a value is a tag and an eight-byte payload");
static_assert(alignof(Value) == 8);
static_assert(std::is_trivially_copyable_v<Value>);
static_assert(std::is_trivially_destructible_v<Value>);
static_assert(static_cast<int>(Value::Tag::MovieClip) == 6, "seven variants, Undefined first");

}  // namespace kestrune::avm1
