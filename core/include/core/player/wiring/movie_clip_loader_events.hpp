#pragma once
// What a MovieClipLoader's listeners hear of a load, as the load's steps
// send it: each event is a call of the loader's "broadcastMessage" with the
// event's name, the target clip's script object (undefined when it has
// none) and the event's own arguments, run in the name of the clip whose
// script started the load. A script that replaces broadcastMessage on its
// loader sees every event. The init event waits on the action queue, so it
// comes after the frame's scripts have seen the new content.
#include <cstdint>

#include "core/player/load_manager.hpp"

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::avm1::movie_clip_loader_events {

using Broadcaster = LoadManager::Avm1Broadcaster;

// The text onLoadError gives for a load whose data never arrived or could
// not be used.
inline constexpr std::string_view kLoadNeverCompleted = "LoadNeverCompleted";

// onLoadStart (target), once the fetch has begun.
void load_start(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target);
// onLoadProgress (target, bytes loaded, bytes total), for each report.
void load_progress(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target, std::uint64_t loaded,
                   std::uint64_t total);
// onLoadComplete (target, HTTP status), once the content is installed.
void load_complete(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target,
                   std::uint16_t http_status);
// onLoadInit (target), queued for the end of the frame.
void queue_load_init(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target);
// onLoadError (target, "LoadNeverCompleted").
void load_error(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target);

}  // namespace kestrune::avm1::movie_clip_loader_events
