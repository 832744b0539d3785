#pragma once
// The natives of flash.net: navigateToURL and URLLoader's load.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::net {

Result<Value> navigate_to_url(Context& cx, Value receiver, std::span<const Value> args);

namespace url_loader {
Result<Value> load(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace url_loader

}  // namespace kestrune::avm2::globals::flash::net
