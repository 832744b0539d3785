// GetUrl and GetUrl2 against a recording navigator, FSCommand hook and load
// manager, on a real display list (the movie of clip_movie.hpp).
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "clip_movie.hpp"
#include "navigation_fakes.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;
using kestrune::testing::NavigationLog;
using Op = swf::avm1::ActionCode;
using Kind = NavigationLog::LoadKind;

// The flag byte of GetUrl2: the low bits choose how variables are sent, the two high bits where
// the answer goes. The tests combine them with |, so kLoadTarget | kPost is 0x42.
constexpr std::uint8_t kGet = 0x01;
constexpr std::uint8_t kPost = 0x02;
constexpr std::uint8_t kLoadTarget = 0x40;
constexpr std::uint8_t kLoadVariables = 0x80;

// Both strings sit in the action's own payload, one zero-terminated string after the other, so
// this form takes nothing from the stack.
Code& get_url(Code& c, std::string_view url, std::string_view target) {
  std::vector<std::uint8_t> payload = cstr(url);
  const auto t = cstr(target);
  payload.insert(payload.end(), t.begin(), t.end());
  return c.raw(0x83, payload);
}
// URL and target are taken from the stack, with the target on top, so the push order matters. The
// payload is the flag byte alone.
Code& get_url2(Code& c, std::string_view url, std::string_view target, std::uint8_t flags) {
  return c.push_str(url).push_str(target).raw(0x9A, {flags});
}
// The variables sent are those of the innermost scope: a frame's scope holds
// the clip's children too, so the requests are made inside a function, whose
// locals are the only variables (it has no "this", "arguments" or "super").
Code in_function(const Code& body) {
  Code c;
  // 0x2A is 0x02 | 0x08 | 0x20, the DefineFunction2 bits that suppress "this", "arguments" and
  // "super". Without them these names could turn up among the variables sent.
  c.define_function2("f", 0, 0x2A, {}, body);
  // The call takes its argument count (0) from below the function name. Pop then drops the return
  // value, which no test needs.
  return c.push_int(0).push_str("f").op(Op::CallFunction).op(Op::Pop);
}
Code in_function(const std::function<void(Code&)>& build) { return in_function(code(build)); }
// The local b = "x y".
Code& set_b(Code& c) { return c.push_str("b").push_str("x y").op(Op::DefineLocal); }

// The log is shared with the player's recording backends while the frame runs and copied out at
// the end, so the result does not depend on the player's lifetime.
NavigationLog run(const Code& code, std::uint8_t version = 8) {
  auto log = std::make_shared<NavigationLog>();
  run_first_frame(version, code, [&](PlayerBuilder& b) { kestrune::testing::record_navigation(b, log); });
  return *log;
}

std::string body_of(const Request& request) {
  if (!request.body) return "<none>";
  return std::string(request.body->first.begin(), request.body->first.end()) + " | " + request.body->second;
}

// The scheme is matched whatever its case. What follows the colon is the command and the target
// string becomes its arguments.
TEST(UrlActions, FsCommandsGoToTheHostWhateverTheFlags) {
  const NavigationLog log = run(code([](Code& c) {
    get_url2(c, "FSCommand:quit", "true", kLoadTarget | kLoadVariables | kPost);
    get_url(c, "fscommand:fullscreen", "false");
  }));
  ASSERT_EQ(log.fs_commands.size(), 2u);
  EXPECT_EQ(log.fs_commands[0].command, "quit");
  EXPECT_EQ(log.fs_commands[0].arguments, "true");
  EXPECT_EQ(log.fs_commands[1].command, "fullscreen");
  EXPECT_EQ(log.fs_commands[1].arguments, "false");
  // A host command uses up the whole request, so even the load flags of the first one start
  // neither a load nor a navigation.
  EXPECT_TRUE(log.navigations.empty());
  EXPECT_TRUE(log.loads.empty());
}

TEST(UrlActions, LevelTargetsOfGetUrlAndGetUrl2) {
  // "_level" alone is a window name for GetUrl and level 0 for GetUrl2.
  const NavigationLog log = run(code([](Code& c) {
    get_url(c, "page.html", "_level");
    get_url2(c, "movie.swf", "_level", 0);
    get_url(c, "other.swf", "_level4");
  }));
  ASSERT_EQ(log.navigations.size(), 1u);
  EXPECT_EQ(log.navigations[0].target, "_level");
  // GetUrl has no method flags, so the variables are unset here, which is not the same as an empty
  // list.
  EXPECT_FALSE(log.navigations[0].variables);
  ASSERT_EQ(log.loads.size(), 2u);
  EXPECT_EQ(log.loads[0].clip, "_level0");
  EXPECT_EQ(log.loads[0].request->url, "movie.swf");
  EXPECT_EQ(log.loads[1].clip, "_level4");
  // One task for each of the two loads; the navigation adds none.
  EXPECT_EQ(log.spawned_tasks, 2);
}

