/*
 * Checks the simple backends for storage, user interface, video and logging, and the texts of the
 * video and engine errors. Storage really keeps bytes in memory, while the null interface and null
 * video give fixed answers without doing the work. The error tests build each value directly and
 * compare its message.
 */
#include <gtest/gtest.h>

#include "core/runtime/backend/log.hpp"
#include "core/runtime/backend/storage.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/backend/video.hpp"
#include "core/runtime/engine_error.hpp"
#include "base/log.hpp"

namespace kestrune {
namespace {

TEST(MemoryStorage, RoundTrip) {
  MemoryStorageBackend storage;
  // An unknown key gives no value at all, which differs from a stored empty one.
  EXPECT_FALSE(storage.get("so"));
  EXPECT_TRUE(storage.put("so", {1, 2, 3}));
  EXPECT_EQ(storage.get("so"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(storage.size("so"), 3u);
  // A second put replaces the whole value: three bytes become one, with nothing left over from the
  // first.
  EXPECT_TRUE(storage.put("so", {9}));
  EXPECT_EQ(storage.get("so"), (std::vector<std::uint8_t>{9}));
  storage.remove_key("so");
  EXPECT_FALSE(storage.get("so"));
  // The size of a removed key is absent, not 0.
  EXPECT_FALSE(storage.size("so"));
}

TEST(NullUi, AnswersOfTheNullUi) {
  NullUiBackend ui;
  EXPECT_EQ(ui.language(), (LanguageIdentifier{"en", std::nullopt, "US", {}}));
  EXPECT_TRUE(ui.mouse_visible());
  // The request reports success although there is no window to change.
  EXPECT_TRUE(ui.set_fullscreen(true));
  EXPECT_EQ(ui.clipboard_content(), "");
  EXPECT_FALSE(ui.has_clipboard_content());
  // The open dialog hands back a callable, and its answer is read by calling it.
  auto open = ui.display_file_open_dialog({});
  ASSERT_TRUE(open);
  EXPECT_EQ((*open)(), FileDialogAnswer(std::nullopt));  // cancelled at once
  // Saving differs from opening: no dialog is returned, so there is nothing to call.
  EXPECT_FALSE(ui.display_file_save_dialog("a.txt", "Save a.txt"));
  EXPECT_TRUE(ui.list_device_fonts(FontQuery{"Arial"}, {}).empty());
  // The id belongs to the class, not the object: two null interfaces share it, and another backend
  // class has a different one.
  EXPECT_EQ(ui.type_id(), NullUiBackend().type_id());
  EXPECT_NE(ui.type_id(), MemoryStorageBackend().type_id());
}

TEST(NullVideo, EveryFrameIsAKeyframeAndNoneDecodes) {
  NullVideoBackend video;
  auto stream = video.register_video_stream(10, {320, 240}, VideoCodec::H263, VideoDeblocking::None);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->key.index, 1u);
  EXPECT_TRUE(video.configure_video_stream_decoder(*stream, {}));
  // Preloading reports that the frame depends on no other, even for an empty frame.
  EXPECT_EQ(video.preload_video_stream_frame(*stream, EncodedFrame{}), FrameDependency::None);
  // Decoding fails through the returned error, so registering and preloading a stream can succeed
  // before a caller learns that no picture will come.
  auto decoded = video.decode_video_stream_frame(*stream, EncodedFrame{});
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().message(), "Video decoding isn't supported");
}

TEST(ErrorTexts, VideoAndEngineErrors) {
  EXPECT_EQ(VideoError(VideoError::SeekToOmittedFrame{7}).message(),
            "Attempted to seek to omitted frame 7 without prior decoded frame");
  EXPECT_EQ(VideoError(VideoError::UnsupportedCodec{VideoCodec::Vp6WithAlpha}).message(),
            "Unsupported video codec type: Vp6WithAlpha");
  EXPECT_EQ(VideoError(VideoError::StreamNotRegistered{}).message(), "Video stream is not registered");
  // The detail "x" is left out of this message, whereas the decoder text below is passed on with
  // nothing added.
  EXPECT_EQ(VideoError(VideoError::BitmapCreationFailed{"x"}).message(), "Couldn't create bitmap for video frame");
  EXPECT_EQ(VideoError(VideoError::Decoder{"bad bits"}).message(), "bad bits");
  // Here the detail follows a fixed prefix, so "eof" ends up after the colon.
  EXPECT_EQ(EngineError(EngineError::SwfRead{"eof"}).message(), "Couldn't read SWF: eof");
  EXPECT_EQ(EngineError(EngineError::BitmapRegistration{"r"}).message(), "Couldn't register bitmap: r");
  EXPECT_EQ(EngineError(EngineError::FontRegistration{"f"}).message(), "Couldn't register font: f");
  EXPECT_EQ(EngineError(EngineError::VideoFramesIntoNonVideo{12}).message(),
            "Attempted to preload video frames into non-video character 12");
  EXPECT_EQ(EngineError(EngineError::Io{"denied"}).message(), "IO Error: denied");
  EXPECT_EQ(EngineError(EngineError::InvalidSwfUrl{}).message(), "Invalid SWF url");
}

TEST(DefaultLog, TraceAndWarningRecords) {
  // The capture has to exist before the calls it checks, and at "info", because both records are
  // written at that level.
  base::log::Capture capture("info");
  DefaultLogBackend log;
  log.avm_trace("hello");
  log.avm_warning("careful");
  EXPECT_TRUE(capture.contains("avm_trace", base::log::Level::Info, "hello"));
  // A warning is also logged at Info; only the target name tells it from a trace.
  EXPECT_TRUE(capture.contains("avm_warning", base::log::Level::Info, "careful"));
}

}  // namespace
}  // namespace kestrune
