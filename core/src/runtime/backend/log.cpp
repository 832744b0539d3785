/*
 * Passes the movie's traces and warnings to the base log, both at info level under separate
 * targets.
 */
#include "core/runtime/backend/log.hpp"

#include "base/log.hpp"

namespace kestrune {

void DefaultLogBackend::avm_trace(std::string_view text) { base::log::info("avm_trace", "{}", text); }
void DefaultLogBackend::avm_warning(std::string_view text) { base::log::info("avm_warning", "{}", text); }

}  // namespace kestrune