// "_levelx" has the level prefix but no number after it. It is then neither a level to load into
// nor a window name to navigate to, unlike the bare "_level" of the test above.
TEST(UrlActions, AnUnparsableGetUrlLevelWarns) {
  // Must exist before the run, since the warning is logged while the frame executes.
  base::log::Capture capture("warn");
  const NavigationLog log = run(code([](Code& c) { get_url(c, "m.swf", "_levelx"); }));
  EXPECT_TRUE(log.navigations.empty() && log.loads.empty());
  EXPECT_TRUE(capture.contains("kestrune_core::avm1::activation", base::log::Level::Warn,
                               "Couldn't parse level id _levelx for action_get_url: "));
}

TEST(UrlActions, UnloadingALevel) {
  // With the load-target flag an empty URL unloads an existing level and
  // makes none that is missing.
  const NavigationLog log = run(code([](Code& c) {
    // Three requests but two log entries: this one finds no _level2 and leaves no trace, the next
    // makes the level, and the last unloads it.
    get_url2(c, "", "_level2", kLoadTarget);
    get_url2(c, "a.swf", "_level2", 0);
    get_url2(c, "", "_level2", kLoadTarget);
  }));
  ASSERT_EQ(log.loads.size(), 2u);
  EXPECT_EQ(log.loads[0].kind, Kind::Movie);
  EXPECT_EQ(log.loads[1].kind, Kind::Unload);
  EXPECT_EQ(log.loads[1].clip, "_level2");
}

TEST(UrlActions, TheLoadMovieNumFormMakesTheLevelAndSendsNoVariables) {
  // b is defined before the request, so there is a variable that POST could send. The missing body
  // below therefore shows that the method is ignored for a level target without the load-target
  // flag.
  const NavigationLog log = run(code([](Code& c) { get_url2(set_b(c), "m.swf", "_level3", kPost); }));
  ASSERT_EQ(log.loads.size(), 1u);
  EXPECT_EQ(log.loads[0].clip, "_level3");
  EXPECT_EQ(log.loads[0].request->url, "m.swf");
  EXPECT_FALSE(log.loads[0].request->body);
}

TEST(UrlActions, MovieLoadRequestsCarryTheVariables) {
  struct Case {
    std::string name;
    Code code;
    std::string url;
    NavigationMethod method;
    std::string body;
  };
  // The bodies are wrapped by in_function, so the variables sent are exactly the locals each case
  // defines: b, the oddly named one, or none at all.
  const std::vector<Case> cases = {
      {"GET without variables ends in ?",
       in_function([](Code& c) { get_url2(c, "m.swf", "clip2", kLoadTarget | kGet); }), "m.swf?", NavigationMethod::Get,
       "<none>"},
      {"GET on a URL with a query appends &",
       in_function([](Code& c) { get_url2(set_b(c), "page?a=1", "clip2", kLoadTarget | kGet); }), "page?a=1&b=x+y",
       NavigationMethod::Get, "<none>"},
      {"POST sends a form body", in_function([](Code& c) { get_url2(set_b(c), "page", "clip2", kLoadTarget | kPost); }),
       "page", NavigationMethod::Post, "b=x+y | application/x-www-form-urlencoded"},
      {"no method sends nothing", in_function([](Code& c) { get_url2(set_b(c), "page", "clip2", kLoadTarget); }),
       "page", NavigationMethod::Get, "<none>"},
      {"bytes outside the unreserved set are escaped", in_function([](Code& c) {
         // The "&" and "=" in the name must become %26 and %3D, or they would read as separators.
         // The two UTF-8 bytes C3 A9 are escaped one by one, "*-._" stay as they are, and "~"
         // becomes %7E.
         get_url2(c.push_str("k&=").push_str("\xc3\xa9*-._~").op(Op::DefineLocal), "p", "clip2", kLoadTarget | kGet);
       }),
       "p?k%26%3D=%C3%A9*-._%7E", NavigationMethod::Get, "<none>"},
  };
  // Each case gets its own player and log, so exactly one load is expected every time.
  for (const Case& c : cases) {
    const NavigationLog log = run(c.code);
    ASSERT_EQ(log.loads.size(), 1u) << c.name;
    EXPECT_EQ(log.loads[0].kind, Kind::Movie) << c.name;
    EXPECT_EQ(log.loads[0].clip, "clip2") << c.name;
    EXPECT_EQ(log.loads[0].request->url, c.url) << c.name;
    EXPECT_EQ(log.loads[0].request->method, c.method) << c.name;
    EXPECT_EQ(body_of(*log.loads[0].request), c.body) << c.name;
  }
}

