// The upload task through a scripted navigator: the post it sends, and the
// events the FileReference's listeners hear for each outcome; refused
// content sends nothing; a throwing listener ends the update.
#include <gtest/gtest.h>

#include "avm1/globals/movie_clip_scene.hpp"
#include "base/log.hpp"
#include "core/player/file_upload.hpp"
#include "core/player/file_upload_body.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune::avm1::testing {
namespace {

// function (r, b, c) { trace(label + (r == f) + " " + b + " " + c); }
Arg listener_method(const std::string& label) {
  Code body;
  body.push_str(label);
  // The label stays at the bottom of the stack while r and f are compared, so Add2 joins it to the
  // result and leaves one string such as "onOpen true".
  body.push_str("r").op(ActionCode::GetVariable).push_str("f").op(ActionCode::GetVariable).op(ActionCode::Equals2);
  body.op(ActionCode::Add2);
  for (const char* name : {"b", "c"}) {
    // The space is joined on before the parameter is pushed, so one string is left on the stack
    // after each name. A listener called without b and c prints "undefined" for both.
    body.push_str(" ").op(ActionCode::Add2).push_str(name).op(ActionCode::GetVariable).op(ActionCode::Add2);
  }
  body.op(ActionCode::Trace);
  // The body is captured by value because the returned Arg emits the function later, when this
  // call's locals are gone.
  return [body](Code& c) { c.define_function("", {"r", "b", "c"}, body); };
}

// Plays one upload against a scripted navigator. Script the response and call make_target first:
// upload() looks up `f` in the movie and spawns the task on it.
class UploadScene {
public:
  UploadScene()
      : scene_(8, {}, [this](PlayerBuilder& builder) {
          // The raw pointer is taken before the move because the builder then owns the navigator,
          // and the tests still need it to script responses and read requests.
          auto navigator = std::make_unique<kestrune::testing::ScriptedNavigator>();
          navigator_ = navigator.get();
          builder.with_navigator(std::move(navigator)).with_engine_hooks(EngineHooks{});
        }) {}

  // `f` broadcasts to `l`, whose methods trace; onOpen throws when asked.
  void make_target(bool open_throws) {
    scene_.run([&](Code& c) {
      set(c, "f", obj({}));
      // AsBroadcaster gives `f` its addListener and broadcastMessage methods, so this has to run
      // before the addListener call below.
      run(c, call(var("AsBroadcaster"), "initialize", {var("f")}));
      set(c, "l", obj({}));
      for (const char* event : {"onOpen", "onProgress", "onComplete", "onHTTPError", "onIOError"})
        set_member(c, var("l"), event, listener_method(std::string(event) + " "));
      // This overwrites the tracing onOpen set in the loop, so it has to come after it. The
      // replacement throws without tracing.
      if (open_throws) set_member(c, var("l"), "onOpen", function(Code().push_str("no").op(ActionCode::Throw)));
      run(c, call(var("f"), "addListener", {var("l")}));
    });
  }

  Traces upload(std::string name, std::string data) {
    // The log keeps growing over the scene's life, so the count taken here lets the return value
    // hold just the traces of this upload.
    const std::size_t before = traces().size();
    scene_.player().with([&](UpdateContext& context) {
      const std::optional<Object> target = root_variable_object(context, "f");
      ASSERT_TRUE(target);
      context.navigator.spawn_future(file_upload::file_upload_task(
          context, *target, std::vector<std::uint8_t>(data.begin(), data.end()), std::move(name), "up.php"));
    });
    // The task is run after with() has returned. The events come from this call, not from
    // spawn_future above.
    navigator_->executor().run_until_stalled();
    return {traces().begin() + static_cast<std::ptrdiff_t>(before), traces().end()};
  }

