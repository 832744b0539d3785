#pragma once
// How the player's steps enter the AVM2 machine: a context over the update
// context, lent the update context's services. Making one is the gate that
// loads a deferred built-in library.
#include <optional>

#include "common/swf_movie.hpp"
#include "core/avm2/context.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_library.hpp"

namespace kestrune::avm2 {

inline Context player_context(UpdateContext& update, std::optional<gc::Gc<Domain>> domain) {
  if (update.avm2.library_deferred) [[unlikely]]
    load_deferred_library(update);
  return Context{update.mc, update.strings, update.avm2, domain, false, false, &update.avm2_services};
}

}  // namespace kestrune::avm2
