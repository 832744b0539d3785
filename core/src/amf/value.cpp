/*
 * Compares value trees by structure and prints them as text for debugging. Both jobs visit the
 * payload variant with a function object, Equal for pairs and Print for one value, and come back
 * through equal or append for each child. Comparison covers ids, element order and the exact bits
 * of doubles; the text leaves some of that out, so equal texts do not prove equal values. A null
 * reference is a hole in either job, distinct from Undefined.
 */
#include <bit>
#include <cstring>

#include "core/amf/value.hpp"
#include "fmt/format.h"
#include "fmt/ranges.h"

namespace kestrune::amf {

namespace {

// Bits are compared, not numbers: a NaN equals a NaN of the same bits, while 0.0 and -0.0 differ.
bool same_double(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Order counts: x then y does not equal y then x, even with the same values.
bool equal_elements(const std::vector<Element>& a, const std::vector<Element>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || !equal(a[i].value, b[i].value)) return false;
  return true;
}
bool equal_values(const std::vector<ValueRef>& a, const std::vector<ValueRef>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!equal(a[i], b[i])) return false;
  return true;
}
bool equal_class(const ClassRef& a, const ClassRef& b) {
  // Two absent classes are equal; one absent and one present are not. Past this line both can be
  // dereferenced.
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// An overload for one type on both sides is preferred to the template at the end, which answers
// false for mixed types, so Integer 1 and Number 1 differ. A new payload type without its own
// overload would fall to the template and compare unequal even to its copy.
struct Equal {
  bool operator()(const Number& a, const Number& b) const { return same_double(a.value, b.value); }
  bool operator()(const Bool& a, const Bool& b) const { return a.value == b.value; }
  bool operator()(const String& a, const String& b) const { return a.value == b.value; }
  bool operator()(const Object& a, const Object& b) const {
    return a.id == b.id && equal_class(a.class_def, b.class_def) && equal_elements(a.elements, b.elements);
  }
  bool operator()(const Null&, const Null&) const { return true; }
  bool operator()(const Undefined&, const Undefined&) const { return true; }
  bool operator()(const EcmaArray& a, const EcmaArray& b) const {
    return a.id == b.id && a.length == b.length && equal_values(a.dense, b.dense) && equal_elements(a.elements, b.elements);
  }
  bool operator()(const StrictArray& a, const StrictArray& b) const {
    return a.id == b.id && equal_values(a.values, b.values);
  }
  // A date without a zone differs from one whose zone is 0.
  bool operator()(const Date& a, const Date& b) const { return same_double(a.millis, b.millis) && a.zone == b.zone; }
  bool operator()(const Unsupported&, const Unsupported&) const { return true; }
  bool operator()(const Xml& a, const Xml& b) const { return a.text == b.text && a.flag == b.flag; }
  bool operator()(const Amf3& a, const Amf3& b) const { return equal(a.value, b.value); }
  bool operator()(const Integer& a, const Integer& b) const { return a.value == b.value; }
  bool operator()(const ByteArray& a, const ByteArray& b) const { return a.bytes == b.bytes; }
  bool operator()(const VectorInt& a, const VectorInt& b) const { return a.fixed == b.fixed && a.values == b.values; }
  bool operator()(const VectorUInt& a, const VectorUInt& b) const { return a.fixed == b.fixed && a.values == b.values; }
  bool operator()(const VectorDouble& a, const VectorDouble& b) const {
    // The vector's own == would call NaN unequal to itself and 0.0 equal to -0.0, so the entries
    // go through same_double.
    if (a.fixed != b.fixed || a.values.size() != b.values.size()) return false;
    for (std::size_t i = 0; i < a.values.size(); ++i)
      if (!same_double(a.values[i], b.values[i])) return false;
    return true;
  }
  bool operator()(const VectorObject& a, const VectorObject& b) const {
    return a.id == b.id && a.fixed == b.fixed && a.type_name == b.type_name && equal_values(a.values, b.values);
  }
  bool operator()(const Dictionary& a, const Dictionary& b) const {
    if (a.id != b.id || a.weak_keys != b.weak_keys || a.pairs.size() != b.pairs.size()) return false;
    // Pairs are matched by position, not looked up by key.
    for (std::size_t i = 0; i < a.pairs.size(); ++i)
      if (!equal(a.pairs[i].first, b.pairs[i].first) || !equal(a.pairs[i].second, b.pairs[i].second)) return false;
    return true;
  }
  bool operator()(const Custom& a, const Custom& b) const {
    return a.id == b.id && a.class_name == b.class_name && equal_elements(a.elements, b.elements);
  }
  bool operator()(const Reference& a, const Reference& b) const { return a.index == b.index; }
  bool operator()(const Amf3ObjectReference& a, const Amf3ObjectReference& b) const { return a.id == b.id; }
  template <class A, class B>
  bool operator()(const A&, const B&) const { return false; }
};

std::string id_text(ObjectId id) { return id == kNoId ? std::string() : fmt::format("#{}", id); }

// Declared ahead because append and Print call each other.
void append(std::string& out, const ValueRef& v);

void append_elements(std::string& out, const std::vector<Element>& elements) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("{:?}: ", elements[i].name);
    append(out, elements[i].value);
  }
}
void append_values(std::string& out, const std::vector<ValueRef>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    append(out, values[i]);
  }
}

