#include "core/avm2/loader_info_object.hpp"

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"

namespace kestrune::avm2 {

void LoaderInfoObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  std::visit(
      [&](const auto& stream) {
        using T = std::decay_t<decltype(stream)>;
        if constexpr (std::is_same_v<T, LoaderStreamSwf>) {
          stream.root.trace(tracer);
        } else if (stream.root) {
          stream.root->trace(tracer);
        }
      },
      loaded_stream);
  if (loader) tracer.trace(*loader);
  tracer.trace(shared_events);
  tracer.trace(uncaught_error_events);
}

const std::shared_ptr<const SwfMovie>& LoaderInfoObjectData::movie() const {
  return std::visit([](const auto& stream) -> const std::shared_ptr<const SwfMovie>& { return stream.movie; },
                    loaded_stream);
}

std::optional<DisplayObject> LoaderInfoObjectData::root() const {
  if (const auto* swf = std::get_if<LoaderStreamSwf>(&loaded_stream)) return swf->root;
  return std::get<LoaderStreamNotYetLoaded>(loaded_stream).root;
}

std::shared_ptr<const SwfMovie> empty_loader_movie(Context& cx) {
  const std::shared_ptr<const SwfMovie>* root = cx.player ? &cx.player->root_movie() : nullptr;
  const std::uint8_t version = root && *root ? (*root)->version() : cx.avm2.root_swf_version;
  std::optional<std::string> loader_url;
  if (root && *root) loader_url = (*root)->url;
  return std::make_shared<const SwfMovie>(SwfMovie::empty(version, std::move(loader_url)));
}

Result<LoaderInfoObject> LoaderInfoObject::from_movie(Context& cx, std::shared_ptr<const SwfMovie> movie,
                                                      std::optional<avm2::Object> loader,
                                                      std::optional<DisplayObject> root, bool is_root_movie) {
  const Value shared_events = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().event_dispatcher, {}));
  const Value uncaught = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().uncaught_error_events, {}));
  return LoaderInfoObject(ScriptObject::instance_record<LoaderInfoObjectData>(
      cx.mc, cx.avm2.classes().loader_info.ptr, LoaderStreamNotYetLoaded{std::move(movie), root, is_root_movie},
      loader, shared_events.as_object(), uncaught.as_object()));
}

std::optional<LoaderInfoObject> LoaderInfoObject::from_arena_object(std::optional<gc::Gc<gc::Object>> object) {
  if (!object || dynamic_cast<const LoaderInfoObjectData*>(object->get()) == nullptr) return std::nullopt;
  return LoaderInfoObject(object->cast<LoaderInfoObjectData>());
}

std::optional<LoaderInfoObject> LoaderInfoObject::of_clip(DisplayObject object) {
  const auto clip = MovieClip::from(object);
  if (!clip) return std::nullopt;
  return from_arena_object(clip->shared()->loader_info);
}

void LoaderInfoObject::reset_for_load(Context& cx) const {
  auto& data = write(cx.mc);
  data.loaded_stream = LoaderStreamNotYetLoaded{empty_loader_movie(cx), std::nullopt, false};
  data.data_only = false;
  data.init_event_fired = false;
  data.complete_event_fired = false;
  if (!data.loader) base::fatal("LoaderInfo must have been created by Loader");
  const auto display = StageObject::display_object_of(Value(*data.loader));
  if (!display || !is_container(display->kind)) base::fatal("Loader must be a display object container");
  if (!cx.player) return;
  const auto& children = display->get().children;
  if (!children || children->num_children() == 0) return;
  const DisplayObject first = children->render_child_at(0);
  DisplayContext ctx = cx.player->display_context();
  display_object::remove_child(ctx, *display, first);
}

bool LoaderInfoObject::fire_init_and_complete(Context& cx, std::int32_t status, bool redirected) const {
  write(cx.mc).expose_content = true;
  if (!ptr->init_event_fired) {
    write(cx.mc).init_event_fired = true;
    events::dispatch_event(cx, *this, EventObject::bare_default_event(cx, "init"));
  }
  // A listener may have started another load: what follows reads the state
  // it left.
  if (ptr->complete_event_fired) return true;
  const auto* swf = std::get_if<LoaderStreamSwf>(&ptr->loaded_stream);
  if (swf == nullptr) return false;
  const std::shared_ptr<const SwfMovie> movie = swf->movie;
  if (const auto clip = MovieClip::from(swf->root)) {
    if (movie_clip::bytes_loaded(*clip) < movie_clip::total_bytes(*clip)) return false;
  }
  if (!(movie && movie->from_bytes)) {
    if (const auto event = EventObject::http_status_event(cx, status, redirected))
      events::dispatch_event(cx, *this, *event);
  }
  // "httpStatus" listeners may have reset the loader too.
  if (ptr->complete_event_fired || !ptr->loaded() || ptr->movie() != movie) return ptr->complete_event_fired;
  write(cx.mc).complete_event_fired = true;
  events::dispatch_event(cx, *this, EventObject::bare_default_event(cx, "complete"));
  return true;
}

}  // namespace kestrune::avm2
