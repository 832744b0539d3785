// Runs the built tool: on every real movie of the fixtures, on small movies
// made here, and on input it must refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "tool_support/run_tool.hpp"
#include "base/testing/paths.hpp"

namespace {

namespace fs = std::filesystem;

using tool_support::ToolRun;

// Runs swfrun with the arguments; stderr is kept apart unless `with_errors`.
ToolRun run_swfrun(const std::string& args, bool with_errors = false) {
  return tool_support::run_tool(OSTREL_SWFRUN_PATH, args, with_errors);
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A one-frame uncompressed movie of the version whose frame holds `actions`.
std::vector<std::uint8_t> movie_with_actions(std::uint8_t version, const std::vector<std::uint8_t>& actions) {
  std::vector<std::uint8_t> body{0x00, 0x00, 24, 0x01, 0x00};  // empty stage rectangle, 24 fps, 1 frame
  const auto tag = [&](std::uint16_t code, const std::vector<std::uint8_t>& data) {
    const std::uint16_t header = static_cast<std::uint16_t>(code << 6 | 0x3F);
    body.push_back(static_cast<std::uint8_t>(header));
    body.push_back(static_cast<std::uint8_t>(header >> 8));
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
    body.insert(body.end(), data.begin(), data.end());
  };
  tag(12, actions);
  tag(1, {});
  tag(0, {});
  std::vector<std::uint8_t> file{'F', 'W', 'S', version};
  const std::size_t length = body.size() + 8;
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ostrel_swfrun_test_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const fs::path file = path / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
};

// push 100; RandomNumber; Trace; GetTime; Trace; End
const std::vector<std::uint8_t> kRandomAndTime = {0x96, 0x05, 0x00, 0x07, 100, 0, 0, 0, 0x30, 0x26, 0x34, 0x26, 0x00};

TEST(Swfrun, EveryRealMovieRunsAHundredFrames) {
  const fs::path real = fs::path(OSTREL_FIXTURES_DIR) / "real";
  int movies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(real)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".swf") continue;
    ++movies;
    const ToolRun run = run_swfrun("--frames 100 " + quoted(entry.path()));
    // 0: it ran; 1: a movie that cannot be read (the encrypted ones).
    EXPECT_TRUE(run.status == 0 || run.status == 1) << entry.path() << " status " << run.status;
  }
  EXPECT_GT(movies, 0);
}

// The movies of timeline sounds and streams, on the null audio backend.
TEST(Swfrun, TheSoundMoviesRunThreeHundredFrames) {
  for (const char* movie : {"sounds/sounds.swf", "gfx/test_sounds.swf"}) {
    const ToolRun run = run_swfrun("--frames 300 " + quoted(fs::path(OSTREL_FIXTURES_DIR) / "real" / movie));
    EXPECT_EQ(run.status, 0) << movie;
  }
}

// The imported symbol reaches the importing movie through the local
// navigator: no placement finds its character missing.
TEST(Swfrun, ImportsAreReadFromTheMoviesFolder) {
  const ToolRun run = run_swfrun("--frames 5 " + quoted(fs::path(OSTREL_FIXTURES_DIR) / "real/importing/import_as2.swf"),
                                 true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("Tried to instantiate non-registered character ID 1"), std::string::npos) << run.out;
}

// The frame script of sharedobjects.swf builds an XMLDocument and takes
// its shared objects through SharedObject.getLocal: it runs to its end.
TEST(Swfrun, TheSharedObjectsMovieRunsItsFrameScriptToTheEnd) {
  const ToolRun run =
      run_swfrun("--frames 3 " + quoted(fs::path(OSTREL_FIXTURES_DIR) / "real/sharedobjects/sharedobjects.swf"), true);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("uncaught errors: 0"), std::string::npos) << run.out;
}

// Movies that load others: external.swf from the folder into a clip
// (AVM1) or a Loader (AS3), tracing once it is there; outer.swf loads
// inner.swf from its embedded bytes, whose class loads inner2.swf the same
// way, each tracing from its own class.
TEST(Swfrun, AMovieLoadedIntoAClipRunsFromTheMoviesFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"load_movies/mainmovie_as2.swf", "Successfully loaded.\n"},
      {"load_movies/mainmovie_as3.swf", "Movie added\n"},
      {"debug_inner/outer.swf", "hello from inner class 1\nhello from inner class 2\n"},
  };
  for (const auto& [movie, traces] : cases) {
    const ToolRun run = run_swfrun("--frames 10 " + quoted(fs::path(OSTREL_FIXTURES_DIR) / "real" / movie));
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, traces) << movie;
  }
}