// Holds the output by reference, so nested visits add to one string. There is no catch-all
// overload here, so a new payload type does not compile until it can be printed.
struct Print {
  std::string& out;
  void operator()(const Number& v) { out += fmt::format("{}", v.value); }
  void operator()(const Bool& v) { out += v.value ? "true" : "false"; }
  void operator()(const String& v) { out += fmt::format("{:?}", v.value); }
  void operator()(const Object& v) {
    // An object with id 3 and one member prints as Object#3{"x": 1}; without an id the #3 is left
    // out.
    out += fmt::format("Object{}{}{{", id_text(v.id), v.class_def ? fmt::format("<{}>", v.class_def->name) : "");
    append_elements(out, v.elements);
    out += "}";
  }
  void operator()(const Null&) { out += "null"; }
  void operator()(const Undefined&) { out += "undefined"; }
  void operator()(const EcmaArray& v) {
    // The stored length is printed, not the dense count: length 5 with two dense values gives
    // EcmaArray(5)[1, 2; "a": true].
    out += fmt::format("EcmaArray{}({})[", id_text(v.id), v.length);
    append_values(out, v.dense);
    out += "; ";
    append_elements(out, v.elements);
    out += "]";
  }
  void operator()(const StrictArray& v) {
    out += fmt::format("StrictArray{}[", id_text(v.id));
    append_values(out, v.values);
    out += "]";
  }
  void operator()(const Date& v) {
    out += v.zone ? fmt::format("Date({}, {})", v.millis, *v.zone) : fmt::format("Date({})", v.millis);
  }
  void operator()(const Unsupported&) { out += "unsupported"; }
  void operator()(const Xml& v) { out += fmt::format("Xml{}({:?})", v.flag ? "" : "Document", v.text); }
  void operator()(const Amf3& v) {
    out += "Amf3(";
    append(out, v.value);
    out += ")";
  }
  void operator()(const Integer& v) { out += fmt::format("int {}", v.value); }
  // The size alone is printed, so arrays of equal size but different bytes look the same.
  void operator()(const ByteArray& v) { out += fmt::format("ByteArray({} bytes)", v.bytes.size()); }
  void operator()(const VectorInt& v) { out += fmt::format("Vector<int>{}", v.values); }
  void operator()(const VectorUInt& v) { out += fmt::format("Vector<uint>{}", v.values); }
  void operator()(const VectorDouble& v) { out += fmt::format("Vector<Number>{}", v.values); }
  void operator()(const VectorObject& v) {
    out += fmt::format("Vector{}<{}>[", id_text(v.id), v.type_name);
    append_values(out, v.values);
    out += "]";
  }
  void operator()(const Dictionary& v) {
    out += fmt::format("Dictionary{}{{", id_text(v.id));
    for (std::size_t i = 0; i < v.pairs.size(); ++i) {
      if (i > 0) out += ", ";
      append(out, v.pairs[i].first);
      out += ": ";
      append(out, v.pairs[i].second);
    }
    out += "}";
  }
  // The elements are not printed, though Equal compares them.
  void operator()(const Custom& v) { out += fmt::format("Custom{}<{}>", id_text(v.id), v.class_name); }
  void operator()(const Reference& v) { out += fmt::format("ref {}", v.index); }
  void operator()(const Amf3ObjectReference& v) { out += fmt::format("ref #{}", v.id); }
};

void append(std::string& out, const ValueRef& v) {
  // A null reference stops here, before the payload is read.
  if (!v) {
    out += "<hole>";
    return;
  }
  std::visit(Print{out}, v->payload);
}

}  // namespace

bool equal(const Value& a, const Value& b) { return std::visit(Equal{}, a.payload, b.payload); }

bool equal(const ValueRef& a, const ValueRef& b) {
  // Null is settled first, since the next line dereferences both.
  if (!a || !b) return !a && !b;
  // The same node on both sides is equal without a walk through its children.
  return a == b || equal(*a, *b);
}

std::string debug_text(const Value& value) {
  std::string out;
  std::visit(Print{out}, value.payload);
  return out;
}

}  // namespace kestrune::amf
