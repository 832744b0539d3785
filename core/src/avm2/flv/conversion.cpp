/*
 * Turns values parsed from FLV data into AVM2 values. flv_value_to_avm2 picks the conversion by
 * the kind of value; objects and ECMA arrays go on to flv_object_to_avm2, which calls back for
 * each property, so nested data is converted depth first. Neither function reports an error: what
 * cannot be represented becomes undefined.
 */
#include "core/avm2/flv/conversion.hpp"

#include <string_view>

#include "base/overloaded.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/system_classes.hpp"

namespace kestrune::avm2::flv {

namespace {

// The length is passed along with the pointer, so the bytes need no terminator. Used for string
// values and property names alike.
AvmString text_of(Context& cx, ::flv::Bytes bytes) {
  return AvmString::new_utf8(cx.mc, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// An ECMA array becomes a plain object with named properties; only a strict array becomes an
// Array.
Value flv_value_to_avm2(const ::flv::Value& value, Context& cx) {
  // The reader bounds nesting (::flv::kMaxValueDepth), and so this recursion.
  return std::visit(base::Overloaded{
                        [](const ::flv::Number& n) { return Value(n.value); },
                        [](const ::flv::Boolean& b) { return Value(b.value); },
                        [&](const ::flv::String& s) { return Value(text_of(cx, s.bytes)); },
                        [&](const ::flv::LongString& s) { return Value(text_of(cx, s.bytes)); },
                        [&](const ::flv::Object& o) { return Value(flv_object_to_avm2(o.entries, cx)); },
                        [&](const ::flv::EcmaArray& a) { return Value(flv_object_to_avm2(a.entries, cx)); },
                        [&](const ::flv::StrictArray& a) {
                          // Elements are pushed in stream order, so their indices match the
                          // stream's, and the array is made once the storage is complete.
                          ArrayObjectData::Storage storage;
                          for (const ::flv::Value& element : a.values) storage.push(flv_value_to_avm2(element, cx));
                          return Value(Object(ArrayObject::from_storage(cx, std::move(storage))));
                        },
                        [&](const ::flv::Date& d) {
                          // The local offset the stream names is not used.
                          const Value args[] = {Value(d.unix_time)};
                          // Runs the Date constructor with the time as its single argument. If
                          // that fails, the error is dropped and the value is undefined.
                          auto made = ClassObject::construct(cx, cx.avm2.classes().date, args);
                          return made ? *made : Value();
                        },
                        [](const ::flv::Null&) { return Value::null(); },
                        // Undefined, and the movie-clip paths and references no
                        // AVM2 value stands for.
                        [](const auto&) { return Value(); },
                    },
                    value.data);
}

// Properties are set in stream order, so of two entries with the same name the later one wins.
Object flv_object_to_avm2(std::span<const ::flv::Variable> variables, Context& cx) {
  const Object object = ScriptObject::new_object(cx);
  for (const ::flv::Variable& variable : variables) {
    const Value v = flv_value_to_avm2(variable.value, cx);
    // A plain object takes every dynamic property.
    (void)Value(object).set_property(cx.public_name(text_of(cx, variable.name)), v, cx);
  }
  return object;
}

}  // namespace kestrune::avm2::flv
