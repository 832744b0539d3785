/*
 * Gives a video display object its picture, either from frames embedded in the movie or from an
 * attached net stream. For embedded video the calls build on one another: define sets up the
 * stream, preload_frame notes where each frame's bytes lie, post_instantiation registers them with
 * the back end, and seek decodes up to the wanted frame. A seek that comes too early is only
 * remembered. A net stream needs none of this, as the render function asks it for its latest
 * frame.
 */
#include "core/display_object/video.hpp"

#include <functional>

#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/render_context.hpp"

namespace kestrune::video {
namespace {

constexpr std::string_view log_target = "kestrune_core::display_object::video";

// Null for other kinds and for a video whose data was never set up, which the callers treat as
// nothing to do.
VideoDisplayData* data_of(gc::Mutation& mc, DisplayObject video) {
  if (video.kind != DisplayObjectKind::Video) return nullptr;
  auto& node = video.write(mc);
  return node.video ? &*node.video : nullptr;
}

// The back end numbers the codecs without the SWF format's gap at 1.
VideoCodec backend_codec(swf::VideoCodec codec) {
  const auto id = static_cast<std::uint8_t>(codec);
  // Ids outside 2 to 7 count as no codec; 2 becomes 1 and 7 becomes 6. The cast relies on the back
  // end's enum keeping the same order.
  if (id < 2 || id > 7) return VideoCodec::None;
  return static_cast<VideoCodec>(id - 1);
}

// A frame's bytes; a range the movie's data no longer holds gives none.
EncodedFrame encoded(const EmbeddedVideo& embedded, const SwfMovie* movie, std::uint32_t frame,
                     const VideoFrameRange& range) {
  // The codec and frame number are filled in even when the data stays empty. The data is a view
  // into the movie's bytes, so the movie must outlive the use of the frame.
  EncodedFrame out{.codec = backend_codec(embedded.definition.codec), .data = {}, .frame_id = frame};
  if (movie && range.start <= range.end && range.end <= movie->data.size())
    out.data = std::span<const std::uint8_t>(movie->data).subspan(range.start, range.end - range.start);
  return out;
}

// Where the decoding of frame `target` begins: the target itself for frame 0
// or the next frame, else the decoded frame's successor when no keyframe lies
// between it and the target, else the nearest keyframe before the target.
std::uint32_t start_frame(const VideoDisplayData& data, std::uint32_t target) {
  const bool has_decoded = data.decoded_frame.has_value();
  const std::uint32_t decoded = has_decoded ? data.decoded_frame->frame : 0;
  if (target == 0 || (has_decoded && decoded + 1 == target)) return target;
  // With no keyframe at or below the target, decoding falls back to frame 0.
  std::uint32_t keyframe = 0;
  // The first keyframe above the target, so the one before it is at or below the target. With
  // keyframes 0, 10 and 20 and target 15, having decoded 12 starts at 13, while having decoded 5
  // or 18 starts at 10.
  const auto above = data.keyframes.upper_bound(target);
  if (above != data.keyframes.begin()) keyframe = *std::prev(above);
  if (has_decoded && decoded < target && keyframe <= decoded) return decoded + 1;
  return keyframe;
}

}  // namespace

// Has to run before preload_frame, which ignores frames while there is no embedded stream. The
// pixel size stored here is the size that pictures are later stretched to.
void define(gc::Mutation& mc, DisplayObject prototype, const swf::DefineVideoStream& definition) {
  auto& node = prototype.write(mc);
  node.pixel_width = definition.width;
  node.pixel_height = definition.height;
  node.video.emplace();
  node.video->embedded = std::make_shared<EmbeddedVideo>(EmbeddedVideo{.definition = definition, .frames = {}});
}

// The video has neither source yet, so it draws nothing until attach_net_stream gives it one.
DisplayObject new_empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie) {
  const DisplayObject video = display_object::make(mc, DisplayObjectKind::Video, std::move(movie));
  video.write(mc).video.emplace();
  return video;
}

