#pragma once
// The AS3 side of a movie load into a flash.display::Loader: the events on
// the load's LoaderInfo, the domain the loaded movie's code runs in, and the
// loaded content placed in the loader.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "common/content_type.hpp"
#include "core/avm2/loader_info_object.hpp"
#include "core/player/load_manager.hpp"

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::movie_loader::avm2_side {

const Avm2LoadRequester* requester_of(const Loader& record);
avm2::LoaderInfoObject loader_info_of(UpdateContext& context, const Avm2LoadRequester& requester);

void open(UpdateContext& context, avm2::LoaderInfoObject info);
void progress(UpdateContext& context, avm2::LoaderInfoObject info, std::uint64_t loaded, std::uint64_t total);
// "httpStatus", then "ioError" with `message` and id 0.
void failure(UpdateContext& context, avm2::LoaderInfoObject info, std::string_view message, std::uint16_t status,
             bool redirected);

// The loaded movie's domain: the LoaderContext's application domain when it
// names one, else a new child of the requester's default domain. The movie
// is recorded with it and with its load depth.
void enter_movie(UpdateContext& context, const Avm2LoadRequester& requester,
                 const std::shared_ptr<const SwfMovie>& movie);

// The content becomes the loader's child at render index 0 (AVM1 content
// also at depth -61,440), and the LoaderInfo shows it.
void place(UpdateContext& context, avm2::LoaderInfoObject info, DisplayObject content);

// Fires what is due of "init" and "complete" on the LoaderInfo of a root
// clip: whether "complete" has been dispatched; none for other objects.
std::optional<bool> fire_init_and_complete(UpdateContext& context, DisplayObject clip);

// A second copy of the data for the LoaderInfo of a loadBytes load: the
// root's version and url as loader URL.
std::shared_ptr<const SwfMovie> stand_in_movie(UpdateContext& context, std::size_t length);

}  // namespace kestrune::movie_loader::avm2_side