TEST(Swfrun, AMovieOfBitmapsPlaysOnEachRenderer) {
  const fs::path movie = fs::path(OSTREL_FIXTURES_DIR) / "real/gfx/test_images.swf";
  const ToolRun quiet = run_swfrun("--frames 5 " + quoted(movie));
  for (const char* renderer : {"null", "test", "gpu"}) {
    const ToolRun run = run_swfrun("--frames 5 --renderer " + std::string(renderer) + " " + quoted(movie));
    EXPECT_EQ(run.status, 0) << renderer;
    EXPECT_EQ(run.out, quiet.out) << renderer << ": drawing changes no trace";
  }
}

TEST(Swfrun, TracesOfAnAs2Movie) {
  const ToolRun run = run_swfrun("--frames 1 " + quoted(fs::path(OSTREL_FIXTURES_DIR) / "real/as2/as2.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find("initclip 2")), "init_blue\ninitclip 1\n");
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 300 frames of the real ActionScript 2 movies, against traces checked by hand
// against their sources and bytecode. The as2 movie stops its root on frame
// 22, before its own test sections, so it traces only its set-up: the clips'
// init code, the clip at depth 1's onClipEvent(load) and the script layers.
// as2_definefunc_regs only makes an instance and calls none of its methods,
// and exporting_as2_class only defines and registers its two classes, so
// neither traces anything.
TEST(Swfrun, TracesOfTheAs2MoviesMatchTheirGoldens) {
  const fs::path real = fs::path(OSTREL_FIXTURES_DIR) / "real";
  const fs::path golden = OSTREL_SWFRUN_GOLDEN_DIR;
  for (const auto& [movie, expected] :
       {std::pair{"as2/as2.swf", "as2.txt"},
        std::pair{"as2_definefunc_regs/as2_definefunc_regs.swf", "as2_definefunc_regs.txt"},
        std::pair{"exporting/as2_class/exporting_as2_class.swf", "exporting_as2_class.txt"}}) {
    const ToolRun run = run_swfrun("--frames 300 " + quoted(real / movie));
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, read_text(golden / expected)) << movie;
  }
}

// AS3 movies run over the built-in library: each one's traces against its
// expected text (the SWF 17 build of Errors gives no stack traces).
TEST(Swfrun, TracesOfTheAs3MoviesMatchTheirExpectedText) {
  const fs::path movies = OSTREL_SWFRUN_AS3_MOVIES;
  const fs::path expected = OSTREL_SWFRUN_AS3_DIR;
  for (const auto& [movie, text] :
       {std::pair{"ObjectClass", "ObjectClass"}, std::pair{"FunctionBoolean", "FunctionBoolean"},
        std::pair{"Errors", "Errors"}, std::pair{"Errors17", "Errors17"}, std::pair{"Reflection", "Reflection"},
        std::pair{"DescribeTypes", "DescribeTypes"},
        std::pair{"JsonClass", "JsonClass"}, std::pair{"GeomClasses", "GeomClasses"},
        std::pair{"GraphicsNatives", "GraphicsNatives"}, std::pair{"SuperAccess", "SuperAccess"},
        // Vector's non-index names and concat's order change from SWF 11 on.
        std::pair{"Vectors", "Vectors"}, std::pair{"Vectors11", "Vectors"}, std::pair{"Vectors10", "Vectors10"},
        // Proxy, Dictionary, error objects; the Array rules at four versions
        // (numeric order up to 10, compare results up to 12).
        std::pair{"ProxyDictionary", "ProxyDictionary"}, std::pair{"Arrays10", "Arrays10"},
        std::pair{"Arrays11", "Arrays11"}, std::pair{"Arrays12", "Arrays12"}, std::pair{"Arrays13", "Arrays13"},
        // XML objects and names; the XMP text of a real movie read as XML.
        std::pair{"XmlObjects", "XmlObjects"}, std::pair{"xml_xmp", "xml_xmp"},
        // The XML methods that read a node and its tree.
        std::pair{"XmlQueries", "XmlQueries"},
        // The XML methods that change a tree, by the version's rules for added values.
        std::pair{"xml_changes9", "XmlChanges9"}, std::pair{"xml_changes10", "XmlChanges10"},
        std::pair{"xml_changes21", "XmlChanges21"},
        // The legacy XML document classes.
        std::pair{"XmlDocuments", "XmlDocuments"},
        // The device classes on a machine without devices.
        std::pair{"NoDevices", "NoDevices"}}) {
    const ToolRun run = run_swfrun(quoted(movies / (std::string(movie) + ".swf")));
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, read_text(expected / (std::string(text) + ".txt"))) << movie;
  }
}

// Three real movies loaded from their bytes: their XML tests end, one with
// the TypeError of its malformed XML; the endless one meets the time limit
// and the player plays the next frame.
TEST(Swfrun, TheXmlTestsOfRealMoviesEndAndTheEndlessOneMeetsTheTimeLimit) {
  const std::string args =
      "--frames 8 --script-limit 0.1 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "real_xml_tests.swf");
  const ToolRun run = run_swfrun(args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "real_xml_tests.txt"));
  const ToolRun logged = run_swfrun(args, true);
  EXPECT_NE(logged.out.find("has taken too long to execute and has been terminated"), std::string::npos)
      << logged.out;
  EXPECT_NE(logged.out.find("uncaught errors: 1"), std::string::npos) << logged.out;
}

