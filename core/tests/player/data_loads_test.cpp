// Data loads through the real load manager and a scripted navigator: the
// scene's root script starts them, the test runs the navigator's pool by
// hand, and the scripts report through trace.
#include <gtest/gtest.h>

#include "avm1/globals/movie_clip_scene.hpp"
#include "base/log.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune::avm1::testing {
namespace {

// Copies the characters one for one with no terminator, so bodies may hold bytes that are not
// valid UTF-8.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Joins the captured messages, one to a line, so that a failed log expectation shows what was
// logged instead.
std::string log_text(const base::log::Capture& capture) {
  std::string out;
  for (const auto& record : capture.records()) out += record.message + "\n";
  return out;
}

// A clip scene whose navigator answers from the test's scripts.
class LoadScene {
public:
  explicit LoadScene(std::uint8_t version = 8, std::optional<std::chrono::nanoseconds> time_limit = {})
      : scene_(version, time_limit, [this](PlayerBuilder& builder) {
          // The builder takes ownership of the navigator, so a raw pointer is kept first. The
          // tests need it to script answers and to drive the pool after the player is built.
          auto navigator = std::make_unique<kestrune::testing::ScriptedNavigator>();
          navigator_ = navigator.get();
          builder.with_navigator(std::move(navigator)).with_engine_hooks(EngineHooks{});
        }) {}

  // The body is delivered as a single chunk. The encoding stays empty unless the test declares
  // one.
  void answer(const std::string& url, Bytes body, std::optional<std::string> encoding = {}) {
    kestrune::testing::ScriptedResponse response;
    response.chunks = {std::move(body)};
    response.encoding = std::move(encoding);
    navigator_->script(url, std::move(response));
  }
  // The response carries a failure and no chunks, so a load of this URL ends in the given error.
  void fail(const std::string& url, loader::Error error) {
    kestrune::testing::ScriptedResponse response;
    response.failure = std::move(error);
    navigator_->script(url, std::move(response));
  }
  // Runs the code, then the loads it started, to their end; every trace.
  Traces run(const std::function<void(Code&)>& build) {
    // The trace log grows for the life of the scene. Remembering its size lets this call return
    // just what was traced from here on, so a test can compare one run at a time.
    const std::size_t before = traces().size();
    scene_.run(build);
    // The pool moves only when told to. The script has returned by now, so whatever a load causes
    // is traced after everything the script traced itself.
    navigator_->executor().run_until_stalled();
    scene_.player().step();
    return {traces().begin() + static_cast<std::ptrdiff_t>(before), traces().end()};
  }
  // Hands the root's variable `name` to `spawn`'s load of `url`.
  Traces load_into(std::string_view name, const std::string& url,
                   loader::LoaderTask (*spawn)(UpdateContext&, Object, Request)) {
    const std::size_t before = traces().size();
    scene_.player().with([&](UpdateContext& context) {
      const std::optional<Object> target = root_variable_object(context, name);
      // ASSERT_TRUE returns from the lambda alone. If the variable is missing, the test is marked
      // failed, nothing is spawned, and the code below still runs.
      ASSERT_TRUE(target);
      // The loader is spawned directly on the target object, without a script method in between.
      // What the object hears is then the work of the loader itself.
      context.navigator.spawn_future(spawn(context, *target, Request{url}));
    });
    navigator_->executor().run_until_stalled();
    return {traces().begin() + static_cast<std::ptrdiff_t>(before), traces().end()};
  }

  const std::vector<std::string>& fetched() const { return navigator_->fetched(); }

private:
  const std::vector<std::string>& traces() { return scene_.player().player.log->traces; }

