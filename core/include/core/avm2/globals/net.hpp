#pragma once
// The natives of flash.net: navigateToURL, the class aliases, ObjectEncoding's
// stubs and URLLoader's load.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::net {

Result<Value> navigate_to_url(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> register_class_alias(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_class_by_alias(Context& cx, Value receiver, std::span<const Value> args);

namespace object_encoding {
Result<Value> get_dynamic_property_writer(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_dynamic_property_writer(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace object_encoding

namespace url_loader {
Result<Value> load(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace url_loader

}  // namespace kestrune::avm2::globals::flash::net