// Writing an attribute wildcard where no attribute exists ends the script
// with an error it cannot catch; the player runs the next frame.
TEST(Swfrun, AnUncatchableXmlErrorEndsTheScriptAndNotThePlayer) {
  const fs::path movie = fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "XmlAttributeWildcard.swf";
  const ToolRun run = run_swfrun("--frames 3 " + quoted(movie));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "XmlAttributeWildcard.txt"));
}

// The String, RegExp, Math and Number movies, the prototype functions of the
// primitive classes and the top-level functions, against their expected text
// (the SWF 10 build differs in localeCompare without argument).
TEST(Swfrun, TracesOfTheStringAndNumberMoviesMatchTheirExpectedText) {
  const fs::path movies = OSTREL_SWFRUN_AS3_MOVIES;
  const fs::path expected = OSTREL_SWFRUN_AS3_DIR;
  for (const char* movie :
       {"StringNatives", "StringNatives10", "RegExps", "Patterns", "Numbers", "PrototypeFunctions", "TopLevel"}) {
    const ToolRun run = run_swfrun("--seed 7 " + quoted(movies / (std::string(movie) + ".swf")));
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, read_text(expected / (std::string(movie) + ".txt"))) << movie;
  }
}

// A name searched from one place again and again finds what the scopes hold
// at each search: a subclass instance that declares it, a with scope's object
// that gains and loses it; with and without the optimizer.
TEST(Swfrun, RepeatedNameSearchesFollowTheScopesTheyPass) {
  const fs::path movie = fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "NameSearches.swf";
  const std::string expected = read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "NameSearches.txt");
  for (const char* flag : {"", "--no-optimize "}) {
    const ToolRun run = run_swfrun(flag + quoted(movie));
    EXPECT_EQ(run.status, 0) << flag;
    EXPECT_EQ(run.out, expected) << flag;
  }
}

// The optimizer's faults, each giving the answers of the unoptimised code:
// methods it must not resolve for the first object they meet; a Boolean
// vector's new slots, which are null, so the conversion after reading one
// stays for typed locals, untyped locals and arguments alike.
TEST(Swfrun, TheOptimizedCodeGivesTheAnswersOfThePlainCode) {
  for (const char* name : {"OptimizerFaults", "VectorHoles"}) {
    const fs::path movie = fs::path(OSTREL_SWFRUN_AS3_MOVIES) / (std::string(name) + ".swf");
    const std::string expected = read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / (std::string(name) + ".txt"));
    for (const char* flag : {"", "--no-optimize "}) {
      const ToolRun run = run_swfrun(flag + quoted(movie));
      EXPECT_EQ(run.status, 0) << name << " " << flag;
      EXPECT_EQ(run.out, expected) << name << " " << flag;
    }
  }
}

// Calls of known methods against their expected text, with and without the
// optimizer: arguments of the parameters' types copied, the others coerced
// (or refused with a TypeError), defaults, rest lists and `arguments`, an
// override reached through its base class, a method taken out as a function,
// errors thrown calls deep caught by the handler covering the call, with
// every running call in their stack traces, and recursion without end
// refused deep each time it is tried.
TEST(Swfrun, KnownMethodCallsTakeTheirArgumentsAsTheirParametersAsk) {
  const fs::path movie = fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "MethodCalls.swf";
  const std::string expected = read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "MethodCalls.txt");
  for (const char* flag : {"", "--no-optimize "}) {
    const ToolRun run = run_swfrun(flag + quoted(movie));
    EXPECT_EQ(run.status, 0) << flag;
    EXPECT_EQ(run.out, expected) << flag;
  }
}

