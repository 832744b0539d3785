/*
 * Reads a movie clip's tags ahead of playback, in chunks limited by a budget. preload_at picks up
 * at the saved position, first resumes a nested sprite that the last call stopped inside, then
 * hands the tags one by one to preload_tag, which passes definitions, labels, sounds and scripts
 * to their handlers. A nested sprite goes through the same functions with the same budget.
 * Progress lives in the clip's shared preload record, and the result is true once the clip needs
 * no more calls.
 */
#include "core/display_object/movie_clip/preload.hpp"

#include "base/log.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "define_character.hpp"
#include "timeline_tags.hpp"

namespace kestrune::movie_clip {

namespace {

using tag_utils::ControlFlow;
using tag_utils::offset_in;

std::string_view character_kind_name(CharacterTag tag) {
  switch (tag) {
    case CharacterTag::EditText: return "EditText";
    case CharacterTag::Graphic: return "Graphic";
    case CharacterTag::MovieClip: return "MovieClip";
    case CharacterTag::Bitmap: return "Bitmap";
    case CharacterTag::Avm1Button: return "Avm1Button";
    case CharacterTag::Avm2Button: return "Avm2Button";
    case CharacterTag::Font: return "Font";
    case CharacterTag::MorphShape: return "MorphShape";
    case CharacterTag::Text: return "Text";
    case CharacterTag::Sound: return "Sound";
    case CharacterTag::Video: return "Video";
    case CharacterTag::BinaryData: return "BinaryData";
  }
  return "?";
}

// The cost is capped before it is narrowed, since a plain cast of a larger size would wrap to a
// small charge.
tag_utils::Result<ControlFlow> charge(PreloadContext& ctx, PreloadBudget& budget, std::size_t cost) {
  const auto clamped = static_cast<std::uint32_t>(std::min<std::size_t>(cost, UINT32_MAX));
  return budget.consume(ctx.clock, ctx.update_start, clamped) ? ControlFlow::Exit : ControlFlow::Continue;
}

// Declared early because it and preload_define_sprite reach each other through preload_tag.
bool preload_at(PreloadContext& ctx, MovieClip clip, PreloadBudget& budget, std::uint32_t nesting);

// A nested timeline: registered first, then preloaded with the same budget;
// when the budget runs out inside it, the parent resumes it on its next call.
tag_utils::Result<ControlFlow> preload_define_sprite(PreloadContext& ctx, MovieClip parent, PreloadBudget& budget,
                                                     swf::read::Reader& body, std::uint32_t nesting) {
  const auto id = body.read_u16();
  // A failed first read is passed on, so the second is not tried and one test covers both.
  const auto frames = id ? body.read_u16() : id;
  if (!id || !frames) return std::unexpected(tag_utils::Error::unexpected_eof());
  if (nesting + 1 > max_sprite_nesting) {
    base::log::error(movie_clip_target, "Movie clip {}: DefineSprite {} nested more than {} levels deep is refused",
                     parent.shared()->id, *id, max_sprite_nesting);
    // The parent goes on with its next tag, and the sprite is left unregistered.
    return ControlFlow::Continue;
  }
  const auto& parent_shared = parent.shared();
  // An empty body gives an empty range of the movie.
  const auto shared = ctx.mc.make<MovieClipShared>(parent_shared->swf.to_subslice(body.remaining()), *id, *frames);
  const MovieClip sprite = MovieClip::init_data(ctx.mc, shared);
  sprite.set_flag(ctx.mc, movie_clip_flags::PLAYING, true);

  auto& library = ctx.library.library_for_movie_mut(parent.movie());
  // Asked before registering, because afterwards the id could be found either way.
  const bool taken = library.character_by_id(*id) != nullptr;
  library.register_character(*id, Character{.tag = CharacterTag::MovieClip, .prototype = sprite.as_display_object()});
  if (taken) return ControlFlow::Exit;  // logged by the library; the parent reads on next time
  // Set before the two exits below, so that after a stop at either one the next call finds the
  // sprite again.
  parent.shared_mut(ctx.mc).preload.pending_sprite = *id;
  // A flat charge for the sprite itself; its tags are charged as they are read.
  if (budget.consume(ctx.clock, ctx.update_start, 4)) return ControlFlow::Exit;
  if (!preload_at(ctx, sprite, budget, nesting + 1)) return ControlFlow::Exit;
  parent.shared_mut(ctx.mc).preload.pending_sprite.reset();
  return ControlFlow::Continue;
}

// Resumes the sprite a previous chunk stopped inside; false when it stopped again.
bool resume_pending_sprite(PreloadContext& ctx, MovieClip clip, PreloadBudget& budget, std::uint32_t nesting) {
  const auto id = *clip.shared()->preload.pending_sprite;
  // Cleared first, so the failure paths below leave nothing to resume and the parent reads on. It
  // is put back if the sprite stops again.
  clip.shared_mut(ctx.mc).preload.pending_sprite.reset();
  const auto* character = ctx.library.library_for_movie_mut(clip.movie()).character_by_id(id);
  if (!character) {
    base::log::error(movie_clip_target, "Symbol {} disappeared during preloading", id);
    return true;
  }
  const auto sprite = character->tag == CharacterTag::MovieClip && character->prototype
                          ? MovieClip::from(*character->prototype)
                          : std::nullopt;
  if (!sprite) {
    base::log::error(movie_clip_target, "Symbol {} changed to unexpected type {}", id,
                     character_kind_name(character->tag));
    return true;
  }
  if (preload_at(ctx, *sprite, budget, nesting + 1)) return true;
  clip.shared_mut(ctx.mc).preload.pending_sprite = id;
  return false;
}

void finish(PreloadContext& ctx, MovieClip clip) {
  auto& progress = clip.shared_mut(ctx.mc).preload;
  // A clip without a ShowFrame still has one frame: with 2 here the loaded count, next_frame minus
  // one, comes to 1.
  if (progress.next_frame == 1) progress.next_frame = 2;
  progress.next_chunk_pos = PreloadProgress::finished_pos;
}

// Whether the clip may read on: an import it waits for has ended.
bool imports_arrived(PreloadContext& ctx, MovieClip clip) {
  const auto& progress = clip.shared()->preload;
  if (!progress.awaiting_imports) return true;
  // A missing wait record blocks the clip just as an unfinished one does.
  if (!progress.import_wait || !progress.import_wait->finished) return false;
  if (!progress.import_wait->loaded) {
    base::log::warn(movie_clip_target,
                    "Movie clip {}: the movie imported from \"{}\" did not load; going on without it",
                    clip.shared()->id, progress.import_wait->url);
  }
  auto& writable = clip.shared_mut(ctx.mc).preload;
  writable.awaiting_imports = false;
  writable.import_wait.reset();
  return true;
}

bool preload_at(PreloadContext& ctx, MovieClip clip, PreloadBudget& budget, std::uint32_t nesting) {
  if (!imports_arrived(ctx, clip)) return false;
  const auto shared = clip.shared();
  if (shared->preload_finished()) return true;

  swf::read::Reader reader = shared->swf.read_from(shared->preload.next_chunk_pos);
  bool stopped = false;
  bool failed = false;
  // If the sprite stops again, no tag of this clip is read and the reader stays where it began.
  if (shared->preload.pending_sprite && !resume_pending_sprite(ctx, clip, budget, nesting)) {
    stopped = true;
  } else {
    auto walk = tag_utils::decode_tags(reader, [&](swf::read::Reader& body, swf::TagCode code) {
      return preload_tag(ctx, clip, budget, body, code, nesting);
    });
    if (walk) {
      // True when a tag handler asked to exit, false when the tags ran out, which finishes the
      // clip below.
      stopped = *walk;
    } else {
      // The clip counts as loaded up to here; the rest cannot be read.
      failed = true;
      base::log::warn(movie_clip_target, "Movie clip {}: unreadable tag header at byte {}: {}; the rest is skipped",
                      shared->id, offset_in(shared->swf, reader), walk.error().message());
    }
  }

  // Done ahead of the returns below, so a call that stops midway has copied the exports too.
  if (shared->importer) copy_importer_exports(ctx, *shared);
  // Tested before the finish check: a clip whose data ends with an import must still wait and must
  // not be marked finished.
  if (shared->preload.awaiting_imports) {
    clip.shared_mut(ctx.mc).preload.next_chunk_pos = offset_in(shared->swf, reader);
    return false;
  }
  if (failed || shared->preload.end_tag_seen || !stopped || reader.empty()) {
    finish(ctx, clip);
    return true;
  }
  clip.shared_mut(ctx.mc).preload.next_chunk_pos = offset_in(shared->swf, reader);
  return false;
}

}  // namespace

bool preload(PreloadContext& ctx, MovieClip clip, PreloadBudget& budget) { return preload_at(ctx, clip, budget, 0); }

tag_utils::Result<ControlFlow> preload_tag(PreloadContext& ctx, MovieClip clip, PreloadBudget& budget,
                                           swf::read::Reader& body, swf::TagCode code, std::uint32_t nesting) {
  using C = swf::TagCode;
  // Measured before a handler reads from the body, so the charge covers the whole tag.
  const std::size_t length = body.size();
  tag_utils::Result<void> handled;
  switch (code) {
    case C::End: clip.shared_mut(ctx.mc).preload.end_tag_seen = true; return ControlFlow::Exit;
    case C::ShowFrame: {
      auto& progress = clip.shared_mut(ctx.mc).preload;
      // Held at 65535, since a wrap to 0 would upset the loaded count that run_frame_internal
      // derives from it.
      if (progress.next_frame < 0xFFFF) ++progress.next_frame;
      break;
    }
    // Not charged by length: preload_define_sprite charges a flat 4 and the inner tags pay for
    // themselves, so the length would count them twice.
    case C::DefineSprite: return preload_define_sprite(ctx, clip, budget, body, nesting);
    case C::ImportAssets:
    case C::ImportAssets2:
      handled = import_assets(ctx, clip, body, code == C::ImportAssets ? 1 : 2);
      if (!handled) return std::unexpected(std::move(handled).error());
      // Ends the walk, so that preload_at can check whether the clip now has to wait.
      return ControlFlow::Exit;
    case C::FrameLabel: handled = frame_label(ctx, clip, body); break;
    case C::DefineSceneAndFrameLabelData: handled = scene_and_frame_label_data(ctx, clip, body); break;
    case C::SoundStreamHead:
    case C::SoundStreamHead2: handled = sound_stream_head(ctx, clip, body); break;
    case C::DoAbc:
    case C::DoAbc2: handled = do_abc(ctx, clip, body, code); break;
    case C::SymbolClass: handled = symbol_class(ctx, clip, body); break;
    case C::DoInitAction: handled = do_init_action(ctx, clip, body); break;
    case C::ScriptLimits: handled = script_limits(ctx, body); break;
    case C::ExportAssets: handled = export_assets(ctx, clip, body); break;
    default:
      // A tag that matches nothing here is passed over but still charged.
      if (is_definition_tag(code)) {
        auto tag = swf::read::read_tag_body(static_cast<std::uint16_t>(code), body);
        if (!tag) return std::unexpected(tag_utils::Error::invalid_swf(std::move(tag).error()));
        handled = define_character(ctx, ctx.library.library_for_movie_mut(clip.movie()), *tag);
      }
      break;
  }
  if (!handled) return std::unexpected(std::move(handled).error());
  return charge(ctx, budget, length);
}

// Gives the imported movie's library the characters that its importer exports, under the same ids
// and names. Nothing happens when there is no importer clip or when that clip's movie has no
// library.
void copy_importer_exports(PreloadContext& ctx, const MovieClipShared& shared) {
  const auto importer = shared.importer ? MovieClip::from(*shared.importer) : std::nullopt;
  if (!importer) return;
  const auto* importer_library = ctx.library.library_for_movie(importer->movie());
  if (!importer_library) return;
  auto& library = ctx.library.library_for_movie_mut(shared.swf.movie());
  for (const auto& [name, id, character] : importer_library->export_characters()) {
    // An id already in use here wins, and the exported name is skipped with it, so repeated calls
    // do not register the same character twice.
    if (library.character_by_id(id)) continue;
    library.register_character(id, *character);
    library.register_export(name, id);
  }
}

}  // namespace kestrune::movie_clip
