/*
 * Takes videos through definition, preloading, registration, seeking and drawing against a fake
 * decoder, and checks the frames decoded, the messages logged and the bitmaps drawn. An embedded
 * video starts as a prototype with its frame tags; a copy is then registered by
 * post_instantiation, which also seeks to frame 0 or to a frame asked for earlier. Backend
 * settings that should affect this, such as keyframes or picture size, have to be made before
 * placing. Net streams bypass the backend: their source is asked for its latest frame when
 * drawing.
 */
#include "core/display_object/video.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/render.hpp"
#include "display_fixture.hpp"
#include "fake_video_backend.hpp"
#include "render_fixture.hpp"

namespace kestrune {
namespace {

constexpr std::string_view kVideoLogTarget = "kestrune_core::display_object::video";

// A movie whose data holds one byte per frame (the frame's number), for the
// frame tags to point into.
std::shared_ptr<const SwfMovie> movie_with_frames(std::uint8_t version, std::size_t frames) {
  // A copy, so that bytes can be added. They all go in before frame_tag takes its spans, since
  // push_back may move the buffer.
  auto movie = std::make_shared<SwfMovie>(*test::header_movie(version, false));
  for (std::size_t i = 0; i < frames; ++i) movie->data.push_back(static_cast<std::uint8_t>(i));
  return movie;
}

// number is the frame's number and at the byte it points to; they differ when tags skip or repeat
// a number. The span borrows from movie, which has to outlive the tag.
swf::VideoFrame frame_tag(const SwfMovie& movie, std::uint16_t number, std::size_t at) {
  return swf::VideoFrame{.stream_id = 1, .frame_num = number, .data = std::span(movie.data).subspan(at, 1)};
}

// num_frames is declared apart from the tagged frames, so a stream can have gaps: {0, 1, 2, 3, 5}
// has no frame 4.
struct Stream {
  std::uint16_t num_frames = 10;
  std::vector<std::uint16_t> frames;  // the frame numbers tagged, in tag order
  swf::VideoCodec codec = swf::VideoCodec::Vp6;
  std::uint8_t version = 8;
  bool smoothed = false;
  std::uint16_t width = 320;
  std::uint16_t height = 240;
};

std::vector<std::uint16_t> all_frames(std::uint16_t count) {
  std::vector<std::uint16_t> out;
  for (std::uint16_t i = 0; i < count; ++i) out.push_back(i);
  return out;
}

struct VideoTest : ::testing::Test {
  test::DisplayArena fx;
  test::FakeVideoBackend backend;