// The embedded stream has to go, because current_picture prefers it over a net stream. Both kept
// pictures are dropped too, so nothing of the former source is shown.
void attach_net_stream(gc::Mutation& mc, DisplayObject video, gc::Gc<VideoFrameSource> stream) {
  VideoDisplayData* data = data_of(mc, video);
  if (!data) return;
  data->embedded.reset();
  data->net_stream = stream;
  data->decoded_frame.reset();
  data->stream_picture.reset();
  display_object::invalidate_cached_bitmap(mc, video);
}

// Keeps a byte range instead of a copy: a frame of 300 bytes that begins 5000 bytes into the
// movie's data is stored as 5000 to 5300. Bytes that lie outside that data leave the range at its
// default.
void preload_frame(gc::Mutation& mc, DisplayObject video, const swf::VideoFrame& frame) {
  VideoDisplayData* data = data_of(mc, video);
  if (!data || !data->embedded) return;
  VideoFrameRange range;
  const auto& movie = video.get().movie;
  if (movie && !movie->data.empty() && !frame.data.empty()) {
    const std::uint8_t* begin = movie->data.data();
    const std::uint8_t* end = begin + movie->data.size();
    const std::uint8_t* first = frame.data.data();
    // Compared as addresses: the tag's bytes are a view into the movie's data
    // unless the tag was built elsewhere.
    if (std::less_equal<>{}(begin, first) && std::less_equal<>{}(first + frame.data.size(), end)) {
      range.start = static_cast<std::size_t>(first - begin);
      range.end = range.start + frame.data.size();
    }
  }
  auto& frames = data->embedded->frames;
  const std::uint32_t number = frame.frame_num;
  // The later frame replaces the earlier one under the same number.
  if (frames.contains(number)) base::log::warn(log_target, "Duplicate frame {}", number);
  frames[number] = range;
}

// Registers the stream, hands over each stored frame to learn which ones are keyframes, and then
// seeks to the frame asked for in the meantime. The result is that of the seek: whether a new
// picture came out.
bool post_instantiation(gc::Mutation& mc, DisplayObject video, VideoBackend& backend) {
  VideoDisplayData* data = data_of(mc, video);
  if (!data || !data->embedded) return false;
  const EmbeddedVideo& embedded = *data->embedded;
  const auto& definition = embedded.definition;
  const SwfMovie* movie = video.get().movie.get();

  std::optional<VideoStreamHandle> handle;
  std::set<std::uint32_t> keyframes;
  if (definition.codec != swf::VideoCodec::None) {
    auto registered = backend.register_video_stream(definition.num_frames, {definition.width, definition.height},
                                                    backend_codec(definition.codec),
                                                    static_cast<VideoDeblocking>(definition.deblocking));
    if (!registered) {
      base::log::error(log_target, "Got error when post-instantiating video: {}", registered.error().message());
    } else {
      handle = *registered;
      for (const auto& [number, range] : embedded.frames) {
        const auto dependency = backend.preload_video_stream_frame(*handle, encoded(embedded, movie, number, range));
        // A frame that fails is logged and does not count as a keyframe, but the remaining frames
        // are still preloaded.
        if (!dependency) {
          base::log::error(log_target, "Got error when pre-loading video frame: {}", dependency.error().message());
        } else if (*dependency == FrameDependency::None) {
          // A frame that depends on no other is one that start_frame may begin decoding from.
          keyframes.insert(number);
        }
      }
    }
  }

  std::uint32_t target = 0;
  // The pending frame must be read before the handle replaces it in data->stream.
  if (const auto* pending = std::get_if<VideoUninstantiated>(&data->stream)) {
    target = pending->pending_frame;
  } else {
    base::log::warn(log_target, "Reinstantiating already-instantiated video stream!");
  }
  // With no codec or a failed registration a new video stays uninstantiated, and the seek below
  // only stores the target again.
  if (handle) data->stream = *handle;
  data->keyframes = std::move(keyframes);
  return seek(mc, video, backend, target);
}

