#pragma once
// A script's flash.net::URLRequest turned into the navigator's request: the
// one conversion every AS3 load and navigation makes.
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune::avm2 {

// The URL, method, headers and data of `request` (a URLRequest). Reading its
// fields may run script (a toString): its error ends the conversion and is
// returned, as is #2007 for a null url.
Result<Request> request_from_url_request(Context& cx, Object request);

}  // namespace kestrune::avm2
