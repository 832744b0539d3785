// Gotos: a forward goto reads the frames in between, a rewind starts again
// from frame 1. The display tags of every scanned frame are folded into one
// command per depth first and applied afterwards, so children that exist
// before and after keep their identity and no child lives only for an
// intermediate frame.
#include <algorithm>
#include <unordered_map>

#include "base/log.hpp"
#include "core/display_object/movie_clip/goto_place_object.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "render/matrix.hpp"
#include "swf/display_list.hpp"

namespace kestrune {

namespace {

using tag_utils::ControlFlow;
using tag_utils::Error;
using Kind = swf::PlaceObjectAction::Kind;

// Script depths start here; the timeline uses the ones below.
constexpr std::int32_t first_script_depth = 16384;

// The state of one run_goto call. There is at most one command per depth; placements numbers them
// in reading order, departure is the frame being left, and removed gathers the children a forward
// scan took away, for the phase hook.
struct GotoScan {
  std::vector<GotoPlaceObject> commands;
  std::vector<DisplayObject> removed;
  std::uint32_t placements = 0;
  std::uint16_t departure = 0;
  bool rewind = false;
};

// The pointer goes into the vector, so it is good only until a command is added or dropped.
GotoPlaceObject* command_at(GotoScan& scan, std::int32_t depth) {
  for (auto& command : scan.commands) {
    if (command.depth() == depth) return &command;
  }
  return nullptr;
}

tag_utils::Result<void> fold_place(const MovieClip& clip, GotoScan& scan, swf::read::Reader& body,
                                   std::uint8_t version) {
  ++scan.placements;
  // Taken before the body is read, because reading moves the position. A looping goto queues this
  // offset so that the enter-frame step can read the tag again.
  const std::uint64_t tag_start = tag_utils::offset_in(clip.shared()->swf, body);
  auto place = version == 1 ? swf::read::read_place_object(body) : swf::read::read_place_object_2_3_4(body, version);
  if (!place) return std::unexpected(Error::invalid_swf(std::move(place).error()));
  if (scan.rewind && place->action.kind == Kind::Place) GotoPlaceObject::give_rewind_defaults(*place);
  GotoPlaceObject command{std::move(*place), scan.placements, tag_start, clip.current_frame(), version};
  if (auto* existing = command_at(scan, command.depth())) {
    existing->merge(std::move(command));
  } else {
    scan.commands.push_back(std::move(command));
  }
  return {};
}

// Cancels the pending command at that depth, so a child placed and removed between the two frames
// is never made. A forward goto also removes the child already there, at once.
tag_utils::Result<void> fold_remove(DisplayContext& ctx, const MovieClip& clip, GotoScan& scan, swf::read::Reader& body,
                                    std::uint8_t version) {
  auto record = version == 1 ? swf::read::read_remove_object_1(body) : swf::read::read_remove_object_2(body);
  if (!record) return std::unexpected(Error::invalid_swf(std::move(record).error()));
  const std::int32_t depth = record->depth;
  // The last command fills the gap, which breaks the order: with depths 1, 2, 3, removing 1 leaves
  // 3, 2. The sort in run_goto puts it right.
  if (auto* existing = command_at(scan, depth)) {
    *existing = std::move(scan.commands.back());
    scan.commands.pop_back();
  }
  if (scan.rewind) return {};  // the rewind filter decides about existing children
  // Removal events see the frame the goto left.
  const std::uint16_t scanned = clip.current_frame();
  clip.data_mut(ctx.mc).current_frame = scan.departure;
  const auto removed = clip.remove_timeline_child(ctx, depth);
  // Put back at once: the loop in run_goto counts on this value, and later placements are stamped
  // with it.
  clip.data_mut(ctx.mc).current_frame = scanned;
  if (removed) scan.removed.push_back(*removed);
  return {};
}

// Reads up to and including one ShowFrame and looks only at display tags, so actions and sounds of
// the frames passed over do not run here. When decoding fails the reader is emptied, which also
// ends the loop in run_goto.
void goto_scan_frame(DisplayContext& ctx, const MovieClip& clip, GotoScan& scan, swf::read::Reader& reader) {
  const auto handler = [&](swf::read::Reader& body, swf::TagCode code) -> tag_utils::Result<ControlFlow> {
    tag_utils::Result<void> done;
    switch (code) {
      case swf::TagCode::ShowFrame: return ControlFlow::Exit;
      case swf::TagCode::PlaceObject: done = fold_place(clip, scan, body, 1); break;
      case swf::TagCode::PlaceObject2: done = fold_place(clip, scan, body, 2); break;
      case swf::TagCode::PlaceObject3: done = fold_place(clip, scan, body, 3); break;
      case swf::TagCode::PlaceObject4: done = fold_place(clip, scan, body, 4); break;
      case swf::TagCode::RemoveObject: done = fold_remove(ctx, clip, scan, body, 1); break;
      case swf::TagCode::RemoveObject2: done = fold_remove(ctx, clip, scan, body, 2); break;
      default: break;
    }
    if (!done) return std::unexpected(std::move(done).error());
    return ControlFlow::Continue;
  };
  // A tag header cut short by the end of the data ends the scan.
  if (!tag_utils::decode_tags(reader, handler)) reader.read_rest();
}

// A value the command does not give matches whatever the child has.
bool optional_matches(const auto& wanted, const auto& actual) { return !wanted || *wanted == actual; }

// Whether a child of the clip goes in a rewind to `target`.
bool goto_removes_child(const MovieClip& clip, DisplayObject child,
                          const std::unordered_map<std::int32_t, const GotoPlaceObject*>& commands,
                          std::uint16_t target) {
  const auto& base = child.get().base;
  const bool morph = child.kind == DisplayObjectKind::MorphShape;
  if (MovieClip::is_avm2_movie(clip.movie())) {
    // In an AVM2 movie a timeline child already present at the target stays without further
    // comparison: on a rewind from 10 to 5, one placed in frame 3 is kept. Morph shapes,
    // script-placed children and later ones go on to be compared with the commands.
    if (base.place_frame <= target && !morph && !base.has(display_flags::script_placed)) return false;
  } else if (base.depth >= first_script_depth && !morph) {
    return false;
  }
  const auto found = commands.find(base.depth);
  // No scanned frame leaves anything at this depth, so the child has no place at the target.
  if (found == commands.end()) return true;
  if (!MovieClip::is_avm2_movie(child.get().movie) && base.has(display_flags::created_by_avm1_script) &&
      base.depth < first_script_depth) {
    return true;
  }
  const swf::PlaceObject& place = found->second->place_object;
  // A Modify names no character, so it can never confirm the child's identity.
  const bool id = place.action.kind != Kind::Modify && place.action.character_id == child.get().character_id;
  const bool ratio = optional_matches(place.ratio, base.ratio);
  const std::optional<std::int32_t> clip_depth = place.clip_depth ? std::optional<std::int32_t>(*place.clip_depth)
                                                                  : std::nullopt;
  const bool clip_depth_ok = optional_matches(clip_depth, base.clip_depth);
  const bool color = optional_matches(place.color_transform, base.color_transform);
  const bool matrix = !place.matrix || render::Matrix::from_swf(*place.matrix) == base.matrix;
  // How much must match depends on the kind. Shapes and static text must also agree in colour and
  // matrix, so a graphic that stood elsewhere is made anew, while a button there is kept and
  // updated by goto_place_object. Clips and the other containers are judged by ratio alone.
  switch (child.kind) {
    case DisplayObjectKind::Bitmap:
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::Avm2Button:
    case DisplayObjectKind::EditText:
    case DisplayObjectKind::Video: return !(id && ratio && clip_depth_ok);
    case DisplayObjectKind::Graphic:
    case DisplayObjectKind::MorphShape:
    case DisplayObjectKind::Text: return !(id && ratio && clip_depth_ok && color && matrix);
    case DisplayObjectKind::MovieClip:
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::TextLine:
    case DisplayObjectKind::LoaderDisplay: return !ratio;
  }
  return true;
}

void goto_place_object(DisplayContext& ctx, const MovieClip& clip, const GotoPlaceObject& command, bool rewind,
                       bool is_implicit) {
  const std::int32_t depth = command.depth();
  const swf::PlaceObject& place = command.place_object;
  const auto child = clip.as_display_object().get().children->child_at_depth(depth);
  if (MovieClip::is_avm2_movie(clip.movie()) && !child && is_implicit) {
    // The loop's new children are placed like a normal frame's, in the enter-frame step.
    clip.data_mut(ctx.mc).queued_tags[depth].queue_add(
        QueuedTag{{QueuedTagAction::Kind::Place, command.version}, command.tag_start});
    return;
  }
  // On a rewind any child still here has passed goto_removes_child, so it is updated in place
  // whatever the action kind.
  if (child && (rewind || place.action.kind == Kind::Modify)) {
    display_object::apply_place_object(ctx, *child, place);
    return;
  }
  // The object stays and only its character changes. place_frame has to follow, since a later
  // rewind compares it with its target.
  if (child && place.action.kind == Kind::Replace) {
    clip.replace_character(ctx, *child, place.action.character_id);
    display_object::apply_place_object(ctx, *child, place);
    child->write(ctx.mc).base.place_frame = command.frame;
    return;
  }
  if (!child && place.action.kind == Kind::Modify) {
    base::log::error(movie_clip_target, "Unexpected PlaceObject during goto: {}", describe(place));
    return;
  }
  // A Place over a child warns and places nothing; otherwise a new child.
  if (const auto made = clip.instantiate_child(ctx, place.action.character_id, depth, place); made && !child) {
    made->write(ctx.mc).base.place_frame = command.frame;
  }
}

}  // namespace

// Scans, removes, places, then runs the target frame. Commands from earlier frames are applied
// before the target frame runs and the target's own after it.
void MovieClip::run_goto(DisplayContext& ctx, std::uint16_t frame, bool is_implicit) const {
  const DisplayObject self = as_display_object();
  self.write(ctx.mc).base.set(display_flags::skip_next_enter_frame, false);
  stop_audio_stream(ctx);

  GotoScan scan;
  scan.departure = current_frame();
  // Going to the current frame counts as a rewind. From 10 to 4, the scan starts over and reads
  // frames 1 to 4; from 4 to 10, it carries on and reads 5 to 10.
  scan.rewind = frame <= scan.departure;
  if (scan.rewind) {
    auto& data = data_mut(ctx.mc);
    data.tag_stream_pos = 0;
    data.current_frame = 0;
  }
  // Drops placements still waiting from an earlier looping goto. This has to come before the flag
  // is set for the present one, or every looping goto would clear the queue.
  if (has_flag(movie_clip_flags::LOOP_QUEUED)) data_mut(ctx.mc).queued_tags.clear();
  if (is_implicit) set_flag(ctx.mc, movie_clip_flags::LOOP_QUEUED, true);

  const gc::Gc<MovieClipShared> shared = this->shared();
  // Frames not yet loaded can't be scanned: a goto to 20 with 12 loaded stops at 12.
  const std::uint16_t reachable = std::min(frame, frames_loaded());
  swf::read::Reader reader = shared->swf.read_from(data().tag_stream_pos);
  std::uint64_t last_frame_start = data().tag_stream_pos;
  while (current_frame() < reachable && !reader.empty()) {
    // Raised before the scan, because each placement takes its frame number from it.
    data_mut(ctx.mc).current_frame = static_cast<std::uint16_t>(current_frame() + 1);
    last_frame_start = tag_utils::offset_in(shared->swf, reader);
    goto_scan_frame(ctx, *this, scan, reader);
    if (ctx.hooks.run_abc_and_symbol_class) {
      // The hook counts frames from zero, so frame 1 is passed as 0.
      const auto index = static_cast<std::uint16_t>(current_frame() - 1);
      if (auto ran = ctx.hooks.run_abc_and_symbol_class(ctx, self, index); !ran) {
        base::log::error(movie_clip_target, "Error running abc/symbols in goto: {}", ran.error());
      }
    }
  }
  data_mut(ctx.mc).tag_stream_pos = tag_utils::offset_in(shared->swf, reader);

  if (scan.rewind) {
    // Points into the command list, so it must be finished with before the sort below moves the
    // commands.
    std::unordered_map<std::int32_t, const GotoPlaceObject*> by_depth;
    by_depth.reserve(scan.commands.size());
    for (const auto& command : scan.commands) by_depth.emplace(command.depth(), &command);
    // Collected first: removing changes the render list.
    std::vector<DisplayObject> leaving;
    for (const auto& child : self.get().children->snapshot()) {
      if (goto_removes_child(*this, child, by_depth, frame)) leaving.push_back(child);
    }
    for (const auto& child : leaving) remove_from_timeline(ctx, child);
  }

  std::sort(scan.commands.begin(), scan.commands.end(),
            [](const GotoPlaceObject& a, const GotoPlaceObject& b) { return a.index < b.index; });
  for (const auto& command : scan.commands) {
    if (command.frame < frame) goto_place_object(ctx, *this, command, scan.rewind, is_implicit);
  }

  if (current_frame() == frame) {
    // The target frame's actions, sounds and background run once, as if the
    // playhead had arrived normally.
    auto& data = data_mut(ctx.mc);
    // Steps back to just before the target, so that run_frame_internal reads that frame again from
    // its start.
    data.current_frame = static_cast<std::uint16_t>(frame - 1);
    data.tag_stream_pos = last_frame_start;
    run_frame_internal(ctx, false, frame != scan.departure, is_avm2_movie(movie()));
  } else {
    // The target was not reached, so the playhead rests on the last reachable frame. Commands all
    // come from frames before the target then, and the loop below finds none.
    data_mut(ctx.mc).current_frame = reachable;
  }

  for (const auto& command : scan.commands) {
    if (command.frame >= frame) goto_place_object(ctx, *this, command, scan.rewind, is_implicit);
  }

  // A looping goto skips the phases here. On a rewind the removed list is empty, as fold_remove
  // records children only when going forward.
  if (!is_implicit && ctx.hooks.run_goto_frame_phases) ctx.hooks.run_goto_frame_phases(ctx, scan.removed, self);
}

// Limits before narrowing, so 70000 becomes 65535 instead of wrapping round, and -5 becomes 0,
// which seek_frame then raises to 1.
std::uint16_t MovieClip::clamp_frame_number(std::int64_t frame) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(frame, 0, 65535));
}

