/*
 * Creates root clips, swaps the movie a clip shows, and reports loaded and total byte counts. A
 * clip gets its content through a MovieClipShared that covers the whole movie; swapping builds a
 * new one and sends the instance back to the start. The byte counts measure a root, marked by a
 * display flag, by its movie's declared or compressed length, and other clips by their slice of
 * the tag data.
 */
#include "core/display_object/movie_clip/root_clip.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"

namespace kestrune::movie_clip {

namespace {

std::uint32_t clamp_u32(double value) {
  // Written as a negated test so that NaN also gives 0; converting NaN or an out-of-range double
  // to an integer is undefined.
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

std::uint32_t clamp_u32(std::int64_t value) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 4294967295));
}

bool is_root(MovieClip clip) { return clip.as_display_object().get().base.has(display_flags::movie_root); }

std::int64_t declared_length(const SwfMovie& movie) { return movie.header.uncompressed_len; }

}  // namespace

gc::Gc<MovieClipShared> whole_movie_shared(gc::Mutation& mc, const std::shared_ptr<const SwfMovie>& movie) {
  // Without a movie the shared data has no frames.
  return mc.make<MovieClipShared>(SwfSlice(movie), 0, movie ? movie->header.header.num_frames : 0);
}

MovieClip new_root_with_loader_info(gc::Mutation& mc, const std::shared_ptr<const SwfMovie>& movie,
                                    const LoaderInfoFactory& make_loader_info) {
  const MovieClip clip = MovieClip::init_data(mc, whole_movie_shared(mc, movie));
  clip.set_flag(mc, movie_clip_flags::PLAYING, true);
  auto& base = clip.as_display_object().write(mc).base;
  base.flags |= display_flags::instantiated_by_timeline | display_flags::movie_root;
  if (MovieClip::is_avm2_movie(movie) && make_loader_info) {
    // The factory takes the clip itself, so the loader info can be stored only after the clip
    // exists.
    auto loader_info = make_loader_info(clip);
    if (!loader_info) base::fatal("Failed to construct LoaderInfoObject");
    clip.shared_mut(mc).loader_info = *loader_info;
  }
  return clip;
}

std::shared_ptr<const SwfMovie> empty_movie(std::uint8_t version, std::optional<std::string> loader_url) {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = version;
  movie->header.header.frame_rate = swf::Fixed8::one();
  movie->url = "file:///";
  movie->loader_url = std::move(loader_url);
  // SWF strings before version 6 are not Unicode.
  movie->encoding = version < 6 ? SwfEncoding::Windows1252 : SwfEncoding::Utf8;
  movie->is_movie = false;
  return movie;
}

void replace_movie(gc::Mutation& mc, MovieClip clip, std::shared_ptr<const SwfMovie> movie, bool is_root,
                   std::optional<gc::Gc<gc::Object>> loader_info) {
  // The old movie lends its version to the empty one, so this has to come before node.movie is
  // changed.
  if (!movie) movie = empty_movie(clip.movie() ? clip.movie()->version() : 0, std::nullopt);
  // Checked before anything is written to the clip.
  if (clip.shared()->loader_info) base::fatal("Called replace_movie on a clip with LoaderInfo set");

  auto& node = clip.as_display_object().write(mc);
  // Of the old flags just lock_root survives; visible is set afresh.
  node.base.flags = (node.base.flags & display_flags::lock_root) | display_flags::visible;
  if (is_root) node.base.flags |= display_flags::movie_root;
  // The old children are not unloaded here; callers that need it unload first.
  node.children.emplace(MovieClip::is_avm2_movie(movie));
  node.movie = movie;

  const auto shared = whole_movie_shared(mc, movie);
  gc::Gc<MovieClipShared>::write(mc, shared).loader_info = loader_info;
  auto& data = clip.data_mut(mc);
  data.shared = shared;
  data.tag_stream_pos = 0;
  data.current_frame = 0;
  data.flags = movie_clip_flags::PLAYING;
  data.audio_stream.reset();
}

void replace_with_empty_movie(gc::Mutation& mc, MovieClip clip) {
  std::shared_ptr<const SwfMovie> movie;
  const auto& parent = clip.as_display_object().get().base.parent;
  // Without a parent clip the movie stays null, and replace_movie falls back to the version of the
  // clip's own movie.
  if (const auto parent_clip = parent ? MovieClip::from(*parent) : std::nullopt) {
    const auto& parent_movie = parent_clip->movie();
    auto empty = empty_movie(parent_movie ? parent_movie->version() : 0, std::nullopt);
    // Casting const away is valid here, because empty_movie has just created the object as
    // non-const and nothing else holds it yet.
    if (parent_movie) std::const_pointer_cast<SwfMovie>(empty)->url = parent_movie->url;
    movie = std::move(empty);
  }
  replace_movie(mc, clip, std::move(movie), is_root(clip), std::nullopt);
}

// For a root with 1000 declared bytes, 980 bytes of tag data and a position of 100 the result is
// 120; once finished, it reports 1000.
std::uint32_t bytes_loaded(MovieClip clip) {
  const auto shared = clip.shared();
  const std::int64_t length = static_cast<std::int64_t>(shared->swf.len());
  const std::int64_t declared = clip.movie() ? declared_length(*clip.movie()) : 0;
  if (shared->preload_finished()) return clamp_u32(is_root(clip) ? declared : length);
  const auto position = static_cast<std::int64_t>(std::min<std::uint64_t>(shared->preload.next_chunk_pos, UINT32_MAX));
  // The header bytes in front of the tag data count as loaded.
  if (is_root(clip)) return clamp_u32(position + std::max<std::int64_t>(declared, 0) - length);
  return clamp_u32(position);
}

std::uint32_t total_bytes(MovieClip clip) {
  const std::int64_t length = static_cast<std::int64_t>(clip.shared()->swf.len());
  if (!is_root(clip) || !clip.movie()) return clamp_u32(length);
  return clamp_u32(declared_length(*clip.movie()));
}

std::uint32_t compressed_total_bytes(MovieClip clip) {
  const auto& movie = clip.movie();
  if (!movie) return 0;
  if (is_root(clip)) return clamp_u32(static_cast<std::int64_t>(movie->compressed_len));
  // A sprite's share of the file; nothing when the movie has no data.
  if (movie->data.empty()) return 0;
  // Scaled by size: a sprite of 200 bytes in 1000 bytes of data that compress to 500 counts as
  // 100.
  return clamp_u32(static_cast<double>(movie->compressed_len) * static_cast<double>(clip.shared()->swf.len()) /
                   static_cast<double>(movie->data.size()));
}

// Applies the loaded fraction to the compressed size: 120 of 1000 bytes loaded and 500 compressed
// bytes give 60.
std::uint32_t compressed_loaded_bytes(MovieClip clip) {
  const auto& movie = clip.movie();
  if (!movie) return 0;
  const double total = is_root(clip) ? static_cast<double>(declared_length(*movie))
                                     : static_cast<double>(clip.shared()->swf.len());
  // Keeps the division below from dividing by zero for an empty clip.
  if (!(total > 0.0)) return 0;
  return clamp_u32(static_cast<double>(bytes_loaded(clip)) * static_cast<double>(compressed_total_bytes(clip)) / total);
}

}  // namespace kestrune::movie_clip
