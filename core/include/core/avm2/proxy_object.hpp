#pragma once
// flash.utils::Proxy and its subclasses: property and enumeration operations
// are handed to the object's flash_proxy methods, found by their dispatch ids
// in its own vtable, so a subclass's override runs and otherwise Proxy's own.
#include <cstdint>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

// A QName object holding a name (the argument the proxy methods get).
QNameObject qname_object_from_name(Context& cx, const Multiname& name);

namespace proxy {

Result<Value> get_property(Context& cx, Object proxy, const Multiname& name);
Result<void> set_property(Context& cx, Object proxy, const Multiname& name, Value value);
Result<Value> call_property(Context& cx, Object proxy, const Multiname& name, std::span<const Value> args);
// The name's local name ("*" when it has none), given as a String.
Result<bool> has_property(Context& cx, Object proxy, const Multiname& name);
Result<bool> has_property_string(Context& cx, Object proxy, AvmString name);
Result<bool> delete_property(Context& cx, Object proxy, const Multiname& name);
Result<std::uint32_t> next_name_index(Context& cx, Object proxy, std::uint32_t index);
Result<Value> next_name(Context& cx, Object proxy, std::uint32_t index);
Result<Value> next_value(Context& cx, Object proxy, std::uint32_t index);

}  // namespace proxy

}  // namespace kestrune::avm2
