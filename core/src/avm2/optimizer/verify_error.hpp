#pragma once
// The VerifyErrors the analysis raises.
#include <initializer_list>
#include <span>

#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::optimizer {

[[gnu::cold]] inline Error verify_error(Context& cx, std::uint32_t id,
                                        std::initializer_list<error_messages::ErrorArg> args = {}) {
  if (args.size() == 0) return error::make_error(cx, id, ErrorClassRole::VerifyError);
  return error::make_error_with(cx, id, ErrorClassRole::VerifyError,
                                std::span<const error_messages::ErrorArg>(args.begin(), args.size()));
}

}  // namespace kestrune::avm2::optimizer
