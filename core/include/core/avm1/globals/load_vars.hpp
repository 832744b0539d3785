#pragma once
// LoadVars: an ordinary object whose enumerable properties are variables,
// loaded from and sent as URL-encoded form text. Also the start of a text
// load shared with XML, and the byte-count natives both classes share.
#include <span>

#include "core/avm1/globals/declaration.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune::avm1::globals::load_vars {

std::span<const Declaration> prototype_declarations();

// Marks the target as loading (_bytesLoaded 0, _bytesTotal undefined,
// loaded false; stored where the name resolves, defined otherwise), then
// hands the request to the player, whose completion calls the target's
// onHTTPStatus and onData.
Result<void> start_load(Activation& activation, Object target, Request request);

// this._bytesLoaded and this._bytesTotal.
Result<Value> get_bytes_loaded(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> get_bytes_total(Activation& activation, Object this_object, std::span<const Value> args);

}  // namespace kestrune::avm1::globals::load_vars