// Decodes from the start frame through the target and keeps the last picture that worked. The
// result is true when at least one new picture was stored, even if the target itself failed.
bool seek(gc::Mutation& mc, DisplayObject video, VideoBackend& backend, std::uint32_t frame) {
  VideoDisplayData* data = data_of(mc, video);
  if (!data) return false;
  if (auto* pending = std::get_if<VideoUninstantiated>(&data->stream)) {
    // Only the latest request survives; post_instantiation picks it up.
    pending->pending_frame = frame;
    return false;
  }
  if (!data->embedded) return false;
  const EmbeddedVideo& embedded = *data->embedded;
  const std::uint32_t count = embedded.definition.num_frames;
  // Frame numbers wrap around: 23 in a stream of 10 frames is frame 3. The check for 0 avoids a
  // division by zero.
  const std::uint32_t target = count == 0 ? 0 : frame % count;
  if (data->decoded_frame && data->decoded_frame->frame == target) return false;

  const VideoStreamHandle handle = std::get<VideoStreamHandle>(data->stream);
  const SwfMovie* movie = video.get().movie.get();
  bool shown = false;
  // The start never exceeds the target, and the target is below the count,
  // so a seek decodes at most `num_frames` frames.
  for (std::uint32_t f = start_frame(*data, target); f <= target; ++f) {
    // Starts out as an error, which remains when the stream has no such frame and no earlier
    // picture can stand in for it.
    base::Result<std::shared_ptr<VideoPicture>, VideoError> picture =
        std::unexpected(VideoError(VideoError::SeekToOmittedFrame{f}));
    if (const auto it = embedded.frames.find(f); it != embedded.frames.end()) {
      auto decoded = backend.decode_video_stream_frame(handle, encoded(embedded, movie, f, it->second));
      if (decoded) {
        picture = std::make_shared<VideoPicture>(
            VideoPicture{.pixels = std::make_shared<const DecodedVideoFrame>(std::move(*decoded)), .handle = {}});
      } else {
        picture = std::unexpected(decoded.error());
      }
    } else if (data->decoded_frame) {
      // An omitted frame repeats the picture before it and counts as decoded. With frames 0, 1 and
      // 3, going from 1 to 2 keeps showing the picture of frame 1.
      picture = data->decoded_frame->picture;
    }
    if (!picture) {
      base::log::error(log_target, "Got error when seeking to video frame {}: {}", f, picture.error().message());
      // The previous picture stays, and later frames are still tried.
      continue;
    }
    // Records f and not the target. If frame 7 fails after 6 worked, 6 stays recorded, so another
    // seek to 7 is not cut short as already done but tries it again.
    data->decoded_frame = VideoDisplayData::Decoded{.frame = f, .picture = std::move(*picture)};
    data->missing_frame_reported = false;
    display_object::invalidate_cached_bitmap(mc, video);
    shown = true;
  }
  return shown;
}

