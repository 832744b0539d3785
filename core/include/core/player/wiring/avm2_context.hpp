#pragma once
// How the player's steps enter the AVM2 machine: a context over the update
// context, lent the update context's services.
#include <optional>

#include "common/swf_movie.hpp"
#include "core/avm2/context.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::avm2 {

inline Context player_context(UpdateContext& update, std::optional<gc::Gc<Domain>> domain) {
  return Context{update.mc, update.strings, update.avm2, domain, false, false, &update.avm2_services};
}

}  // namespace kestrune::avm2
