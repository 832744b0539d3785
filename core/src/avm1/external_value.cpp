// The host's value tree to and from AVM1 values.
#include "core/runtime/external_value.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::external {

namespace {

struct FromAvm1 {
  avm1::Activation& activation;
  // One count for the whole tree, not for each branch, so wide and deep values draw on the same
  // allowance.
  std::size_t budget = Value::kMaxValues;

  base::Result<Value, avm1::Error> convert(const avm1::Value& value, int depth) {
    // Together the two limits end the walk through objects that refer to themselves; whatever lies
    // past them becomes null, not an error.
    if (budget == 0 || depth > Value::kMaxDepth) return Value::null();
    --budget;
    if (value.is_undefined()) return Value{};
    if (value.is_null()) return Value::null();
    if (value.is_bool()) return Value{.kind = Value::Kind::Bool, .boolean = value.as_bool_unchecked()};
    if (value.is_number()) return Value{.kind = Value::Kind::Number, .number = value.as_number_unchecked()};
    if (value.is_string())
      return Value{.kind = Value::Kind::String, .string = value.as_string_unchecked().as_wstr().to_utf8_lossy().into_string()};
    const std::optional<avm1::Object> object = value.as_object();
    // Functions are objects too, so they are sorted out here before their members could be listed.
    if (!object || object->native().function()) return Value::null();
    if (object->native_is(avm1::NativeKind::Array)) {
      Value list{.kind = Value::Kind::List};
      const std::int32_t length = OSTREL_TRY(avm1::length(activation, *object));
      // The budget is tested on each turn, so a huge length ends the loop early and the list comes
      // out shorter than the array.
      for (std::int32_t i = 0; i < length && budget > 0; ++i)
        list.list.push_back(OSTREL_TRY(convert(avm1::get_element(activation, *object, i), depth + 1)));
      return list;
    }
    Value members{.kind = Value::Kind::Object};
    const auto pairs = avm1::enumerable_stored_pairs(object->cell().borrow()->properties);
    for (const auto& [name, member] : pairs) {
      if (budget == 0) break;
      // Names that become equal once converted to UTF-8 share one entry, and the later value wins.
      members.object.insert_or_assign(name.as_wstr().to_utf8_lossy().into_string(), OSTREL_TRY(convert(member, depth + 1)));
    }
    return members;
  }
};

// An empty string counts as blank, since the search finds nothing in it.
bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

avm1::Value into(const Value& value, avm1::Activation& activation, int depth) {
  gc::Mutation& mc = activation.mc();
  // This direction limits depth alone; the number of values is not counted.
  if (depth > Value::kMaxDepth) return avm1::Value::null();
  switch (value.kind) {
    case Value::Kind::Undefined: return avm1::Value();
    case Value::Kind::Null: return avm1::Value::null();
    case Value::Kind::Bool: return avm1::Value(value.boolean);
    case Value::Kind::Number: return avm1::Value(value.number);
    case Value::Kind::String:
      // Below SWF 9 an empty or whitespace-only string reaches script as the text "null".
      if (activation.swf_version() < 9 && blank(value.string)) return avm1::Value(AvmString::new_static(mc, "null"));
      return avm1::Value(AvmString::new_utf8(mc, value.string));
    case Value::Kind::Object: {
      const avm1::Object object =
          avm1::Object::make(activation.strings(), avm1::Value(activation.prototypes().object));
      for (const auto& [key, member] : value.object) {
        // A setter the script put on Object.prototype may throw; the
        // member is then left out.
        (void)object.set(activation, AvmString::new_utf8(mc, key), into(member, activation, depth + 1));
      }
      return avm1::Value(object);
    }
    case Value::Kind::List: {
      std::vector<avm1::Value> items;
      items.reserve(value.list.size());
      for (const Value& item : value.list) items.push_back(into(item, activation, depth + 1));
      return avm1::Value(avm1::array_object::from_values(activation.strings(), activation.prototypes().array, items));
    }
  }
  return avm1::Value();
}

}  // namespace

base::Result<Value, avm1::Error> Value::from_avm1(const avm1::Value& value, avm1::Activation& activation) {
  // Each call starts with a full budget at depth 0. Reading an array's length can fail, and that
  // error reaches the caller instead of a partial tree.
  return FromAvm1{activation}.convert(value, 0);
}

avm1::Value Value::into_avm1(avm1::Activation& activation) const { return into(*this, activation, 0); }

}  // namespace kestrune::external