  // The library prototype with the stream's frames preloaded, and a placed copy.
  DisplayObject prototype(DisplayContext& ctx, const Stream& s) {
    const auto movie = movie_with_frames(s.version, s.frames.size());
    const DisplayObject proto = display_object::make(ctx.mc, DisplayObjectKind::Video, movie);
    video::define(ctx.mc, proto,
                  swf::DefineVideoStream{.id = 1, .num_frames = s.num_frames, .width = s.width, .height = s.height,
                                         .is_smoothed = s.smoothed, .codec = s.codec});
    // Tag i points at byte i, so the bytes decoded later show which tag was used, even for two
    // tags of the same number.
    for (std::size_t i = 0; i < s.frames.size(); ++i) video::preload_frame(ctx.mc, proto, frame_tag(*movie, s.frames[i], i));
    return proto;
  }
  // Placing ends with a first seek, so the backend may already have decoded a frame on return.
  // Tests clear its lists before the step they measure.
  DisplayObject placed(DisplayContext& ctx, const Stream& s) {
    const DisplayObject copy = display_object::instantiate_copy(ctx.mc, prototype(ctx, s));
    video::post_instantiation(ctx.mc, copy, backend);
    return copy;
  }
  static std::optional<std::uint32_t> shown(DisplayObject video) {
    const auto& decoded = video.get().video->decoded_frame;
    return decoded ? std::optional(decoded->frame) : std::nullopt;
  }
};

// A forward seek starts at the frame after the one shown, or at the last keyframe up to the target
// if that is later. With keyframes 0 and 5, going from 3 to 8 jumps to 5, while going from 6
// decodes just 7 and 8. Going back from 8 to 2 starts over at keyframe 0. The ratio wraps at the
// declared count, so 12 of 10 becomes 2; a count of 0 gives target 0, which placing has already
// shown.
TEST_F(VideoTest, SeekDecodesFromTheNearestUsableFrame) {
  struct Case {
    const char* name;
    std::uint16_t num_frames;
    std::set<std::uint32_t> keyframes;
    std::vector<std::uint32_t> before;  // seeks made first
    std::uint32_t seek;
    std::vector<std::uint32_t> decodes;
    std::uint32_t shows;
  };
  const Case cases[] = {
      {"ratio beyond the count wraps", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 12, {2}, 2},
      {"no frames always target 0", 0, {0}, {}, 7, {}, 0},
      {"a later keyframe restarts there", 10, {0, 5}, {3}, 8, {5, 6, 7, 8}, 8},
      {"past the keyframe continues", 10, {0, 5}, {6}, 8, {7, 8}, 8},
      {"backwards restarts at the keyframe", 10, {0, 5}, {8}, 2, {0, 1, 2}, 2},
      {"the shown frame does nothing", 10, {0, 5}, {4}, 4, {}, 4},
      {"the next frame is one step", 10, {0}, {6}, 7, {7}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's backend, so each starts with a new one. Keyframes are set
    // before placing, because the video learns them while registering.
    backend = test::FakeVideoBackend{};
    backend.keyframes = c.keyframes;
    fx.run([&](DisplayContext& ctx) {
      const DisplayObject video = placed(ctx, {.num_frames = c.num_frames, .frames = all_frames(10)});
      for (const std::uint32_t f : c.before) video::seek(ctx.mc, video, backend, f);
      backend.decoded.clear();
      video::seek(ctx.mc, video, backend, c.seek);
      EXPECT_EQ(backend.decoded, c.decodes);
      EXPECT_EQ(shown(video), c.shows);
    });
  }
}

// Copies share the prototype's embedded frames but not the registration: each registers a stream
// of its own and preloads all five frames, so the backend's lists hold everything twice.
TEST_F(VideoTest, InstancesShareTheFramesAndRegisterOnce) {
  backend.keyframes = {0};
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject proto = prototype(ctx, {.num_frames = 5, .frames = all_frames(5)});
    const DisplayObject a = display_object::instantiate_copy(ctx.mc, proto);
    const DisplayObject b = display_object::instantiate_copy(ctx.mc, proto);
    EXPECT_EQ(a.get().video->embedded, proto.get().video->embedded);
    EXPECT_EQ(a.get().pixel_width, 320u);
    video::post_instantiation(ctx.mc, a, backend);
    video::post_instantiation(ctx.mc, b, backend);
    EXPECT_EQ(backend.registered, (std::vector<std::uint32_t>{5, 5}));
    EXPECT_EQ(backend.preloaded, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_EQ(a.get().video->keyframes, (std::set<std::uint32_t>{0}));
    // Each frame's bytes are its own range of the movie's data.
    backend.decoded_bytes.clear();
    video::seek(ctx.mc, a, backend, 3);
    // Registration has already shown frame 0, so the walk to 3 begins at 1.
    EXPECT_EQ(backend.decoded_bytes, (std::vector<std::vector<std::uint8_t>>{{1}, {2}, {3}}));
  });
}

// A seek before registration returns false but is remembered, and post_instantiation then goes to
// that frame, not to 0. Frame 3 is a keyframe, so it is decoded alone.
TEST_F(VideoTest, SeekBeforeRegistrationIsShownAfterwards) {
  backend.keyframes = {0, 1, 2, 3, 4};
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = display_object::instantiate_copy(ctx.mc, prototype(ctx, {.frames = all_frames(10)}));
    EXPECT_FALSE(video::seek(ctx.mc, video, backend, 3));
    EXPECT_TRUE(backend.decoded.empty());
    EXPECT_TRUE(video::post_instantiation(ctx.mc, video, backend));
    EXPECT_EQ(backend.decoded, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(shown(video), 3u);

    base::log::Capture capture("warn");
    // Registering again works but warns. The earlier seek is used up by now, so the video goes
    // back to frame 0.
    video::post_instantiation(ctx.mc, video, backend);
    EXPECT_TRUE(capture.contains(kVideoLogTarget, base::log::Level::Warn, "Reinstantiating already-instantiated video stream!"));
    EXPECT_EQ(shown(video), 0u);
  });
}

// Seeking to a frame with no tag succeeds without decoding: the frame number moves on to 4 while
// the picture of frame 3 stays.
TEST_F(VideoTest, OmittedFrameReusesThePreviousPicture) {
  backend.keyframes = {0};
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = placed(ctx, {.frames = {0, 1, 2, 3, 5}});
    video::seek(ctx.mc, video, backend, 3);
    const auto picture = video.get().video->decoded_frame->picture;
    backend.decoded.clear();
    EXPECT_TRUE(video::seek(ctx.mc, video, backend, 4));
    EXPECT_TRUE(backend.decoded.empty());
    EXPECT_EQ(shown(video), 4u);
    EXPECT_EQ(video.get().video->decoded_frame->picture, picture);
  });
}

