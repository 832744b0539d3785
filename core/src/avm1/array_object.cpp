/*
 * Gives script arrays their special behaviour on top of ordinary named properties: elements are
 * stored under decimal names and the length is a property of its own. Setting an element past the
 * end first raises the length through set_length, and lowering the length deletes the elements it
 * cuts off. Reads of length and elements look at the object's own stored values only. Lengths are
 * signed 32-bit and may be negative, so callers must allow for that.
 */
#include "core/avm1/array_object.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/avm1/activation.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {

Object make_array(StringContext& sc, Object array_prototype, std::span<const Value> values) {
  const Object array = Object::make(sc, Value(array_prototype), NativeObject(native::Array{}));
  for (std::size_t i = 0; i < values.size(); ++i)
    array.define_value(sc.mc, element_name(sc, static_cast<std::int32_t>(i)), values[i], Attribute::None);
  // The length is kept out of enumeration and cannot be deleted, unlike the elements, so listing
  // the keys gives the elements alone.
  array.define_value(sc.mc, sc.common().str_length(), Value(static_cast<double>(values.size())),
                     Attribute::DONT_ENUM | Attribute::DONT_DELETE);
  return array;
}

// The index a property name stands for, when it is the canonical decimal
// form of one ("0", "17", "-1"; not "01" or "+1").
std::optional<std::int32_t> index_of_name(wstr::WStr name) {
  const std::size_t len = name.len();
  // Eleven characters is the longest a 32-bit index can be, as in "-2147483648". This also keeps
  // the copy within the buffer.
  if (len == 0 || len > 11) return std::nullopt;
  char buffer[12];
  for (std::size_t i = 0; i < len; ++i) {
    const std::uint16_t u = name.unit(i);
    if (u > 0x7F) return std::nullopt;
    buffer[i] = static_cast<char>(u);
  }
  std::int32_t index = 0;
  const auto [end, ec] = std::from_chars(buffer, buffer + len, index);
  if (ec != std::errc() || end != buffer + len) return std::nullopt;
  // Printing the number again and comparing rejects other spellings: "01" parses to 1 and "-0" to
  // 0, but neither matches its printed form.
  if (std::to_string(index) != std::string_view(buffer, len)) return std::nullopt;
  return index;
}

// Looks at the object's own properties, not its prototype chain, and returns the value slot
// without calling a getter.
std::optional<Value> own_stored(Activation& activation, Object object, AvmString name) {
  auto data = object.cell().borrow();
  if (const Property* p = data->properties.get(name.as_wstr(), activation.is_case_sensitive())) return p->value;
  return std::nullopt;
}

}  // namespace

// Deletes the elements in the range from up to but not including to. It goes through the
// properties that exist, not the indices, so shrinking a nearly empty array with a huge length
// stays cheap. Names are gathered first, since the borrow must end before delete_property changes
// the map.
void delete_elements(Activation& activation, Object array, std::int32_t from, std::int32_t to) {
  if (from >= to) return;
  std::vector<std::pair<std::int32_t, AvmString>> doomed;
  {
    auto data = array.cell().borrow();
    for (const auto& entry : data->properties.entries()) {
      const auto index = index_of_name(entry.key.as_wstr());
      if (index && *index >= from && *index < to) doomed.emplace_back(*index, entry.key);
    }
  }
  std::sort(doomed.begin(), doomed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [index, name] : doomed) array.delete_property(activation, name);
}

AvmString element_name(StringContext& sc, std::int32_t index) {
  if (index >= 0 && static_cast<std::uint32_t>(index) < AvmStringInterner::kIndexNames)
    return sc.interner.index_name(sc.mc, static_cast<std::uint32_t>(index));
  return AvmString::new_utf8(sc.mc, std::to_string(index));
}

namespace array_object {

Object empty(StringContext& sc, Object array_prototype) { return make_array(sc, array_prototype, {}); }

Object from_values(StringContext& sc, Object array_prototype, std::span<const Value> values) {
  return make_array(sc, array_prototype, values);
}

Result<void> set_length(Activation& activation, Object object, std::int32_t new_length) {
  if (object.is_super()) return {};
  if (object.native_is(NativeKind::Array)) {
    const auto stored = own_stored(activation, object, activation.common().str_length());
    // Elements are cut only when the stored length is a number. Going from 5 to 3 deletes 3 and 4;
    // a negative new length deletes from 0 up, yet is stored as given.
    if (stored && stored->is_number()) {
      const std::int32_t old_length = OSTREL_TRY(length_of_value(activation, *stored));
      const std::int32_t from = std::max(new_length, 0);
      delete_elements(activation, object, from, old_length);
    }
  }
  object.set_local_value(activation, activation.common().str_length(), Value(static_cast<double>(new_length)));
  return {};
}

}  // namespace array_object

Result<std::int32_t> length_of_value(Activation& activation, Value value) {
  const double n = OSTREL_TRY(value.to_number(activation));
  // The number wraps to 32 bits and is then read as signed, so a length of 4294967295 comes out as
  // -1.
  return static_cast<std::int32_t>(f64_to_wrapping_u32(n));
}

Result<std::int32_t> length(Activation& activation, Object object) {
  if (object.is_super()) return 0;
  const auto stored = own_stored(activation, object, activation.common().str_length());
  return length_of_value(activation, stored.value_or(Value()));
}

Value get_element(Activation& activation, Object object, std::int32_t index) {
  if (object.is_super()) return Value();
  return own_stored(activation, object, element_name(activation.strings(), index)).value_or(Value());
}

bool has_element(Activation& activation, Object object, std::int32_t index) {
  return object.followed().has_own_property(activation, element_name(activation.strings(), index));
}

Result<void> set_element(Activation& activation, Object object, std::int32_t index, Value value) {
  if (object.is_super()) return {};
  if (object.native_is(NativeKind::Array)) {
    const std::int32_t current = OSTREL_TRY(length(activation, object));
    // Setting index 7 in an array of length 3 makes the length 8 before the element is stored. A
    // negative index on an array whose length is 0 or more changes no length and is kept as a
    // property such as "-1".
    if (index >= current) {
      // index + 1 wraps like the length itself for the largest index.
      const auto grown = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
      OSTREL_TRY(array_object::set_length(activation, object, grown));
    }
  }
  object.set_local_value(activation, element_name(activation.strings(), index), value);
  return {};
}

Result<void> read_number_array(Activation& activation, std::optional<Value> value, std::array<float, 20>& dest) {
  // Null, undefined or no value leaves dest as it was. Any other value that is not an object fills
  // it with NaN.
  if (!value || value->is_nullish()) return {};
  std::array<float, 20> table;
  table.fill(std::numeric_limits<float>::quiet_NaN());
  if (auto object = value->as_object()) {
    for (std::int32_t i = 0; i < 20; ++i) {
      // The length is read anew on each pass, because converting an element may run script that
      // changes the array. Slots past the end stay NaN.
      const std::int32_t len = OSTREL_TRY(length(activation, *object));
      if (i >= len) continue;
      const double n = OSTREL_TRY(get_element(activation, *object, i).to_number(activation));
      table[static_cast<std::size_t>(i)] = static_cast<float>(n);
    }
  }
  // Copied only at the end, so a conversion that fails midway leaves dest untouched.
  dest = table;
  return {};
}

}  // namespace kestrune::avm1