// XML and XMLList operands of + make a new list of both, in the interpreter
// and under the optimizer, which types the sum of two known XML values.
TEST(Swfrun, AddingXmlValuesMakesAListWithAndWithoutTheOptimizer) {
  const fs::path movie = fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "XmlAddition.swf";
  const std::string expected = read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "XmlAddition.txt");
  for (const char* flag : {"", "--no-optimize "}) {
    const ToolRun run = run_swfrun(flag + quoted(movie));
    EXPECT_EQ(run.status, 0) << flag;
    EXPECT_EQ(run.out, expected) << flag;
  }
}

// Narrow pieces appended onto a text holding a wide unit go in place: 20,000
// of them fit a budget of 16 MiB.
TEST(Swfrun, NarrowAppendsOntoAWideTextFitASmallBudget) {
  const fs::path movie = fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "WideAppends.swf";
  const ToolRun run = run_swfrun("--memory-budget 16 " + quoted(movie));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "appended 20001 12354 abcde def\nwidened 20002 12356 yy\n");
}

// Every AS3 movie of the tests and every real movie traces the same with the
// optimizer's rewrites and without them.
TEST(Swfrun, EveryMovieTracesTheSameWithAndWithoutTheOptimizer) {
  std::vector<fs::path> movies;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(OSTREL_SWFRUN_AS3_MOVIES)))
    if (entry.is_regular_file() && entry.path().extension() == ".swf") movies.push_back(entry.path());
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(OSTREL_FIXTURES_DIR) / "real"))
    if (entry.is_regular_file() && entry.path().extension() == ".swf") movies.push_back(entry.path());
  for (const fs::path& movie : movies) {
    const ToolRun on = run_swfrun("--frames 20 " + quoted(movie));
    const ToolRun off = run_swfrun("--frames 20 --no-optimize " + quoted(movie));
    EXPECT_EQ(on.status, off.status) << movie;
    EXPECT_EQ(on.out, off.out) << movie;
  }
  EXPECT_GT(movies.size(), 10u);
}

// A compiled document class on an assembled three-frame timeline: frame
// scripts once per visit, "enterFrame" on the clip and on a plain
// dispatcher, and a gotoAndStop from a frame script, which waits for the
// script to return. From SWF 10 the goto's frame phases run the new frame's
// script at once; in SWF 9 it runs in the next frame.
TEST(Swfrun, FrameScriptsAndBroadcastsOfAnAs3TimelineMatchTheirGoldens) {
  const fs::path movies = OSTREL_SWFRUN_AS3_MOVIES;
  for (const std::string version : {"9", "10"}) {
    const ToolRun run = run_swfrun("--frames 8 " + quoted(movies / ("frame_loop" + version + ".swf")));
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / ("frame_loop" + version + ".txt"))) << version;
  }
  const ToolRun long_run = run_swfrun("--frames 100 " + quoted(movies / "frame_loop10.swf"));
  EXPECT_EQ(long_run.out.find("constructed"), long_run.out.rfind("constructed")) << "the document class is made once";
}

// The listener table and the event natives on plain dispatchers, and the
// capture, at-target and bubble phases over a timeline's clips: priorities,
// duplicates, stops, listeners added mid-dispatch, throwers, clones,
// target overrides, stage coordinates and the printed forms.
TEST(Swfrun, EventDispatchMatchesItsGolden) {
  const std::string movie = quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "events_tree.swf");
  const ToolRun run = run_swfrun("--frames 3 " + movie);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "events_tree.txt"));
  // The thrower and the innermost of the nested dispatches are reported,
  // with the event's type, and nothing else is.
  const ToolRun logged = run_swfrun("--frames 3 " + movie, true);
  EXPECT_NE(logged.out.find("Error dispatching event \"boom\": Error: from a listener"), std::string::npos);
  EXPECT_NE(logged.out.find("Error dispatching event \"deep\": Error: Error #1023: Stack overflow occurred."),
            std::string::npos);
  EXPECT_NE(logged.out.find("uncaught errors: 2"), std::string::npos);
}

// The display object's properties over a script sprite, a timeline's clip
// and the document: pixels to twips and back, the rotation, alpha and
// background rules, names (a timeline's child keeps its own), the links to
// parent, root, stage and mask, and sizes taken only from 0 up.
TEST(Swfrun, DisplayObjectPropertiesMatchTheirGolden) {
  const ToolRun run =
      run_swfrun("--frames 3 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "display_properties.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "display_properties.txt"));
}

