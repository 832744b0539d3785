#pragma once
// LoaderInfoObject: the AS3 flash.display::LoaderInfo of a movie, of the
// root movie (made when the player installs it), of the stage, and of each
// flash.display::Loader (made with the loader, reset on every load, loadBytes
// and unload). It holds what it knows of the loaded movie (its stream), the
// owning loader, the two event objects it hands out, the content type and
// the flags that let "init" and "complete" fire once per load.
#include <memory>
#include <optional>
#include <variant>

#include "common/content_type.hpp"
#include "common/swf_movie.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/display_object/base.hpp"

namespace kestrune::avm2 {

// Not yet loaded: a movie (an empty one while a loader waits), perhaps the
// placeholder or root clip; `is_root_movie` marks the stage's own.
struct LoaderStreamNotYetLoaded {
  std::shared_ptr<const SwfMovie> movie;
  std::optional<DisplayObject> root{};
  bool is_root_movie = false;
};
// Loaded: the movie and the display object made for it.
struct LoaderStreamSwf {
  std::shared_ptr<const SwfMovie> movie;
  DisplayObject root;
};
using LoaderStream = std::variant<LoaderStreamNotYetLoaded, LoaderStreamSwf>;

class LoaderInfoObjectData final : public ObjectBase {
public:
  LoaderInfoObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                       LoaderStream stream, std::optional<avm2::Object> loader, avm2::Object shared_events,
                       avm2::Object uncaught_error_events)
      : ObjectBase(cls, vtable, proto),
        loaded_stream(std::move(stream)),
        loader(loader),
        shared_events(shared_events),
        uncaught_error_events(uncaught_error_events) {}
  void trace(gc::Tracer& tracer) const override;

  LoaderStream loaded_stream;
  std::optional<avm2::Object> loader;  // the owning flash.display::Loader; none for the root's and the stage's
  bool init_event_fired = false;
  bool complete_event_fired = false;
  avm2::Object shared_events;
  avm2::Object uncaught_error_events;
  ContentType content_type = ContentType::Unknown;
  bool expose_content = false;
  // The load kept bytes of no known type as a data-only movie without root.
  bool data_only = false;

  const std::shared_ptr<const SwfMovie>& movie() const;
  // The Swf root, or the not-yet-loaded stream's root when there is one.
  std::optional<DisplayObject> root() const;
  bool loaded() const { return std::holds_alternative<LoaderStreamSwf>(loaded_stream); }
};

class LoaderInfoObject : public TypedObject<ObjectKind::LoaderInfoObject, LoaderInfoObjectData, LoaderInfoObject> {
public:
  using TypedObject::TypedObject;

  // A LoaderInfo not yet loaded with `movie` (and `root`, if given), owned
  // by `loader`, with a new EventDispatcher and UncaughtErrorEvents; their
  // construction's error is returned. No script constructor runs.
  static Result<LoaderInfoObject> from_movie(Context& cx, std::shared_ptr<const SwfMovie> movie,
                                             std::optional<avm2::Object> loader, std::optional<DisplayObject> root,
                                             bool is_root_movie);

  // The record a clip's shared data holds as an arena object.
  static std::optional<LoaderInfoObject> from_arena_object(std::optional<gc::Gc<gc::Object>> object);
  // The LoaderInfo recorded for a root clip (none for other objects).
  static std::optional<LoaderInfoObject> of_clip(DisplayObject object);

  LoaderInfoObjectData& write(gc::Mutation& mc) const { return gc::Gc<LoaderInfoObjectData>::write(mc, ptr); }
  void set_loader_stream(gc::Mutation& mc, LoaderStream stream) const { write(mc).loaded_stream = std::move(stream); }

  // Before a Loader's load, loadBytes or unload: an empty movie of the root
  // movie's version (its loader URL the root movie's url), flags cleared
  // (exposed content stays), the old content removed from the loader.
  void reset_for_load(Context& cx) const;

  // Fires what is due of "init", "httpStatus" and "complete": whether
  // "complete" has been fired, now or before.
  bool fire_init_and_complete(Context& cx, std::int32_t status, bool redirected) const;
};

// An empty movie of the root movie's version whose loader URL is the root
// movie's url: what a Loader holds while it has no content.
std::shared_ptr<const SwfMovie> empty_loader_movie(Context& cx);

}  // namespace kestrune::avm2
