/*
 * Runs one timeline frame of a movie clip. run_frame_internal decides whether the clip advances,
 * waits, loops or stops; run_frame_tags then reads tags up to the next ShowFrame and places or
 * removes children, starts sounds and queues scripts. AVM1 display tags act at once, while AVM2
 * ones are queued by depth; the queued removals run later in the same call and the placements stay
 * queued. Setting up a placed child may place further children, so instantiate_child bounds both
 * the nesting and the number of placements.
 */
#include "core/display_object/movie_clip/run_frame.hpp"

#include "base/log.hpp"
#include "core/runtime/decode.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/stage.hpp"
#include "core/library/replace_character.hpp"
#include "core/runtime/backend/log.hpp"
#include "core/runtime/stage_state.hpp"
#include "swf/asset_tags.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/display_list.hpp"

namespace kestrune {

namespace {

using tag_utils::ControlFlow;
using tag_utils::Error;

// Version 1 has its own reader and the later versions share one; a parse error is turned into an
// invalid SWF error.
tag_utils::Result<swf::PlaceObject> read_place(swf::read::Reader& reader, std::uint8_t version) {
  auto place = version == 1 ? swf::read::read_place_object(reader)
                            : swf::read::read_place_object_2_3_4(reader, version);
  if (!place) return std::unexpected(Error::invalid_swf(std::move(place).error()));
  return std::move(*place);
}

tag_utils::Result<swf::RemoveObject> read_remove(swf::read::Reader& reader, std::uint8_t version) {
  auto remove = version == 1 ? swf::read::read_remove_object_1(reader) : swf::read::read_remove_object_2(reader);
  if (!remove) return std::unexpected(Error::invalid_swf(std::move(remove).error()));
  return *remove;
}

// The display tag versions by code; 0 for other tags.
std::uint8_t place_version(swf::TagCode code) {
  switch (code) {
    case swf::TagCode::PlaceObject: return 1;
    case swf::TagCode::PlaceObject2: return 2;
    case swf::TagCode::PlaceObject3: return 3;
    case swf::TagCode::PlaceObject4: return 4;
    default: return 0;
  }
}
std::uint8_t remove_version(swf::TagCode code) {
  switch (code) {
    case swf::TagCode::RemoveObject: return 1;
    case swf::TagCode::RemoveObject2: return 2;
    default: return 0;
  }
}

// Counts ancestors but stops at the limit, which is as much as instantiate_child needs to know.
std::uint32_t nesting_of(DisplayObject object) {
  std::uint32_t levels = 0;
  for (auto parent = object.get().base.parent; parent && levels < movie_clip::max_timeline_nesting;
       parent = parent->get().base.parent) {
    ++levels;
  }
  return levels;
}

void set_background(DisplayContext& ctx, swf::read::Reader& body) {
  auto record = swf::read::read_set_background_color(body);
  // A record that fails to parse is ignored, and the rest of the frame still runs.
  if (!record || !ctx.services) return;
  // The first colour set stays.
  if (!ctx.services->stage.background_color) stage::set_background_color(ctx.services->stage, record->color);
}

void queue_actions(DisplayContext& ctx, const MovieClip& clip, swf::read::Reader& body) {
  const auto& movie = clip.movie();
  // The tag is ignored with a warning and not reported as an error, so the tags after it still
  // run.
  if (movie && movie->header.file_attributes.contains(swf::FileAttributes::IS_ACTION_SCRIPT_3)) {
    base::log::warn(movie_clip_target, "DoAction tag in AVM2 movie");
    return;
  }
  const SwfSlice code = clip.shared()->swf.to_subslice(body.remaining());
  // An empty action block is not queued.
  if (!code.empty() && ctx.hooks.queue_avm1_action) ctx.hooks.queue_avm1_action(ctx, clip.as_display_object(), code);
}

void run_sound_tag(DisplayContext& ctx, const MovieClip& clip, swf::read::Reader& body, swf::TagCode code) {
  if (code == swf::TagCode::StartSound) {
    auto start = swf::read::read_start_sound(body);
    if (start && ctx.hooks.start_sound) ctx.hooks.start_sound(ctx, clip.as_display_object(), *start);
    return;
  }
  // A stream starts once, from the frame it is met in; its later blocks are
  // found by the audio side in the same data.
  if (!clip.has_flag(movie_clip_flags::PLAYING) || clip.data().audio_stream || !ctx.hooks.start_stream) return;
  const auto& shared = *clip.shared();
  const auto head = shared.timeline.borrow()->stream_head;
  // Without a stream head there is nothing to describe the sound data, so the block is skipped.
  if (!head) return;
  // tag_stream_pos counts from the start of the clip's slice, so the slice start is added to get a
  // position in the movie. It still marks where this frame's tags begin, because
  // run_frame_internal updates it after the tags have run.
  const SwfSlice data(shared.swf.movie(), shared.swf.start() + clip.data().tag_stream_pos, shared.swf.end());
  auto stream = ctx.hooks.start_stream(ctx, clip.as_display_object(), clip.current_frame(), data, *head);
  clip.data_mut(ctx.mc).audio_stream = stream;
}

}  // namespace

// The order matters: the frame number is settled first, then the tags run, then the hook, then the
// queued removals, and last the position and script frame are saved for the next call.
void MovieClip::run_frame_internal(DisplayContext& ctx, bool run_display_actions, bool run_sounds,
                                   bool is_action_script_3) const {
  const gc::Gc<MovieClipShared> shared = this->shared();
  const std::uint16_t next_frame = shared->preload.next_frame;
  // next_frame is the first frame not yet loaded: 4 means that frames 1 to 3 can be played.
  const std::uint16_t loaded = static_cast<std::uint16_t>(next_frame - 1);
  const bool preloading = !shared->preload_finished();

  bool next_frame_case = false;
  if (current_frame() < loaded || preloading) {
    // While next_frame is 4, a clip on frame 2 moves to 3, but a clip on frame 3 gets 4 here and
    // waits.
    const std::uint32_t following = current_frame() + 1u;
    // The next frame is not loaded yet: the clip waits on its frame, playing.
    if (following >= next_frame) return;
    next_frame_case = true;
    // AVM1 placements run at once and children take current_frame as their place_frame, so it must
    // already be the new number. An AVM2 clip counts up near the end instead.
    if (!is_action_script_3) data_mut(ctx.mc).current_frame = static_cast<std::uint16_t>(following);
  } else if (next_frame >= 3 && shared->preload.end_tag_seen) {
    // Back to frame 1: the goto does all of this frame's work.
    run_goto(ctx, 1, true);
    return;
  } else {
    // A finished clip with a single frame has next_frame 2, so it stops here and does not loop.
    set_flag(ctx.mc, movie_clip_flags::PLAYING, false);
    stop_audio_stream(ctx);
  }

  swf::read::Reader reader = shared->swf.read_from(data().tag_stream_pos);
  run_frame_tags(ctx, reader, run_display_actions, run_sounds, is_action_script_3);

  // Runs after the frame's tags and before the queued removals. An AVM2 clip that is advancing
  // still passes its old frame number here.
  if (ctx.hooks.run_abc_and_symbol_class) {
    if (auto ran = ctx.hooks.run_abc_and_symbol_class(ctx, as_display_object(), current_frame()); !ran) {
      base::log::error(movie_clip_target, "Error running abc/symbol in frame: {}", ran.error());
    }
  }

  // The removals an AVM2 frame queued, in stream order.
  const QueuedTagEntries removals = unqueue_removes(data_mut(ctx.mc).queued_tags);
  for (const auto& [depth, tag] : removals) {
    // The queue keeps an offset and not the parsed record, so the tag is read a second time from
    // there.
    swf::read::Reader at = shared->swf.read_from(tag.tag_start);
    auto record = read_remove(at, tag.tag_type.version);
    if (!record) {
      base::log::error(movie_clip_target, "Error running queued tag: {}, got {}", describe(tag.tag_type),
                       record.error().message());
      // One unreadable record does not hold back the remaining removals.
      continue;
    }
    remove_timeline_child(ctx, record->depth);
  }

  auto& data = data_mut(ctx.mc);
  // The reader now stands past this frame's tags, which is where the next call goes on.
  data.tag_stream_pos = tag_utils::offset_in(shared->swf, reader);
  // A stream that has ended is forgotten, because run_sound_tag starts a new one only while none
  // is held.
  if (data.audio_stream && ctx.services && !ctx.services->audio.is_instance_active(*data.audio_stream)) {
    data.audio_stream.reset();
  }
  if (next_frame_case && is_action_script_3) ++data.current_frame;
  data.queued_script_frame = data.current_frame;
  // A mark left by another frame is dropped; while the clip stays on the same frame it is kept.
  if (data.last_queued_script_frame != data.current_frame) data.last_queued_script_frame.reset();
}

// With run_display_actions false, placements and removals are passed over unread, and run_sounds
// does the same for sound tags. Tags not named here, such as definitions and labels, are ignored,
// since preload_tag deals with those.
void MovieClip::run_frame_tags(DisplayContext& ctx, swf::read::Reader& reader, bool run_display_actions,
                               bool run_sounds, bool is_action_script_3) const {
  const auto handler = [&](swf::read::Reader& body, swf::TagCode code) -> tag_utils::Result<ControlFlow> {
    if (code == swf::TagCode::ShowFrame) return ControlFlow::Exit;
    if (const std::uint8_t version = place_version(code); version != 0) {
      if (!run_display_actions) return ControlFlow::Continue;
      auto placed = is_action_script_3 ? queue_place_object(ctx, body, version) : place_object(ctx, body, version);
      if (!placed) return std::unexpected(std::move(placed).error());
    } else if (const std::uint8_t removal = remove_version(code); removal != 0) {
      if (!run_display_actions) return ControlFlow::Continue;
      auto removed = is_action_script_3 ? queue_remove_object(ctx, body, removal) : remove_object(ctx, body, removal);
      if (!removed) return std::unexpected(std::move(removed).error());
    } else if (code == swf::TagCode::SetBackgroundColor) {
      set_background(ctx, body);
    } else if (code == swf::TagCode::DoAction) {
      queue_actions(ctx, *this, body);
    } else if (run_sounds && (code == swf::TagCode::StartSound || code == swf::TagCode::SoundStreamBlock)) {
      run_sound_tag(ctx, *this, body, code);
    }
    return ControlFlow::Continue;
  };
  // A tag header cut short by the end of the data ends the tags for good.
  if (!tag_utils::decode_tags(reader, handler)) reader.read_rest();
}

// Carries out a placement at once. Modify and Replace need a child at the depth and do nothing
// without one. A Place that instantiate_child refuses still counts as success, so an error from
// here means that the tag could not be read.
tag_utils::Result<void> MovieClip::place_object(DisplayContext& ctx, swf::read::Reader& reader,
                                                std::uint8_t version) const {
  auto place = read_place(reader, version);
  if (!place) return std::unexpected(std::move(place).error());
  const std::int32_t depth = place->depth;
  const auto child = as_display_object().get().children->child_at_depth(depth);
  switch (place->action.kind) {
    case swf::PlaceObjectAction::Kind::Place: instantiate_child(ctx, place->action.character_id, depth, *place); break;
    case swf::PlaceObjectAction::Kind::Modify:
      if (child) display_object::apply_place_object(ctx, *child, *place);
      break;
    case swf::PlaceObjectAction::Kind::Replace:
      if (!child) break;
      replace_character(ctx, *child, place->action.character_id);
      // Done after the swap, so that the tag's values are applied on top of the new character.
      display_object::apply_place_object(ctx, *child, *place);
      // A replaced child counts as placed in the current frame, while a Modify leaves its
      // place_frame alone.
      child->write(ctx.mc).base.place_frame = current_frame();
      break;
  }
  return {};
}

tag_utils::Result<void> MovieClip::remove_object(DisplayContext& ctx, swf::read::Reader& reader,
                                                 std::uint8_t version) const {
  auto record = read_remove(reader, version);
  if (!record) return std::unexpected(std::move(record).error());
  remove_timeline_child(ctx, record->depth);
  return {};
}

// Returns the child that was at the depth, or nothing when the depth was empty, which is not an
// error.
std::optional<DisplayObject> MovieClip::remove_timeline_child(DisplayContext& ctx, std::int32_t depth) const {
  const auto child = as_display_object().get().children->child_at_depth(depth);
  if (child) remove_from_timeline(ctx, *child);
  return child;
}

void MovieClip::remove_from_timeline(DisplayContext& ctx, DisplayObject child) const {
  // A child a script placed at a timeline depth stays drawn.
  if (child.get().base.has(display_flags::script_placed)) {
    display_object::remove_child_from_depth_list(ctx, as_display_object(), child);
  } else {
    display_object::remove_child(ctx, as_display_object(), child);
  }
}

void MovieClip::replace_character(DisplayContext& ctx, DisplayObject child, std::uint16_t id) const {
  if (!ctx.services) return;
  // Without a library for the movie the child keeps its present character.
  if (const auto* library = ctx.services->library.library_for_movie(movie())) replace_with(ctx.mc, child, *library, id);
}

// Reads the record to learn its depth and to reject a broken one, then drops it; the queue keeps
// the version and the offset, which are enough to read it again.
tag_utils::Result<void> MovieClip::queue_place_object(DisplayContext& ctx, swf::read::Reader& reader,
                                                      std::uint8_t version) const {
  // Taken before read_place moves the reader, because the second read has to begin at the start of
  // the tag body.
  const std::uint64_t tag_start = tag_utils::offset_in(shared()->swf, reader);
  auto place = read_place(reader, version);
  if (!place) return std::unexpected(std::move(place).error());
  const QueuedTag tag{{QueuedTagAction::Kind::Place, version}, tag_start};
  data_mut(ctx.mc).queued_tags[place->depth].queue_add(tag);
  return {};
}

tag_utils::Result<void> MovieClip::queue_remove_object(DisplayContext& ctx, swf::read::Reader& reader,
                                                       std::uint8_t version) const {
  // As in queue_place_object, the offset has to be taken before the record is read.
  const std::uint64_t tag_start = tag_utils::offset_in(shared()->swf, reader);
  auto record = read_remove(reader, version);
  if (!record) return std::unexpected(std::move(record).error());
  const QueuedTag tag{{QueuedTagAction::Kind::Remove, version}, tag_start};
  data_mut(ctx.mc).queued_tags[record->depth].queue_remove(tag);
  return {};
}

// Makes a child at an empty depth and runs its set-up. The result is empty when a limit is
// reached, the depth is occupied or the character cannot be made, and the child list is then left
// as it was. Flags, properties, name and event handlers are given to the child before its set-up,
// so that they are in place when it runs.
std::optional<DisplayObject> MovieClip::instantiate_child(DisplayContext& ctx, std::uint16_t id, std::int32_t depth,
                                                          const swf::PlaceObject& place) const {
  const DisplayObject self = as_display_object();
  if (nesting_of(self) >= movie_clip::max_timeline_nesting) {
    base::log::error(movie_clip_target, "Not placing character {} at depth {}: timelines nested deeper than {} levels",
                     id, depth, movie_clip::max_timeline_nesting);
    return std::nullopt;
  }
  DisplayState& state = ctx.state;
  // placement_nesting is how deep the calls are at this moment; nested_placements is how many
  // children were set up since the outermost call began. A new outermost placement starts that
  // count again.
  if (state.placement_nesting == 0) state.nested_placements = 0;
  if (state.nested_placements >= movie_clip::max_nested_placements) {
    // Once per outermost placement: every later attempt inside it is refused too.
    if (state.nested_placements == movie_clip::max_nested_placements) {
      base::log::error(movie_clip_target,
                       "Not placing character {} at depth {}: more than {} clips placed in one placement", id, depth,
                       movie_clip::max_nested_placements);
      // Goes one past the limit, so the equality test above fails from here on and the message is
      // not repeated.
      ++state.nested_placements;
    }
    return std::nullopt;
  }
  // A placement does not displace a child that is already there; it is dropped with a warning.
  if (self.get().children->child_at_depth(depth)) {
    if (ctx.services) ctx.services->log.avm_warning(fmt::format("Failed to place object at depth {}.", depth));
    return std::nullopt;
  }
  std::optional<DisplayObject> made;
  if (ctx.services) made = ctx.services->library.library_for_movie_mut(movie()).instantiate_by_id(ctx.mc, id);
  if (!made) {
    base::log::error(movie_clip_target, "Unable to instantiate display node id {}", id);
    return std::nullopt;
  }
  const DisplayObject child = *made;
  display_object::replace_at_depth(ctx, self, child, depth);
  {
    auto& base = child.write(ctx.mc).base;
    base.set(display_flags::instantiated_by_timeline, true);
    base.depth = depth;
    base.place_frame = current_frame();
    // Records whether the parent lacked its AS3 object at the moment of placing.
    base.set(display_flags::placed_without_parent_object, !self.get().has_avm2_object);
  }
  display_object::apply_place_object(ctx, child, place);
  if (place.name) {
    // Without a movie the name is decoded as for version 0.
    const std::uint8_t version = movie() ? movie()->version() : 0;
    display_object::set_name(ctx.mc, child, decode_swf_string(place.name->bytes(), version).into_owned());
    // The name is the timeline's: the parent's AS3 object gets a field of it.
    child.write(ctx.mc).base.set(display_flags::timeline_placed, true);
  }
  if (place.clip_depth) child.write(ctx.mc).base.clip_depth = *place.clip_depth;
  const auto child_clip = MovieClip::from(child);
  if (child_clip && place.clip_actions) {
    child_clip->set_clip_event_handlers(ctx.mc, movie_clip::clip_event_handlers(*place.clip_actions, movie()),
                                        place.clip_actions->all_event_flags.bits());
  }
  // The child's set-up and first frame may place children of its own.
  ++state.nested_placements;
  // Has to pair with the decrement below: a return in between would leave it above 0, and the
  // count of placements would not be started again.
  ++state.placement_nesting;
  display_object::post_instantiation(ctx, child);
  display_object::enter_frame(ctx, child);
  // An AVM1 child's Load event and first frame run while its parent's frame runs.
  if (child_clip && !is_avm2_movie(movie())) child_clip->run_frame_avm1(ctx);
  --state.placement_nesting;
  return child;
}

void MovieClip::stop_audio_stream(DisplayContext& ctx) const {
  // The player's step also drops the stream from its list of playing sounds.
  if (ctx.hooks.stop_sounds) {
    ctx.hooks.stop_sounds(ctx, as_display_object(), false);
    return;
  }
  // The clip's handle is cleared before the sound is stopped, so a second call finds nothing to
  // stop.
  const auto stream = std::exchange(data_mut(ctx.mc).audio_stream, std::nullopt);
  if (stream && ctx.services) ctx.services->audio.stop_sound(*stream);
}

namespace movie_clip {

// Objects that are not movie clips are passed over.
void run_avm1_timeline(DisplayContext& ctx, DisplayObject object) {
  if (const auto clip = MovieClip::from(object)) clip->run_frame_avm1(ctx);
}

}  // namespace movie_clip

}  // namespace kestrune
