#pragma once
// How the player's steps enter the AVM2 machine: a context over the update
// context, and the domain a movie's code runs in.
#include <memory>
#include <optional>

#include "common/swf_movie.hpp"
#include "core/avm2/context.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::avm2 {

inline Context player_context(UpdateContext& update, std::optional<gc::Gc<Domain>> domain) {
  return Context{update.mc, update.strings, update.avm2, domain, false, false, &update};
}

// The domain of the movie's library: its own once one is recorded, else the
// stage domain (the root movie's).
gc::Gc<Domain> movie_domain(const Avm2& avm2, const std::shared_ptr<const SwfMovie>& movie);

}  // namespace kestrune::avm2