// Bounds in other spaces (strokes in getBounds only), points to and from
// the stage, hit tests (edges inside, shapes only on the stage), the
// Transform's matrix, colour, 3-D mode and projection rules, and the
// projection's field of view and focal length with their errors.
TEST(Swfrun, GeometryAndTransformNativesMatchTheirGolden) {
  const ToolRun run =
      run_swfrun("--frames 3 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "geometry_natives.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "geometry_natives.txt"));
}

// Filters read back through their fixed-point records, the filter list's
// errors and holes, the blend mode's names and the enumeration constants.
TEST(Swfrun, FiltersAndBlendModesMatchTheirExpectedText) {
  const ToolRun run = run_swfrun(quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "Filters.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "filters.txt"));
  // An unknown blend mode is logged as well as thrown.
  const ToolRun logged = run_swfrun(quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "Filters.swf"), true);
  EXPECT_NE(logged.out.find("Unknown blend mode ADD"), std::string::npos);
}

// Kernels described on their ShaderData and refused when their byte code is
// broken, and jobs into byte arrays, vectors and a bitmap (an inverting
// kernel whose pixels read back exactly) on the GPU; without a renderer that
// compiles kernels every job fails with #2004.
TEST(Swfrun, ShaderDataAndShaderJobsMatchTheirExpectedTextOnEachRenderer) {
  for (const auto& [renderer, text] : {std::pair{"null", "shaders.txt"}, std::pair{"gpu", "shaders_gpu.txt"}}) {
    const ToolRun run = run_swfrun("--renderer " + std::string(renderer) + " " +
                                   quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "Shaders.swf"));
    EXPECT_EQ(run.status, 0) << renderer;
    EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / text)) << renderer;
  }
  // The parse failures are logged before they are thrown.
  ::setenv("MORVATH_LOG", "warn", 1);
  const ToolRun logged = run_swfrun(quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "Shaders.swf"), true);
  ::unsetenv("MORVATH_LOG");
  EXPECT_NE(logged.out.find("Failed to parse a Pixel Bender shader: IO error: failed to fill whole buffer"),
            std::string::npos);
  EXPECT_NE(logged.out.find("Failed to parse a Pixel Bender shader: Unknown opcode"), std::string::npos);
}

// The child list of containers with its errors in check order, the
// interactive and sprite natives, and the stage's settings; the stage's
// movie draws (the test renderer) so that invalidate's "render" goes out.
TEST(Swfrun, ContainerSpriteAndStageNativesMatchTheirExpectedText) {
  for (const auto& [movie, text, options] :
       {std::tuple{"ChildList", "child_list", ""}, std::tuple{"Sprites", "sprites", ""},
        std::tuple{"StageNatives", "stage_natives", "--frames 5 --renderer test "}}) {
    const ToolRun run =
        run_swfrun(std::string(options) + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / (std::string(movie) + ".swf")));
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / (std::string(text) + ".txt"))) << movie;
  }
}

// gotoAndStop with labels (exact case), numeric strings, and numbers below 1
// or past the last frame; an unknown label goes to frame 1 up to SWF 10 and
// throws ArgumentError #2109 from SWF 11 on, leaving the playhead.
TEST(Swfrun, ScriptGotosMatchTheirGoldens) {
  for (const std::string version : {"10", "11"}) {
    const ToolRun run = run_swfrun("--frames 2 " +
                                   quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / ("gotos" + version + ".swf")));
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / ("gotos" + version + ".txt"))) << version;
  }
}

// A clip's scenes and labels as scripts see them: labels counted from
// their scene's first frame, the later of two labels on one frame, the
// scene steps (to the last scene's own start when none follows) and the
// frame steps; a last scene ending on frame 65535 keeps its labels.
TEST(Swfrun, ScenesAndLabelsMatchTheirGoldens) {
  for (const std::string movie : {"scenes", "scene_wrap"}) {
    const ToolRun run = run_swfrun("--frames 1 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / (movie + ".swf")));
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / (movie + ".txt"))) << movie;
  }
}

// Bitmaps made by script show an empty BitmapData (read as null) until
// given one; a class bound to an image shows a new BitmapData of it per
// instance, through a subclass bound to a shape too; pixel snapping names
// are exact, and a refused one changes nothing.
TEST(Swfrun, BitmapsMatchTheirGolden) {
  const ToolRun run = run_swfrun("--frames 1 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "bitmaps.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "bitmaps.txt"));
}

