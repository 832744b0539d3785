// AVM1 FileReference and FileReferenceList in a real player over a scripted
// user interface (its dialogs answer paths of temporary files) and a
// scripted navigator: the getters, the filter rules, browse, list browse,
// upload and download, each through its task's events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/log.hpp"
#include "movie_clip_scene.hpp"
#include "runtime/scripted_file_ui.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune::avm1::testing {
namespace {

namespace fs = std::filesystem;
using kestrune::testing::ScriptedFileUi;

Arg file_reference_class() { return get_member(get_member(var("flash"), "net"), "FileReference"); }
Arg file_reference_list_class() { return get_member(get_member(var("flash"), "net"), "FileReferenceList"); }
// NewMethod with an undefined method name constructs the object value itself, so any Arg that
// yields a constructor works here. The argument count of 0 goes on the stack first, as NewMethod
// pops the name, then the constructor, then the count.
Arg construct(Arg constructor) {
  return [constructor](Code& c) {
    c.push_int(0);
    constructor(c);
    c.push_undefined().op(ActionCode::NewMethod);
  };
}

// function (r, b, c) { trace(label + r.name + " " + r.size + " " + b + " " + c); }
Arg listener_method(const std::string& label) {
  // The label is pushed first and each further part is joined to it with Add2, so Trace finds a
  // single string. An argument the event does not pass prints as undefined, as in "onSelect a.txt
  // 5 undefined undefined".
  Code body;
  body.push_str(label);
  body.push_str("r").op(ActionCode::GetVariable).push_str("name").op(ActionCode::GetMember).op(ActionCode::Add2);
  body.push_str(" ").op(ActionCode::Add2);
  body.push_str("r").op(ActionCode::GetVariable).push_str("size").op(ActionCode::GetMember).op(ActionCode::Add2);
  for (const char* name : {"b", "c"}) {
    body.push_str(" ").op(ActionCode::Add2).push_str(name).op(ActionCode::GetVariable).op(ActionCode::Add2);
  }
  body.op(ActionCode::Trace);
  // The body is copied into the returned Arg, which outlives this function.
  return [body](Code& c) { c.define_function("", {"r", "b", "c"}, body); };
}

// make_target gives its listener a tracing method for each of these names, so an unexpected one
// among them shows up in the traces and breaks the comparison.
constexpr const char* kEvents[] = {"onSelect", "onCancel", "onOpen", "onProgress", "onComplete", "onHTTPError",
                                   "onIOError"};

// A player with a scripted navigator, and optionally a scripted user interface, together with a
// temporary directory for the files its dialogs answer. Tests call make_target first, then set the
// answers and responses, then call run, which also finishes the tasks the script started.
class FileScene {
public:
  // The process id and the counter keep the directories of parallel processes and of several
  // scenes in one process apart. With scripted_ui false the player keeps its default interface and
  // ui_ stays null, so ui() must not be called.
  FileScene(bool scripted_ui = true)
      : dir_(fs::temp_directory_path() / ("ostrel_avm1_file_reference_" + std::to_string(::getpid()) + "_" +
                                          std::to_string(counter_++))),
        scene_(8, {}, [&](PlayerBuilder& builder) {
          auto navigator = std::make_unique<kestrune::testing::ScriptedNavigator>();
          navigator_ = navigator.get();
          builder.with_navigator(std::move(navigator)).with_engine_hooks(EngineHooks{});
          if (scripted_ui) {
            auto ui = std::make_unique<ScriptedFileUi>();
            ui_ = ui.get();
            builder.with_ui(std::move(ui));
          }
        }) {
    fs::create_directories(dir_);
  }
  ~FileScene() {
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Writes a real file and returns its path; an earlier file of that name is overwritten. The
  // stream is a temporary that closes at the end of its statement, so the bytes are on disk before
  // a dialog can answer the path.
  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Reads the raw bytes, zero bytes and white space included. A file that cannot be opened reads
  // as an empty string.
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // `variable` = new `constructor`, with a listener tracing every event.
  void make_target(const std::string& variable = "f", Arg constructor = file_reference_class()) {
    // The listener stays reachable as the script variable l, so a test can replace single methods
    // on it later.
    scene_.run([&](Code& c) {
      set(c, variable, construct(constructor));
      set(c, "l", obj({}));
      for (const char* event : kEvents) set_member(c, var("l"), event, listener_method(std::string(event) + " "));
      testing::run(c, call(var(variable), "addListener", {var("l")}));
    });
  }

  // The code's traces, then those of the tasks it started.
  std::vector<std::string> run(const std::function<void(Code&)>& build) {
    // The log keeps the traces of the player's whole life, so only those added from here on are
    // returned.
    const std::size_t before = traces().size();
    scene_.run(build);
    // File tasks make progress only when the executor runs. That is why the answer of browse or
    // download is traced before the events of its dialog, and why the traces are copied only after
    // this line.
    navigator_->executor().run_until_stalled();
    return {traces().begin() + static_cast<std::ptrdiff_t>(before), traces().end()};
  }

  ScriptedFileUi& ui() { return *ui_; }
  kestrune::testing::ScriptedNavigator& navigator() { return *navigator_; }

private:
  const std::vector<std::string>& traces() { return scene_.player().player.log->traces; }
  static inline int counter_ = 0;
  fs::path dir_;
  // This and the navigator pointer do not own their objects, which were moved into the builder.
  ScriptedFileUi* ui_ = nullptr;
  kestrune::testing::ScriptedNavigator* navigator_ = nullptr;
  // Must stay the last member: its initializer runs the lambda that sets ui_ and navigator_, and
  // if they were declared after it, their null defaults would overwrite those pointers.
  ClipScene scene_;
};

using Traces = std::vector<std::string>;

TEST(Avm1FileReference, ANewObjectReadsEmptyAndPostDataKeepsItsText) {
  FileScene scene;
  scene.make_target();
  EXPECT_EQ(scene.run([](Code& c) {
    for (const char* name : {"name", "type", "size", "creator", "creationDate", "modificationDate"})
      trace(c, get_member(var("f"), name));
    trace(c, get_member(var("f"), "postData"));
    set_member(c, var("f"), "postData", n(42));
    trace(c, get_member(var("f"), "postData"));
    // No file has been chosen yet, so upload answers false and no event follows.
    trace(c, call(var("f"), "upload", {s("http://example.com/up")}));
  }),
            (Traces{"undefined", "undefined", "undefined", "undefined", "undefined", "undefined", "", "42", "false"}));
}

// Each filter argument: what browse answers and the filters the dialog got.
TEST(Avm1FileReference, BrowseChecksItsFilters) {
  const Arg good = obj({{"description", s("Images")}, {"extension", s("*.jpg;*.png")}});
  // Leaving the argument out is accepted, but passing undefined is not. An array needs at least
  // one element, and a string element, a missing extension or an empty description each make
  // browse answer false.
  const struct {
    const char* label;
    std::optional<Arg> argument;
    const char* answer;
  } cases[] = {
      {"no argument", std::nullopt, "true"},
      {"one filter", [good](Code& c) {
         good(c);
         c.push_int(1).op(ActionCode::InitArray);
       }, "true"},
      {"undefined", undef(), "false"},
      {"empty array", [](Code& c) { c.push_int(0).op(ActionCode::InitArray); }, "false"},
      {"a string element", [](Code& c) { c.push_str("x").push_int(1).op(ActionCode::InitArray); }, "false"},
      {"no extension", [](Code& c) {
         obj({{"description", s("Images")}})(c);
         c.push_int(1).op(ActionCode::InitArray);
       }, "false"},
      {"empty description", [](Code& c) {
         obj({{"description", s("")}, {"extension", s("*.a")}})(c);
         c.push_int(1).op(ActionCode::InitArray);
       }, "false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FileScene scene;
    scene.make_target();
    const Traces heard = scene.run([&](Code& code) {
      trace(code, call(var("f"), "browse", c.argument ? std::vector<Arg>{*c.argument} : std::vector<Arg>{}));
    });
    ASSERT_FALSE(heard.empty());
    // Events of the dialog may follow an answer of true, so only the first trace is compared.
    EXPECT_EQ(heard[0], c.answer);
    // A refused call must not reach the dialog, so the interface has recorded no filters for it.
    EXPECT_EQ(scene.ui().open_filters.size(), std::string(c.answer) == "true" ? 1u : 0u);
  }
  // The loop only counts the dialogs; this scene checks that the texts of the filter arrive
  // unchanged.
  FileScene scene;
  scene.make_target();
  scene.run([&](Code& code) {
    run(code, call(var("f"), "browse", {[good](Code& c) {
          good(c);
          c.push_int(1).op(ActionCode::InitArray);
        }}));
  });
  ASSERT_EQ(scene.ui().open_filters.size(), 1u);
  ASSERT_EQ(scene.ui().open_filters[0].size(), 1u);
  EXPECT_EQ(scene.ui().open_filters[0][0].description, "Images");
  EXPECT_EQ(scene.ui().open_filters[0][0].extensions, "*.jpg;*.png");
  EXPECT_FALSE(scene.ui().open_filters[0][0].platform_type);
}

// A description the filter only inherits counts as missing.
TEST(Avm1FileReference, AnInheritedDescriptionIsMissing) {
  FileScene scene;
  scene.make_target();
  EXPECT_EQ(scene.run([](Code& c) {
    set(c, "base", obj({{"description", s("Images")}}));
    set(c, "filter", obj({{"extension", s("*.a")}}));
    // The first trace proves that an ordinary read finds "Images" through the prototype, so the
    // false that follows comes from the check in browse.
    set_member(c, var("filter"), "__proto__", var("base"));
    trace(c, get_member(var("filter"), "description"));
    trace(c, call(var("f"), "browse", {[](Code& c) {
                    var("filter")(c);
                    c.push_int(1).op(ActionCode::InitArray);
                  }}));
  }),
            (Traces{"Images", "false"}));
}

TEST(Avm1FileReference, BrowseFillsTheObjectThenUploadSendsIt) {
  FileScene scene;
  scene.make_target();
  // The answers are used in order: the first browse gets the file, and the second one, at the end
  // of the test, is cancelled.
  scene.ui().answers = {scene.file("a.txt", "12345"), std::nullopt};
  scene.navigator().script("http://example.com/up", {});
  // The upload comes before a file is chosen and answers false. The name and size are already in
  // place when onSelect fires.
  EXPECT_EQ(scene.run([](Code& c) {
    trace(c, call(var("f"), "upload", {s("http://example.com/up")}));
    trace(c, call(var("f"), "browse"));
  }),
            (Traces{"false", "true", "onSelect a.txt 5 undefined undefined"}));
  EXPECT_EQ(scene.ui().closes, 1);
  EXPECT_EQ(scene.run([](Code& c) {
    trace(c, get_member(var("f"), "type"));
    // The ftp address is refused even though a file is now chosen, while the same call with http
    // succeeds.
    trace(c, call(var("f"), "upload", {s("ftp://example.com/up")}));
    trace(c, call(var("f"), "upload", {s("http://example.com/up")}));
  }),
            (Traces{".txt", "false", "true", "onOpen a.txt 5 undefined undefined", "onProgress a.txt 5 5 5",
                    "onComplete a.txt 5 undefined undefined"}));
  // One request in all shows that neither of the two refused uploads sent anything.
  ASSERT_EQ(scene.navigator().requests().size(), 1u);
  // The body is copied into a string so that the file's name and its bytes can be searched for
  // without fixing the text around them.
  const std::string body(scene.navigator().requests()[0].body->first.begin(),
                         scene.navigator().requests()[0].body->first.end());
  EXPECT_NE(body.find("filename=\"a.txt\""), std::string::npos);
  EXPECT_NE(body.find("12345"), std::string::npos);
  // A cancelled browse keeps the earlier file.
  EXPECT_EQ(scene.run([](Code& c) { run(c, call(var("f"), "browse")); }),
            (Traces{"onCancel a.txt 5 undefined undefined"}));
}

TEST(Avm1FileReference, AThrowingOnSelectEndsTheTaskAfterTheFileWasCopied) {
  FileScene scene;
  scene.make_target();
  scene.run([](Code& c) {
    // Replaces the tracing methods from make_target. If the exception were taken for a cancelled
    // dialog, "never" would appear in the traces.
    set_member(c, var("l"), "onSelect", function(Code().push_str("no").op(ActionCode::Throw)));
    set_member(c, var("l"), "onCancel", function(Code().push_str("never").op(ActionCode::Trace)));
  });
  scene.ui().answers = {scene.file("b.bin", "xy")};
  EXPECT_EQ(scene.run([](Code& c) { run(c, call(var("f"), "browse")); }), Traces{});
  // The name is readable although onSelect threw, so the object is filled before its listeners are
  // called.
  EXPECT_EQ(scene.run([](Code& c) { trace(c, get_member(var("f"), "name")); }), Traces{"b.bin"});
}

// Under the default user interface every open dialog is cancelled at once.
TEST(Avm1FileReference, TheNullUiAnswersTrueThenCancels) {
  // Passing false leaves out the scripted interface, so this test can look only at traces and not
  // at scene.ui().
  FileScene scene(false);
  scene.make_target();
  EXPECT_EQ(scene.run([](Code& c) { trace(c, call(var("f"), "browse")); }),
            (Traces{"true", "onCancel undefined undefined undefined undefined"}));
  // Unlike browse, download already answers false here, and no onCancel follows.
  EXPECT_EQ(scene.run([](Code& c) { trace(c, call(var("f"), "download", {s("http://example.com/a.txt")})); }),
            Traces{"false"});
}

TEST(Avm1FileReferenceList, BrowseDefinesAFixedFileListOfNewFileReferences) {
  FileScene scene;
  scene.make_target("fl", file_reference_list_class());
  // One answer for each of the three browse calls below: two files, an empty choice, and a
  // cancelled dialog.
  scene.ui().list_answers = {std::vector<std::string>{scene.file("one.txt", "1"), scene.file("two.txt", "22")},
                             std::vector<std::string>{}, std::nullopt};
  // This is code that reads fl.fileList each time it is used, not a stored value, so the same
  // variable shows the new list after a later browse.
  const auto file_list = get_member(var("fl"), "fileList");
  // The listener gets the list object as r, which has no name or size of its own, so both print as
  // undefined.
  EXPECT_EQ(scene.run([](Code& c) { trace(c, call(var("fl"), "browse")); }),
            (Traces{"true", "onSelect undefined undefined undefined undefined"}));
  EXPECT_EQ(scene.run([&](Code& c) {
    trace(c, get_member(file_list, "length"));
    trace(c, get_member(get_member(file_list, "0"), "name"));
    // "22" is two bytes long, so the second file's size is 2.
    trace(c, get_member(get_member(file_list, "1"), "size"));
  }),
            (Traces{"2", "one.txt", "2"}));
  // An empty choice still selects; the list can be neither replaced,
  // deleted nor enumerated.
  EXPECT_EQ(scene.run([&](Code& c) {
    run(c, call(var("fl"), "browse"));
  }),
            (Traces{"onSelect undefined undefined undefined undefined"}));
  EXPECT_EQ(scene.run([&](Code& c) {
    // The empty choice left a list of length 0. Had this assignment or the Delete below taken
    // effect, the length would read as undefined.
    set_member(c, var("fl"), "fileList", n(1));
    var("fl")(c);
    // Delete leaves its result on the stack, and Pop drops it to keep the stack balanced.
    c.push_str("fileList").op(ActionCode::Delete).op(ActionCode::Pop);
    trace(c, get_member(file_list, "length"));
    trace(c, call(var("fl"), "isPropertyEnumerable", {s("fileList")}));
  }),
            (Traces{"0", "false"}));
  EXPECT_EQ(scene.run([](Code& c) { run(c, call(var("fl"), "browse")); }),
            (Traces{"onCancel undefined undefined undefined undefined"}));
}

// Adds a download in one step, for tests that need just one chosen or cancelled dialog. The target
// must already exist under its default name f.
class DownloadScene : public FileScene {
public:
  // Downloads `url` into a chosen file (none: cancelled).
  Traces download(const std::string& url, bool choose = true) {
    // The chosen file starts empty, so events before the body is written show size 0 and later
    // ones show the size of the body. Assigning the answers replaces those left from an earlier
    // call.
    ui().answers = {choose ? std::optional<std::string>(file("saved.bin", "")) : std::nullopt};
    return run([&](Code& c) { trace(c, call(var("f"), "download", {s(url)})); });
  }
};

TEST(Avm1FileReferenceDownload, EachOutcomeGivesItsEvents) {
  const std::string url = "http://example.com/get/data.bin";
  // The rows differ in how far a download gets. An error status still opens, then gives onIOError
  // and a progress of 9 of 9, the length passed with the error, while the file stays at size 0. An
  // invalid domain fails without onOpen. A blocked host gives nothing after onSelect.
  const struct {
    const char* label;
    bool choose;
    std::optional<loader::Error> failure;
    Traces traces;
  } cases[] = {
      {"success", true, std::nullopt,
       {"true", "onSelect saved.bin 0 undefined undefined", "onOpen saved.bin 0 undefined undefined",
        "onProgress saved.bin 4 4 4", "onComplete saved.bin 4 undefined undefined"}},
      {"cancel", false, std::nullopt, {"true", "onCancel undefined undefined undefined undefined"}},
      {"error status", true, loader::Error::http_not_ok(url, 404, false, 9),
       {"true", "onSelect saved.bin 0 undefined undefined", "onOpen saved.bin 0 undefined undefined",
        "Error opening URL '" + url + "'", "onIOError saved.bin 0 undefined undefined", "onProgress saved.bin 0 9 9"}},
      {"invalid domain", true, loader::Error::invalid_domain(url),
       {"true", "onSelect saved.bin 0 undefined undefined", "Error opening URL '" + url + "'",
        "onIOError saved.bin 0 undefined undefined"}},
      {"blocked host", true, loader::Error::blocked_host(url), {"true", "onSelect saved.bin 0 undefined undefined"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DownloadScene scene;
    scene.make_target();
    kestrune::testing::ScriptedResponse response;
    response.failure = c.failure;
    // The four bytes are scripted for the failing rows too, yet the size expected there stays 0.
    response.chunks = {Bytes{'a', 'b', 'c', 'd'}};
    scene.navigator().script(url, std::move(response));
    EXPECT_EQ(scene.download(url, c.choose), c.traces);
    // Fetched whatever the dialog answered.
    ASSERT_EQ(scene.navigator().requests().size(), 1u);
    EXPECT_EQ(scene.navigator().requests()[0].method, NavigationMethod::Get);
    // The dialog is closed exactly once in each row, a cancelled one included.
    EXPECT_EQ(scene.ui().closes, 1);
  }
}

TEST(Avm1FileReferenceDownload, TheBodyIsWrittenBeforeProgressAndTheDialogGetsNameAndTitle) {
  DownloadScene scene;
  scene.make_target();
  const std::string saved = scene.file("saved.bin", "");
  scene.ui().answers = {saved};
  kestrune::testing::ScriptedResponse response;
  // The zero byte in the middle shows that the whole body is written and not just the part before
  // it.
  response.chunks = {Bytes{'x', '\0', 'y'}};
  scene.navigator().script("http://example.com/dir/", std::move(response));
  scene.run([](Code& c) { run(c, call(var("f"), "download", {s("http://example.com/dir/")})); });
  // The explicit length of 3 is needed, as a string built from the literal alone would end at the
  // zero byte.
  EXPECT_EQ(scene.read(saved), std::string("x\0y", 3));
  ASSERT_EQ(scene.ui().save_asks.size(), 1u);
  // The address ends in a slash, so there is no file name to suggest and the first text is empty.
  // The title names the host without the path.
  EXPECT_EQ(scene.ui().save_asks[0], (std::pair<std::string, std::string>{"", "Select location for download from example.com"}));
  // A second argument takes the place of the name from the address: the dialog is offered "b.txt"
  // and not "a".
  scene.run([](Code& c) { run(c, call(var("f"), "download", {s("http://example.com/a"), s("b.txt")})); });
  ASSERT_EQ(scene.ui().save_asks.size(), 2u);
  EXPECT_EQ(scene.ui().save_asks[1].first, "b.txt");
}

TEST(Avm1FileReferenceDownload, ACarriageReturnInTheUrlIsTracedAsALineFeed) {
  DownloadScene scene;
  scene.make_target();
  // The response is scripted under the address with its carriage return; only the traced message
  // has the line feed.
  const std::string url = "http://example.com/a\rb";
  kestrune::testing::ScriptedResponse response;
  response.failure = loader::Error::invalid_domain(url);
  scene.navigator().script(url, std::move(response));
  const Traces heard = scene.download(url);
  // The message comes among the events of the download, so it is searched for instead of compared
  // at a fixed place.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Error opening URL 'http://example.com/a\nb'"), heard.end());
}

// A dialog that fails is closed and logged as one warning, with the error's
// debug form; no listener hears of it. The download still fetches its URL.
TEST(Avm1FileReference, AFailingDialogOnlyWarns) {
  const std::string url = "http://example.com/get/data.bin";
  // variable names the script object that is created and read again at the end, and list picks its
  // class, so one loop covers all three dialogs.
  const struct {
    const char* label;
    const char* variable;
    bool list;
    std::function<void(Code&)> start;
    std::string message;
  } cases[] = {
      {"browse", "f", false, [](Code& c) { trace(c, call(var("f"), "browse")); },
       "Error on file dialog: IoError(\"no display\")"},
      {"list browse", "fl", true, [](Code& c) { trace(c, call(var("fl"), "browse")); },
       "Error on file dialog: IoError(\"no display\")"},
      {"download", "f", false, [url](Code& c) { trace(c, call(var("f"), "download", {s(url)})); },
       "Download dialog had an error IoError(\"no display\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FileScene scene;
    scene.make_target(c.variable, c.list ? file_reference_list_class() : file_reference_class());
    // Usable answers are set beside the failure, so the check at the end can tell that a failing
    // dialog ignores them.
    scene.ui().answers = {scene.file("chosen.txt", "12345")};
    scene.ui().list_answers = {std::vector<std::string>{scene.file("one.txt", "1")}};
    scene.ui().failure = loader::Error::io_error("no display");
    kestrune::testing::ScriptedResponse response;
    response.chunks = {Bytes{'a'}};
    scene.navigator().script(url, std::move(response));
    // The capture starts after the setup, so the single record counted below belongs to the
    // dialog.
    base::log::Capture log("warn");
    // The script gets true because the dialog fails later, inside the task, and no event follows
    // it.
    EXPECT_EQ(scene.run(c.start), Traces{"true"});
    EXPECT_EQ(scene.ui().closes, 1);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].target, "kestrune_core::loader");
    EXPECT_EQ(records[0].level, base::log::Level::Warn);
    EXPECT_EQ(records[0].message, c.message);
    // Only the download fetches anything, and it does so even though its dialog failed.
    EXPECT_EQ(scene.navigator().requests().size(), std::string(c.label) == "download" ? 1u : 0u);
    // Nothing of the answer reached the object.
    EXPECT_EQ(scene.run([&](Code& code) {
      trace(code, get_member(var(c.variable), c.list ? "fileList" : "name"));
    }),
              Traces{"undefined"});
  }
}

}  // namespace
}  // namespace kestrune::avm1::testing
