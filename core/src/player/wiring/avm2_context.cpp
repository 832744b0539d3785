/*
 * Finds the domain a movie's code runs in, matching movies by shared ownership; unlisted movies
 * get the stage's domain, whose absence is fatal.
 */
#include "core/player/wiring/avm2_context.hpp"

#include "base/fatal.hpp"

namespace kestrune::avm2 {

gc::Gc<Domain> movie_domain(const Avm2& avm2, const std::shared_ptr<const SwfMovie>& movie) {
  for (const MovieDomain& entry : avm2.movie_links.domains)
    if (!entry.movie.owner_before(movie) && !movie.owner_before(entry.movie)) return entry.domain;
  if (!avm2.stage_domain) base::fatal("AVM2 movie without a domain");
  return *avm2.stage_domain;
}

}  // namespace kestrune::avm2