// SimpleButtons: four states read back, states moved out of containers
// and refused when they would make the button its own ancestor; a class
// bound to a button symbol and the timeline's button build their states
// from the records (one record: its shape; none or several: a clip).
TEST(Swfrun, SimpleButtonsMatchTheirGolden) {
  const ToolRun run = run_swfrun("--frames 1 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "simple_buttons.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "simple_buttons.txt"));
}

// A button whose up state holds a clip runs a frame pass of its own from
// SWF 10 (one more "frameConstructed" and "exitFrame" each); of ten such
// buttons in one frame only eight run one, with one warning.
TEST(Swfrun, ButtonFramePassesFollowTheVersionAtMostEightAFrame) {
  for (const std::string version : {"9", "10"}) {
    const auto movie = quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / ("button_passes" + version + ".swf"));
    const ToolRun run = run_swfrun("--frames 3 " + movie);
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / ("button_passes" + version + ".txt"))) << version;
    ::setenv("MORVATH_LOG", "warn", 1);
    const ToolRun logged = run_swfrun("--frames 3 " + movie, true);
    ::unsetenv("MORVATH_LOG");
    std::size_t warnings = 0;
    for (std::size_t at = logged.out.find("own frame passes exceed"); at != std::string::npos;
         at = logged.out.find("own frame passes exceed", at + 1))
      ++warnings;
    EXPECT_EQ(warnings, version == "10" ? 1u : 0u) << version;
  }
}

// ABC in several blocks: a frame's blocks load in tag order before its
// SymbolClass, a lazy block runs nothing, and a rewind to frame 3 loads its
// block no second time. The document class makes clips, sprites and shapes
// from script; a clip is playing for isPlaying only once a script played it.
TEST(Swfrun, FrameTimeAbcBlocksAndScriptMadeDisplayObjectsMatchTheirGolden) {
  const ToolRun run = run_swfrun("--frames 8 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "abc_frames.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "abc_frames.txt"));
}

// Frame scripts of frames 1 and 2 of a SWF 10 movie jump to each other: the
// nested goto phases meet the call depth limit, the error is logged once,
// and the movie plays on to the end of the run. The error's description
// names the method that met the limit, with the optimizer's rewrites and
// without them.
TEST(Swfrun, FrameScriptsJumpingToEachOtherEndWithALoggedError) {
  for (const std::string options : {"", "--no-optimize "}) {
    const ToolRun run =
        run_swfrun("--frames 5 " + options + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "ping_pong.swf"), true);
    EXPECT_EQ(run.status, 0);
    // The native stack bound trips in one frame script or the other,
    // depending on how the build lays out its frames; either way the error
    // names the method it was raised in.
    EXPECT_NE(run.out.find("Error running AVM2 frame script: Error: Error #1023: Stack overflow occurred.\n"
                           "\tat PingPong/"),
              std::string::npos)
        << options << run.out;
    EXPECT_TRUE(run.out.ends_with("uncaught errors: 1\n")) << options << run.out;
  }
}

// A thrown number travels as itself, with the call stack of the throw, into
// the log; the movie plays on, and the run ends with the count of uncaught errors.
TEST(Swfrun, AnUncaughtThrownValueIsReportedWithItsStack) {
  const fs::path movie = fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "ThrowValue.swf";
  const ToolRun run = run_swfrun("--frames 3 " + quoted(movie), true);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Error running AVM2 construction for movie clip: 5\n\tat ThrowValue()\n"), std::string::npos)
      << run.out;
  EXPECT_TRUE(run.out.ends_with("uncaught errors: 1\n")) << run.out;
}

