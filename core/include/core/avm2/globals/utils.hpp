#pragma once
// The natives of flash.utils::Dictionary and flash.utils::Proxy.
#include <span>

#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::utils {

namespace dictionary {
inline constexpr Allocator allocate = &DictionaryObject::allocator;
// `new Dictionary(true)`: object keys no longer keep their objects alive.
Result<Value> _make_weak_keyed(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace dictionary

namespace proxy {
inline constexpr Allocator allocate = &ProxyObject::allocator;
}  // namespace proxy

}  // namespace kestrune::avm2::globals::flash::utils
