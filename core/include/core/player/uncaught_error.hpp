#pragma once
// Where AS3 errors end that no script can catch any more (a timer callback,
// an event listener, a frame script run by the engine). Logged with a context
// text; when the player traces uncaught errors, also written to the movie's
// trace output.
#include <string_view>

namespace kestrune {

struct UpdateContext;

// `description` is the error's description text (its string form and stack).
void avm2_uncaught_error(UpdateContext& context, std::string_view description, std::string_view context_text);

}  // namespace kestrune
