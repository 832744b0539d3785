// Movies that load other files from their own folder through the local
// navigator: what their scripts hear of each load, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/testing/paths.hpp"
#include "der_envelope.hpp"
#include "id3_tags.hpp"
#include "tool_support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

struct LoadRun {
  int status;
  std::vector<std::string> traces;
  std::string log;
};

LoadRun run_movie(const std::string& movie, int frames = 5, const fs::path& folder = OSTREL_SWFRUN_LOADING_DIR) {
  const std::string path = (folder / movie).string();
  const auto out = tool_support::run_tool(OSTREL_SWFRUN_PATH, "--frames " + std::to_string(frames) + " '" + path + "'");
  const auto all = tool_support::run_tool(OSTREL_SWFRUN_PATH, "--frames " + std::to_string(frames) + " '" + path + "'",
                                          true);
  return {out.status, lines_of(out.out), all.out};
}

using Traces = std::vector<std::string>;

// The load runs between frames 1 and 2: start, one progress per preload
// step (the small child is read in one, all of its bytes), completion with
// the status of a file (0), and init once the child's first frame has run
// in the clip (the new clip runs before the root's frame script).
TEST(SwfrunLoading, AMovieClipLoaderHearsEachEventInOrder) {
  const LoadRun run = run_movie("clip_loader_events.swf");
  EXPECT_EQ(run.status, 0);
  const std::string size = std::to_string(fs::file_size(fs::path(OSTREL_SWFRUN_LOADING_DIR) / "child.swf"));
  EXPECT_EQ(run.traces, (Traces{"true", "loadClip asked", "onLoadStart _level0.holder",
                                "onLoadProgress _level0.holder " + size + "/" + size,
                                "onLoadComplete _level0.holder 0", "child runs in _level0.holder, rootVar undefined",
                                "frame 2", "onLoadInit _level0.holder set by child", "frame 3"}))
      << run.log;
}

// The query of the loaded movie's URL gives its clip string variables before
// its first frame runs.
TEST(SwfrunLoading, TheLoadedMoviesQueryBecomesItsVariables) {
  const LoadRun run = run_movie("clip_loader_query.swf");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.traces.size(), 9u) << run.log;
  EXPECT_EQ(run.traces[5], "child runs in _level0.holder, rootVar from the query");
}

TEST(SwfrunLoading, AMissingFileEndsInLoadError) {
  const LoadRun run = run_movie("clip_loader_error.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"true", "loadClip asked", "onLoadStart _level0.holder",
                                "onLoadError _level0.holder LoadNeverCompleted", "frame 2", "frame 3"}))
      << run.log;
  EXPECT_NE(run.log.find("Error during movie loading of "), std::string::npos) << run.log;
}

TEST(SwfrunLoading, AnImageIsTheClipsOnlyFrame) {
  const LoadRun run = run_movie("image_into_clip.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"holder size 2 x 3 frame 1"})) << run.log;
}

TEST(SwfrunLoading, ALevelLoadLeavesLevelZeroAlone) {
  const LoadRun run = run_movie("level_load.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"child runs in _level1, rootVar undefined", "level1 set by child, root kept"}))
      << run.log;
}

// unloadMovie empties a clip at once, or after the load still on its way
// into it (whose movie then never runs there).
TEST(SwfrunLoading, UnloadMovieEmptiesAClipAfterItsLoad) {
  const LoadRun run = run_movie("unload.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"child runs in _level0.late, rootVar undefined", "early frames 0, late frames 0"}))
      << run.log;
}

// The new root keeps the variables of the one it replaces; the old root's
// interval (due after the load, every 100 ms) is dropped with it.
TEST(SwfrunLoading, ARootLoadKeepsTheRootsVariables) {
  const LoadRun run = run_movie("root_load.swf", 10);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"root asked", "child runs in _level0, rootVar kept"})) << run.log;
}

// An AS3 movie replacing an AS1/2 root gets a LoaderInfo of its own; the
// AS3 library the player left unloaded comes in for it.
TEST(SwfrunLoading, AnAs3MovieCanReplaceAnAs2Root) {
  const LoadRun run = run_movie("root_as3_load.swf");
  EXPECT_EQ(run.status, 0) << run.log;
  EXPECT_EQ(run.traces, (Traces{"root asked", "child constructed, parent true, loaderInfo true"})) << run.log;
}