  kestrune::testing::ScriptedNavigator& navigator() { return *navigator_; }

private:
  const std::vector<std::string>& traces() { return scene_.player().player.log->traces; }
  // Declared before scene_ on purpose: members are initialised in this order, and scene_'s
  // constructor runs the lambda that sets this pointer. Placed after scene_, the nullptr
  // initialiser would wipe it out again.
  kestrune::testing::ScriptedNavigator* navigator_ = nullptr;
  ClipScene scene_;
};

TEST(FileUpload, EachOutcomeGivesItsEvents) {
  // The "7 7" in onProgress is the length of "1234567", as loaded and as total. A bad HTTP status
  // still reports progress before its error, while the other failures go straight from onOpen to
  // their end. A blocked host gives no closing event at all, just a warning.
  const struct {
    std::optional<loader::Error> failure;
    Traces traces;
    std::string warning;
  } cases[] = {
      {std::nullopt, {"onOpen true undefined undefined", "onProgress true 7 7", "onComplete true undefined undefined"}, ""},
      {loader::Error::http_not_ok("up.php", 500, false, 0),
       {"onOpen true undefined undefined", "onProgress true 7 7", "onHTTPError true undefined undefined"},
       ""},
      {loader::Error::invalid_domain("up.php"),
       {"onOpen true undefined undefined", "onIOError true undefined undefined"},
       ""},
      {loader::Error::fetch_error("refused"),
       {"onOpen true undefined undefined", "onIOError true undefined undefined"},
       "Unhandled fetch error: refused"},
      {loader::Error::blocked_host("up.php"), {"onOpen true undefined undefined"}, "Unhandled non-fetch error on upload: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.traces.back());
    UploadScene scene;
    kestrune::testing::ScriptedResponse response;
    response.failure = c.failure;
    scene.navigator().script("up.php", std::move(response));
    scene.make_target(false);
    base::log::Capture log("warn");
    EXPECT_EQ(scene.upload("a.txt", "1234567"), c.traces);
    const auto records = log.records();
    // The count is checked as well as the text, so a case with an empty warning proves that
    // nothing was logged at this level.
    EXPECT_EQ(records.size(), c.warning.empty() ? 0u : 1u);
    if (!c.warning.empty()) {
      EXPECT_TRUE(log.contains("kestrune_core::loader", base::log::Level::Warn, c.warning));
    }
  }
}

TEST(FileUpload, ThePostCarriesTheFormBodyAndItsContentType) {
  UploadScene scene;
  scene.navigator().script("up.php", {});
  scene.make_target(false);
  scene.upload("a.txt", "1234567");
  ASSERT_EQ(scene.navigator().requests().size(), 1u);
  const Request& request = scene.navigator().requests()[0];
  EXPECT_EQ(request.method, NavigationMethod::Post);
  ASSERT_TRUE(request.body);
  // The post is compared with upload_body's own result, so the layout itself is pinned in the
  // body's tests and this one checks that the task passes the bytes on unchanged.
  EXPECT_EQ(request.body->first, *file_upload::upload_body("a.txt", std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7'}));
  EXPECT_EQ(request.body->first.size(), 313u);
  EXPECT_EQ(request.body->second, "multipart/form-data; boundary=------------BOUNDARY");
}

// Refused content sends nothing and tells nobody; one error line each.
TEST(FileUpload, RefusedContentIsNeitherSentNorBroadcast) {
  for (const auto& [name, data, message] :
       {std::tuple<std::string, std::string, std::string>{"a.txt", "x------------BOUNDARY", "boundary separator"},
        {"a\".txt", "x", "quote or line break"}}) {
    UploadScene scene;
    scene.navigator().script("up.php", {});
    scene.make_target(false);
    base::log::Capture log("error");
    // No trace at all means that the check comes before onOpen is broadcast, not merely before the
    // request.
    EXPECT_TRUE(scene.upload(name, data).empty());
    EXPECT_TRUE(scene.navigator().requests().empty());
    EXPECT_TRUE(log.contains("kestrune_core::loader", base::log::Level::Error, message)) << message;
  }
}

// The scripted response would succeed, as in the first case above, so the empty trace list shows
// that neither onProgress nor onComplete follows the throw.
TEST(FileUpload, AThrowingOnOpenEndsTheUpdate) {
  UploadScene scene;
  scene.navigator().script("up.php", {});
  scene.make_target(true);
  EXPECT_TRUE(scene.upload("a.txt", "1234567").empty());
}

}  // namespace
}  // namespace kestrune::avm1::testing