// Errors thrown inside function literals, caught, with stack lines that
// name the closures.
TEST(Swfrun, ErrorsInsideClosuresAreCaughtWithTheirStack) {
  const ToolRun run = run_swfrun(quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "LibraryClosures.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "LibraryClosures.txt"));
}

// The Date movie at 5 January 2009 14:03:07.250 UTC, an hour east of UTC
// and five hours west; and a named zone in July, whose summer offset every
// date is read with, a January date too.
TEST(Swfrun, TheDateMovieMatchesItsExpectedTextInEachZone) {
  const fs::path movies = OSTREL_SWFRUN_AS3_MOVIES;
  const fs::path expected = OSTREL_SWFRUN_AS3_DIR;
  for (const char* zone : {"+0100", "-0500"}) {
    const ToolRun run = run_swfrun(std::string("--now 1231164187250 --tz ") + zone + " " +
                                   quoted(movies / "Dates.swf"));
    EXPECT_EQ(run.status, 0) << zone;
    EXPECT_EQ(run.out, read_text(expected / (std::string("Dates") + zone + ".txt"))) << zone;
  }
  const ToolRun berlin = run_swfrun("--now 1784000000000 --tz Europe/Berlin " + quoted(movies / "DateZone.swf"));
  EXPECT_EQ(berlin.status, 0);
  EXPECT_EQ(berlin.out, read_text(expected / "DateZone.txt"));
  EXPECT_NE(berlin.out.find("offsets -120 -120"), std::string::npos) << berlin.out;
  // In January the same zone is an hour east.
  const ToolRun winter = run_swfrun("--now 1231164187250 --tz Europe/Berlin " + quoted(movies / "DateZone.swf"));
  EXPECT_NE(winter.out.find("offsets -60 -60"), std::string::npos) << winter.out;
  // In 1800 it kept local mean time, +00:53:28: a fractional offset in
  // minutes, printed to the nearest minute.
  const ToolRun mean_time = run_swfrun("--now -5364662400000 --tz Europe/Berlin " + quoted(movies / "DateZone.swf"));
  EXPECT_NE(mean_time.out.find("offsets -53.46666666666667 -53.46666666666667\nhours 12 11 "), std::string::npos)
      << mean_time.out;
  EXPECT_NE(mean_time.out.find("Wed Jan 1 00:53:28 GMT+0053 1800"), std::string::npos) << mean_time.out;
  EXPECT_EQ(run_swfrun("--tz Nowhere/Else movie.swf").status, 2);
}

TEST(Swfrun, RunsRepeatUnderAFixedClockAndSeed) {
  TempDir dir;
  const fs::path movie = dir.write("random.swf", movie_with_actions(7, kRandomAndTime));
  const std::string args = "--frames 3 --now 1700000000000 --tz +0130 --seed 7 " + quoted(movie);
  const ToolRun first = run_swfrun(args);
  const ToolRun second = run_swfrun(args);
  EXPECT_EQ(first.status, 0);
  // A one-frame movie runs its frame code once, however many frames play.
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 2);
  EXPECT_EQ(first.out, second.out);
  // Unseeded, the source is seeded from the fixed clock: still repeatable.
  EXPECT_EQ(run_swfrun("--frames 2 " + quoted(movie)).out, run_swfrun("--frames 2 " + quoted(movie)).out);
}

TEST(Swfrun, AScriptThatNeverEndsStopsAtTheTimeLimit) {
  TempDir dir;
  // Jump −5: back to itself, for ever.
  const fs::path movie = dir.write("loop.swf", movie_with_actions(7, {0x99, 0x02, 0x00, 0xFB, 0xFF, 0x00}));
  const ToolRun run = run_swfrun("--frames 3 --script-limit 0.05 " + quoted(movie), true);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("No more actions will be executed in this movie."), std::string::npos) << run.out;
}

TEST(Swfrun, RefusesWhatItCannotRun) {
  TempDir dir;
  const ToolRun missing = run_swfrun(quoted(dir.path / "missing.swf"), true);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("swfrun: "), std::string::npos) << missing.out;
  const ToolRun garbage = run_swfrun(quoted(dir.write("garbage.swf", {'n', 'o', 't', ' ', 'a', ' ', 'm'})), true);
  EXPECT_EQ(garbage.status, 1);
  EXPECT_NE(garbage.out.find("not a movie that can be read"), std::string::npos) << garbage.out;
  EXPECT_EQ(run_swfrun(quoted(dir.path), true).status, 1);  // a directory
  EXPECT_EQ(run_swfrun("--frames x movie.swf").status, 2);
  EXPECT_EQ(run_swfrun("--tz 0100 movie.swf").status, 2);
  EXPECT_EQ(run_swfrun("--script-limit -1 movie.swf").status, 2);
  EXPECT_EQ(run_swfrun("--renderer vulkan movie.swf").status, 2);
  EXPECT_EQ(run_swfrun("").status, 2);
  const ToolRun help = run_swfrun("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("clips play their timelines"), std::string::npos);
}

// ByteArray from script, and a class bound to a compressed movie embedded
// as binary data: its 1,403 bytes, whose body inflates to the length its
// header declares.
TEST(Swfrun, TheByteArrayMoviesMatchTheirExpectedText) {
  const fs::path movies = OSTREL_SWFRUN_AS3_MOVIES;
  const fs::path expected = OSTREL_SWFRUN_AS3_DIR;
  for (const char* movie : {"ByteArrays", "byte_array_embed", "AmfObjects"}) {
    const ToolRun run = run_swfrun(quoted(movies / (std::string(movie) + ".swf")));
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, read_text(expected / (std::string(movie) + ".txt"))) << movie;
  }
}

