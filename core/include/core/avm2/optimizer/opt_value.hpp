#pragma once
// The abstract value of one register, operand-stack or scope-stack place:
// the class every value there belongs to, a few facts about it, and how two
// paths' facts combine where they meet.
#include <cstdint>

namespace kestrune::avm2 {

class Class;
struct Context;

namespace optimizer {

// A value the analysis knows exactly.
enum class KnownValue : std::uint8_t { None, True, False, Null, This };

// The classes the analysis knows by role; a role the machine has not set up
// (a stand-in library) stays null and is never matched.
struct KnownClasses {
  const Class* object = nullptr;
  const Class* int_ = nullptr;
  const Class* uint = nullptr;
  const Class* number = nullptr;
  const Class* boolean = nullptr;
  const Class* string = nullptr;
  const Class* array = nullptr;
  const Class* function = nullptr;
  const Class* namespace_ = nullptr;
  const Class* void_ = nullptr;
  const Class* xml = nullptr;
  const Class* xml_list = nullptr;

  static KnownClasses of(Context& cx);
  bool is_numeric(const Class* c) const { return c && (c == int_ || c == uint || c == number); }
  // int, uint, Number or Boolean: values that are never null.
  bool is_primitive(const Class* c) const { return is_numeric(c) || (c && c == boolean); }
  bool is_xml(const Class* c) const { return c && (c == xml || c == xml_list); }
};

// A class whose values may be null: Object, String, a script's globals and
// every class without a built-in type.
bool is_reference_class(const Class* c);

struct OptValue {
  const Class* cls = nullptr;
  KnownValue known = KnownValue::None;
  bool is_int = false;
  bool is_uint = false;
  bool not_null = false;

  static OptValue of(const Class* c, bool not_null = false) {
    OptValue v;
    v.cls = c;
    v.not_null = not_null;
    return v;
  }
  static OptValue null() {
    OptValue v;
    v.known = KnownValue::Null;
    return v;
  }
  bool is_null() const { return known == KnownValue::Null; }
  bool operator==(const OptValue&) const = default;

  // Converts to true at run time: not null, of a known class without a
  // built-in type or of a script's globals.
  bool certainly_true() const;
  // Not null, or of a class whose values never are.
  bool never_null(const KnownClasses& k) const { return not_null || k.is_primitive(cls); }
  // The value may be stored where class `c` is expected without coercion.
  bool is_subtype_of(const Class* c, const KnownClasses& k) const;

  static OptValue merge(const OptValue& a, const OptValue& b, const KnownClasses& k);
};

}  // namespace optimizer
}  // namespace kestrune::avm2