// Into level 0 the movie replaces the root at once: two progress reports of
// the whole file, then the completion; what is not a movie cannot be a root.
TEST(SwfrunLoading, AMovieClipLoaderReplacingTheRootHearsTwoProgressReports) {
  const LoadRun run = run_movie("clip_loader_root.swf");
  EXPECT_EQ(run.status, 0);
  const std::string size = std::to_string(fs::file_size(fs::path(OSTREL_SWFRUN_LOADING_DIR) / "child.swf"));
  const std::string progress = "onLoadProgress _level0 " + size + "/" + size;
  EXPECT_EQ(run.traces, (Traces{"true", "loadClip asked", "onLoadStart _level0", progress, progress,
                                "onLoadComplete _level0 0", "child runs in _level0, rootVar undefined",
                                "onLoadInit _level0 set by child"}))
      << run.log;
  const LoadRun image = run_movie("clip_loader_root_png.swf");
  EXPECT_EQ(image.traces, (Traces{"true", "loadClip asked", "onLoadStart _level0",
                                  "onLoadError _level0 LoadNeverCompleted"}))
      << image.log;
  EXPECT_NE(image.log.find("Unexpected content of type PNG, expected SWF"), std::string::npos) << image.log;
}

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A movie inside the signed envelope some servers deliver movies in.
Bytes envelope(const Bytes& movie) { return swf::testing::der_envelope(swf::testing::der(0x04, movie)); }

// A folder holding one MovieClipLoader movie and the data it loads.
class LoadedData : public ::testing::Test {
protected:
  void TearDown() override { fs::remove_all(folder_); }
  LoadRun run_with(const std::string& movie, const std::string& name, const Bytes& data) {
    return run_with(movie, {{name, data}}, 5);
  }
  // The movie beside the files, for `frames` frames.
  LoadRun run_with(const std::string& movie, const std::vector<std::pair<std::string, Bytes>>& files, int frames) {
    fs::create_directories(folder_);
    fs::copy_file(fs::path(OSTREL_SWFRUN_LOADING_DIR) / movie, folder_ / movie, fs::copy_options::overwrite_existing);
    for (const auto& [name, data] : files) {
      std::ofstream(folder_ / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    return run_movie(movie, frames, folder_);
  }
  Bytes child() const { return read_file(fs::path(OSTREL_SWFRUN_LOADING_DIR) / "child.swf"); }
  fs::path folder_ = fs::temp_directory_path() / ("ostrel_loading_" + std::to_string(::getpid()));
};

// Data that is no movie and no image: the clip gets an empty movie, and the
// load still completes.
const Traces kUnknownData{"true",
                          "loadClip asked",
                          "onLoadStart _level0.holder",
                          "onLoadProgress _level0.holder 0/0",
                          "onLoadComplete _level0.holder 0",
                          "frame 2",
                          "onLoadInit _level0.holder undefined",
                          "frame 3"};

// Data that cannot be shown fails the load: the listener hears of it once.
const Traces kFailedLoad{"true", "loadClip asked", "onLoadStart _level0.holder",
                         "onLoadError _level0.holder LoadNeverCompleted", "frame 2", "frame 3"};

TEST_F(LoadedData, AWrappedMovieLoadsUpToFourEnvelopesDeep) {
  Bytes wrapped = child();
  for (int depth = 1; depth <= 5; ++depth) {
    wrapped = envelope(wrapped);
    const LoadRun run = run_with("clip_loader_wrapped.swf", "wrapped.bin", wrapped);
    EXPECT_EQ(run.status, 0);
    if (depth <= 4) {
      ASSERT_EQ(run.traces.size(), 9u) << depth << "\n" << run.log;
      EXPECT_EQ(run.traces[5], "child runs in _level0.holder, rootVar undefined") << depth;
      EXPECT_EQ(run.traces[7], "onLoadInit _level0.holder set by child") << depth;
    } else {
      EXPECT_EQ(run.traces, kUnknownData) << run.log;
    }
  }
}

TEST_F(LoadedData, UnknownDataCompletesWithAnEmptyMovie) {
  EXPECT_EQ(run_with("clip_loader_unknown.swf", "unknown.bin", Bytes(64, 0x5A)).traces, kUnknownData);
}

TEST_F(LoadedData, DataThatCannotBeShownFailsTheLoad) {
  Bytes broken{'C', 'W', 'S', 8, 100, 0, 0, 0};  // a compressed movie whose body is no zlib stream
  broken.resize(40, 0xEE);
  const LoadRun swf = run_with("clip_loader_broken.swf", "broken.swf", broken);
  EXPECT_EQ(swf.traces, kFailedLoad) << swf.log;
  const LoadRun jpegxr = run_with("clip_loader_jpegxr.swf", "photo.jxr", Bytes{0x49, 0x49, 0xBC, 0x01, 0, 0, 0, 0});
  EXPECT_EQ(jpegxr.traces, kFailedLoad) << jpegxr.log;
  EXPECT_NE(jpegxr.log.find("Invalid bitmap"), std::string::npos) << jpegxr.log;
}

// loadVariables reads the pairs of a text file beside the movie.
TEST_F(LoadedData, LoadVariablesSetsTheFilesPairsOnTheRoot) {
  const std::string body = "a=1&b=x+y&c=caf%C3%A9";
  const LoadRun run = run_with("variables.swf", "vars.txt", Bytes(body.begin(), body.end()));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"onData", "1", "x y", "caf\xC3\xA9"})) << run.log;
}

