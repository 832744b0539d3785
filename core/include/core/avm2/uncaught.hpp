#pragma once
// Reporting a script error that nothing caught: logged with what the engine
// was doing ("Error running AVM2 frame script: ..."), counted, and traced
// when the player shows script errors. The engine then goes on.
#include <string_view>

#include "core/avm2/error.hpp"

namespace kestrune::avm2 {

void uncaught_error(Context& cx, const Error& error, std::string_view context_text);

}  // namespace kestrune::avm2
