/*
 * Builds movie clips and gives access to their two layers of state. A display node points to a
 * MovieClipData, the state of one instance, which in turn points to a MovieClipShared that several
 * instances can hold in common. MovieClip itself is a handle on the node: reads go through data(),
 * and writes through data_mut and shared_mut, which need the mutation context.
 */
#include "core/display_object/movie_clip/movie_clip.hpp"

#include "base/fatal.hpp"

namespace kestrune {

void MovieClipShared::trace(gc::Tracer& tracer) const {
  timeline.trace(tracer);
  if (symbol_class) tracer.trace(*symbol_class);
  if (loader_info) tracer.trace(*loader_info);
  if (importer) importer->trace(tracer);
}

// The copy points to the same shared object. Fields not listed, among them hit_area, drop_target,
// attached_net_stream, frame_scripts and queued_tags, start out as in a new clip, so a new field
// must be added here to be carried over.
gc::Gc<MovieClipData> MovieClipData::copy_of(gc::Mutation& mc, const MovieClipData& source) {
  auto copy = mc.make<MovieClipData>(source.shared);
  auto& data = gc::Gc<MovieClipData>::write(mc, copy);
  data.tag_stream_pos = source.tag_stream_pos;
  data.audio_stream = source.audio_stream;
  data.next_avm1_clip = source.next_avm1_clip;
  data.clip_event_handlers = source.clip_event_handlers;
  data.clip_event_flags = source.clip_event_flags;
  data.current_frame = source.current_frame;
  data.flags = source.flags;
  data.queued_script_frame = source.queued_script_frame;
  data.last_queued_script_frame = source.last_queued_script_frame;
  data.queued_goto_frame = source.queued_goto_frame;
  data.button_mode = source.button_mode;
  data.avm2_enabled = source.avm2_enabled;
  data.avm2_use_hand_cursor = source.avm2_use_hand_cursor;
  return copy;
}

// A collected pointer left out here could be freed while the clip still uses it, so a new one
// needs its own line.
void MovieClipData::trace(gc::Tracer& tracer) const {
  tracer.trace(shared);
  if (next_avm1_clip) next_avm1_clip->trace(tracer);
  if (hit_area) hit_area->trace(tracer);
  if (drop_target) drop_target->trace(tracer);
  if (attached_net_stream) tracer.trace(*attached_net_stream);
  for (const auto& script : frame_scripts)
    if (script) script->trace(tracer);
}

// Both tests matter: data() dereferences the clip pointer unchecked, so a node of the right kind
// but without clip data gives no handle.
std::optional<MovieClip> MovieClip::from(DisplayObject object) {
  if (object.kind != DisplayObjectKind::MovieClip || !object.get().clip) return std::nullopt;
  return MovieClip(object.node);
}

MovieClip MovieClip::expect(DisplayObject object) {
  auto clip = from(object);
  if (!clip) [[unlikely]]
    base::fatal("expected a movie clip");
  return *clip;
}

MovieClip MovieClip::init_data(gc::Mutation& mc, gc::Gc<MovieClipShared> shared) {
  const auto& movie = shared->swf.movie();
  const DisplayObject object = display_object::make(mc, DisplayObjectKind::MovieClip, movie);
  auto& node = object.write(mc);
  node.character_id = shared->id;
  node.clip = mc.make<MovieClipData>(shared);
  return MovieClip(object.node);
}

MovieClip MovieClip::new_empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie) {
  auto shared = mc.make<MovieClipShared>(SwfSlice(movie, 0, 0), 0, 1);
  // Frame 1 counts as loaded, because the number of loaded frames is next_frame minus one.
  gc::Gc<MovieClipShared>::write(mc, shared).preload.next_frame = 2;
  return init_data(mc, shared);
}

bool MovieClip::is_avm2_movie(const std::shared_ptr<const SwfMovie>& movie) {
  return movie && movie->is_action_script_3();
}

const MovieClipData& MovieClip::data() const { return **node_->clip; }

MovieClipData& MovieClip::data_mut(gc::Mutation& mc) const { return gc::Gc<MovieClipData>::write(mc, *node_->clip); }

MovieClipShared& MovieClip::shared_mut(gc::Mutation& mc) const {
  return gc::Gc<MovieClipShared>::write(mc, data().shared);
}

void MovieClip::set_flag(gc::Mutation& mc, std::uint8_t flag, bool on) const {
  auto& data = data_mut(mc);
  data.flags = on ? static_cast<std::uint8_t>(data.flags | flag) : static_cast<std::uint8_t>(data.flags & ~flag);
}

bool MovieClip::enabled(DisplayContext& ctx) const {
  if (is_avm2_movie(movie())) return data().avm2_enabled;
  // Without the AVM1 machine no clip has a script object.
  return ctx.hooks.avm1_clip_enabled && ctx.hooks.avm1_clip_enabled(ctx, as_display_object());
}

}  // namespace kestrune
