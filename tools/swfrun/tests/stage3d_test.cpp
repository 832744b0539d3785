// AS3 Stage3D movies on the test renderer, whose contexts print every call
// they get with the traces: the traces and calls are compared with the
// expected texts, the stubs and log lines are looked up in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tool_support/run_tool.hpp"

namespace swfrun_stage3d_test {
namespace {

namespace fs = std::filesystem;

// Runs each Stage3D movie in swfrun as a separate process and judges it by its text alone. Exact
// comparisons use standard output only, against a text file named after the movie. Checks on stubs
// and warnings use a second kind of run that raises the log level through the environment and
// mixes the log into the output, so they search or count lines instead of comparing the whole.
// Some movies are therefore run both ways. A file that can't be opened reads as empty text, which
// shows up as a mismatch with whatever the movie printed.
std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string movie_path(const std::string& movie) {
  return "'" + (fs::path(OSTREL_SWFRUN_AS3_MOVIES) / (movie + ".swf")).string() + "'";
}

// The output holds no log text, which is what lets callers compare it whole with the expected
// file.
tool_support::ToolRun run_movie(const std::string& movie, int frames, const std::string& renderer = "test") {
  return tool_support::run_tool(
      OSTREL_SWFRUN_PATH, "--renderer " + renderer + " --frames " + std::to_string(frames) + " " + movie_path(movie));
}

// Standard output and the log at warn level.
tool_support::ToolRun run_with_log(const std::string& movie, int frames, const std::string& renderer = "test") {
  // The tool is configured through the environment it inherits, so the variable must be set before
  // the run and removed after it; left set, it would reach the later runs of this test process as
  // well.
  setenv("MORVATH_LOG", "warn", 1);
  auto run = tool_support::run_tool(
      OSTREL_SWFRUN_PATH, "--renderer " + renderer + " --frames " + std::to_string(frames) + " " + movie_path(movie),
      true);
  unsetenv("MORVATH_LOG");
  return run;
}

// Counts matches that don't overlap, since each search resumes after the previous match: "aa"
// occurs twice in "aaaa". The needle must not be empty, or the search would never advance.
std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

std::string expected(const std::string& name) { return text_of(fs::path(OSTREL_SWFRUN_AS3_DIR) / (name + ".txt")); }

// The four layers, the requests and their errors, a context after this
// frame's "exitFrame" with one event, a second object for a second request,
// and dispose.
TEST(SwfrunStage3D, RequestsAndTheirContextsMatchTheExpectedText) {
  const auto run = run_movie("Stage3Ds", 3);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected("Stage3Ds"));
}

// A backend without contexts: the failure is logged once however many
// frames ask again, and no event comes.
TEST(SwfrunStage3D, ABackendWithoutContextsIsNamedOnceAndTriedEveryFrame) {
  const auto run = run_with_log("Stage3Ds", 5, "null");
  EXPECT_EQ(run.status, 0);
  // Five frames run but the message may appear once only; a count, unlike a plain search, also
  // catches a repeat on each frame.
  EXPECT_EQ(count_of(run.out, "Failed to create Context3d: "), 1u) << run.out;
  EXPECT_EQ(count_of(run.out, "context3DCreate"), 0u) << run.out;
}

TEST(SwfrunStage3D, ContextNativesMatchTheExpectedText) {
  // The log is mixed into this run's output, so the traces are compared from a second run without
  // it.
  const auto run = run_with_log("Context3Ds", 1);
  EXPECT_EQ(run.status, 0);
  const auto traces = run_movie("Context3Ds", 1);
  EXPECT_EQ(traces.out, expected("Context3Ds"));
  // The newline that ends each entry is part of the match. Without it "wantsBestResolution" would
  // also be found inside "wantsBestResolutionOnBrowserZoom" and be counted twice.
  for (const char* stub : {"AVM2 flash.display3D.Context3D.configureBackBuffer() wantsBestResolution\n",
                           "AVM2 flash.display3D.Context3D.configureBackBuffer() wantsBestResolutionOnBrowserZoom\n",
                           "AVM2 flash.display3D.Context3D.setSamplerStateAt() filter == 'anisotropic'\n",
                           "AVM2 flash.display3D.Context3D.setSamplerStateAt() mipFilter != 'none'\n",
                           "AVM2 flash.display3D.Context3D.setRenderToTexture() antiAlias != 0\n",
                           "AVM2 flash.display3D.Context3D.setRenderToTexture() colorOutputIndex != 0\n",
                           "AVM2 flash.display3D.Context3D.createTexture() with BgrPacked\n",
                           "AVM2 flash.display3D.Context3D.createTexture() with Compressed\n",
                           "AVM2 flash.display3D.Context3D.createVideoTexture()\n",
                           "AVM2 flash.display3D.Context3D.maxBackBufferWidth setter\n",
                           "AVM2 flash.display3D.Context3D.driverInfo getter\n"})
    EXPECT_EQ(count_of(run.out, std::string("Encountered stub: ") + stub), 1u) << stub << run.out;
  // The refused texture ends the script with the backend's reason.
  EXPECT_NE(run.out.find("uncaught errors: 1"), std::string::npos) << run.out;
}

TEST(SwfrunStage3D, BackBufferSizesFollowTheRootMoviesVersion) {
  // The version is part of both the movie's name and its expected text's name, so each of the two
  // movies has its own file, such as BackBuffers29.txt.
  for (const std::string version : {"29", "30"}) {
    const auto run = run_movie("BackBuffers" + version, 1);
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_EQ(run.out, expected("BackBuffers" + version)) << version;
  }
}

TEST(SwfrunStage3D, BuffersProgramsAndTexturesMatchTheExpectedText) {
  const auto run = run_movie("Stage3DResources", 3);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected("Stage3DResources"));
}

TEST(SwfrunStage3D, TextureUploadsReportTheirStubsAndTheUnsupportedFormat) {
  // The same movie as in the test above, whose exact traces and exit status are checked there;
  // here only the log matters.
  const auto run = run_with_log("Stage3DResources", 3);
  EXPECT_EQ(count_of(run.out, "uploadFromByteArray with unsupported format: RgbaHalfFloat"), 1u) << run.out;
  // Three entries start with CubeTexture.uploadCompressedTextureFromByteArray(), and the closing
  // newline keeps the bare one from also matching the "with async" and "with unsupported format"
  // lines.
  for (const char* stub :
       {"AVM2 flash.display3D.textures.Texture.uploadFromBitmapData() with miplevel != 0\n",
        "AVM2 flash.display3D.textures.Texture.uploadFromByteArray() with miplevel != 0\n",
        "AVM2 flash.display3D.textures.CubeTexture.uploadFromByteArray()\n",
        "AVM2 flash.display3D.textures.Texture.uploadCompressedTextureFromByteArray() with unsupported format\n",
        "AVM2 flash.display3D.textures.CubeTexture.uploadCompressedTextureFromByteArray()\n",
        "AVM2 flash.display3D.textures.CubeTexture.uploadCompressedTextureFromByteArray() with async\n",
        "AVM2 flash.display3D.textures.CubeTexture.uploadCompressedTextureFromByteArray() with unsupported format\n",
        "AVM2 flash.display3D.textures.TextureBase.dispose()\n"})
    EXPECT_EQ(count_of(run.out, std::string("Encountered stub: ") + stub), 1u) << stub << run.out;
  EXPECT_NE(run.out.find("Support for compressed textures not compiled in."), std::string::npos) << run.out;
}

}  // namespace
}  // namespace swfrun_stage3d_test
