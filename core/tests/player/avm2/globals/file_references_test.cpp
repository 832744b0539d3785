// FileReference in a real player over a scripted user interface whose
// dialogs answer paths of temporary files: the chosen file and its getters,
// the load events and data, a later browse replacing the file only on a
// choice, the save's write before its events, a failing write, and the
// filters and title the dialogs are given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/file_reference_object.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/reflection.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "as3_calls.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "runtime/scripted_file_ui.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune::avm2 {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMovie = "as3_embed/bin/as3_embed_classes.flex.swf";

using kestrune::testing::ScriptedFileUi;

std::vector<std::string>* g_heard = nullptr;
const ScriptedFileUi* g_ui = nullptr;
std::function<std::string()> g_probe;

using kestrune::testing::as3::text_of;

// "type", the byte counts of a progress, the errorID of an ioError, the
// dialogs closed by then and what the probe saw.
Result<Value> record_event(Context& cx, Value, std::span<const Value> args) {
  const Value event = args.empty() ? Value() : args[0];
  const auto property = [&](const char* name) { return event.get_property(cx.public_name(cx.intern(name)), cx); };
  std::string line = text_of(cx, OSTREL_TRY(property("type")));
  if (line == "progress") {
    for (const char* count : {"bytesLoaded", "bytesTotal"})
      line += " " + std::to_string(static_cast<long long>(OSTREL_TRY(property(count)).expect_f64()));
  }
  if (line == "ioError") line += " " + std::to_string(OSTREL_TRY(property("errorID")).expect_i32());
  line += " closed " + std::to_string(g_ui->closes);
  if (g_probe) line += " " + g_probe();
  g_heard->push_back(line);
  return Value();
}

class FileWorld {
public:
  // `runs_tasks` false: the navigator drops every task it is handed.
  explicit FileWorld(bool runs_tasks = true) {
    dir_ = fs::temp_directory_path() /
           ("ostrel_file_refs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    movie_ = kestrune::testing::real_movie(kMovie);
    auto ui = std::make_unique<ScriptedFileUi>();
    ui_ = ui.get();
    player_ = kestrune::testing::make_test_player([&](PlayerBuilder& b) {
      b.with_movie(movie_).with_ui(std::move(ui));
      if (!runs_tasks) return;
      auto navigator = std::make_unique<kestrune::testing::ScriptedNavigator>();
      navigator_ = navigator.get();
      b.with_navigator(std::move(navigator));
    });
    player_.lock()->run_frame();
    g_heard = &heard;
    g_ui = ui_;
  }
  ~FileWorld() {
    g_heard = nullptr;
    g_ui = nullptr;
    g_probe = nullptr;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void in_movie(const std::function<void(Context&)>& body) {
    player_.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, movie_domain(update.avm2, movie_));
      body(cx);
    });
  }
  std::size_t roots() {
    std::size_t count = 0;
    player_.lock()->with_context([&](UpdateContext& update) { count = update.dynamic_roots.size(); });
    return count;
  }
  void run_tasks() { navigator_->executor().run_until_stalled(); }
  fs::path file(const std::string& name) const { return dir_ / name; }

  ScriptedFileUi& ui() { return *ui_; }
  std::vector<std::string> heard;

private:
  fs::path dir_;
  std::shared_ptr<const SwfMovie> movie_;
  ScriptedFileUi* ui_ = nullptr;
  kestrune::testing::ScriptedNavigator* navigator_ = nullptr;
  kestrune::testing::TestPlayer player_;
};

using kestrune::testing::as3::call;


bool is_true(const Result<Value>& answer) { return answer && answer->is_bool() && answer->coerce_to_boolean(); }

using kestrune::testing::as3::get;

Value new_file_reference(Context& cx) {
  const Value file = kestrune::testing::as3::make_named(cx, "flash.net.FileReference");
  const auto method = cx.mc.make<Method>("listener", record_event);
  const Object function(
      function_from_method(cx, BoundMethod{method, std::nullopt, ScopeChain(), std::nullopt, std::nullopt}));
  for (const char* type : {"select", "cancel", "open", "progress", "complete", "ioError"})
    EXPECT_TRUE(call(cx, file, "addEventListener", {Value(cx.intern(type)), Value(function)}).has_value());
  return file;
}

