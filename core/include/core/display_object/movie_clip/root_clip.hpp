#pragma once
// Root clips (a clip that shows a whole movie), switching a clip to another
// movie, and the byte counts that load progress reports read from a clip.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune::movie_clip {

// Makes the LoaderInfo of an AVM2 root clip, already set to a complete SWF
// whose loaded stream is this movie with `root` as its content; none when its
// construction failed.
using LoaderInfoFactory = std::function<std::optional<gc::Gc<gc::Object>>(MovieClip root)>;

// A definition of the whole movie: every tag, the header's frame count.
gc::Gc<MovieClipShared> whole_movie_shared(gc::Mutation& mc, const std::shared_ptr<const SwfMovie>& movie);

// The root clip of the player's root movie: playing, a root, placed by the
// timeline. An AVM2 movie gets its LoaderInfo from `make_loader_info`; a
// failure there is a broken invariant ("Failed to construct LoaderInfoObject").
MovieClip new_root_with_loader_info(gc::Mutation& mc, const std::shared_ptr<const SwfMovie>& movie,
                                    const LoaderInfoFactory& make_loader_info);

// Switches the clip to `movie` (none: an empty movie of the clip's version),
// emptying its children and starting its timeline again, playing. Name,
// depth, matrix, script objects and handlers stay. A clip that carries a
// LoaderInfo is never switched ("Called replace_movie on a clip with LoaderInfo set").
void replace_movie(gc::Mutation& mc, MovieClip clip, std::shared_ptr<const SwfMovie> movie, bool is_root,
                   std::optional<gc::Gc<gc::Object>> loader_info);
// An empty movie of the parent clip's version and URL, or of the clip's own
// version without a clip parent.
void replace_with_empty_movie(gc::Mutation& mc, MovieClip clip);

// The movie of a clip that is unloaded or not yet loaded: no data, "file:///".
std::shared_ptr<const SwfMovie> empty_movie(std::uint8_t version, std::optional<std::string> loader_url);

std::uint32_t bytes_loaded(MovieClip clip);
// What bytes_loaded reaches once everything is in: the declared length for
// a root clip, else the length of its tag data.
std::uint32_t total_bytes(MovieClip clip);
std::uint32_t compressed_total_bytes(MovieClip clip);
std::uint32_t compressed_loaded_bytes(MovieClip clip);

}  // namespace kestrune::movie_clip