// Errors are logged, not thrown, so the test can go on after each. One capture spans all the
// steps, and each step looks for a message of its own. Failure flags stay set once raised, so
// decoding also fails in the later steps.
TEST_F(VideoTest, FailuresAreLoggedAndKeepThePicture) {
  base::log::Capture capture("warn");
  fx.run([&](DisplayContext& ctx) {
    // Frame 0 missing with nothing decoded before it.
    const DisplayObject video = placed(ctx, {.frames = {1, 2}});
    EXPECT_TRUE(capture.contains(kVideoLogTarget, base::log::Level::Error,
                                 "Got error when seeking to video frame 0: Attempted to seek to omitted frame 0 "
                                 "without prior decoded frame"));
    EXPECT_EQ(shown(video), std::nullopt);

    backend.fail_decoding = true;
    video::seek(ctx.mc, video, backend, 1);
    EXPECT_TRUE(capture.contains(kVideoLogTarget, base::log::Level::Error,
                                 "Got error when seeking to video frame 1: Video decoding isn't supported"));

    backend.fail_preload = {1};
    placed(ctx, {.frames = {0, 1}});
    EXPECT_TRUE(capture.contains(kVideoLogTarget, base::log::Level::Error, "Got error when pre-loading video frame: bad frame"));

    backend.fail_registration = true;
    backend.decoded.clear();
    const DisplayObject unregistered = placed(ctx, {.frames = {0}});
    EXPECT_TRUE(capture.contains(kVideoLogTarget, base::log::Level::Error, "Got error when post-instantiating video: "));
    EXPECT_TRUE(backend.decoded.empty());
    EXPECT_EQ(shown(unregistered), std::nullopt);
  });
}

// With codec None, post_instantiation leaves the stream uninstantiated and registers nothing, even
// though a frame is tagged.
TEST_F(VideoTest, CodecNoneRegistersNothing) {
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = placed(ctx, {.frames = {0}, .codec = swf::VideoCodec::None});
    EXPECT_TRUE(backend.registered.empty());
    EXPECT_TRUE(std::holds_alternative<VideoUninstantiated>(video.get().video->stream));
  });
}

// The two tags point at bytes 0 and 1, so decoding {1} proves that the second replaced the first.
// Frame 4 is made a keyframe because frames 0 to 3 have no tags; the walk can then start at 4
// itself.
TEST_F(VideoTest, DuplicateFrameWarnsAndKeepsTheSecond) {
  base::log::Capture capture("warn");
  backend.keyframes = {4};
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = placed(ctx, {.frames = {4, 4}});
    EXPECT_TRUE(capture.contains(kVideoLogTarget, base::log::Level::Warn, "Duplicate frame 4"));
    backend.decoded_bytes.clear();
    video::seek(ctx.mc, video, backend, 4);
    EXPECT_EQ(backend.decoded_bytes, (std::vector<std::vector<std::uint8_t>>{{1}}));
  });
}