std::vector<std::uint8_t> bytes_of(Context& cx, Value byte_array) {
  const auto data = ByteArrayObject::as_bytearray(byte_array.as_object());
  if (!data) return {};
  return (*data)->storage().borrow()->bytes;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The real video file chosen, then loaded: "select" after the dialog was
// closed, its getters, then the load's five events and the file's bytes.
TEST(FileReferences, ABrowsedRealFileLoadsWithItsEventsAndBytes) {
  FileWorld world;
  const fs::path copy = world.file("frames_wide.flv");
  fs::copy_file(std::string(OSTREL_FIXTURES_DIR) + "/real/video/src/frames_wide.flv", copy);
  world.ui().answers = {copy.string()};
  Value file;
  world.in_movie([&](Context& cx) {
    file = new_file_reference(cx);
    EXPECT_TRUE(is_true(call(cx, file, "browse")));
    EXPECT_TRUE(world.heard.empty());
  });
  world.run_tasks();
  EXPECT_EQ(world.heard, (std::vector<std::string>{"select closed 1"}));
  world.heard.clear();
  world.in_movie([&](Context& cx) {
    EXPECT_EQ(text_of(cx, get(cx, file, "name").value()), "frames_wide.flv");
    EXPECT_EQ(get(cx, file, "size").value().expect_f64(), 72968.0);
    EXPECT_EQ(text_of(cx, get(cx, file, "type").value()), ".flv");
    EXPECT_TRUE(get(cx, file, "creationDate").value().is_null());
    EXPECT_TRUE(get(cx, file, "modificationDate").value().is_kind(ObjectKind::DateObject));
    EXPECT_TRUE(get(cx, file, "data").value().is_null());
    ASSERT_TRUE(call(cx, file, "load").has_value());
    EXPECT_EQ(world.heard, (std::vector<std::string>{"open closed 1", "progress 0 72968 closed 1", "open closed 1",
                                                     "progress 72968 72968 closed 1", "complete closed 1"}));
    const std::vector<std::uint8_t> data = bytes_of(cx, get(cx, file, "data").value());
    ASSERT_EQ(data.size(), 72968u);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 3), "FLV");
    EXPECT_EQ(data, read_file(copy));
  });
  ASSERT_EQ(world.ui().open_filters.size(), 1u);
  EXPECT_TRUE(world.ui().open_filters[0].empty());
}

// A cancelled second browse keeps the first file; a chosen third replaces
// it. A file without extension has type ""; one that vanished has size 0
// and loads no bytes, and the player goes on.
TEST(FileReferences, ALaterBrowseReplacesTheFileOnlyOnAChoice) {
  FileWorld world;
  std::ofstream(world.file("first.txt")) << "first";
  std::ofstream(world.file("plain")) << "x";
  world.ui().answers = {world.file("first.txt").string(), std::nullopt, world.file("plain").string()};
  Value file;
  const auto browse_and_name = [&] {
    world.in_movie([&](Context& cx) { EXPECT_TRUE(is_true(call(cx, file, "browse"))); });
    world.run_tasks();
    std::string name;
    world.in_movie([&](Context& cx) { name = text_of(cx, get(cx, file, "name").value()); });
    return name;
  };
  world.in_movie([&](Context& cx) { file = new_file_reference(cx); });
  EXPECT_EQ(browse_and_name(), "first.txt");
  EXPECT_EQ(browse_and_name(), "first.txt");
  EXPECT_EQ(browse_and_name(), "plain");
  EXPECT_EQ(world.heard, (std::vector<std::string>{"select closed 1", "cancel closed 2", "select closed 3"}));
  fs::remove(world.file("plain"));
  world.in_movie([&](Context& cx) {
    EXPECT_EQ(text_of(cx, get(cx, file, "type").value()), "");
    EXPECT_EQ(get(cx, file, "size").value().expect_f64(), 0.0);
    ASSERT_TRUE(call(cx, file, "load").has_value());
    EXPECT_TRUE(bytes_of(cx, get(cx, file, "data").value()).empty());
  });
}

// The filters reach the dialog as given; the macType counts only when set.
TEST(FileReferences, TheFiltersReachTheOpenDialog) {
  FileWorld world;
  world.in_movie([&](Context& cx) {
    const Value file = new_file_reference(cx);
    const Value text = kestrune::testing::as3::make_named(cx, "flash.net.FileFilter",
                                  {Value(cx.intern("Text")), Value(cx.intern("*.txt;*.log")), Value(cx.intern("TEXT"))});
    const Value any = kestrune::testing::as3::make_named(cx, "flash.net.FileFilter", {Value(cx.intern("Any")), Value(cx.intern("*.*"))});
    const Value list = kestrune::testing::as3::make_named(cx, "Array", {text, any});
    EXPECT_TRUE(is_true(call(cx, file, "browse", {list})));
  });
  world.run_tasks();
  ASSERT_EQ(world.ui().open_filters.size(), 1u);
  const auto& filters = world.ui().open_filters[0];
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "Text");
  EXPECT_EQ(filters[0].extensions, "*.txt;*.log");
  EXPECT_EQ(filters[0].platform_type, std::optional<std::string>("TEXT"));
  EXPECT_EQ(filters[1].description, "Any");
  EXPECT_EQ(filters[1].platform_type, std::nullopt);
}

