/*
 * Carries a load requested from AS3 through its script-visible stages: events on the LoaderInfo,
 * the choice of an application domain, and the placing of the content in its loader. The loader's
 * record holds the requester, whose rooted handles are turned back into objects through
 * `dynamic_roots` when needed. The event functions share one script context and one dispatch
 * helper, so they differ only in the events they build. A movie's domain is recorded in
 * `movie_links.domains`, the list that ties movies to domains.
 */
#include "movie_loader_avm2.hpp"

#include "as3_builtins/slots.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/display_hooks.hpp"

namespace kestrune::movie_loader::avm2_side {

namespace {

namespace context_slots = as3_builtins::slots::flash::system::loader_context;

// AVM1 content sits this deep in an AS3 loader.
constexpr std::int32_t kAvm1ContentDepth = -0xF000;

// Events and domain work run in the stage's domain, not in that of the movie being loaded.
avm2::Context script_context(UpdateContext& context) {
  return avm2::player_context(context, context.avm2.stage_domain);
}

// An event that could not be built is dropped silently, and the load goes on.
void send(avm2::Context& cx, avm2::LoaderInfoObject info, std::optional<avm2::EventObject> event) {
  if (event) avm2::events::dispatch_event(cx, info, *event);
}

}  // namespace

// Null when the record's `vm_data` holds another kind of requester, so callers must test the
// result.
const Avm2LoadRequester* requester_of(const Loader& record) { return std::get_if<Avm2LoadRequester>(&record.vm_data); }

avm2::LoaderInfoObject loader_info_of(UpdateContext& context, const Avm2LoadRequester& requester) {
  const auto info = avm2::LoaderInfoObject::from_arena_object(context.dynamic_roots.fetch(context.mc, requester.loader_info));
  if (!info) base::fatal("An AS3 load without its LoaderInfo");
  return *info;
}

void open(UpdateContext& context, avm2::LoaderInfoObject info) {
  avm2::Context cx = script_context(context);
  send(cx, info, avm2::EventObject::bare_default_event(cx, "open"));
}

void progress(UpdateContext& context, avm2::LoaderInfoObject info, std::uint64_t loaded, std::uint64_t total) {
  avm2::Context cx = script_context(context);
  send(cx, info, avm2::EventObject::progress_event(cx, "progress", static_cast<double>(loaded),
                                                   static_cast<double>(total)));
}

// Script hears the HTTP status first and the I/O error second; both go out whatever the status is.
void failure(UpdateContext& context, avm2::LoaderInfoObject info, std::string_view message, std::uint16_t status,
             bool redirected) {
  avm2::Context cx = script_context(context);
  send(cx, info, avm2::EventObject::http_status_event(cx, status, redirected));
  send(cx, info, avm2::EventObject::io_error_event(cx, AvmString::new_utf8(cx.mc, message), 0));
}

void enter_movie(UpdateContext& context, const Avm2LoadRequester& requester,
                 const std::shared_ptr<const SwfMovie>& movie) {
  avm2::Context cx = script_context(context);
  std::optional<gc::Gc<avm2::Domain>> domain;
  // A domain named by the load's context wins. If the slot holds no domain object, `domain` stays
  // empty and the fallback below applies.
  if (requester.context) {
    const auto object = context.dynamic_roots.fetch(context.mc, *requester.context).cast<avm2::ObjectBase>();
    const avm2::Value named = object->get_slot(context_slots::application_domain);
    if (const auto given = avm2::DomainObject::from(named)) domain = (*given)->domain();
  }
  if (!domain) {
    // The requester's default domain replaces the stage domain as parent when there is one.
    gc::Gc<avm2::Domain> parent = *context.avm2.stage_domain;
    if (requester.default_domain)
      parent = context.dynamic_roots.fetch(context.mc, *requester.default_domain).cast<avm2::Domain>();
    domain = avm2::Domain::movie_domain(cx, parent);
  }
  // Movies loaded and let go since leave the list.
  std::erase_if(context.avm2.movie_links.domains, [](const avm2::MovieDomain& entry) { return entry.movie.expired(); });
  // The entry does not keep the movie alive, as the `expired()` test above relies on; `nesting` is
  // copied from the requester.
  context.avm2.movie_links.domains.push_back(avm2::MovieDomain{movie, *domain, requester.nesting});
}

// The loader must exist and be a container, otherwise the player stops with a fatal error.
void place(UpdateContext& context, avm2::LoaderInfoObject info, DisplayObject content) {
  const auto loader = info->loader ? avm2::StageObject::display_object_of(avm2::Value(*info->loader)) : std::nullopt;
  if (!loader || !is_container(loader->kind)) base::fatal("Loader should be Some");
  info.write(context.mc).expose_content = true;
  DisplayContext display = display_object::display_context(context);
  display_object::insert_at_index(display, *loader, content, 0);
  // Content with no movie counts as AVM1 here, as does an ActionScript 3 movie flagged
  // `treat_as_avm1`. Such content gets a depth list entry besides its place at index 0; other AS3
  // content gets the index alone.
  const auto& movie = content.get().movie;
  if (!movie || !movie->is_action_script_3() || movie->treat_as_avm1)
    display_object::insert_child_into_depth_list(display, *loader, kAvm1ContentDepth, content);
}

// Empty means the clip has no LoaderInfo or no AVM2 object yet. Otherwise the value tells whether
// the load is over: while a script runs it is just the stored flag, and nothing fires.
std::optional<bool> fire_init_and_complete(UpdateContext& context, DisplayObject clip) {
  const auto info = avm2::LoaderInfoObject::of_clip(clip);
  if (!info || !clip.get().has_avm2_object) return std::nullopt;
  // The frame phases a goto runs inside a script leave the LoaderInfo
  // events to the end of the frame, where no script is on the stack.
  if (context.avm2.call_depth > 0) return (*info)->complete_event_fired;
  // A load or unload since has reset the LoaderInfo: this clip is no longer
  // its content, and its load is over.
  if (const auto root = (*info)->root(); !root || *root != clip) return true;
  avm2::Context cx = script_context(context);
  return info->fire_init_and_complete(cx, 0, false);
}

// Version and URL come from the root movie; without one they are 0 and none. Only the length
// describes the loaded data.
std::shared_ptr<const SwfMovie> stand_in_movie(UpdateContext& context, std::size_t length) {
  const auto& root = context.root_movie;
  return std::make_shared<const SwfMovie>(SwfMovie::fake_with_compressed_len(
      root ? root->version() : 0, root ? std::optional<std::string>(root->url) : std::nullopt, length));
}

}  // namespace kestrune::movie_loader::avm2_side
