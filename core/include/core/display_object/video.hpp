#pragma once
// Video: a display object showing the frames of an embedded video stream,
// or the last frame a net stream decoded.
//
// The library's prototype collects the stream's frames (as byte ranges of the
// movie's data) while the movie preloads; every placed copy shares that map,
// registers a stream of its own with the video back end, learns which frames
// are keyframes, and decodes from the nearest usable frame up to the one its
// ratio asks for. The decoded picture is drawn scaled to the declared size.
// A net stream lives above the display list: the video sees it only as a
// source of decoded frames.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>

#include "common/swf_movie.hpp"
#include "gc/gc.hpp"
#include "core/display_object/base.hpp"
#include "core/runtime/backend/video.hpp"
#include "render/backend.hpp"
#include "swf/definitions/video.hpp"

namespace kestrune {

struct DisplayContext;
struct RenderContext;

// Where a frame's bytes lie in the movie's data; 0..0 when they lie outside.
struct VideoFrameRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

// An embedded stream: its definition and the frames preloading found, shared
// by the prototype and every copy.
struct EmbeddedVideo {
  swf::DefineVideoStream definition;
  std::map<std::uint32_t, VideoFrameRange> frames;
};

// What a video attached to a net stream shows: the stream's last decoded
// frame, none before the first.
class VideoFrameSource : public gc::Object {
public:
  virtual std::shared_ptr<const DecodedVideoFrame> latest_video_frame() const = 0;
};

// A decoded picture, registered with the renderer the first time it is drawn.
struct VideoPicture {
  std::shared_ptr<const DecodedVideoFrame> pixels;
  std::optional<render::BitmapHandle> handle;
};

struct VideoUninstantiated {
  std::uint32_t pending_frame = 0;
};

struct VideoDisplayData {
  // The source: an embedded stream, a net stream, or neither (the video
  // shows nothing). At most one is set.
  std::shared_ptr<EmbeddedVideo> embedded;
  std::optional<gc::Gc<VideoFrameSource>> net_stream;
  std::variant<VideoUninstantiated, VideoStreamHandle> stream;
  std::set<std::uint32_t> keyframes;
  struct Decoded {
    std::uint32_t frame = 0;
    std::shared_ptr<VideoPicture> picture;
  };
  std::optional<Decoded> decoded_frame;
  // The net stream's frame last drawn, with its bitmap. Drawing writes it,
  // and drawing reads the tree only.
  mutable std::shared_ptr<VideoPicture> stream_picture;
  // A missing frame is reported once until a frame arrives again.
  mutable bool missing_frame_reported = false;

  void trace(gc::Tracer& tracer) const {
    if (net_stream) tracer.trace(*net_stream);
  }
};

namespace video {

// Makes a library prototype the video of a DefineVideoStream character, of
// the stream's declared size, with no frames yet.
void define(gc::Mutation& mc, DisplayObject prototype, const swf::DefineVideoStream& definition);

// A video of no size with no source, for `movie` (a script's new Video).
DisplayObject new_empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie);

// The video shows `stream` from now on: its current frame and cached
// picture are dropped. Nothing for an object that is no video.
void attach_net_stream(gc::Mutation& mc, DisplayObject video, gc::Gc<VideoFrameSource> stream);

// Records a DefineVideoFrame tag on the prototype; a second tag for the same
// frame warns "Duplicate frame {}" and replaces the first.
void preload_frame(gc::Mutation& mc, DisplayObject video, const swf::VideoFrame& frame);

// Registers the stream, shows the back end every frame to learn the
// keyframes, then shows the pending frame. Whether a frame was shown.
bool post_instantiation(gc::Mutation& mc, DisplayObject video, VideoBackend& backend);

// Shows frame `frame` (modulo the stream's length). Before registration only
// remembered. Whether a new picture was shown.
bool seek(gc::Mutation& mc, DisplayObject video, VideoBackend& backend, std::uint32_t frame);

// Culled like any object, then the decoded picture drawn at the declared
// size. The pushed transform carries the video's matrix only with
// `use_own_matrix` (a mask's matrix is already on the stack).
void render(DisplayObject video, RenderContext& context, bool push_own_transform, bool use_own_matrix,
            bool own_color_transform);

}  // namespace video
}  // namespace kestrune