  // Must stay declared before scene_. Members are initialized in declaration order, and building
  // scene_ assigns this pointer through the lambda; declared after it, the nullptr initializer
  // would wipe that value.
  kestrune::testing::ScriptedNavigator* navigator_ = nullptr;
  ClipScene scene_;
};

// function (v) { trace(label + v); }
Arg tracer(const std::string& label) {
  // The label is pushed first, then GetVariable swaps the name "v" for the argument, so Add2 joins
  // them in reading order. With the label "status " and the argument 200 the trace is "status
  // 200".
  Code body;
  body.push_str(label).push_str("v").op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
  return [body](Code& c) { c.define_function("", {"v"}, body); };
}

// clip2 traces "onData" when it hears the load, then the test traces each
// name's value.
Traces load_variables(LoadScene& scene, const std::vector<std::string>& names) {
  // The handler is set before loadVariables is called, and run() does not return until the load
  // has ended, so the values read below are final.
  Traces traces = scene.run([](Code& c) {
    set_member(c, var("clip2"), "onData", function(Code().push_str("onData").op(ActionCode::Trace)));
    run(c, call(var("clip2"), "loadVariables", {s("vars.txt")}));
  });
  const Traces values = scene.run([&](Code& c) {
    for (const std::string& name : names) trace(c, get_member(var("clip2"), name));
  });
  // The result lists what the load itself traced, then one entry for each name. A missing "onData"
  // at the front therefore means that the clip was not told.
  traces.insert(traces.end(), values.begin(), values.end());
  return traces;
}

TEST(DataLoads, FormBodiesSetEachPairAsAStringThenTheClipHearsOnData) {
  // In "a=1&&b=2&c" the empty pair between the ampersands is skipped, and c, which has no equals
  // sign, is set to an empty string. A pair splits at its first equals sign, so "x=1=2" gives x
  // the value "1=2". Plus signs and percent escapes are decoded in names as well as in values.
  const struct {
    std::uint8_t version;
    std::string body;
    std::vector<std::string> names;
    Traces traces;
  } cases[] = {
      {8, "a=1&&b=2&c", {"a", "b", "c"}, {"onData", "1", "2", ""}},
      {8, "x=1=2", {"x"}, {"onData", "1=2"}},
      {8, "a+b=c%20d", {"a b"}, {"onData", "c d"}},
      // From SWF 6 the bytes reach the parser as they are, a mark included.
      {6,
       "\xEF\xBB\xBF"
       "a=1",
       {"\xEF\xBB\xBF"
        "a",
        "a"},
       {"onData", "1", "undefined"}},
      {5,
       "\xEF\xBB\xBF"
       "a=caf\xC3\xA9",
       {"a"},
       {"onData", "caf\xC3\xA9"}},
      // SWF 5 reads windows-1252; escapes are UTF-8 whatever the movie.
      {5, "n=caf\xE9", {"n"}, {"onData", "caf\xC3\xA9"}},
      {5, "n=caf%E9", {"n"}, {"onData", "caf\xEF\xBF\xBD"}},
      {8, "n=caf\xE9", {"n"}, {"onData", "caf\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) {
    // A fresh scene for each case, so that a variable set by one body cannot satisfy the next.
    LoadScene scene(c.version);
    scene.answer("vars.txt", bytes_of(c.body));
    // The version is a std::uint8_t, which a stream would print as a character; the int conversion
    // makes it readable.
    EXPECT_EQ(load_variables(scene, c.names), c.traces) << "SWF " << int(c.version) << ": " << c.body;
  }
}

TEST(DataLoads, UseCodepageDecodesWithTheDeclaredEncodingOrTheMark) {
  // The first body is little-endian UTF-16 with its mark and no declared encoding. In the second,
  // byte B1 is U+0105 in ISO-8859-2, which traces as the UTF-8 bytes C4 85. The third has a
  // big-endian mark that contradicts the declared encoding.
  const struct {
    Bytes body;
    std::optional<std::string> encoding;
    Traces traces;
  } cases[] = {
      {{0xFF, 0xFE, 'a', 0, '=', 0, '1', 0}, std::nullopt, {"onData", "1"}},
      {bytes_of("a=\xB1"), "iso-8859-2", {"onData", "\xC4\x85"}},
      // The mark wins over the declared encoding.
      {{0xFE, 0xFF, 0, 'a', 0, '=', 0, '2'}, "iso-8859-2", {"onData", "2"}},
  };
  for (const auto& c : cases) {
    LoadScene scene;
    scene.answer("vars.txt", c.body, c.encoding);
    (void)scene.run([](Code& c) { set_member(c, var("System"), "useCodepage", b(true)); });
    // useCodepage was set in a run of its own, so it is already in force when this call starts the
    // load.
    EXPECT_EQ(load_variables(scene, {"a"}), c.traces) << c.encoding.value_or("(detected)");
  }
}

TEST(DataLoads, ATextFieldTargetGetsTheVariablesButNoOnData) {
  LoadScene scene;
  scene.answer("vars.txt", bytes_of("a=1"));
  const Traces traces = scene.run([](Code& c) {
    run(c, call(var("_root"), "createTextField", {s("tf"), n(5), n(0), n(0), n(50), n(20)}));
    // The handler is there to prove a negative: the field has an onData that could be called, and
    // the empty trace list below shows that it was not.
    set_member(c, var("tf"), "onData", function(Code().push_str("onData").op(ActionCode::Trace)));
    // loadVariables("vars.txt", "tf"): GetURL2 loading variables into a target.
    c.push_str("vars.txt").push_str("tf").raw(0x9A, {0xC0});
  });
  EXPECT_EQ(traces, Traces{});
  // Without this check the empty trace list could also mean that nothing was loaded at all.
  EXPECT_EQ(scene.run([](Code& c) { trace(c, get_member(var("tf"), "a")); }), (Traces{"1"}));
}

TEST(DataLoads, AThrowingSetterStopsTheLoadAtItsPair) {
  LoadScene scene;
  scene.answer("vars.txt", bytes_of("a=1&b=2&c=3"));
  // The load runs inside scene.run, so the capture has to be in place before that call.
  base::log::Capture capture("error");
  Code thrower;
  thrower.push_str("no").op(ActionCode::Throw);
  const Traces traces = scene.run([&](Code& c) {
    set_member(c, var("clip2"), "onData", function(Code().push_str("onData").op(ActionCode::Trace)));
    // The property b gets a getter that answers undefined and a setter that throws. Pairs are set
    // in body order, so the exception comes after a and before c.
    run(c, call(var("clip2"), "addProperty",
                {s("b"), function(Code().push_undefined().op(ActionCode::Return)), function(thrower)}));
    run(c, call(var("clip2"), "loadVariables", {s("vars.txt")}));
  });
  EXPECT_EQ(traces, Traces{});
  EXPECT_TRUE(
      capture.contains(loader::kLogTarget, base::log::Level::Error,
                       "Asynchronous error occurred: Error running avm1 script: A script has thrown a custom error."))
      << log_text(capture);
  // a keeps its value, since the pairs already set are not undone. c was never reached, and the
  // clip heard no onData either.
  EXPECT_EQ(scene.run([](Code& c) {
    trace(c, get_member(var("clip2"), "a"));
    trace(c, get_member(var("clip2"), "c"));
  }),
            (Traces{"1", "undefined"}));
}

TEST(DataLoads, AFailedFormFetchReachesNoScript) {
  LoadScene scene;
  scene.fail("vars.txt", loader::Error::fetch_error("gone"));
  base::log::Capture capture("error");
  // The single "undefined" comes from reading a afterwards; there is no "onData" before it, so the
  // clip is not told of the failure.
  EXPECT_EQ(load_variables(scene, {"a"}), (Traces{"undefined"}));
  EXPECT_TRUE(capture.contains(loader::kLogTarget, base::log::Level::Error,
                               "Asynchronous error occurred: Could not fetch: gone"))
      << log_text(capture);
}

// A body of a million pairs reads the script clock as it goes: under a
// limit of nothing (the test clock stands still) the load stops after the
// first few thousand.
TEST(DataLoads, AMillionPairsStopAtTheScriptTimeLimit) {
  LoadScene scene(8, std::chrono::nanoseconds(0));
  std::string body;
  // Produces "v0=1&v1=1&..." up to v999999, so the first and the last name show which ends of the
  // body were reached.
  for (int i = 0; i < 1'000'000; ++i) body += "v" + std::to_string(i) + "=1&";
  scene.answer("vars.txt", bytes_of(body));
  base::log::Capture capture("error");
  const Traces traces = load_variables(scene, {"v0", "v999999"});
  // v0 was set, so the clock is not checked before the first pair. v999999 was not, and onData is
  // missing because the load ended in an error.
  EXPECT_EQ(traces, (Traces{"1", "undefined"}));
  EXPECT_TRUE(capture.contains(
      loader::kLogTarget, base::log::Level::Error,
      "Asynchronous error occurred: Error running avm1 script: A script in this movie has taken too long"))
      << log_text(capture);
}

// An object `lv` whose handlers trace what they hear.
void make_listener(LoadScene& scene) {
  (void)scene.run([](Code& c) {
    set(c, "lv", obj({{"_bytesLoaded", n(0)}}));
    set_member(c, var("lv"), "onHTTPStatus", tracer("status "));
    Code data;
    // Builds one running string on the stack: the text, a space, _bytesTotal, a space and
    // _bytesLoaded, giving for example "data a=1 3 3". The counts are read from `this` at the time
    // of the call, so they show what was already set when onData ran.
    data.push_str("data ").push_str("v").op(ActionCode::GetVariable).op(ActionCode::Add2);
    for (const char* count : {"_bytesTotal", "_bytesLoaded"}) {
      data.push_str(" ").op(ActionCode::Add2);
      data.push_str("this").op(ActionCode::GetVariable).push_str(count).op(ActionCode::GetMember).op(ActionCode::Add2);
    }
    data.op(ActionCode::Trace);
    set_member(c, var("lv"), "onData", [data](Code& k) { k.define_function("", {"v"}, data); });
  });
}

TEST(DataLoads, LoadVarsHearsTheCountsTheStatusThenTheText) {
  // Counts are in bytes as received, not in decoded characters: the UTF-16 "hi" is 2 mark bytes
  // plus 4, so 6. The last body is 3 mark bytes, an h and an invalid byte, so 5, and the invalid
  // byte becomes U+FFFD. An empty body hands onData undefined, not an empty string.
  const struct {
    Bytes body;
    Traces traces;
  } cases[] = {
      {{}, {"status 200", "data undefined 0 0"}},
      {bytes_of("a=1"), {"status 200", "data a=1 3 3"}},
      {{0xFE, 0xFF, 0, 'h', 0, 'i'}, {"status 200", "data hi 6 6"}},
      {{0xEF, 0xBB, 0xBF, 'h', 0xFF}, {"status 200", "data h\xEF\xBF\xBD 5 5"}},
  };
  for (const auto& c : cases) {
    LoadScene scene;
    scene.answer("data.txt", c.body);
    make_listener(scene);
    EXPECT_EQ(scene.load_into("lv", "data.txt", data_loads::spawn_load_vars_loader), c.traces);
  }
}

TEST(DataLoads, AFailedLoadVarsLoadLogsAndHearsItsStatusOrZero) {
  // An HTTP error passes on its own status, 404 here; a fetch that got no response reports 0. In
  // both cases onData hears undefined. _bytesTotal was never set, and _bytesLoaded is still the 0
  // that make_listener put there.
  const struct {
    loader::Error error;
    std::string log;
    Traces traces;
  } cases[] = {
      {loader::Error::http_not_ok("data.txt", 404, false, 0),
       "Error during LoadVars load of data.txt: HTTP Status is not OK: data.txt status: 404 redirected: false",
       {"status 404", "data undefined undefined 0"}},
      {loader::Error::fetch_error("refused"),
       "Error during LoadVars load of data.txt: Could not fetch: refused",
       {"status 0", "data undefined undefined 0"}},
  };
  for (const auto& c : cases) {
    LoadScene scene;
    scene.fail("data.txt", c.error);
    make_listener(scene);
    base::log::Capture capture("error");
    EXPECT_EQ(scene.load_into("lv", "data.txt", data_loads::spawn_load_vars_loader), c.traces);
    EXPECT_TRUE(capture.contains(loader::kLogTarget, base::log::Level::Error, c.log)) << log_text(capture);
  }
}

// A count that cannot be set ends the load before the object hears anything.
TEST(DataLoads, AThrowingCountSetterEndsTheLoadVarsLoad) {
  LoadScene scene;
  scene.answer("data.txt", bytes_of("a=1"));
  make_listener(scene);
  Code thrower;
  thrower.push_str("no").op(ActionCode::Throw);
  (void)scene.run([&](Code& c) {
    // The throwing setter sits on _bytesTotal, which the loader writes on its own behalf; no line
    // of the script assigns it.
    run(c, call(var("lv"), "addProperty",
                {s("_bytesTotal"), function(Code().push_undefined().op(ActionCode::Return)), function(thrower)}));
  });
  base::log::Capture capture("error");
  // Not even the status is traced, so the counts are written before onHTTPStatus is called.
  EXPECT_EQ(scene.load_into("lv", "data.txt", data_loads::spawn_load_vars_loader), Traces{});
  EXPECT_TRUE(capture.contains(loader::kLogTarget, base::log::Level::Error,
                               "Asynchronous error occurred: Error running avm1 script: A script has thrown"))
      << log_text(capture);
}

// A sheet `ss` whose parse traces its text and answers `parse`'s code.
void make_sheet(LoadScene& scene, const Code& parse_result) {
  (void)scene.run([&](Code& c) {
    set(c, "ss", obj({}));
    // The brackets make an empty text visible as "parse []". The caller's code is appended after
    // the trace, so the text is reported even when that code throws.
    Code parse;
    parse.push_str("parse [").push_str("v").op(ActionCode::GetVariable).op(ActionCode::Add2);
    parse.push_str("]").op(ActionCode::Add2).op(ActionCode::Trace);
    parse.append_code(parse_result);
    set_member(c, var("ss"), "parse", [parse](Code& k) { k.define_function("", {"v"}, parse); });
    set_member(c, var("ss"), "onLoad", tracer("onLoad "));
  });
}

TEST(DataLoads, AStyleSheetParsesTheTextAndHearsWhatParseAnswered) {
  Code answer_string;
  answer_string.push_str("parsed").op(ActionCode::Return);
  Code throws;
  throws.push_str("bad").op(ActionCode::Throw);
  // Empty text still goes through parse, unlike LoadVars, where it arrives as undefined. The
  // answer "parsed" reaches onLoad as it is, without being turned into a boolean, and a parse that
  // throws makes onLoad hear false.
  const struct {
    Bytes body;
    Code parse_result;
    Traces traces;
  } cases[] = {
      {{}, answer_string, {"parse []", "onLoad parsed"}},
      {{0xFE, 0xFF, 0, 'p', 0, '{', 0, '}'}, answer_string, {"parse [p{}]", "onLoad parsed"}},
      {bytes_of("p{}"), throws, {"parse [p{}]", "onLoad false"}},
  };
  for (const auto& c : cases) {
    LoadScene scene;
    scene.answer("s.css", c.body);
    make_sheet(scene, c.parse_result);
    EXPECT_EQ(scene.load_into("ss", "s.css", data_loads::spawn_stylesheet_loader), c.traces);
  }
}

TEST(DataLoads, AFailedStyleSheetLoadLogsAndHearsFalse) {
  LoadScene scene;
  scene.fail("s.css", loader::Error::fetch_error("gone"));
  make_sheet(scene, Code());
  base::log::Capture capture("error");
  // There is no "parse" entry: a failed fetch skips the parser and goes straight to onLoad.
  EXPECT_EQ(scene.load_into("ss", "s.css", data_loads::spawn_stylesheet_loader), (Traces{"onLoad false"}));
  EXPECT_TRUE(capture.contains(loader::kLogTarget, base::log::Level::Error,
                               "Error during AVM1 stylesheet load of s.css: Could not fetch: gone"))
      << log_text(capture);
}

TEST(DataLoads, StyleSheetLoadFetchesItsArgumentAsAString) {
  LoadScene scene;
  scene.answer("5", bytes_of("p{}"));
  const Traces traces = scene.run([](Code& c) {
    set(c, "ss", [](Code& k) {
      // NewMethod takes the method name, the object and the argument count from the stack, so the
      // 0 is pushed first. This makes a real TextField.StyleSheet with its built-in parse, where
      // make_sheet uses a plain object.
      k.push_int(0).push_str("TextField").op(ActionCode::GetVariable).push_str("StyleSheet").op(ActionCode::NewMethod);
    });
    set_member(c, var("ss"), "onLoad", tracer("onLoad "));
    trace(c, call(var("ss"), "load"));
    // The number 5 becomes the URL "5", and load answers true at once. onLoad comes later, when
    // the pool runs.
    trace(c, call(var("ss"), "load", {n(5)}));
  });
  // onLoad hears what the sheet's parse answered for the text.
  EXPECT_EQ(traces, (Traces{"false", "true", "onLoad true"}));
  // One fetch for two calls: load() without an argument answers false and requests nothing.
  EXPECT_EQ(scene.fetched(), (std::vector<std::string>{"5"}));
}

}  // namespace
}  // namespace kestrune::avm1::testing
