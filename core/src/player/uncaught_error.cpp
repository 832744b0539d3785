/*
 * Logs an uncaught AVM2 error with its context text and, when trace_uncaught_errors is set, first
 * traces the description with carriage returns turned into newlines.
 */
#include "core/player/uncaught_error.hpp"

#include <algorithm>
#include <string>

#include "base/log.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

void avm2_uncaught_error(UpdateContext& context, std::string_view description, std::string_view context_text) {
  if (context.trace_uncaught_errors) {
    std::string traced(description);
    std::replace(traced.begin(), traced.end(), '\r', '\n');
    context.log.avm_trace(traced);
  }
  base::log::error("kestrune_core::avm2", "{}: {}", context_text, description);
}

}  // namespace kestrune
