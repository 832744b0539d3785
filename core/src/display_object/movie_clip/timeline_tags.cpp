/*
 * Handles the preload tags that fill a clip's timeline index and link movies through exports and
 * imports. Each handler parses the tag body it is given and returns an error if the body can't be
 * read; what it learns goes to the shared timeline, the movie's library or a player hook. Tags
 * tied to a frame are filed under the frame being preloaded, so they rely on the preload progress
 * being current. Imports are recorded by name first, and the exports of the loaded movie later
 * look up those names to hand their characters over.
 */
#include "timeline_tags.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/runtime/decode.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "swf/asset_tags.hpp"
#include "swf/display_list.hpp"
#include "wstr/utils.hpp"

namespace kestrune::movie_clip {

namespace {

using tag_utils::Error;

std::string utf8(const wstr::WString& text) { return std::string(text.as_wstr().to_utf8_lossy().view()); }

// In the movie's text encoding.
wstr::WString decode(const MovieClip& clip, swf::SwfStr text) {
  return decode_swf_string(text.bytes(), clip.movie() ? clip.movie()->version() : 0).into_owned();
}

// The list keeps every label, while the index keeps the first frame given for a name. A repeated
// name is therefore logged but doesn't change where the index points. The list takes its copy
// before the label is moved into the index.
void add_label(TimelineIndex& timeline, std::uint16_t clip_id, std::uint16_t frame, wstr::WString label) {
  timeline.frame_labels.emplace_back(frame, label);
  if (!timeline.frame_label_index.try_emplace(std::move(label), frame).second) {
    base::log::warn(movie_clip_target, "Movie clip {}: Duplicated frame label", clip_id);
  }
}

// The preload counter is one-based and AVM2 tags are filed from zero, so a counter of 1 gives
// index 0.
std::uint16_t current_frame_index(const MovieClip& clip) {
  return static_cast<std::uint16_t>(clip.shared()->preload.next_frame - 1);
}

}  // namespace

tag_utils::Result<void> frame_label(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body) {
  const auto shared = clip.shared();
  // Once scene data has filled the scene list, single frame labels are ignored.
  if (!shared->timeline.borrow()->scenes.empty()) return {};
  auto label = swf::read::read_frame_label(body);
  if (!label) return std::unexpected(Error::invalid_swf(std::move(label).error()));
  wstr::WString text = decode(clip, label->label);
  // AVM1 labels compare without case.
  if (!MovieClip::is_avm2_movie(clip.movie())) text = text.as_wstr().to_ascii_lowercase();
  add_label(*shared->timeline.borrow_mut(ctx.mc, shared), shared->id, shared->preload.next_frame, std::move(text));
  return {};
}

tag_utils::Result<void> scene_and_frame_label_data(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body) {
  auto record = swf::read::read_define_scene_and_frame_label_data(body);
  if (!record) return std::unexpected(Error::invalid_swf(std::move(record).error()));
  const auto shared = clip.shared();
  auto scenes = std::move(record->scenes);
  // A scene's length is measured up to the next scene's offset, so the scenes must be in offset
  // order. The stable sort keeps scenes with equal offsets in the order of the record.
  std::stable_sort(scenes.begin(), scenes.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
  auto timeline = shared->timeline.borrow_mut(ctx.mc, shared);
  const std::uint32_t total = shared->total_frames;
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    // Offsets past the clip's frames are held at its end, so that no start or
    // length wraps around in 16 bits.
    const std::uint32_t offset = std::min(scenes[i].offset, total);
    // The last scene runs to the clip's end. With 10 frames and offsets 0, 4 and 12, the scenes
    // start at 1, 5 and 11 with lengths 4, 6 and 0.
    const std::uint32_t end = std::max(offset, i + 1 < scenes.size() ? std::min(scenes[i + 1].offset, total) : total);
    Scene scene{decode(clip, scenes[i].name), static_cast<std::uint16_t>(std::min<std::uint32_t>(offset + 1, 0xFFFF)),
                static_cast<std::uint16_t>(end - offset)};
    timeline->scenes.push_back(scene);
    // The scene list holds duplicates too, but a lookup by name finds the first in offset order.
    if (!timeline->scene_index.try_emplace(scene.name, scene).second) {
      base::log::warn(movie_clip_target, "Movie clip {}: Duplicated scene label", shared->id);
    }
  }
  for (const auto& entry : record->frame_labels) {
    // The clamp comes before the step to one-based frames, so 0 becomes 1 and anything from 0xFFFE
    // up becomes 0xFFFF instead of wrapping to 0.
    const auto frame = static_cast<std::uint16_t>(std::min<std::uint32_t>(entry.frame_num, 0xFFFE) + 1);
    add_label(*timeline, shared->id, frame, decode(clip, entry.label));
  }
  return {};
}

tag_utils::Result<void> sound_stream_head(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body) {
  auto head = swf::read::read_sound_stream_head(body);
  if (!head) return std::unexpected(Error::invalid_swf(std::move(head).error()));
  const auto shared = clip.shared();
  // A later stream head replaces an earlier one.
  shared->timeline.borrow_mut(ctx.mc, shared)->stream_head = *head;
  return {};
}

tag_utils::Result<void> do_abc(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body, swf::TagCode code) {
  if (!MovieClip::is_avm2_movie(clip.movie())) {
    if (code == swf::TagCode::DoAbc) {
      base::log::warn(movie_clip_target, "DoABC tag in AVM1 movie");
    } else {
      base::log::warn(movie_clip_target, "DoABC2 tag in AVM1 movie");
    }
    return {};
  }
  const auto shared = clip.shared();
  // Nothing is run here: the unread rest of the body is kept as a slice, along with the tag code,
  // under the current frame.
  const SwfSlice slice = shared->swf.to_subslice(body.remaining());
  shared->timeline.borrow_mut(ctx.mc, shared)
      ->frame_avm2_tags[current_frame_index(clip)]
      .abc_tags.emplace_back(code, slice);
  return {};
}

// Pairs are appended as they are read, so a body that ends early returns an error but leaves the
// pairs before the break in place. The names are read as UTF-8, not in the movie's text encoding.
tag_utils::Result<void> symbol_class(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body) {
  const auto shared = clip.shared();
  auto timeline = shared->timeline.borrow_mut(ctx.mc, shared);
  auto& tags = timeline->frame_avm2_tags[current_frame_index(clip)];
  const auto count = body.read_u16();
  if (!count) return std::unexpected(Error::unexpected_eof());
  for (std::uint16_t i = 0; i < *count; ++i) {
    const auto id = body.read_u16();
    if (!id) return std::unexpected(Error::unexpected_eof());
    const auto name = body.read_str();
    if (!name) return std::unexpected(Error::unexpected_eof());
    tags.symbol_classes.emplace_back(wstr::WString::from_utf8_bytes_parts(name->bytes()), *id);
  }
  return {};
}

tag_utils::Result<void> do_init_action(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body) {
  // The init actions belong to the outermost movie of an import chain; an AS3
  // movie anywhere on it runs none.
  MovieClip active = clip;
  // The AS3 check comes before each climb, so it covers the starting clip and every importer
  // reached. The limit of 64 climbs ends the loop even if the importers form a circle; the clip
  // reached by then is used.
  for (std::uint32_t steps = 0;; ++steps) {
    const auto& movie = active.movie();
    if (movie && movie->header.file_attributes.contains(swf::FileAttributes::IS_ACTION_SCRIPT_3)) {
      base::log::warn(movie_clip_target, "DoInitAction tag in AVM2 movie");
      return {};
    }
    const auto& importer = active.shared()->importer;
    if (!importer || steps >= 64) break;
    const auto next = MovieClip::from(*importer);
    if (!next) break;
    active = *next;
  }
  // The leading 16-bit value must be there but isn't used; the actions start after it.
  if (!body.read_u16()) return std::unexpected(Error::unexpected_eof());
  if (body.empty()) return {};
  // The bytes are cut from the clip that holds the tag, although they run for the outermost clip.
  const SwfSlice actions = clip.shared()->swf.to_subslice(body.remaining());
  if (ctx.hooks.run_init_action && !actions.empty()) ctx.hooks.run_init_action(ctx, active, actions);
  return {};
}

// Both 16-bit values must be readable before the first is passed on; the second is dropped.
tag_utils::Result<void> script_limits(PreloadContext& ctx, swf::read::Reader& body) {
  const auto depth = body.read_u16();
  if (!depth || !body.read_u16()) return std::unexpected(Error::unexpected_eof());
  // Stored as given (up to 65,535): the AVM1 interpreter bounds its own stack.
  if (ctx.hooks.set_max_recursion_depth) ctx.hooks.set_max_recursion_depth(ctx, *depth);
  return {};
}

// Binds a name to a character that the movie's library already holds; an unknown ID is logged and
// left unbound. For a movie clip the name is also written to the prototype's shared data.
void register_export(PreloadContext& ctx, std::uint16_t id, const wstr::WString& name,
                     const std::shared_ptr<const SwfMovie>& movie) {
  auto& library = ctx.library.library_for_movie_mut(movie);
  const auto* character = library.character_by_id(id);
  if (!character) {
    base::log::warn(movie_clip_target, "Can't register export {}: Character ID {} doesn't exist", utf8(name), id);
    return;
  }
  library.register_export(name, id);
  if (character->tag == CharacterTag::MovieClip && character->prototype) {
    if (const auto exported = MovieClip::from(*character->prototype)) exported->shared_mut(ctx.mc).exported_name = name;
  }
}

tag_utils::Result<void> export_assets(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body) {
  auto record = swf::read::read_export_assets(body);
  if (!record) return std::unexpected(Error::invalid_swf(std::move(record).error()));
  const auto& movie = clip.movie();
  for (const auto& asset : record->assets) {
    const wstr::WString name = decode(clip, asset.name);
    auto& library = ctx.library.library_for_movie_mut(movie);
    const auto* character = library.character_by_id(asset.id);
    if (!character) {
      base::log::error(movie_clip_target, "Export asset: {} (ID: {}) not found in library", utf8(name), asset.id);
      // One missing character doesn't keep the remaining exports from being registered.
      continue;
    }
    // A copy, so the value handed to the importer doesn't depend on this library's storage while
    // registrations go on.
    const Character exported = *character;
    register_export(ctx, asset.id, name, movie);
    base::log::debug(movie_clip_target, "register_export asset: {} (ID: {})", utf8(name), asset.id);
    const auto& importer_object = clip.shared()->importer;
    const auto importer = importer_object ? MovieClip::from(*importer_object) : std::nullopt;
    if (!importer) continue;
    auto& importer_library = ctx.library.library_for_movie_mut(importer->movie());
    // The name joins the two movies' separate ID spaces. If this movie exports "ball" as 5 and the
    // importer asked for "ball" as 12, the character is registered as 12 in the importer's
    // library. A name the importer never asked for stays in this movie only.
    const auto parent_id = importer_library.import_id(name);
    if (!parent_id) continue;
    importer_library.register_character(*parent_id, exported);
    register_export(ctx, *parent_id, name, importer->movie());
    base::log::debug(movie_clip_target, "Registering parent asset: {} (Parent ID: {})(ID: {})", utf8(name), *parent_id,
                     asset.id);
  }
  return {};
}

tag_utils::Result<void> import_assets(PreloadContext& ctx, MovieClip clip, swf::read::Reader& body,
                                      std::uint8_t version) {
  auto record = version == 1 ? swf::read::read_import_assets(body) : swf::read::read_import_assets_2(body);
  if (!record) return std::unexpected(Error::invalid_swf(std::move(record).error()));
  const wstr::WString url = wstr::WString::from_utf8_bytes_parts(record->url.bytes());
  if (url.as_wstr().is_empty()) return {};
  auto& library = ctx.library.library_for_movie_mut(clip.movie());
  for (const auto& asset : record->imports) {
    wstr::WString name = decode(clip, asset.name);
    base::log::debug(movie_clip_target, "Importing asset: {} (ID: {})", utf8(name), asset.id);
    // The names must be in the library before the load starts, because the loaded movie's exports
    // are matched against them.
    library.register_import(std::move(name), asset.id);
  }
  auto wait = std::make_shared<ImportWait>();
  wait->url = utf8(url);
  auto& progress = clip.shared_mut(ctx.mc).preload;
  // The clip's progress and the loader share one wait object. It is stored before the hook is
  // called, so a load that completes within that call finds the clip already waiting.
  progress.awaiting_imports = true;
  progress.import_wait = wait;
  if (ctx.hooks.load_asset_movie) {
    Request request;
    request.url = wait->url;
    ctx.hooks.load_asset_movie(ctx, std::move(request), clip, wait);
  } else {
    // With no loader nothing else would complete the wait, so it is marked finished at once.
    wait->finished = true;
  }
  return {};
}

}  // namespace kestrune::movie_clip