void MovieClip::seek_frame(DisplayContext& ctx, std::uint16_t frame, bool stop) const {
  if (stop) {
    set_flag(ctx.mc, movie_clip_flags::PLAYING, false);
    stop_audio_stream(ctx);
  } else {
    set_flag(ctx.mc, movie_clip_flags::PLAYING, true);
  }
  frame = std::max<std::uint16_t>(frame, 1);
  const bool in_frame_script = has_flag(movie_clip_flags::EXECUTING_AVM2_FRAME_SCRIPT);
  const bool same_frame = frame == current_frame();
  // Inside the clip's own frame script a goto is acted on at once only for the current frame in
  // movies below version 10. Any other is stored, and a second goto in the same script replaces
  // the first.
  if (!in_frame_script || (same_frame && movie() && movie()->version() < 10)) {
    if (!same_frame) {
      run_goto(ctx, frame, false);
    } else if (is_avm2_movie(movie())) {
      // A goto to the current frame still runs the frame phases.
      data_mut(ctx.mc).queued_goto_frame.reset();
      if (ctx.hooks.run_goto_frame_phases) ctx.hooks.run_goto_frame_phases(ctx, {}, as_display_object());
    }
    return;
  }
  // From the clip's own frame script: carried out when the script returns.
  data_mut(ctx.mc).queued_goto_frame = frame;
}

}  // namespace kestrune
