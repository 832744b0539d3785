#pragma once
// Array objects: plain script objects with the Array payload whose elements
// are properties named by the decimal index and whose "length" is a plain
// property. The builders below make every list the engine hands a script.
#include <array>
#include <cstdint>
#include <span>

#include "core/avm1/error.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

namespace array_object {
// "__proto__" = the prototype, then no elements, then "length" = 0.
Object empty(StringContext& sc, Object array_prototype);
// "__proto__", the elements "0", "1", … in order, then "length".
Object from_values(StringContext& sc, Object array_prototype, std::span<const Value> values);
// Deletes the elements at and past the new length (DONT_DELETE ones stay),
// then stores the length; the deletion touches only elements that exist, so
// shrinking a huge length costs what the array holds.
Result<void> set_length(Activation& activation, Object object, std::int32_t length);
}  // namespace array_object

// Deletes the existing elements with index in [from, to), ascending (the
// DONT_DELETE ones stay). It walks what the object holds, not the range, so a
// huge old length costs nothing.
void delete_elements(Activation& activation, Object array, std::int32_t from, std::int32_t to);
// The decimal name of an element index (the interned one for small indices).
AvmString element_name(StringContext& sc, std::int32_t index);
// The length conversion: to_number, NaN and infinities 0, the low 32 bits of
// the truncation read as signed.
Result<std::int32_t> length_of_value(Activation& activation, Value value);
// An object's own stored "length" (no getter, no prototype), converted.
Result<std::int32_t> length(Activation& activation, Object object);
// The own stored element, undefined when absent.
Value get_element(Activation& activation, Object object, std::int32_t index);
bool has_element(Activation& activation, Object object, std::int32_t index);
// Grows an array's length to cover the index, then stores the element.
Result<void> set_element(Activation& activation, Object object, std::int32_t index, Value value);
// The colour-matrix reading: up to 20 numbers from a list-like object.
Result<void> read_number_array(Activation& activation, std::optional<Value> value, std::array<float, 20>& dest);

}  // namespace kestrune::avm1