TEST(UrlActions, NavigationWithVariables) {
  const NavigationLog log = run(in_function([](Code& c) {
    // The window name is written in capitals to show that it reaches the navigator in lower case.
    get_url2(set_b(c), "page", "_BLANK", kPost);
    get_url2(c, "plain", "win", 0);
  }));
  ASSERT_EQ(log.navigations.size(), 2u);
  EXPECT_EQ(log.navigations[0].url, "page");
  EXPECT_EQ(log.navigations[0].target, "_blank");
  ASSERT_TRUE(log.navigations[0].variables);
  EXPECT_EQ(log.navigations[0].variables->method, NavigationMethod::Post);
  // The navigator gets the raw pairs, "x y" and not "x+y": unlike in the load requests above,
  // nothing has been form-encoded yet.
  EXPECT_EQ(log.navigations[0].variables->values, (std::vector<std::pair<std::string, std::string>>{{"b", "x y"}}));
  // b is still in scope for the second request, so it is the missing method flag that leaves the
  // variables unset.
  EXPECT_FALSE(log.navigations[1].variables);
}

TEST(UrlActions, FailingReadsAreSentAsUndefined) {
  // A getter that throws (on the root, whose children are sent as well), and
  // a value whose toString throws.
  Code thrower = Code().push_str("boom").op(Op::Throw);
  Code c;
  // Arguments are pushed last first, so this is addProperty("bad", thrower, null) with its count
  // of 3. The receiver and the method name follow on top.
  c.push_null().define_function("", {}, thrower).push_str("bad").push_int(3);
  c.push_str("this").op(Op::GetVariable).push_str("addProperty").op(Op::CallMethod).op(Op::Pop);
  // The name "obj" waits at the bottom of the stack while InitObject builds an object of one
  // property above it; SetVariable then takes both.
  c.push_str("obj").push_str("toString").define_function("", {}, thrower).push_int(1).op(Op::InitObject);
  c.op(Op::SetVariable);
  get_url2(c, "page", "w", kGet);
  // "<missing>" keeps a variable that was not sent apart from one sent as an empty string, which
  // version 6 expects for "bad".
  const auto value_of = [](const std::vector<std::pair<std::string, std::string>>& values, std::string_view name) {
    for (const auto& [n, v] : values)
      if (n == name) return v;
    return std::string("<missing>");
  };
  for (const std::uint8_t version : {std::uint8_t{6}, std::uint8_t{7}}) {
    const NavigationLog log = run(c, version);
    ASSERT_EQ(log.navigations.size(), 1u) << int(version);
    ASSERT_TRUE(log.navigations[0].variables) << int(version);
    const auto& values = log.navigations[0].variables->values;
    // Undefined turns into an empty string before version 7 and into "undefined" from then on, so
    // the throwing getter gives a different text in each run.
    const std::string undefined = version >= 7 ? "undefined" : "";
    EXPECT_EQ(value_of(values, "bad"), undefined) << int(version);
    // A throwing toString gives the word "undefined" in both versions, unlike the getter.
    EXPECT_EQ(value_of(values, "obj"), "undefined") << int(version);
    // A clip is sent as its path. Its presence also shows that the failing reads do not drop the
    // other variables.
    EXPECT_EQ(value_of(values, "clip2"), "_level0.clip2") << int(version);
  }
}

TEST(UrlActions, LoadVariablesForms) {
  // Both flags load into the clip; a missing clip gets nothing. With only the
  // load-variables flag an ordinary clip's path navigates instead, while the
  // root or a level takes the variables.
  const NavigationLog log = run(in_function([](Code& c) {
    get_url2(c, "v.txt", "clip2", kLoadTarget | kLoadVariables);
    get_url2(c, "v.txt", "nope", kLoadTarget | kLoadVariables);
    get_url2(c, "w.txt", "clip2", kLoadVariables);
    get_url2(c, "x.txt", "_level0", kLoadVariables | kGet);
  }));
  // Four requests give two forms and one navigation; the one for "nope" leaves no entry in either
  // list.
  ASSERT_EQ(log.loads.size(), 2u);
  EXPECT_EQ(log.loads[0].kind, Kind::Form);
  EXPECT_EQ(log.loads[0].clip, "clip2");
  EXPECT_EQ(log.loads[0].request->url, "v.txt");
  EXPECT_EQ(log.loads[1].kind, Kind::Form);
  EXPECT_EQ(log.loads[1].clip, "_level0");
  // The function has no locals, yet GET still appends the "?".
  EXPECT_EQ(log.loads[1].request->url, "x.txt?");
  ASSERT_EQ(log.navigations.size(), 1u);
  EXPECT_EQ(log.navigations[0].url, "w.txt");
  EXPECT_EQ(log.navigations[0].target, "clip2");
}

TEST(UrlActions, TheRootByValueTakesVariables) {
  Code c;
  // The target is pushed as the clip itself rather than as a path, which get_url2 cannot do, so
  // the action is written out by hand.
  c.push_str("r.txt").push_str("this").op(Op::GetVariable).raw(0x9A, {kLoadVariables});
  const NavigationLog log = run(c);
  ASSERT_EQ(log.loads.size(), 1u);
  EXPECT_EQ(log.loads[0].kind, Kind::Form);
  EXPECT_EQ(log.loads[0].clip, "_level0");
  EXPECT_TRUE(log.navigations.empty());
}

}  // namespace
}  // namespace kestrune::avm1