// The save writes the file before "select" (the probe reads it then), and
// reports the count twice; zero bytes still fire all four events.
TEST(FileReferences, ASaveWritesBeforeItsEvents) {
  FileWorld world;
  for (const std::string& content : {std::string("saved text"), std::string()}) {
    SCOPED_TRACE(content.size());
    world.heard.clear();
    const fs::path target = world.file("out" + std::to_string(content.size()) + ".txt");
    world.ui().answers = {target.string()};
    g_probe = [target] { return std::to_string(read_file(target).size()); };
    world.in_movie([&](Context& cx) {
      const Value file = new_file_reference(cx);
      EXPECT_TRUE(call(cx, file, "save", {Value(cx.intern(content)), Value(cx.intern("out.txt"))}).has_value());
    });
    world.run_tasks();
    const std::string n = std::to_string(content.size());
    EXPECT_EQ(world.heard, (std::vector<std::string>{"select closed " + std::to_string(world.ui().closes) + " " + n,
                                                     "open closed " + std::to_string(world.ui().closes) + " " + n,
                                                     "progress " + n + " " + n + " closed " +
                                                         std::to_string(world.ui().closes) + " " + n,
                                                     "complete closed " + std::to_string(world.ui().closes) + " " + n}));
    EXPECT_EQ(read_file(target), std::vector<std::uint8_t>(content.begin(), content.end()));
  }
  ASSERT_EQ(world.ui().save_asks.size(), 2u);
  EXPECT_EQ(world.ui().save_asks[0],
            (std::pair<std::string, std::string>{"out.txt", "Select location to save the file out.txt"}));
}

// A write that fails is logged, and "ioError" #2038 takes the place of
// "progress" and "complete"; a cancelled save hears "cancel" alone.
TEST(FileReferences, AFailedSaveEndsInIoErrorAndACancelledOneInCancel) {
  FileWorld world;
  world.ui().answers = {world.file("missing_dir/out.txt").string(), std::nullopt};
  base::log::Capture log("error");
  world.in_movie([&](Context& cx) {
    const Value file = new_file_reference(cx);
    EXPECT_TRUE(call(cx, file, "save", {Value(cx.intern("data"))}).has_value());
    EXPECT_TRUE(call(cx, file, "save", {Value(cx.intern("data"))}).has_value());
  });
  world.run_tasks();
  EXPECT_EQ(world.heard, (std::vector<std::string>{"select closed 1", "open closed 1", "ioError 2038 closed 1",
                                                   "cancel closed 2"}));
  EXPECT_TRUE(log.contains("kestrune_core::loader", base::log::Level::Error, "Could not write the saved file"));
}

// A waiting dialog task keeps its object as a root until it has run; a
// task the navigator drops releases it at once and fires nothing.
TEST(FileReferences, ADialogTaskHoldsItsObjectUntilItEndsOrIsDropped) {
  for (const bool runs_tasks : {true, false}) {
    SCOPED_TRACE(runs_tasks);
    FileWorld world(runs_tasks);
    const std::size_t before = world.roots();
    world.in_movie([&](Context& cx) { EXPECT_TRUE(is_true(call(cx, new_file_reference(cx), "browse"))); });
    EXPECT_EQ(world.roots(), runs_tasks ? before + 1 : before);
    if (runs_tasks) world.run_tasks();
    EXPECT_EQ(world.roots(), before);
    EXPECT_EQ(world.heard, runs_tasks ? std::vector<std::string>{"cancel closed 1"} : std::vector<std::string>{});
    EXPECT_EQ(world.ui().closes, runs_tasks ? 1 : 0);
  }
}

// A dialog that fails closes, logs one warning with the error's debug form,
// and fires nothing: a browse and a save, each with its own message.
TEST(FileReferences, AFailingDialogOnlyWarns) {
  FileWorld world;
  world.ui().failure = loader::Error::io_error("no display");
  base::log::Capture log("warn");
  world.in_movie([&](Context& cx) {
    const Value file = new_file_reference(cx);
    EXPECT_TRUE(is_true(call(cx, file, "browse")));
    EXPECT_TRUE(call(cx, file, "save", {Value(cx.intern("data")), Value(cx.intern("out.txt"))}).has_value());
  });
  world.run_tasks();
  EXPECT_TRUE(world.heard.empty());
  EXPECT_EQ(world.ui().closes, 2);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 2u);
  for (const auto& record : records) {
    EXPECT_EQ(record.target, "kestrune_core::loader");
    EXPECT_EQ(record.level, base::log::Level::Warn);
  }
  EXPECT_EQ(records[0].message, "Error on file dialog: IoError(\"no display\")");
  EXPECT_EQ(records[1].message, "Save dialog had an error IoError(\"no display\")");
  EXPECT_FALSE(fs::exists(world.file("out.txt")));
}

}  // namespace
}  // namespace kestrune::avm2