// A movie's compressed bytes read as variables: whatever pairs they make,
// and no failure.
TEST_F(LoadedData, LoadVariablesOfAMovieSetsWhatItsBytesMake) {
  const LoadRun run = run_with("variables.swf", "vars.txt",
                               read_file(fs::path(OSTREL_FIXTURES_DIR) / "real/load_movies/external.swf"));
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.traces.size(), 4u) << run.log;
  EXPECT_EQ(run.traces[0], "onData");
}

// URLLoader loads one after the other: the events in their order with what
// the loader holds at each, for text (a UTF-16 mark read and dropped), bytes,
// variables (a repeated name becomes a list; text that is no pairs leaves the
// data alone), a format name in the wrong case (read as text, with a
// warning) and a missing file under each format.
TEST_F(LoadedData, AUrlLoaderHearsItsEventsWithTheDataInTheAskedForm) {
  const auto bytes = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
  ::setenv("MORVATH_LOG", "warn", 1);
  const LoadRun run = run_with("UrlLoads.swf",
                               {{"five.txt", bytes("hello")},
                                {"marked.txt", bytes(std::string_view("\xff\xfeh\0i\0", 6))},
                                {"three.bin", Bytes{1, 2, 3}},
                                {"pairs.txt", bytes("a=1&b=x%20y&a=2")},
                                {"nopairs.txt", bytes("novalue")}},
                               20);
  ::unsetenv("MORVATH_LOG");
  EXPECT_EQ(run.status, 0);
  const auto events = [](const std::string& load, const std::string& held, int n) {
    const std::string at_end = held + ", " + std::to_string(n) + " of " + std::to_string(n);
    return Traces{load + ": open, undefined, 0 of 0",
                  load + ": progress " + std::to_string(n) + "/" + std::to_string(n) + ", " + at_end,
                  load + ": httpStatus 0 false, " + at_end, load + ": complete, " + at_end};
  };
  Traces expected{"load(null): Error #2007: Parameter request must be non-null.",
                  "method PUT: Error #2008: Parameter method must be one of the accepted values.",
                  "no url: Error #2007: Parameter url must be non-null."};
  for (const Traces& load : {events("five.txt as text", "\"hello\" (5)", 5), events("marked.txt as text", "\"hi\" (2)", 6),
                             events("three.bin as binary", "ByteArray of 3 at 0, bigEndian, encoding 3", 3),
                             events("pairs.txt as variables", "a=1,2 b=x y", 15),
                             events("nopairs.txt as variables", "undefined", 7),
                             events("five.txt as TEXT", "\"hello\" (5)", 5)}) {
    expected.insert(expected.end(), load.begin(), load.end());
  }
  for (const auto& [format, held] : {std::pair{"text", "\"\" (0)"},
                                     std::pair{"binary", "ByteArray of 0 at 0, bigEndian, encoding 3"},
                                     std::pair{"variables", "undefined"}}) {
    const std::string load = std::string("missing.txt as ") + format;
    expected.push_back(load + ": httpStatus 0 false, " + held + ", 0 of 0");
    expected.push_back(load + ": ioError Error #2032: Stream Error 2032, " + held + ", 0 of 0");
  }
  expected.push_back("done");
  EXPECT_EQ(run.traces, expected) << run.log;
  EXPECT_NE(run.log.find("Invalid URLLoaderDataFormat: TEXT"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("Error during URLLoader load of "), std::string::npos) << run.log;
}

// URLStream reads the bytes of a file beside the movie from its progress
// event on, in the endianness set before the load; reading past the end is
// EOFError #2030, closing a stream that is not open IOError #2029, and a
// missing file ends the stream with ioError #2032.
TEST_F(LoadedData, AUrlStreamReadsTheFileItLoadsUntilItsEnd) {
  const LoadRun run = run_with("UrlStreams.swf", {{"nine.bin", Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 1, 2}}}, 10);
  EXPECT_EQ(run.status, 0);
  Traces expected{"idle: connected false, 0 available",
                  "idle close: 2029 Error #2029: This URLStream object does not have a stream opened."};
  for (const auto& [endian, read] : {std::pair{"bigEndian", "258"}, std::pair{"littleEndian", "33619968"}}) {
    const std::string load = std::string("nine.bin ") + endian + ": ";
    const Traces lines{"nine.bin asked: connected true",
                       load + "open, from the stream true, connected true, 0 available",
                       load + "progress 9/9, from the stream true, connected true, 9 available",
                       load + "httpStatus 0, from the stream true, connected true, 9 available",
                       load + "complete, from the stream true, connected true, 9 available",
                       std::string("readUTFBytes(5) hello, readInt ") + read + ", endian " + endian + ", 0 available",
                       "readInt at the end: 2030 Error #2030: End of file was encountered.",
                       "closed: connected false"};
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  const Traces missing{"missing.bin asked: connected true",
                       "missing.bin bigEndian: httpStatus 0, from the stream true, connected true, 0 available",
                       "missing.bin bigEndian: ioError Error #2032: Stream Error, from the stream true, connected "
                       "false, 0 available",
                       "close after the failure: 2029", "done"};
  expected.insert(expected.end(), missing.begin(), missing.end());
  EXPECT_EQ(run.traces, expected) << run.log;
}

// Texts beside the movie reach LoadVars, XML and style-sheet objects; a
// missing document gives onData(undefined), then onLoad(false). The loads
// finish in no set order, so the lines are compared sorted.
TEST_F(LoadedData, TextLoadsReachTheirObjects) {
  const std::string css = "p { color: #FF0000; }";
  const std::string doc = "<?xml version=\"1.0\"?><d v=\"7\"><e/></d>";
  fs::create_directories(folder_);
  std::ofstream(folder_ / "s.css") << css;
  std::ofstream(folder_ / "doc.xml") << doc;
  const std::string vars = "a=1&b=x+y";
  LoadRun run = run_with("data_loads.swf", "vars.txt", Bytes(vars.begin(), vars.end()));
  EXPECT_EQ(run.status, 0);
  std::sort(run.traces.begin(), run.traces.end());
  EXPECT_EQ(run.traces, (Traces{"css true #FF0000", "missing onData undefined", "missing onLoad false", "true", "true",
                                "true", "true", "vars true 1 x y", "xml true 0 7"}))
      << run.log;
}

// swfrun's user interface cancels every open dialog at once and offers no
// save dialog; there is no host for ExternalInterface.
TEST(SwfrunLoading, AFileReferenceBrowseIsCancelledAndThereIsNoHost) {
  const LoadRun run = run_movie("file_reference.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"true", "false", "false", "null", "onCancel true undefined"})) << run.log;
}

// An MP3 file as a tagging program leaves it: an ID3v2 tag, then the first
// few frame headers (MPEG-1 layer III, 128 kbit/s, 44.1 kHz).
Bytes mp3_file(std::string_view song, std::string_view artist) {
  Bytes file = kestrune::testing::Id3TagBuilder().text("TIT2", song).text("TPE1", artist).bytes(0);
  for (int i = 0; i < 3; ++i) file.insert(file.end(), {0xFF, 0xFB, 0x90, 0x00});
  return file;
}

// The lines of one load, in their order.
Traces lines_starting(const Traces& traces, std::string_view prefix) {
  Traces out;
  std::copy_if(traces.begin(), traces.end(), std::back_inserter(out),
               [&](const std::string& line) { return line.starts_with(prefix); });
  return out;
}

// The sibling file: "open", "progress" of the whole body, "id3" with the
// tag's text, "complete"; the missing one: only "ioError" #2032, after
// which the sound still counts as loading.
TEST_F(LoadedData, As3SoundsHearTheirLoadsAndTheTagOfTheFile) {
  const Bytes song = mp3_file("Sibling Song", "The Test");
  const LoadRun run = run_with("SoundLoads.swf", {{"song.mp3", song}}, 5);
  EXPECT_EQ(run.status, 0);
  const std::string n = std::to_string(song.size());
  EXPECT_EQ(lines_starting(run.traces, "song.mp3"),
            (Traces{"song.mp3 asked true null 0", "song.mp3: open, id3 none",
                    "song.mp3: progress " + n + "/" + n + ", id3 none", "song.mp3: id3, id3 Sibling Song by The Test",
                    "song.mp3: complete, id3 Sibling Song by The Test"}))
      << run.log;
  EXPECT_EQ(lines_starting(run.traces, "missing.mp3"),
            (Traces{"missing.mp3: ioError 2032 Error #2032: Stream Error, id3 none", "missing.mp3: load again, 2037"}))
      << run.log;
  EXPECT_EQ(run.traces.size(), 7u) << run.log;
  EXPECT_NE(run.log.find("Error during AVM2 sound load of "), std::string::npos) << run.log;
}

// An AVM1 streaming sound beside the movie hears its tag, then onLoad with
// its duration (0 from the null audio backend); a missing one hears
// onLoad(false). The loads finish in no set order.
TEST_F(LoadedData, Avm1SoundsHearTheirTagThenOnLoad) {
  const LoadRun run = run_with("sound_loads.swf", {{"song.mp3", mp3_file("Sibling Song", "The Test")}}, 5);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines_starting(run.traces, "song"), (Traces{"song onID3 Sibling Song The Test", "song onLoad true 0"}))
      << run.log;
  EXPECT_EQ(lines_starting(run.traces, "missing"), Traces{"missing onLoad false"}) << run.log;
  EXPECT_EQ(run.traces.size(), 4u) << run.log;
}

TEST(SwfrunXml, ADocumentFromTextWritesBack) {
  const LoadRun run = run_movie("xml_tree.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"0", "1", "<a><b c=\"1\" /></a>"})) << run.log;
}

// An AS3 Loader through its states (the movie's own LoaderInfo and the
// stage's, a load with its events, the loaded movie's bytes, loadBytes of
// those bytes compressed, a second load, an image, an unload from "init",
// unknown data, a load asked for twice, an AVM1 movie at depth -61,440, a
// missing file), against the text beside the movie's source.
TEST(SwfrunLoading, AnAs3LoaderGoesThroughItsStates) {
  ::setenv("MORVATH_LOG", "warn", 1);
  const LoadRun run = run_movie("Loaders.swf", 40);
  ::unsetenv("MORVATH_LOG");
  EXPECT_EQ(run.status, 0);
  std::ifstream expected_file(fs::path(OSTREL_SWFRUN_LOADING_SOURCES) / "Loaders.txt");
  const std::string expected((std::istreambuf_iterator<char>(expected_file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(run.traces, lines_of(expected)) << run.log;
  // Using the Loader again is told once for each of the two loads.
  std::size_t told = 0;
  for (std::size_t at = run.log.find("reusing a Loader"); at != std::string::npos;
       at = run.log.find("reusing a Loader", at + 1))
    ++told;
  EXPECT_EQ(told, 2u) << run.log;
}

}  // namespace