// Frame bytes are stored as offsets into the movie's data, so a span from another buffer has none
// and becomes 0..0. The frame is still recorded: at would throw if it had been dropped.
TEST_F(VideoTest, FrameBytesOutsideTheMovieGiveTheEmptyRange) {
  const std::vector<std::uint8_t> elsewhere{9, 9};
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject proto = prototype(ctx, {.frames = {}});
    video::preload_frame(ctx.mc, proto, swf::VideoFrame{.stream_id = 1, .frame_num = 0, .data = std::span(elsewhere)});
    const auto range = proto.get().video->embedded->frames.at(0);
    EXPECT_EQ(range.start, 0u);
    EXPECT_EQ(range.end, 0u);
  });
}

// Draws the video under the stage quality and returns its bitmap commands.
std::vector<render::RenderBitmap> drawn(DisplayObject video, render::StageQuality quality,
                                        display_object::RenderFlags flags = {}) {
  test::RenderFixture render;
  render.context.quality = quality;
  display_object::render(video, render.context, flags);
  return render.bitmap_draws();
}

// The scale is declared size over decoded size: 320 / 160 and 240 / 120 both give 2. It applies
// inside the video's own matrix, so the translation of 100 twips is not doubled.
TEST_F(VideoTest, DrawsTheFrameScaledToTheDeclaredSize) {
  backend.keyframes = {0};
  backend.width = 160;
  backend.height = 120;
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = placed(ctx, {.frames = {0}});
    video.write(ctx.mc).base.matrix = render::Matrix::translate(swf::Twips(100), swf::Twips(0));
    const auto bitmaps = drawn(video, render::StageQuality::High);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].transform.matrix.a, 2.0f);
    EXPECT_EQ(bitmaps[0].transform.matrix.d, 2.0f);
    EXPECT_EQ(bitmaps[0].transform.matrix.tx, swf::Twips(100));
    EXPECT_EQ(bitmaps[0].pixel_snapping, render::PixelSnapping::Never);
  });
}

// In version 8 the stream's flag decides, though Low quality turns smoothing off. In version 7 the
// flag does not matter: Best smooths, and High does so only for a single frame. That means frames
// tagged, as num_frames is 2 in each case.
TEST_F(VideoTest, SmoothingFollowsQualityAndVersion) {
  using Q = render::StageQuality;
  struct Case {
    std::uint8_t version;
    std::size_t frames;
    bool flag;
    Q quality;
    bool smoothed;
  };
  const Case cases[] = {
      {7, 2, true, Q::Best, true},   {7, 2, true, Q::High, false},  {7, 1, false, Q::High, true},
      {7, 1, true, Q::Medium, false}, {7, 1, true, Q::Low, false},  {8, 2, false, Q::Best, false},
      {8, 2, true, Q::High, true},    {8, 2, true, Q::Low, false},
  };
  backend.keyframes = {0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << int(c.version) << " frames " << c.frames << " quality "
                                    << int(c.quality));
    fx.run([&](DisplayContext& ctx) {
      const DisplayObject video = placed(
          ctx, {.num_frames = 2, .frames = all_frames(static_cast<std::uint16_t>(c.frames)), .version = c.version,
                .smoothed = c.flag});
      const auto bitmaps = drawn(video, c.quality);
      ASSERT_EQ(bitmaps.size(), 1u);
      EXPECT_EQ(bitmaps[0].smoothing, c.smoothed);
    });
  }
}

// Drawing without a picture warns once, not at each drawing, and warns anew only after a picture
// has been there: the count stays 1 over two drawings and becomes 2 when the picture is taken away
// again.
TEST_F(VideoTest, MissingFrameWarnsOnceUntilAFrameArrives) {
  backend.fail_decoding = true;
  backend.keyframes = {0, 1};
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = placed(ctx, {.frames = {0, 1}});
    base::log::Capture capture("warn");
    EXPECT_TRUE(drawn(video, render::StageQuality::High).empty());
    drawn(video, render::StageQuality::High);
    const auto count = [&] {
      std::size_t n = 0;
      for (const auto& r : capture.records()) n += r.message == "Video has no decoded frame to render.";
      return n;
    };
    EXPECT_EQ(count(), 1u);

    backend.fail_decoding = false;
    video::seek(ctx.mc, video, backend, 1);
    EXPECT_EQ(drawn(video, render::StageQuality::High).size(), 1u);
    video.write(ctx.mc).video->decoded_frame.reset();
    drawn(video, render::StageQuality::High);
    EXPECT_EQ(count(), 2u);
  });
}

