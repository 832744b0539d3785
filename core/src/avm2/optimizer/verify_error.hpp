/*
 * Turns an error id and an optional braced list of message arguments into an Error, viewing the
 * list as a span without copying it.
 */
#pragma once
// The VerifyErrors the analysis raises.
#include <initializer_list>
#include <span>

#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::optimizer {

[[gnu::cold]] inline Error verify_error(Context& cx, ErrorId id,
                                        std::initializer_list<error_messages::ErrorArg> args = {}) {
  return error::make_error_with(cx, id, std::span<const error_messages::ErrorArg>(args.begin(), args.size()));
}

}  // namespace kestrune::avm2::optimizer
