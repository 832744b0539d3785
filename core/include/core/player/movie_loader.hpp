#pragma once
// The steps of a movie load, each run by the load's task in one update
// context on the record its handle names: the start (the target's old movie
// unloaded, a placeholder while the data travels), the data step (the bytes
// become a movie or an image in the target), the preload steps, the
// completion, the failure, and the replacement of the root movie. Each tells
// the requester's MovieClipLoader as it goes. A stale handle answers
// Cancelled and changes nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "common/swf_movie.hpp"
#include "core/loader/error.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/load_manager.hpp"
#include "core/runtime/work_limit.hpp"

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::movie_loader {

using Step = base::Result<void, loader::Error>;

// At most this many ASN.1 envelopes are taken off loaded data.
inline constexpr int kMaxEnvelopes = 4;

// The stage's child at depth 0.
bool is_root(UpdateContext& context, DisplayObject object);

// Unloads the target's movie and shows a placeholder in it, then tells the
// requester that the load began. `replacing_root` is set when the target is
// the root clip, whose variables survive the load.
Step start(UpdateContext& context, LoaderHandle handle, const std::string& url,
           const base::Result<std::string, std::string>& resolved, bool& replacing_root);

// Turns the arrived bytes into the target's content: a movie (preloaded a
// first budget's worth), an image shown at depth 1, or for anything else the
// error movie and a completion.
Step data(UpdateContext& context, LoaderHandle handle, std::span<const std::uint8_t> bytes, const std::string& url,
          std::uint16_t status, bool redirected);

// One preload step of the record's clip, with its progress report, and the
// completion once the whole movie is read: whether it finished.
base::Result<bool, loader::Error> preload(UpdateContext& context, LoaderHandle handle, const WorkLimit& limit);

// The content is in place: the clip is set up as a new movie's root and the
// requester hears onLoadComplete. The record is Succeeded.
Step complete(UpdateContext& context, LoaderHandle handle, std::optional<DisplayObject> content);

// The load failed: the target shows the error movie and the requester hears
// onLoadError. The record is Failed.
// AS3 loads hear "httpStatus" with the status, then "ioError" with `message`.
Step error(UpdateContext& context, LoaderHandle handle, const std::string& url,
           std::string_view message = "Movie loader error", std::uint16_t status = 0, bool redirected = false);

// Installs `movie` as the root movie in place of the old one, keeping the
// old root's variables, then reports two progress steps and the completion.
Step replace_root(UpdateContext& context, LoaderHandle handle, std::shared_ptr<const SwfMovie> movie,
                  std::size_t length);

// The stand-in while the data travels: the error movie of `url` when the URL
// did not resolve, else an empty movie of the clip's version at the response
// URL (the root keeps its default name).
void install_placeholder_movie(UpdateContext& context, MovieClip clip, const std::string& url,
                               const std::optional<std::string>& response_url);

// Loader.loadBytes: the record's clip gets an empty movie, then the bytes
// are shown in it as loaded from "{url}/[[DYNAMIC]]/1". A stale handle
// drops them.
Step load_movie_from_bytes(UpdateContext& context, LoaderHandle handle, const std::string& loader_url,
                           std::span<const std::uint8_t> bytes);

// Fires what is due of "init" and "complete" on the LoaderInfo of a root
// clip: whether "complete" has been dispatched; none for other objects.
std::optional<bool> fire_init_and_complete(UpdateContext& context, DisplayObject clip);

// The AVM1 unloadMovie of a clip or a level: its movie unloaded and an empty
// one in its place; for a clip whose load is still on its way, later.
void unload_movie(UpdateContext& context, DisplayObject clip);

}  // namespace kestrune::movie_loader