// A video out of view is passed over without the missing-picture warning; 100000 twips are 5000
// pixels, far more than its width of 320. Codec None has to stay silent both when placed and when
// drawn.
TEST_F(VideoTest, OffStageOrFramelessCodecDrawsAndLogsNothing) {
  backend.fail_decoding = true;
  fx.run([&](DisplayContext& ctx) {
    base::log::Capture capture("warn");
    const DisplayObject off = placed(ctx, {.frames = {0}});
    // Placing has logged the decoding error, which is not what this test is about.
    capture.clear();
    off.write(ctx.mc).base.matrix = render::Matrix::translate(swf::Twips(-100000), swf::Twips(0));
    EXPECT_TRUE(drawn(off, render::StageQuality::High).empty());
    const DisplayObject none = placed(ctx, {.frames = {0}, .codec = swf::VideoCodec::None});
    EXPECT_TRUE(drawn(none, render::StageQuality::High).empty());
    EXPECT_TRUE(capture.records().empty());
  });
}

// A masking video is skipped in ordinary drawing. The mask pass asks for it with skip_mask_objects
// off, and use_own_matrix off leaves out its translation of 100, so tx is the stack's 0.
TEST_F(VideoTest, AMaskingVideoIsDrawnOnlyAsTheMask) {
  backend.keyframes = {0};
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = placed(ctx, {.frames = {0}});
    const DisplayObject masked = display_object::make(ctx.mc, DisplayObjectKind::Graphic, fx.avm1_movie);
    video.write(ctx.mc).base.matrix = render::Matrix::translate(swf::Twips(100), swf::Twips(0));
    display_object::set_maskee(ctx.mc, video, masked, false);
    EXPECT_TRUE(drawn(video, render::StageQuality::High).empty());
    // As a mask, under the matrix the masked object's drawing put on the stack.
    const auto as_mask = drawn(video, render::StageQuality::High,
                               {.skip_mask_objects = false, .push_own_transform = true, .use_own_matrix = false});
    ASSERT_EQ(as_mask.size(), 1u);
    EXPECT_EQ(as_mask[0].transform.matrix.tx, swf::Twips(0));
  });
}

TEST_F(VideoTest, EmptyPictureDrawsNothing) {
  backend.keyframes = {0};
  backend.width = 0;
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = placed(ctx, {.frames = {0}});
    // Makes sure a frame was decoded, so that the empty result comes from the zero width, for
    // which 320 / 0 gives no usable scale.
    ASSERT_TRUE(shown(video));
    EXPECT_TRUE(drawn(video, render::StageQuality::High).empty());
  });
}

// A net stream as the display list sees it: whatever frame it last decoded.
class FakeFrameSource final : public VideoFrameSource {
public:
  std::shared_ptr<const DecodedVideoFrame> frame;
  std::shared_ptr<const DecodedVideoFrame> latest_video_frame() const override { return frame; }
  // frame is a shared_ptr, not a garbage-collected reference, so the tracer has nothing to visit.
  void trace(gc::Tracer&) const override {}
};

std::shared_ptr<const DecodedVideoFrame> frame_of(std::uint32_t width, std::uint32_t height) {
  return std::make_shared<const DecodedVideoFrame>(
      DecodedVideoFrame{.width = width, .height = height, .rgba = std::vector<std::uint8_t>(width * height * 4, 0x80)});
}