// The global sound state under the null audio backend: SoundMixer's
// transform, buffer time and silent spectrum, and SoundTransform's factors.
TEST(Swfrun, TheSoundMixingMovieMatchesItsExpectedText) {
  const fs::path movies = OSTREL_SWFRUN_AS3_MOVIES;
  const ToolRun run = run_swfrun(quoted(movies / "SoundMixing.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "SoundMixing.txt"));
}

// Sound and SoundChannel under the null audio backend: sounds from script's
// MP3 bytes and their ID3 tag, the order of load requests, plays queued and
// refused, channels that never play, extract; a missing file's load ends in
// ioError alone.
TEST(Swfrun, TheSoundNativesMovieMatchesItsExpectedText) {
  const ToolRun run = run_swfrun("--frames 3 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "SoundNatives.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "SoundNatives.txt"));
}

// FileReference under the null user interface: the filter checks, the
// getters before any choice, the refused save dialog, and one "cancel" in a
// later update for each browse.
TEST(Swfrun, TheFileReferencesMovieMatchesItsExpectedText) {
  const ToolRun run = run_swfrun("--frames 3 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "FileReferences.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "FileReferences.txt"));
}

// LocalConnections of one movie: each sender hears "status" before its
// receiver's method runs ("error" for a name nobody holds or gave up), names
// meet whatever their case, a call sent from a delivered call arrives a
// frame later, a failing call comes back as "asyncError"; then the natives'
// checks in their order.
TEST(Swfrun, TheLocalConnectionsMovieMatchesItsExpectedText) {
  const ToolRun run = run_swfrun("--frames 3 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "LocalConnections.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "LocalConnections.txt"));
}

// Socket under the navigator that refuses every connection: a new socket's
// state, the errors before a connection, one "ioError" per connect in a
// later update.
TEST(Swfrun, TheSocketsMovieMatchesItsExpectedText) {
  const ToolRun run = run_swfrun("--frames 3 " + quoted(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / "Sockets.swf"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / "Sockets.txt"));
}

// TextFormat's conversions, TextField, StyleSheet, StaticText and Font over
// objects made by script, and fields placed by a timeline.
TEST(Swfrun, TheTextMoviesMatchTheirExpectedText) {
  const fs::path movies = OSTREL_SWFRUN_AS3_MOVIES;
  for (const auto& [movie, text] : {std::pair{"TextFormats", "TextFormats"}, std::pair{"text_fields", "TextFields"},
                                    std::pair{"timeline_fields", "TimelineFields"},
                                    std::pair{"TextEngineFormats", "TextEngineFormats"},
                                    std::pair{"text_engine_lines", "TextEngineLines"}}) {
    const ToolRun run = run_swfrun(quoted(movies / (std::string(movie) + ".swf")));
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, read_text(fs::path(OSTREL_SWFRUN_AS3_DIR) / (std::string(text) + ".txt"))) << movie;
  }
}

// The script timers over 35 frames at ten a second, and the flash.system,
// external and keyboard classes, against their expected text; what they log
// or hand the host goes to standard error.
TEST(Swfrun, TheTimerAndSystemMoviesMatchTheirExpectedText) {
  const fs::path movies = OSTREL_SWFRUN_AS3_MOVIES;
  const fs::path expected = OSTREL_SWFRUN_AS3_DIR;
  const auto count = [](const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  for (const auto& [movie, frames] : {std::pair{"Timers", 35}, std::pair{"SystemClasses", 1}}) {
    const std::string args = "--frames " + std::to_string(frames) + " " + quoted(movies / (std::string(movie) + ".swf"));
    const ToolRun run = run_swfrun(args);
    EXPECT_EQ(run.status, 0) << movie;
    EXPECT_EQ(run.out, read_text(expected / (std::string(movie) + ".txt"))) << movie;
  }
  // A timeout without a function is reported once, when it falls due.
  const ToolRun timers = run_swfrun("--frames 35 " + quoted(movies / "Timers.swf"), true);
  EXPECT_EQ(count(timers.out, "Error in AVM2 timer callback"), 1u);
  // The tool prints each FSCommand; null is the text null.
  const ToolRun system = run_swfrun(quoted(movies / "SystemClasses.swf"), true);
  EXPECT_EQ(count(system.out, "fscommand: quit now\n"), 1u);
  EXPECT_EQ(count(system.out, "fscommand: null null\n"), 1u);
}

}  // namespace
