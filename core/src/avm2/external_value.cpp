// AS3 values to the external interface's value tree and back.
#include "core/avm2/external_value.hpp"

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/tobject.hpp"

namespace kestrune::external {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::external";

// Declared ahead because the conversion is recursive: arrays and plain objects convert their
// elements through it.
avm2::Result<Value> convert(const avm2::Value& value, avm2::Context& cx, int depth);

// A hole becomes null so that later elements keep their index: [1, , 3] gives 1, null, 3. An
// element that is present but undefined stays undefined. A failed element ends the whole
// conversion.
avm2::Result<Value> from_array(avm2::ArrayObject array, avm2::Context& cx, int depth) {
  Value out{.kind = Value::Kind::List};
  // Converting an element runs no script code, so the borrow may stay.
  auto storage = array->storage().borrow();
  for (std::uint64_t i = 0; i < storage->length(); ++i) {
    const std::optional<avm2::Value> element = storage->get(i);
    out.list.push_back(element ? OSTREL_TRY(convert(*element, cx, depth + 1)) : Value::null());
  }
  return out;
}

avm2::Result<Value> from_plain_object(avm2::Object object, avm2::Context& cx, int depth) {
  Value out{.kind = Value::Kind::Object};
  // Index 0 both starts the enumeration and marks its end, so the first real index is above 0.
  for (std::uint32_t i = OSTREL_TRY(avm2::tobject::get_next_enumerant(cx, object, 0)); i != 0;
       i = OSTREL_TRY(avm2::tobject::get_next_enumerant(cx, object, i))) {
    const avm2::Value name = OSTREL_TRY(avm2::tobject::get_enumerant_name(cx, object, i));
    const AvmString key = OSTREL_TRY(name.coerce_to_string(cx));
    const avm2::Value element = OSTREL_TRY(avm2::tobject::get_enumerant_value(cx, object, i));
    // If two names give the same text, the later value replaces the earlier one.
    out.object.insert_or_assign(key.display(), OSTREL_TRY(convert(element, cx, depth + 1)));
  }
  return out;
}

avm2::Result<Value> convert(const avm2::Value& value, avm2::Context& cx, int depth) {
  // Bounds the native recursion. An object that contains itself goes one level deeper on each pass
  // and ends here with an error instead of exhausting the stack.
  if (depth > Value::kMaxDepth)
    return std::unexpected(avm2::error::make_error(cx, avm2::ErrorId::StackOverflow, avm2::ErrorClassRole::Error));
  if (value.is_undefined()) return Value{};
  if (value.is_null()) return Value::null();
  if (value.is_bool()) return Value{.kind = Value::Kind::Bool, .boolean = value.as_bool()};
  // Ints and Numbers both become a double, so the difference between them is lost on the way out.
  if (value.is_numeric()) return Value{.kind = Value::Kind::Number, .number = value.expect_f64()};
  if (value.is_string()) return Value{.kind = Value::Kind::String, .string = value.as_string().display()};
  // Reached once the primitive kinds have been ruled out. Arrays are then tested before plain
  // objects, so that they become lists and not objects keyed by index.
  const avm2::Object object = value.as_object();
  if (auto array = avm2::ArrayObject::from(object)) return from_array(*array, cx, depth);
  if (object.kind() == avm2::ObjectKind::ScriptObject) return from_plain_object(object, cx, depth);
  base::log::warn(kLogTarget, "from_avm2 needs to be implemented for Avm2Value::Object");
  return Value::null();
}

// The way back has no error result: what lies deeper than the limit is replaced by null and the
// rest of the tree is kept.
avm2::Value to_avm2(const Value& value, avm2::Context& cx, int depth) {
  if (depth > Value::kMaxDepth) return avm2::Value::null();
  switch (value.kind) {
    case Value::Kind::Undefined: return avm2::Value();
    case Value::Kind::Null: return avm2::Value::null();
    case Value::Kind::Bool: return avm2::Value(value.boolean);
    case Value::Kind::Number: return avm2::Value(value.number);
    case Value::Kind::String: return avm2::Value(AvmString::new_utf8(cx.mc, value.string));
    case Value::Kind::Object: {
      const avm2::Object object = avm2::ScriptObject::new_object(cx);
      // The entries become dynamic properties of a fresh plain object, each converted one level
      // deeper.
      for (const auto& [key, element] : value.object)
        avm2::ScriptObject::set_dynamic_property(cx.mc, object, AvmString::new_utf8(cx.mc, key),
                                                 to_avm2(element, cx, depth + 1));
      return avm2::Value(object);
    }
    case Value::Kind::List: {
      // The elements are converted first and then moved into the array's storage as a whole.
      std::vector<avm2::Value> elements;
      elements.reserve(value.list.size());
      for (const Value& element : value.list) elements.push_back(to_avm2(element, cx, depth + 1));
      return avm2::Value(avm2::Object(avm2::ArrayObject::from_storage(cx, avm2::ArrayStorage(std::move(elements)))));
    }
  }
  // Only a kind outside the enumeration gets here; it reads as undefined.
  return avm2::Value();
}

}  // namespace

// Both directions count nesting from 0 at the outermost value.
avm2::Result<Value> Value::from_avm2(const avm2::Value& value, avm2::Context& cx) { return convert(value, cx, 0); }

avm2::Value Value::into_avm2(avm2::Context& cx) const { return to_avm2(*this, cx, 0); }

}  // namespace kestrune::external