// A script's video of 320 x 240 in a movie of `version`, showing `source`.
DisplayObject stream_video(DisplayContext& ctx, std::uint8_t version, gc::Gc<FakeFrameSource> source) {
  const DisplayObject video = video::new_empty(ctx.mc, test::header_movie(version, true));
  // new_empty is given no size, so it is set here; drawing scales the source's frame to it.
  video.write(ctx.mc).pixel_width = 320;
  video.write(ctx.mc).pixel_height = 240;
  video::attach_net_stream(ctx.mc, video, source);
  return video;
}

// The frame is fetched at each drawing, so swapping it in the source is enough. The bitmap is kept
// while the source returns the same frame and replaced for a new one, and the scale follows: 320 /
// 160 = 2, then 320 / 320 = 1.
TEST_F(VideoTest, ANetStreamsLatestFrameIsDrawnScaledToTheVideo) {
  fx.run([&](DisplayContext& ctx) {
    const auto source = ctx.mc.make<FakeFrameSource>();
    const DisplayObject video = stream_video(ctx, 10, source);
    EXPECT_TRUE(drawn(video, render::StageQuality::High).empty());
    gc::Gc<FakeFrameSource>::write(ctx.mc, source).frame = frame_of(160, 120);
    const auto first = drawn(video, render::StageQuality::High);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].transform.matrix.a, 2.0f);
    EXPECT_EQ(first[0].transform.matrix.d, 2.0f);
    EXPECT_EQ(first[0].pixel_snapping, render::PixelSnapping::Never);
    // The same frame keeps its bitmap; the stream's next frame gets its own.
    const auto again = drawn(video, render::StageQuality::High);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].bitmap, first[0].bitmap);
    gc::Gc<FakeFrameSource>::write(ctx.mc, source).frame = frame_of(320, 240);
    const auto next = drawn(video, render::StageQuality::High);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0].bitmap, first[0].bitmap);
    EXPECT_EQ(next[0].transform.matrix.a, 1.0f);
  });
}

// In version 7 a stream is smoothed at Best alone; what embedded video gains at High from having a
// single frame does not apply. In version 8 Best is not enough by itself.
TEST_F(VideoTest, ANetStreamIsSmoothedOnlyAtBestBeforeVersion8) {
  using Q = render::StageQuality;
  struct Case {
    std::uint8_t version;
    Q quality;
    bool smoothed;
  };
  const Case cases[] = {{7, Q::Best, true}, {7, Q::High, false}, {8, Q::Best, false}, {8, Q::High, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << int(c.version) << " quality " << int(c.quality));
    fx.run([&](DisplayContext& ctx) {
      const auto source = ctx.mc.make<FakeFrameSource>();
      gc::Gc<FakeFrameSource>::write(ctx.mc, source).frame = frame_of(16, 12);
      const auto bitmaps = drawn(stream_video(ctx, c.version, source), c.quality);
      ASSERT_EQ(bitmaps.size(), 1u);
      EXPECT_EQ(bitmaps[0].smoothing, c.smoothed);
    });
  }
}

// Attaching hands the video over from its embedded frames to the source. The first drawing proves
// there was a picture to drop; afterwards nothing is drawn while the source has no frame, and seek
// no longer reaches the backend.
TEST_F(VideoTest, AttachingAStreamDropsTheEmbeddedPicture) {
  backend.keyframes = {0};
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject video = placed(ctx, {.frames = {0}});
    ASSERT_EQ(drawn(video, render::StageQuality::High).size(), 1u);
    const auto source = ctx.mc.make<FakeFrameSource>();
    video::attach_net_stream(ctx.mc, video, source);
    EXPECT_FALSE(shown(video));
    base::log::Capture capture("warn");
    EXPECT_TRUE(drawn(video, render::StageQuality::High).empty());
    drawn(video, render::StageQuality::High);
    std::size_t warnings = 0;
    for (const auto& r : capture.records()) warnings += r.message == "Video has no decoded frame to render.";
    EXPECT_EQ(warnings, 1u) << "a stream without a frame yet is reported once";
    // The ratio of a later PlaceObject no longer decodes embedded frames.
    backend.decoded_bytes.clear();
    video::seek(ctx.mc, video, backend, 0);
    EXPECT_TRUE(backend.decoded_bytes.empty());
  });
}

}  // namespace
}  // namespace kestrune
