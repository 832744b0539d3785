#pragma once
// The operations every object kind answers. Each is one switch on the kind
// tag, generated from the kind table: a kind runs the shared default (on its
// ObjectBase) or its own answer. The _local operations are the second half of
// a property access, after the vtable has not declared the name.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2::tobject {

bool has_own_property(Context& cx, Object o, const Multiname& name);
Result<bool> has_property(Context& cx, Object o, const Multiname& name);
Result<bool> has_own_property_string(Context& cx, Object o, AvmString name);
Result<Value> get_property_local(Context& cx, Object o, const Multiname& name);
Result<void> set_property_local(Context& cx, Object o, const Multiname& name, Value value);
Result<Value> call_property_local(Context& cx, Object o, const Multiname& name, std::span<const Value> args);
Result<bool> delete_property_local(Context& cx, Object o, const Multiname& name);
std::optional<Value> get_index_property(Context& cx, Object o, std::size_t index);
std::optional<Result<void>> set_index_property(Context& cx, Object o, std::size_t index, Value value);
Result<std::uint32_t> get_next_enumerant(Context& cx, Object o, std::uint32_t last);
Result<Value> get_enumerant_name(Context& cx, Object o, std::uint32_t index);
Result<Value> get_enumerant_value(Context& cx, Object o, std::uint32_t index);
bool property_is_enumerable(Context& cx, Object o, AvmString name);
void set_local_property_is_enumerable(Context& cx, Object o, AvmString name, bool enumerable);
AvmString to_string(Context& cx, Object o);
Result<Object> apply_type(Context& cx, Object o, std::span<const Value> params);
std::optional<Object> xml_descendants(Context& cx, Object o, const Multiname& name);

}  // namespace kestrune::avm2::tobject
