/*
 * Carries out the steps that load a movie or an image into a clip, for AVM1 clips and AS3 Loaders.
 * The usual order is start, which puts a placeholder in the target, data, which sniffs the bytes
 * and installs what they hold, preload, repeated until the movie is read, and complete; error ends
 * a failed load. For the root, replace_root stands in for data and preload. The steps share the
 * Loader record, found by its handle. Events run scripts that may remove it, so steps that go on
 * afterwards look it up again.
 */
#include "core/player/movie_loader.hpp"

#include <chrono>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/runtime/stub.hpp"
#include "common/content_type.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/runtime.hpp"
#include "core/display_object/bitmap.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/deferred_unload.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/movie_clip_loader_events.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/player/update_context.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/display/clip_construction.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "movie_loader_avm2.hpp"
#include "render/utils.hpp"
#include "swf/asn1.hpp"

namespace kestrune::movie_loader {

namespace events = avm1::movie_clip_loader_events;
namespace as3 = avm2_side;

namespace {

// Each preload step of a loaded movie: 10,000 operations between clock
// checks, and one millisecond.
constexpr auto kPreloadStepTime = std::chrono::milliseconds(1);

// Null when there is no load manager or the record is gone. The pointer should not be kept across
// calls that run scripts, since these can change the table.
Loader* record_of(UpdateContext& context, LoaderHandle handle) {
  LoadManager* table = context.hooks.load_manager.get();
  return table ? table->get(handle) : nullptr;
}

// Empty for AS3 loads and for AVM1 loads made without a broadcaster. Callers then send no event,
// but the load goes on as usual.
std::optional<LoadManager::Avm1Broadcaster> broadcaster_of(UpdateContext& context, const Loader& record) {
  const auto* avm1 = std::get_if<Avm1LoadRequester>(&record.vm_data);
  if (avm1 == nullptr || !avm1->broadcaster) return std::nullopt;
  return LoadManager::Avm1Broadcaster{avm1::Object(context.dynamic_roots.fetch(context.mc, *avm1->broadcaster)),
                                      avm1->caller_clip.get(context)};
}

bool avm1_removed(DisplayObject object) { return object.get().base.has(display_flags::avm1_removed); }

// Runs `f` in an activation on `clip`, named as the loader's own work.
template <class F>
void in_loader_activation(UpdateContext& update, DisplayObject clip, F&& f) {
  avm1::PlayerContext player(update);
  avm1::Activation activation =
      avm1::clip_activation(player.get(), "unknown", avm1::handle_of(clip), display_object::swf_version(clip));
  f(activation);
}

std::optional<avm1::Object> avm1_object_of(DisplayObject object) {
  return avm1::Object::from_handle(object.get().avm1_object);
}

// A clip that gets another movie must be read from the start, so the old progress is thrown away.
void reset_preload(gc::Mutation& mc, MovieClip clip) { clip.shared_mut(mc).preload = PreloadProgress{}; }

// Picks the event system by the kind of requester. An AVM1 load without a broadcaster reports
// nothing.
void progress(UpdateContext& context, const Loader& record, std::uint64_t loaded, std::uint64_t total) {
  if (const auto* requester = as3::requester_of(record)) {
    as3::progress(context, as3::loader_info_of(context, *requester), loaded, total);
    return;
  }
  if (auto broadcaster = broadcaster_of(context, record))
    events::load_progress(context, *broadcaster, record.target_clip.get(context), loaded, total);
}

// An AS3 load whose Loader has been loaded or unloaded again since: its
// LoaderInfo shows another clip now, and the load is dropped.
bool superseded(UpdateContext& context, Loader& record) {
  const auto* requester = as3::requester_of(record);
  // AVM1 loads and loads from bytes, which carry a sandbox type, are not judged here.
  if (requester == nullptr || requester->sandbox_type) return false;
  const auto root = as3::loader_info_of(context, *requester)->root();
  if (root == std::optional<DisplayObject>(record.target_clip.get(context))) return false;
  // The check has this side effect: the record becomes Failed, so retire_finished_loaders drops
  // it. Callers just have to stop.
  record.status = LoaderStatus::Failed;
  return true;
}

// The loaded clip starts as a new movie's root: set up once, its first
// enter-frame skipped (it runs its first frame next), and the movie's URL
// parameters on its script object.
void set_up_loaded_clip(UpdateContext& context, MovieClip clip) {
  DisplayContext display = display_object::display_context(context);
  clip.post_instantiation(display, std::nullopt, Instantiator::Movie, false);
  // An AVM2 movie is entered and constructed by hand here, as it joins in the middle of a frame
  // and must exist before its first frame runs.
  if (MovieClip::is_avm2_movie(clip.movie())) {
    clip.enter_frame(display);
    clip.construct_frame(display);
  }
  // Set after the enter_frame call above, so it applies to the next one from the frame loop and
  // not to that call.
  clip.as_display_object().write(context.mc).base.set(display_flags::skip_next_enter_frame, true);
  const auto object = avm1_object_of(clip.as_display_object());
  // For a movie loaded with ?a=1 in its URL, the loop below sets a to the string "1". Values are
  // not turned into numbers, and a failed set is ignored.
  if (!object || clip.movie()->parameters.empty()) return;
  in_loader_activation(context, clip.as_display_object(), [&](avm1::Activation& activation) {
    for (const auto& [name, value] : clip.movie()->parameters) {
      (void)object->set(activation, AvmString::new_utf8(context.mc, name),
                        avm1::Value(AvmString::new_utf8(context.mc, value)));
    }
  });
}

// The image is the clip's only content, at depth 1, on its one frame.
void show_image(UpdateContext& context, MovieClip clip, std::shared_ptr<const SwfMovie> movie, DisplayObject image) {
  // The clip takes the image's movie first; its frame and read position are then written over what
  // the replacement left.
  movie_clip::replace_movie(context.mc, clip, std::move(movie), true, std::nullopt);
  DisplayContext display = display_object::display_context(context);
  display_object::replace_at_depth(display, clip.as_display_object(), image, 1);
  clip.data_mut(context.mc).current_frame = 1;
  // An image has no tags to read, so the clip is marked as read to its end.
  clip.shared_mut(context.mc).preload.next_chunk_pos = PreloadProgress::finished_pos;
}

// Data inside ASN.1 envelopes, unwrapped in a loop: nesting cannot reach
// the stack, and past the last envelope allowed the data stays unknown.
std::pair<ContentType, std::vector<std::uint8_t>> unwrap(std::span<const std::uint8_t> bytes) {
  // Works on a copy, since unwrapping replaces the buffer. With a movie inside two envelopes the
  // type is Unknown twice and then Swf, and the inner bytes are returned. If an extraction fails,
  // the bytes reached so far come back as Unknown.
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  ContentType type = sniff_content_type(data);
  for (int envelope = 0; envelope < kMaxEnvelopes && type == ContentType::Unknown; ++envelope) {
    auto payload = swf::read::extract_asn1_payload(data);
    if (!payload) break;
    data = std::move(*payload);
    type = sniff_content_type(data);
  }
  return {type, std::move(data)};
}

Step image_data(UpdateContext& context, LoaderHandle handle, MovieClip clip, ContentType type,
                std::span<const std::uint8_t> bytes, const std::string& url) {
  // The size is read before the image is decoded, so the record has a movie even when decoding
  // fails. An unreadable size gives 0 by 0.
  const auto size = render::utils::decode_define_bits_jpeg_dimensions(bytes);
  auto movie = std::make_shared<const SwfMovie>(SwfMovie::fake_with_dimensions(
      url, false, bytes.size(), size ? size->width : 0, size ? size->height : 0));
  Loader& record = *record_of(context, handle);
  record.status = LoaderStatus::Parsing;
  record.movie = movie;
  // An error returned from here goes back to the load task, which runs the failure step for it.
  if (type == ContentType::JpegXr) return std::unexpected(loader::Error::invalid_bitmap("JPEG XR is not supported"));
  auto decoded = render::utils::decode_define_bits_jpeg(bytes, std::nullopt);
  if (!decoded) return std::unexpected(loader::Error::invalid_bitmap(decoded.error().message()));
  const DisplayObject image = bitmap::make(context.mc, 0, *decoded, movie);
  show_image(context, clip, movie, image);
  // The image arrived whole, so loaded equals total in its one progress event.
  progress(context, record, bytes.size(), bytes.size());
  return complete(context, handle, image);
}


// The movie becomes the clip's: its library made, its clips placed by the
// timeline; AVM1 content gets the MovieClip prototype of its version.
void install_movie(UpdateContext& context, MovieClip clip, const std::shared_ptr<const SwfMovie>& movie,
                   std::optional<gc::Gc<gc::Object>> loader_info) {
  (void)context.library.library_for_movie_mut(movie);
  // The LoaderInfo is passed along for AS3 loads and left empty for AVM1 ones. error looks for it
  // later to tell whether the clip has taken a movie.
  movie_clip::replace_movie(context.mc, clip, movie, true, loader_info);
  const DisplayObject target = clip.as_display_object();
  if (!movie->is_action_script_3() || movie->treat_as_avm1) {
    if (const auto object = avm1_object_of(target)) {
      avm1::PlayerContext player(context);
      // Taken from the target after the replacement, so the prototype fits the loaded movie's
      // version and not that of the clip's old content.
      const std::uint8_t version = display_object::swf_version(target);
      object->define_value(context.mc, AvmString::new_static(context.mc, "__proto__"),
                           avm1::Value(player.get().avm1.environment(version).prototypes.movie_clip),
                           avm1::Attribute::DONT_ENUM | avm1::Attribute::DONT_DELETE);
    }
  }
  target.write(context.mc).base.set(display_flags::timeline_placed, true);
}

// A loaded image is an AS3 Bitmap over a BitmapData of its pixels.
void give_bitmap_objects(UpdateContext& context, DisplayObject image) {
  // Uses the stage's domain, as no script of the loaded content is at work here. The BitmapData
  // gets its script object before the Bitmap that shows it.
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  if (const auto& shown = image.get().bitmap) (void)avm2::BitmapDataObject::from_bitmap_data(cx, shown->bitmap_data);
  const avm2::StageObject object = avm2::StageObject::for_display_object(cx, cx.avm2.classes().bitmap, image);
  DisplayContext display = display_object::display_context(context);
  display_object::set_avm2_object(display, image, avm2::Object(object));
}

// For AS3 records only: the requester is dereferenced without a check.
avm2::LoaderInfoObject info_of_record(UpdateContext& context, const Loader& record) {
  return as3::loader_info_of(context, *as3::requester_of(record));
}

Step as3_complete(UpdateContext& context, LoaderHandle handle, std::optional<DisplayObject> content);

// The completion of a loadBytes load, after the frame; its failure is
// logged and dropped.
void queue_load_bytes_completion(UpdateContext& context, LoaderHandle handle, DisplayObject content,
                                 std::string_view what) {
  // The node is handed to the callback list and comes back as an argument, so the closure holds no
  // collected pointer. what is kept as a view and read after this function has returned, so it
  // must outlive the frame; the callers pass literals.
  context.post_frame_callbacks.push_back(PostFrameCallback{
      content.node, [handle, kind = content.kind, what](UpdateContext& update, gc::Gc<gc::Object> object) {
        if (auto done = as3_complete(update, handle, DisplayObject{kind, object.cast<DisplayObjectNode>()}); !done)
          base::log::error(loader::kLogTarget, "Error finishing loading of Loader.loadBytes {} LoaderHandle({}, {}): {}",
                           what, handle.index, handle.version, done.error().text());
      }});
}

// The data of a Loader's load: a movie shown in the placeholder clip, an
// image, or for anything else an "ioError".
Step as3_data(UpdateContext& context, LoaderHandle handle, ContentType type, std::span<const std::uint8_t> data,
              const std::string& url) {
  Loader* record = record_of(context, handle);
  const Avm2LoadRequester& requester = *as3::requester_of(*record);
  // This and the two values below are copied out of the record, because the progress event further
  // down runs scripts that can remove it.
  const std::optional<SandboxType> sandbox = requester.sandbox_type;
  const std::string loader_url = requester.loader_url;
  const std::uint32_t nesting = requester.nesting;
  const DisplayObject target = record->target_clip.get(context);
  const MovieClip clip = MovieClip::expect(target);
  // The deepest allowed level still loads and the next one is refused, before the LoaderInfo or
  // the clip is touched. This stops content that keeps loading itself.
  if (nesting > avm2::kMaxLoadNesting)
    return std::unexpected(loader::Error::invalid_swf(
        fmt::format("loaded content nests deeper than {} levels", avm2::kMaxLoadNesting)));
  const avm2::LoaderInfoObject info = info_of_record(context, *record);
  if (superseded(context, *record)) return std::unexpected(loader::Error::cancelled());
  info.write(context.mc).content_type = type;
  info.set_loader_stream(context.mc, avm2::LoaderStreamNotYetLoaded{as3::stand_in_movie(context, data.size()), target});
  progress(context, *record, 0, data.size());
  // A listener may have dropped the load. The old pointer must not be used past this point.
  record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  switch (type) {
    case ContentType::Swf: {
      auto read = SwfMovie::from_data(data, url, loader_url, sandbox);
      if (!read) return std::unexpected(loader::Error::invalid_swf(read.error().message()));
      // Bytes handed over by a script have no HTTP status to tell.
      read->from_bytes = sandbox.has_value();
      auto movie = std::make_shared<const SwfMovie>(std::move(*read));
      record->status = LoaderStatus::Parsing;
      record->movie = movie;
      info.set_loader_stream(context.mc, avm2::LoaderStreamNotYetLoaded{movie, target});
      as3::enter_movie(context, *as3::requester_of(*record), movie);
      install_movie(context, clip, movie, gc::Gc<gc::Object>(info.ptr));
      // AVM1 content is instantiated at once and wrapped in an AVM1Movie object, which is how AS3
      // code sees it.
      if (!movie->is_action_script_3() || movie->treat_as_avm1) {
        DisplayContext display = display_object::display_context(context);
        clip.post_instantiation(display, std::nullopt, Instantiator::Movie, false);
        target.write(context.mc).base.depth = -0xF000;
        avm2::allocate_avm1movie_object(display, clip);
      }
      if (!sandbox) {
        // A short first step. A small movie may complete right here; a larger one stays in the
        // Parsing state and is continued by run_preloads.
        auto finished = preload(context, handle, WorkLimit::bounded(kPreloadStepTime));
        if (!finished) return std::unexpected(std::move(finished).error());
        return {};
      }
      // Bytes handed over by a script are read whole now; the content is
      // placed after the frame.
      PreloadContext ctx = movie_clip::preload_context(context);
      auto budget = PreloadBudget::unlimited();
      (void)movie_clip::preload(ctx, clip, budget);
      // Looked up again after the read. The event is skipped if the record has gone, but the
      // completion is queued all the same and finds out for itself.
      if (const Loader* now = record_of(context, handle))
        progress(context, *now, movie_clip::compressed_loaded_bytes(clip), movie_clip::compressed_total_bytes(clip));
      queue_load_bytes_completion(context, handle, target, "movie");
      return {};
    }
    case ContentType::Jpeg:
    case ContentType::JpegXr:
    case ContentType::Png:
    case ContentType::Gif: {
      if (type == ContentType::JpegXr)
        return std::unexpected(loader::Error::invalid_bitmap("JPEG XR is not supported"));
      // The image is decoded before the record changes, so a bad image leaves the record Pending
      // for the failure step.
      auto decoded = render::utils::decode_define_bits_jpeg(data, std::nullopt);
      if (!decoded) return std::unexpected(loader::Error::invalid_bitmap(decoded.error().message()));
      auto movie = std::make_shared<const SwfMovie>(SwfMovie::fake_with_dimensions(
          url, sandbox.has_value(), data.size(), decoded->width(), decoded->height()));
      record->status = LoaderStatus::Parsing;
      record->movie = movie;
      (void)context.library.library_for_movie_mut(movie);
      const DisplayObject image = bitmap::make(context.mc, 0, *decoded, movie);
      give_bitmap_objects(context, image);
      info.set_loader_stream(context.mc, avm2::LoaderStreamNotYetLoaded{as3::stand_in_movie(context, data.size()), image});
      progress(context, *record, data.size(), data.size());
      const auto& root = context.root_movie;
      info.set_loader_stream(
          context.mc, avm2::LoaderStreamNotYetLoaded{
                          std::make_shared<const SwfMovie>(SwfMovie::fake_with_data(
                              root ? root->version() : 0, loader_url,
                              std::vector<std::uint8_t>(data.begin(), data.end()))),
                          image});
      // A fetched image completes within this step, since nothing is left to read.
      if (!sandbox) return as3_complete(context, handle, image);
      // An image from bytes a script handed over completes after the frame.
      queue_load_bytes_completion(context, handle, image, "image");
      return {};
    }
    case ContentType::Unknown: break;
  }
  // Data of an unknown type leaves the LoaderInfo with its bytes but no content object, and
  // progress is reported in full before the error.
  info.write(context.mc).data_only = true;
  info.set_loader_stream(context.mc, avm2::LoaderStreamNotYetLoaded{as3::stand_in_movie(context, data.size())});
  progress(context, *record, data.size(), data.size());
  std::string message = "Error #2124: Loaded file is an unknown type.";
  // Bytes from a script have no address worth telling, so just a fetched file is named in the
  // message.
  if (!sandbox) message += fmt::format(" URL: {}", url);
  Loader* now = record_of(context, handle);
  if (now == nullptr) return std::unexpected(loader::Error::cancelled());
  // The LoaderInfo keeps the bytes without a root: the failure is told
  // here, not through the check of which clip it shows.
  now->status = LoaderStatus::Failed;
  as3::failure(context, info, message, now->http_status, now->redirected);
  // Reported as done because the listeners have been told. An error returned here would make the
  // load task run the failure step a second time.
  return {};
}

// The content is in place in the Loader; an image also fires its events.
Step as3_complete(UpdateContext& context, LoaderHandle handle, std::optional<DisplayObject> content) {
  // Completion may come a frame after the data, so the record can be gone by now.
  Loader* record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  // data stores the movie before a completion can be reached, and AS3 callers pass their content.
  // A gap here is a broken call order and not a bad file.
  if (!record->movie || !content) base::fatal("An AS3 load completes with its movie and content");
  const std::shared_ptr<const SwfMovie> movie = record->movie;
  const avm2::LoaderInfoObject info = info_of_record(context, *record);
  // Superseded by a later load or unload of the same Loader.
  if (info->root() != content && info->root() != std::optional<DisplayObject>(record->target_clip.get(context))) {
    record->status = LoaderStatus::Failed;
    return std::unexpected(loader::Error::cancelled());
  }
  // From here the LoaderInfo shows the content as its root. The check after construction relies on
  // this to notice a newer load.
  info.set_loader_stream(context.mc, avm2::LoaderStreamNotYetLoaded{movie, *content});
  const auto clip = MovieClip::from(*content);
  // A loaded clip is placed before it is constructed, so that its
  // constructor and its "added" find it in the Loader; other content after.
  if (!clip)
    context.stub_tracker.encounter(
        Stub::avm2_method("flash.display.Loader", "load", StubText("addChild at the correct time")));
  // Content that already has a parent is left where it is.
  if (!content->get().base.parent) as3::place(context, info, *content);
  if (clip) set_up_loaded_clip(context, *clip);
  // Its "added" listeners and constructor may have loaded the Loader again.
  if (info->root() != content) {
    // A newer load owns the Loader now. This one ends without events and without an error, and its
    // record is marked so that it gets dropped.
    if (Loader* after = record_of(context, handle)) after->status = LoaderStatus::Failed;
    return {};
  }
  // The stream counts as loaded only now, with the content placed and constructed.
  info.set_loader_stream(context.mc, avm2::LoaderStreamSwf{movie, *content});
  if (Loader* after = record_of(context, handle)) after->status = LoaderStatus::Succeeded;
  // A clip's events wait for dispatch_pending_load_events, which also removes the record. An image
  // has no frames to wait for, so its events are fired here.
  if (!clip) {
    const Loader* now = record_of(context, handle);
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    // The events of an image: its record goes once "complete" is out.
    if (now && info.fire_init_and_complete(cx, now->http_status, now->redirected))
      if (LoadManager* table = context.hooks.load_manager.get(); table && table->get(handle)) table->remove(handle);
  }
  return {};
}

}  // namespace

// False when there is no root, as well as for other objects.
bool is_root(UpdateContext& context, DisplayObject object) {
  const auto root = movie_clip::root_clip(context);
  return root && root->as_display_object() == object;
}

// Fills the clip while the load is on its way. A URL that could not be resolved gives an error
// movie; otherwise the clip gets an empty movie with the resolved URL and its old version, or
// version 0 if it had no movie.
void install_placeholder_movie(UpdateContext& context, MovieClip clip, const std::string& url,
                               const std::optional<std::string>& response_url) {
  if (!response_url) {
    movie_clip::replace_movie(context.mc, clip, std::make_shared<const SwfMovie>(SwfMovie::error_movie(url)), true,
                              std::nullopt);
    reset_preload(context.mc, clip);
    return;
  }
  SwfMovie empty = SwfMovie::empty(clip.movie() ? clip.movie()->version() : 0);
  empty.set_url(*response_url);
  movie_clip::replace_movie(context.mc, clip, std::make_shared<const SwfMovie>(std::move(empty)), true, std::nullopt);
  // The root gets its default name again after the replacement; other clips are not renamed.
  if (is_root(context, clip.as_display_object())) display_object::set_default_root_name(clip.as_display_object(), context.mc);
}

// Runs once per load, before the body is waited for. It fails with Cancelled alone, and the load
// task then ends without calling the failure step.
Step start(UpdateContext& context, LoaderHandle handle, const std::string& url,
           const base::Result<std::string, std::string>& resolved, bool& replacing_root) {
  Loader* record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  const DisplayObject target = record->target_clip.get(context);
  if (avm1_removed(target)) {
    // Marked here because the task ends with this step and nothing later would settle the record.
    record->status = LoaderStatus::Failed;
    base::log::warn(loader::kLogTarget, "movie_loader: Target clip was already AVM1 removed");
    return std::unexpected(loader::Error::cancelled());
  }
  if (superseded(context, *record)) return std::unexpected(loader::Error::cancelled());
  // Decided before the placeholder goes in, and handed back to the task, which chooses between
  // data and replace_root by it.
  replacing_root = is_root(context, target);
  const bool as3_load = as3::requester_of(*record) != nullptr;
  if (const auto clip = MovieClip::from(target)) {
    const std::shared_ptr<const SwfMovie> old = clip->movie();
    // An AS3 load's target is the placeholder made for it, with nothing to unload.
    if (!as3_load && (!old || !old->is_action_script_3() || old->treat_as_avm1)) {
      DisplayContext display = display_object::display_context(context);
      display_object::avm1_unload(display, target);
      // The root's variables are kept for the movie that replaces it.
      const auto object = avm1_object_of(target);
      // Variables of the old movie must not show up in the new one. A property that cannot be
      // deleted stays, since the result is ignored.
      if (object && old && old->version() != 0 && !replacing_root) {
        in_loader_activation(context, target, [&](avm1::Activation& activation) {
          for (const AvmString name : object->get_keys(activation, true)) (void)object->delete_property(activation, name);
        });
      }
    }
    install_placeholder_movie(context, *clip, url,
                              resolved ? std::optional<std::string>(*resolved) : std::optional<std::string>());
  }
  // The unload and the deletions above work on script objects, so the record is looked up again
  // before its events go out.
  record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  // AS3 listeners hear "open" through the LoaderInfo. For AVM1 the broadcaster, if there is one,
  // hears the start event.
  if (const auto* requester = as3::requester_of(*record)) {
    as3::open(context, as3::loader_info_of(context, *requester));
    return {};
  }
  if (auto broadcaster = broadcaster_of(context, *record)) events::load_start(context, *broadcaster, target);
  return {};
}

// Takes the whole body at once. The type comes from the bytes themselves, after unwrapping, and
// not from the URL or the response.
Step data(UpdateContext& context, LoaderHandle handle, std::span<const std::uint8_t> bytes, const std::string& url,
          std::uint16_t status, bool redirected) {
  auto [type, unwrapped] = unwrap(bytes);
  Loader* record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  // Stored for later: the completion events read both from the record, possibly many frames from
  // now.
  record->http_status = status;
  record->redirected = redirected;
  const DisplayObject target = record->target_clip.get(context);
  if (avm1_removed(target)) {
    record->status = LoaderStatus::Failed;
    base::log::warn(loader::kLogTarget, "movie_loader_data: Target clip was already avm1_removed");
    // Not an error for the task: the clip is gone, so there is nowhere to show a failure, and the
    // Failed record is dropped.
    return {};
  }
  // Only clips take loaded content here (non-clip targets are refused when
  // the load is asked for).
  const MovieClip clip = MovieClip::expect(target);
  const Avm2LoadRequester* requester = as3::requester_of(*record);
  // AS3 loads branch off here. The rest of this function serves AVM1 loads.
  if (requester) return as3_data(context, handle, type, unwrapped, url);
  const std::optional<std::string> loader_url =
      context.root_movie ? std::optional<std::string>(context.root_movie->url) : std::nullopt;
  switch (type) {
    case ContentType::Swf: {
      auto read = SwfMovie::from_data(unwrapped, url, loader_url);
      if (!read) return std::unexpected(loader::Error::invalid_swf(read.error().message()));
      // Content loaded into an AVM1 clip runs as AVM1 even if the file says ActionScript 3. The
      // other steps test this flag together with is_action_script_3.
      read->treat_as_avm1 = true;
      auto movie = std::make_shared<const SwfMovie>(std::move(*read));
      record->status = LoaderStatus::Parsing;
      record->movie = movie;
      install_movie(context, clip, movie, std::nullopt);
      // The status must be Parsing and the movie set before this call, as preload reads the movie
      // from the record and run_preloads goes on from the status.
      auto finished = preload(context, handle, WorkLimit::bounded(kPreloadStepTime));
      if (!finished) return std::unexpected(std::move(finished).error());
      return {};
    }
    case ContentType::Jpeg:
    case ContentType::JpegXr:
    case ContentType::Png:
    case ContentType::Gif:
      return image_data(context, handle, clip, type, unwrapped, url);
    case ContentType::Unknown:
      break;
  }
  // For AVM1, data of an unknown type is not a failure. The clip gets an error movie, progress is
  // told as 0 of 0, and the load completes as Succeeded.
  movie_clip::replace_movie(context.mc, clip, std::make_shared<const SwfMovie>(SwfMovie::error_movie(url)), true,
                            std::nullopt);
  reset_preload(context.mc, clip);
  progress(context, *record, 0, 0);
  return complete(context, handle, std::nullopt);
}

// Returns true when this load needs no more reading and false when it should be called again. An
// error means that the record is gone or that completion failed.
base::Result<bool, loader::Error> preload(UpdateContext& context, LoaderHandle handle, const WorkLimit& limit) {
  Loader* record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  // A record without a movie has nothing to read yet.
  if (!record->movie) return false;
  // Bytes a script handed over were preloaded whole when they arrived.
  if (const auto* requester = as3::requester_of(*record); requester && requester->sandbox_type) return true;
  // A replaced load counts as finished, so it does not hold up the caller. Its record is Failed by
  // now and will not be picked again.
  if (superseded(context, *record)) return true;
  const auto clip = MovieClip::from(record->target_clip.get(context));
  if (!clip) {
    base::log::error(loader::kLogTarget, "Cannot preload non-movie-clip loader");
    return false;
  }
  PreloadContext ctx = movie_clip::preload_context(context);
  auto budget = PreloadBudget::from(limit);
  const bool finished = movie_clip::preload(ctx, *clip, budget);
  // Both numbers are in compressed bytes, so they match the size of the file and not that of the
  // unpacked movie. This is sent for each step, the last one included.
  progress(context, *record, movie_clip::compressed_loaded_bytes(*clip), movie_clip::compressed_total_bytes(*clip));
  if (!finished) return false;
  // The call that reads the last bytes also completes the load, so the clip is set up in that same
  // step.
  if (auto done = complete(context, handle, clip->as_display_object()); !done) return std::unexpected(done.error());
  return true;
}

// For AVM1 this sets up the content, sends the completion event and then marks the record. Without
// content, as after a root replacement or unknown data, the setting up is left out.
Step complete(UpdateContext& context, LoaderHandle handle, std::optional<DisplayObject> content) {
  Loader* record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  if (as3::requester_of(*record)) return as3_complete(context, handle, content);
  if (content) {
    if (const auto clip = MovieClip::from(*content)) set_up_loaded_clip(context, *clip);
  }
  // Setting up the clip can run its scripts, which may have removed the record.
  record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  if (auto broadcaster = broadcaster_of(context, *record))
    events::load_complete(context, *broadcaster, record->target_clip.get(context), record->http_status);
  // Set after the event, so the record is not taken as finished while its listeners run.
  // retire_finished_loaders acts on this status and queues the init event.
  if (Loader* after = record_of(context, handle)) after->status = LoaderStatus::Succeeded;
  return {};
}

// Ends a failed load: the clip shows an error movie, the requester hears of the failure and the
// record becomes Failed. With the defaults of the load task's second call, no HTTP status is
// passed on.
Step error(UpdateContext& context, LoaderHandle handle, const std::string& url, std::string_view message,
           std::uint16_t status, bool redirected) {
  Loader* record = record_of(context, handle);
  if (record == nullptr) return std::unexpected(loader::Error::cancelled());
  const DisplayObject target = record->target_clip.get(context);
  // A clip that took a loaded movie's LoaderInfo keeps that movie.
  if (const auto clip = MovieClip::from(target); clip && !clip->shared()->loader_info) {
    movie_clip::replace_movie(context.mc, *clip, std::make_shared<const SwfMovie>(SwfMovie::error_movie(url)), true,
                              std::nullopt);
    reset_preload(context.mc, *clip);
  }
  // The listeners belong to a newer load of the same Loader by now and must not hear of this one's
  // failure. The check has already marked the record.
  if (superseded(context, *record)) return {};
  if (const auto* requester = as3::requester_of(*record)) {
    as3::failure(context, as3::loader_info_of(context, *requester), message, status, redirected);
  } else if (auto broadcaster = broadcaster_of(context, *record)) {
    events::load_error(context, *broadcaster, target);
  }
  // Looked up again because the failure events ran scripts.
  if (Loader* after = record_of(context, handle)) after->status = LoaderStatus::Failed;
  return {};
}

// Swaps the whole movie while keeping the variables of the old root. They are read first, since
// the old root is gone once set_root_movie has run, and written back to the new root before
// progress and completion are told.
Step replace_root(UpdateContext& context, LoaderHandle handle, std::shared_ptr<const SwfMovie> movie,
                  std::size_t length) {
  std::vector<std::pair<AvmString, avm1::Value>> saved;
  if (const auto old_root = movie_clip::root_clip(context)) {
    if (const auto object = avm1_object_of(old_root->as_display_object())) {
      in_loader_activation(context, old_root->as_display_object(), [&](avm1::Activation& activation) {
        for (const AvmString name : object->get_keys(activation, true)) {
          if (auto value = object->get_stored_on_chain(activation, name)) saved.emplace_back(name, *value);
        }
      });
    }
  }
  // Sockets and timers belong to the old movie. They are shut before the swap, so that none of
  // their callbacks reaches the new one.
  context.sockets.close_all(context.mc);
  while (context.timers.pop_earliest()) {
  }
  // This hook is called without a check, so it must be installed before the root can be replaced.
  context.hooks.set_root_movie(context, std::move(movie));
  const auto new_root = movie_clip::root_clip(context);
  if (Loader* record = record_of(context, handle); record && new_root) {
    // The record still points to the old root. Without this the events below would name a clip
    // that is no longer shown. An AVM1 caller is moved as well.
    record->target_clip = HeldDisplayObject::hold(context, new_root->as_display_object());
    if (auto* avm1 = std::get_if<Avm1LoadRequester>(&record->vm_data))
      avm1->caller_clip = HeldDisplayObject::hold(context, new_root->as_display_object());
  }
  if (new_root && !saved.empty()) {
    if (const auto object = avm1_object_of(new_root->as_display_object())) {
      in_loader_activation(context, new_root->as_display_object(), [&](avm1::Activation& activation) {
        // Written through set, so setters and watchers on the new root take effect. A failed set
        // drops just that variable.
        for (const auto& [name, value] : saved) (void)object->set(activation, name, value);
      });
    }
  }
  for (int step = 0; step < 2; ++step) {
    const Loader* record = record_of(context, handle);
    // Looked up on both rounds, as a progress listener can drop the load between them. Both events
    // report the full length.
    if (record == nullptr) return std::unexpected(loader::Error::cancelled());
    progress(context, *record, length, length);
  }
  return complete(context, handle, std::nullopt);
}

// The path for bytes that a script hands over. It skips start and goes straight to data, so it
// empties the clip itself.
Step load_movie_from_bytes(UpdateContext& context, LoaderHandle handle, const std::string& loader_url,
                           std::span<const std::uint8_t> bytes) {
  Loader* record = record_of(context, handle);
  if (record == nullptr) return {};
  if (const auto clip = MovieClip::from(record->target_clip.get(context))) {
    const auto& movie = clip->movie();
    if (!movie || !movie->is_action_script_3() || movie->treat_as_avm1) {
      DisplayContext display = display_object::display_context(context);
      display_object::avm1_unload(display, clip->as_display_object());
    }
    // The clip is left with no movie at all, without the placeholder that start would put in.
    movie_clip::replace_movie(context.mc, *clip, nullptr, true, std::nullopt);
  }
  // The content gets a made-up URL: a loader at a.swf gives a.swf/[[DYNAMIC]]/1. There was no HTTP
  // exchange, so the status is 0 and nothing was redirected.
  return data(context, handle, bytes, fmt::format("{}/[[DYNAMIC]]/{}", loader_url, 1), 0, false);
}

std::optional<bool> fire_init_and_complete(UpdateContext& context, DisplayObject clip) {
  return as3::fire_init_and_complete(context, clip);
}

// Does nothing for objects that are not clips. Otherwise the clip is unloaded and given an empty
// movie, unless a load for it is still waiting for its data.
void unload_movie(UpdateContext& context, DisplayObject object) {
  const auto clip = MovieClip::from(object);
  if (!clip) return;
  // A clip whose load is on its way is unloaded after it, by a task of its own.
  if (LoadManager* table = context.hooks.load_manager.get()) {
    for (const LoaderHandle handle : table->handles()) {
      const Loader* record = table->get(handle);
      // Only a Pending record delays the unload. A load that is already parsing does not, and its
      // clip is emptied at once.
      if (record && record->status == LoaderStatus::Pending && record->target_clip.get(context) == object) {
        movie_clip::spawn_deferred_unload(context, *clip);
        return;
      }
    }
  }
  DisplayContext display = display_object::display_context(context);
  display_object::avm1_unload(display, object);
  movie_clip::replace_with_empty_movie(context.mc, *clip);
}

}  // namespace kestrune::movie_loader