namespace {

// Low quality never smooths; from version 8 the source's own flag decides
// (a net stream has none); before that medium does not, high only for a
// one-frame embedded stream, best does.
bool smoothing(const RenderContext& context, const EmbeddedVideo* embedded, std::uint8_t version) {
  using render::StageQuality;
  if (context.quality == StageQuality::Low) return false;
  if (version >= 8) return embedded && embedded->definition.is_smoothed;
  if (context.quality == StageQuality::Medium) return false;
  if (context.quality == StageQuality::High) return embedded && embedded->frames.size() == 1;
  return true;
}

// The picture's bitmap, registered on its first drawing; none when the
// renderer refuses it or the picture has no pixels.
std::optional<render::BitmapHandle> bitmap_handle(VideoPicture& picture, render::RenderBackend& backend) {
  // The handle lives in the picture, so an omitted frame that shares the picture also shares its
  // bitmap.
  if (picture.handle) return picture.handle;
  if (!picture.pixels) return std::nullopt;
  // The pixels must be exactly four bytes each, so 320x240 needs 307200. Widening the width first
  // keeps the product from overflowing 32 bits.
  const DecodedVideoFrame& pixels = *picture.pixels;
  if (pixels.width == 0 || pixels.height == 0 ||
      pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
    return std::nullopt;
  auto registered =
      backend.register_bitmap(render::Bitmap::make(pixels.width, pixels.height, render::BitmapFormat::Rgba, pixels.rgba));
  // No handle is stored on a refusal, so the next drawing tries again.
  if (!registered) return std::nullopt;
  picture.handle = *registered;
  return picture.handle;
}

// The picture of the video's source: the embedded stream's decoded frame,
// or the net stream's latest one (its bitmap kept while the stream shows
// the same frame).
std::shared_ptr<VideoPicture> current_picture(const VideoDisplayData& data) {
  if (data.embedded) return data.decoded_frame ? data.decoded_frame->picture : nullptr;
  if (!data.net_stream) return nullptr;
  std::shared_ptr<const DecodedVideoFrame> latest = (*data.net_stream)->latest_video_frame();
  if (!latest) return nullptr;
  // Compares the frame objects, not their pixels: while the stream returns the same object, the
  // wrapped picture and its bitmap are reused.
  if (!data.stream_picture || data.stream_picture->pixels != latest)
    data.stream_picture = std::make_shared<VideoPicture>(VideoPicture{.pixels = std::move(latest), .handle = {}});
  return data.stream_picture;
}

// A net stream's missing frame is always worth a warning; an embedded
// stream's unless it has no codec; a video without a source draws nothing.
bool missing_frame_matters(const VideoDisplayData& data) {
  if (data.embedded) return data.embedded->definition.codec != swf::VideoCodec::None;
  return data.net_stream.has_value();
}

}  // namespace

// The three flags let the caller choose which parts of the video's own transform apply; parts left
// out keep the default. A culled video returns before the push, and push and pop hang on the same
// flag, so the stack stays balanced.
void render(DisplayObject video, RenderContext& context, bool push_own_transform, bool use_own_matrix,
            bool own_color_transform) {
  if (display_object::is_culled(video, context)) return;
  const auto& node = video.get();
  if (push_own_transform) {
    render::Transform own;
    if (use_own_matrix) own.matrix = node.base.matrix;
    if (own_color_transform) own.color_transform = node.base.color_transform;
    context.transforms.push(own);
  }
  if (node.video) {
    const VideoDisplayData& data = *node.video;
    const std::shared_ptr<VideoPicture> picture = current_picture(data);
    if (picture) {
      data.missing_frame_reported = false;
      if (const auto handle = bitmap_handle(*picture, context.backend)) {
        // Works on a copy, so the stretching never reaches the stack. A 160x120 picture in a
        // 320x240 video gets sx and sy of 2; only the matrix's linear part is scaled, which leaves
        // the position alone. bitmap_handle has already turned away pictures with a zero side, so
        // the divisions are sound.
        render::Transform transform = context.transforms.transform();
        const float sx = static_cast<float>(node.pixel_width) / static_cast<float>(picture->pixels->width);
        const float sy = static_cast<float>(node.pixel_height) / static_cast<float>(picture->pixels->height);
        transform.matrix.a *= sx;
        transform.matrix.b *= sx;
        transform.matrix.c *= sy;
        transform.matrix.d *= sy;
        context.commands.render_bitmap(*handle, transform,
                                       smoothing(context, data.embedded.get(), display_object::swf_version(video)),
                                       render::PixelSnapping::Never);
      }
    } else if (missing_frame_matters(data) && !data.missing_frame_reported) {
      base::log::warn(log_target, "Video has no decoded frame to render.");
      // Limits the warning to one per gap; the flag is cleared as soon as a picture is available
      // again.
      data.missing_frame_reported = true;
    }
  }
  if (push_own_transform) context.transforms.pop();
}

}  // namespace kestrune::video
