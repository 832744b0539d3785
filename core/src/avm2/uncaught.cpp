#include "core/avm2/uncaught.hpp"

#include <string>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/player/uncaught_error.hpp"

namespace kestrune::avm2 {

void uncaught_error(Context& cx, const Error& error, std::string_view context_text) {
  ++cx.avm2.uncaught_error_count;
  const std::string description = error.fmt(cx);
  if (cx.update) {
    avm2_uncaught_error(*cx.update, description, context_text);
  } else {
    base::log::error("kestrune_core::avm2", "{}: {}", context_text, description);
  }
}

}  // namespace kestrune::avm2
