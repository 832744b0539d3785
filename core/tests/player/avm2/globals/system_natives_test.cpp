// The flash.system, flash.external, flash.ui and flash.utils natives in a
// player: what they take from its settings, clock and timer queue, and what
// they hand its host and user-interface backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/external.hpp"
#include "core/avm2/globals/system.hpp"
#include "core/avm2/globals/timers.hpp"
#include "core/avm2/function.hpp"
#include "core/player/timer_updates.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "navigation_fakes.hpp"
#include "player_fixture.hpp"

namespace kestrune::avm2 {
namespace {

namespace utils = globals::flash::utils;
namespace system = globals::flash::system;
namespace external_interface = globals::flash::external::external_interface;
namespace mouse = globals::flash::ui::mouse;
namespace keyboard = globals::flash::ui::keyboard;

constexpr std::string_view kSystemTarget = "kestrune_core::avm2::globals::flash::system";
// The target is compared for equality when warnings are picked out, so messages logged under this
// longer name do not count for the shorter one above.
constexpr std::string_view kSecurityTarget = "kestrune_core::avm2::globals::flash::system::security";

// What the fakes below saw; shared with the test after the player took them.
struct HostLog {
  std::vector<std::string> clipboard;
  std::vector<bool> mouse_visible;
  std::vector<std::string> announced;
  // Each entry is the function's name and its arguments after conversion from script values, in
  // the order of the calls.
  std::vector<std::pair<std::string, std::vector<external::Value>>> calls;
};

// Records the two calls the tests care about and inherits the null backend's behaviour for the
// rest.
class RecordingUi final : public NullUiBackend {
public:
  explicit RecordingUi(std::shared_ptr<HostLog> log) : log_(std::move(log)) {}
  void set_clipboard_content(const std::string& text) override { log_->clipboard.push_back(text); }
  void set_mouse_visible(bool visible) override { log_->mouse_visible.push_back(visible); }

private:
  std::shared_ptr<HostLog> log_;
};

// A host whose functions answer a list of their name and argument count.
class FakeHost final : public ExternalInterfaceProvider {
public:
  explicit FakeHost(std::shared_ptr<HostLog> log) : log_(std::move(log)) {}
  std::optional<std::string> object_id() const override { return "clock"; }
  void announce_callback(std::string_view name) override { log_->announced.emplace_back(name); }
  // A call of "f" with two arguments answers the list "f", 2. That lets a test check from the
  // script's side both that the call arrived and that the answer was converted back.
  external::Value call_function(UpdateContext&, std::string_view name,
                                const std::vector<external::Value>& args) override {
    log_->calls.emplace_back(std::string(name), args);
    external::Value answer{.kind = external::Value::Kind::List};
    answer.list.push_back(external::Value{.kind = external::Value::Kind::String, .string = std::string(name)});
    answer.list.push_back(external::Value{.kind = external::Value::Kind::Number, .number = double(args.size())});
    return answer;
  }

private:
  std::shared_ptr<HostLog> log_;
};

// A player whose fakes write to logs held here as well. The logs are shared, so a test can read
// them after the builder has taken the fakes. They are declared before the player and thus exist
// when the constructor hands them out.
struct SystemPlayer {
  std::shared_ptr<HostLog> host = std::make_shared<HostLog>();
  std::shared_ptr<testing::NavigationLog> commands = std::make_shared<testing::NavigationLog>();
  kestrune::testing::TestPlayer player;

  explicit SystemPlayer(const std::function<void(PlayerBuilder&)>& configure = {}, bool with_host = false) {
    player = kestrune::testing::make_test_player([&](PlayerBuilder& b) {
      b.with_ui(std::make_unique<RecordingUi>(host))
          .with_fs_command_provider(std::make_unique<testing::RecordingFsCommands>(commands, false));
      // The host is optional because its absence is itself a tested state.
      if (with_host) b.with_external_interface_provider(std::make_unique<FakeHost>(host));
      // Runs last, so a test's own settings are applied after the defaults above.
      if (configure) configure(b);
    });
  }

  // Runs the body in the stage's domain with the player locked throughout. The natives are called
  // directly as C++ functions, so no script code is needed.
  template <class F>
  void in_player(F&& body) {
    player.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      body(cx, update);
    });
  }
};

Value str(Context& cx, std::string_view s) { return Value(AvmString::new_utf8(cx.mc, s)); }

// A thrown error, a null and a string all come out as text for easy comparison. A null value and
// the string "null" look the same here, so tests that must tell them apart check is_null
// themselves.
std::string text_of(Context& cx, const Result<Value>& v) {
  if (!v) return "<error>";
  if (v->is_null()) return "null";
  return v->coerce_to_string(cx).value().as_wstr().to_utf8_lossy().into_string();
}

// The id of a thrown AS3 error; 0 for any other outcome.
std::int32_t error_id(Context& cx, const Result<Value>& v) {
  // Internal errors are ruled out first because they carry a message and not a script error object
  // to read an id from.
  if (v || v.error().is_internal()) return 0;
  return v.error().value().get_public_property(cx.intern("errorID"), cx).value().coerce_to_i32(cx).value();
}

// Keeps the order of logging and any repeats, so an expected list also fixes how often a warning
// was given.
std::vector<std::string> warnings(const base::log::Capture& capture, std::string_view target) {
  std::vector<std::string> out;
  for (const base::log::Record& r : capture.records())
    if (r.target == target && r.level == base::log::Level::Warn) out.push_back(r.message);
  return out;
}

TEST(TimerNatives, IdsComeFromTheCounterAvm1IntervalsShare) {
  SystemPlayer run;
  run.in_player([](Context& cx, UpdateContext& update) {
    // A null callback is accepted when the timer is made. These timers never come due in the test,
    // so nothing tries to call it.
    const Value args[] = {Value::null(), Value(100.0)};
    const Value first = utils::set_timeout(cx, Value(), args).value();
    // What an AVM1 setInterval queues.
    const std::int32_t avm1 = update.timers.add_timer(TimerCallback{TimerCallbackKind::Avm1Function}, 100, false);
    const Value second = utils::set_interval(cx, Value(), args).value();
    // If the timeout gets id n, the AVM1 timer gets n + 1 and the interval n + 2. Separate
    // counters would let two live timers carry the same id.
    EXPECT_EQ(avm1, first.coerce_to_i32(cx).value() + 1);
    EXPECT_EQ(second.coerce_to_i32(cx).value(), avm1 + 1);
    // clearTimeout and clearInterval share a body: either id goes.
    const Value clear_first[] = {first};
    // Clears the timeout through clear_interval; the AVM1 timer and the interval are the two that
    // stay.
    ASSERT_TRUE(utils::clear_interval(cx, Value(), clear_first));
    EXPECT_EQ(update.timers.size(), 2u);
  });
}

// The arguments a native timer function was called with, one list per call.
std::vector<std::vector<double>>* timer_calls = nullptr;

// Being a plain function, it can capture nothing and reports through the global pointer, which the
// test must set before a timer runs and reset once its local list goes away.
Result<Value> record_call(Context& cx, Value, std::span<const Value> args) {
  std::vector<double> numbers;
  // Everything is read as a Number, so the integer 4 and the 2.5 can sit in one list.
  for (const Value& v : args) numbers.push_back(v.coerce_to_number(cx).value());
  timer_calls->push_back(numbers);
  return Value();
}

Object native_function(Context& cx) {
  auto method = cx.mc.make<Method>("record_call", &record_call);
  // Bound to an object: a function without scopes has no global object to run on.
  const Value receiver(ScriptObject::new_object(cx));
  return Object(function_from_method(cx, BoundMethod{method, receiver, ScopeChain(), std::nullopt, std::nullopt}));
}

TEST(TimerNatives, ATimeoutOfZeroRunsTenMillisecondsLaterWithItsArguments) {
  std::vector<std::vector<double>> calls;
  timer_calls = &calls;
  SystemPlayer run;
  run.in_player([&](Context& cx, UpdateContext& update) {
    // The first two values are the function and the delay. Those after them, 4 and 2.5, are passed
    // on to the function.
    const Value args[] = {Value(native_function(cx)), Value(0.0), Value(std::int32_t{4}), Value(2.5)};
    ASSERT_TRUE(utils::set_timeout(cx, Value(), args));
    // A delay of 0 is raised to 10 ms. After 9.9 ms the timer is not yet due; the further 0.2 ms
    // brings the total to 10.1 and it runs.
    run_due_timers(update, 9.9);
    EXPECT_TRUE(calls.empty());
    run_due_timers(update, 0.2);
    EXPECT_EQ(calls, (std::vector<std::vector<double>>{{4, 2.5}}));
    // A timeout leaves the queue once it has run, unlike an interval.
    EXPECT_EQ(update.timers.size(), 0u);
  });
  timer_calls = nullptr;
}

TEST(TimerNatives, DelaysAreWholeMillisecondsOfAtLeastTen) {
  SystemPlayer run;
  run.in_player([](Context& cx, UpdateContext& update) {
    struct Case {
      double delay;
      std::uint64_t interval_us;
    };
    // The fraction is cut off, not rounded: 11.5 gives 11 ms, or 11000 microseconds. NaN and
    // anything below 10 become 10 ms. A delay too large for a signed 32-bit integer stops at its
    // maximum, so 1e12 becomes 2147483647 ms.
    const Case cases[] = {{0, 10'000},      {-5, 10'000},    {std::nan(""), 10'000}, {10.9, 10'000},
                          {11.5, 11'000},   {1e12, 2'147'483'647'000}, {-1e12, 10'000}};
    for (const Case& c : cases) {
      const Value args[] = {Value::null(), Value(c.delay)};
      const Value id = utils::set_timeout(cx, Value(), args).value();
      // Looks at the front of the queue, which is the timer just made only because each pass
      // clears its own. A leftover with a shorter interval could otherwise be the one examined.
      EXPECT_EQ(update.timers.peek()->interval, c.interval_us) << c.delay;
      const Value clear[] = {id};
      ASSERT_TRUE(utils::clear_interval(cx, Value(), clear));
    }
  });
}

// Milliseconds from the player's start as an unsigned 32-bit count: from 2^31
// a Number, past 2^32 it wraps.
TEST(TimerNatives, GetTimerCountsFromThePlayersStartAndWraps) {
  SystemPlayer run;
  // Enters the player anew for each reading, so the clock can be moved between readings while the
  // player is not locked.
  const auto read = [&] {
    Value v;
    run.in_player([&](Context& cx, UpdateContext&) { v = utils::get_timer(cx, Value(), {}).value(); });
    return v;
  };
  run.player.clock->advance(std::chrono::milliseconds(1500));
  EXPECT_TRUE(read().is_integer());
  EXPECT_EQ(read().expect_f64(), 1500.0);
  // Brings the total to exactly 2^31 ms, one more than a signed 32-bit integer can hold. The value
  // therefore has to change from an integer to a Number instead of turning negative.
  run.player.clock->advance(std::chrono::milliseconds((std::int64_t{1} << 31) - 1500));
  EXPECT_TRUE(read().is_number());
  EXPECT_EQ(read().expect_f64(), 2147483648.0);
  // The total is now 2^32 + 7, of which the low 32 bits leave 7.
  run.player.clock->advance(std::chrono::milliseconds((std::int64_t{1} << 31) + 7));
  EXPECT_EQ(read().expect_f64(), 7.0);
}

TEST(CapabilityNatives, TheWindowsSettingAnswersWithWindowsTexts) {
  SystemPlayer run([](PlayerBuilder& b) { b.with_viewport_dimensions(2560, 1441, 2.0); });
  run.in_player([](Context& cx, UpdateContext& update) {
    // Set on the running player and changed again below. The natives must read the setting at
    // every call, as an answer kept from the first one would fail the Linux checks.
    update.system_info.manufacturer = Manufacturer::Windows;
    EXPECT_EQ(text_of(cx, system::capabilities::get_version(cx, Value(), {})), "WIN 32,0,0,0");
    EXPECT_EQ(text_of(cx, system::capabilities::get_os(cx, Value(), {})), "Windows 8");
    EXPECT_EQ(text_of(cx, system::capabilities::get_player_type(cx, Value(), {})), "StandAlone");
    EXPECT_EQ(text_of(cx, system::capabilities::get_language(cx, Value(), {})), "en");
    // Logical pixels, the half of 1441 / 2 rounded away from zero.
    EXPECT_EQ(system::capabilities::get_screen_resolution_x(cx, Value(), {})->expect_f64(), 1280.0);
    EXPECT_EQ(system::capabilities::get_screen_resolution_y(cx, Value(), {})->expect_f64(), 721.0);
    // The shell's own system answers elsewhere.
    update.system_info.manufacturer = Manufacturer::Linux;
    // The manufacturer changes only the prefix; the version numbers stay the same.
    EXPECT_EQ(text_of(cx, system::capabilities::get_version(cx, Value(), {})), "LNX 32,0,0,0");
    EXPECT_EQ(text_of(cx, system::capabilities::get_os(cx, Value(), {})), "Linux");
  });
}

TEST(CapabilityNatives, EnglishIsEnUsBeforePlayerSevenAndOtherLanguagesKeepTheirCodes) {
  // Version 6 is the last one to get the longer code. The second player keeps the default version
  // to show that other languages have a code of their own.
  SystemPlayer old([](PlayerBuilder& b) { b.with_player_version(6); });
  old.in_player([](Context& cx, UpdateContext&) {
    EXPECT_EQ(text_of(cx, system::capabilities::get_language(cx, Value(), {})), "en-US");
  });
  SystemPlayer run;
  run.in_player([](Context& cx, UpdateContext& update) {
    update.system_info.language = Language::SimplifiedChinese;
    EXPECT_EQ(text_of(cx, system::capabilities::get_language(cx, Value(), {})), "zh-CN");
  });
}

TEST(SecurityNatives, PageDomainIsTheOriginOfThePageUrl) {
  struct Case {
    std::optional<std::string> page;
    std::string answer;
    std::string_view warning;
  };
  // Path, query and fragment are dropped and a slash ends the origin. Port 8443 stays, while 443
  // is the default for https and goes. A data URL has an opaque origin, which gives null with a
  // warning of its own, whereas text that is not a URL is treated as if no page had been given.
  const Case cases[] = {
      {std::nullopt, "null", "flash.system.Security.pageDomain: No page-url available"},
      {"https://clock.example:8443/faces/index.html?x#y", "https://clock.example:8443/", ""},
      {"https://clock.example:443/faces/", "https://clock.example/", ""},
      {"data:text/html,<embed src=clock.swf>", "null", "flash.system.Security.pageDomain: Returning null for opaque origin"},
      {"not a url", "null", "flash.system.Security.pageDomain: No page-url available"},
  };
  for (const Case& c : cases) {
    SystemPlayer run([&](PlayerBuilder& b) {
      if (c.page) b.with_page_url(*c.page);
    });
    // Capturing starts after the player is built, so that nothing logged during construction
    // enters the comparison.
    base::log::Capture capture("warn");
    run.in_player([&](Context& cx, UpdateContext&) {
      // Asked twice to show that the warning is repeated at each call, which is why two copies are
      // expected below.
      for (int i = 0; i < 2; ++i)
        EXPECT_EQ(text_of(cx, system::security::get_page_domain(cx, Value(), {})), c.answer) << c.answer;
    });
    const std::vector<std::string> expected =
        c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>(2, std::string(c.warning));
    EXPECT_EQ(warnings(capture, kSecurityTarget), expected) << c.answer;
  }
}

TEST(SystemNatives, TheClipboardAndThePointerReachTheUserInterface) {
  SystemPlayer run;
  run.in_player([](Context& cx, UpdateContext&) {
    const Value null_text[] = {Value::null()};
    const Result<Value> refused = system::system::set_clipboard(cx, Value(), null_text);
    // Null is refused with an error before the user interface is reached. The clipboard log at the
    // end holds only the later, valid text.
    EXPECT_EQ(error_id(cx, refused), 2007);
    EXPECT_NE(text_of(cx, refused.error().value()).find("Parameter text must be non-null."), std::string::npos);
    // An unpaired surrogate becomes U+FFFD.
    const char16_t units[] = {u'a', 0xD800, u'b'};
    // The length is passed explicitly and the string is built from UTF-16 units, which is how a
    // lone surrogate can get into a script string at all.
    const Value text[] = {Value(AvmString::new_wstr(cx.mc, wstr::WStr::from_wide(std::u16string_view(units, 3))))};
    ASSERT_TRUE(system::system::set_clipboard(cx, Value(), text));
    ASSERT_TRUE(mouse::hide(cx, Value(), {}));
    ASSERT_TRUE(mouse::show(cx, Value(), {}));
    ASSERT_TRUE(mouse::hide(cx, Value(), {}));
  });
  // The three escaped bytes are U+FFFD in UTF-8. The literal is split before the "b" because that
  // letter is a hexadecimal digit and would otherwise be read as part of the last escape.
  EXPECT_EQ(run.host->clipboard, (std::vector<std::string>{"a\xEF\xBF\xBD" "b"}));
  EXPECT_EQ(run.host->mouse_visible, (std::vector<bool>{false, true, false}));
}

// A trusted movie's exit ends the script where no catch reaches; any other
// movie's is a SecurityError.
TEST(SystemNatives, ExitEndsATrustedMoviesScriptAndRefusesOthers) {
  for (const SandboxType sandbox : {SandboxType::LocalTrusted, SandboxType::Remote}) {
    auto movie = std::make_shared<SwfMovie>(SwfMovie::empty(10));
    // The sandbox type is set before the movie goes into the player, and each pass builds its own
    // movie so the two cases share nothing.
    movie->sandbox_type = sandbox;
    SystemPlayer run([&](PlayerBuilder& b) { b.with_movie(movie); });
    run.in_player([&](Context& cx, UpdateContext&) {
      const Value code[] = {Value(std::int32_t{0})};
      const Result<Value> result = system::system::exit(cx, Value(), code);
      ASSERT_FALSE(result);
      if (sandbox == SandboxType::LocalTrusted) {
        // An internal error is not a script value, so no catch block can take hold of it. The
        // message is what tells this exit from other internal failures.
        ASSERT_TRUE(result.error().is_internal());
        EXPECT_EQ(result.error().internal_message(), "Unsupported System.exit() was called");
      } else {
        EXPECT_EQ(error_id(cx, result), 2017);
      }
    });
  }
}

TEST(SystemNatives, AnUnhandledFsCommandIsLoggedAndNullIsTheTextNull) {
  SystemPlayer run;
  base::log::Capture capture("warn");
  run.in_player([](Context& cx, UpdateContext&) {
    // An empty argument string is passed on as it is and does not suppress the command.
    const Value quit[] = {str(cx, "quit"), str(cx, "")};
    EXPECT_TRUE(system::fscommand(cx, Value(), quit)->is_undefined());
    const Value nulls[] = {Value::null(), Value::null()};
    ASSERT_TRUE(system::fscommand(cx, Value(), nulls));
  });
  // Both commands reached the provider; the warning comes in addition to that and does not replace
  // it.
  ASSERT_EQ(run.commands->fs_commands.size(), 2u);
  EXPECT_EQ(run.commands->fs_commands[0].command, "quit");
  EXPECT_EQ(run.commands->fs_commands[0].arguments, "");
  EXPECT_EQ(run.commands->fs_commands[1].command, "null");
  EXPECT_EQ(run.commands->fs_commands[1].arguments, "null");
  // The warning names the command only and leaves out its arguments.
  EXPECT_EQ(warnings(capture, kSystemTarget), (std::vector<std::string>{"Unknown FSCommand: quit", "Unknown FSCommand: null"}));
}

TEST(ExternalInterfaceNatives, WithoutAHostNothingIsAvailable) {
  SystemPlayer run;
  run.in_player([](Context& cx, UpdateContext&) {
    // Asking whether a host exists, or for its object id, is harmless without one and gives false
    // and null. Only call and addCallback throw.
    EXPECT_FALSE(external_interface::get_available(cx, Value(), {})->as_bool());
    EXPECT_TRUE(external_interface::get_object_id(cx, Value(), {})->is_null());
    const Value call_args[] = {str(cx, "f"), Value(1.0)};
    EXPECT_EQ(error_id(cx, external_interface::call(cx, Value(), call_args)), 2067);
    // Both arguments are null, yet the error is still the one for the missing host.
    const Value add_args[] = {Value::null(), Value::null()};
    EXPECT_EQ(error_id(cx, external_interface::add_callback(cx, Value(), add_args)), 2067);
  });
}

TEST(ExternalInterfaceNatives, CallbacksAreAnnouncedEachTimeAndANullFunctionRemovesSilently) {
  SystemPlayer run({}, true);
  run.in_player([](Context& cx, UpdateContext& update) {
    EXPECT_TRUE(external_interface::get_available(cx, Value(), {})->as_bool());
    EXPECT_EQ(text_of(cx, external_interface::get_object_id(cx, Value(), {})), "clock");
    const Object first = ArrayObject::empty(cx);  // stands for a function: the table keeps any object
    const Object second = ArrayObject::empty(cx);
    const Value add_first[] = {str(cx, "tick"), Value(first)};
    const Value add_second[] = {str(cx, "tick"), Value(second)};
    ASSERT_TRUE(external_interface::add_callback(cx, Value(), add_first));
    ASSERT_TRUE(external_interface::add_callback(cx, Value(), add_second));
    // Adding under a name already in use replaces the earlier function, so there is one entry and
    // it is the second object. The host is told all the same, which is why "tick" is announced
    // twice in the log.
    ASSERT_EQ(update.external_interface.callbacks().size(), 1u);
    EXPECT_EQ(update.external_interface.callbacks().at("tick"), gc::Gc<gc::Object>(second.ptr()));
    const Value remove[] = {str(cx, "tick"), Value::null()};
    // A null function takes the entry out of the table. The host hears nothing of it, so the log
    // does not grow to three.
    ASSERT_TRUE(external_interface::add_callback(cx, Value(), remove));
    EXPECT_TRUE(update.external_interface.callbacks().empty());
  });
  EXPECT_EQ(run.host->announced, (std::vector<std::string>{"tick", "tick"}));
}

TEST(ExternalInterfaceNatives, CallsConvertTheArgumentsAndTheAnswer) {
  SystemPlayer run({}, true);
  run.in_player([](Context& cx, UpdateContext&) {
    const Object list = ArrayObject::from_storage(cx, ArrayStorage{Value(std::int32_t{1}), str(cx, "two")});
    // The first value is the function's name and the others are its arguments. The null name
    // becomes the text "null", and the host sees two arguments, not three.
    const Value args[] = {Value::null(), Value(true), Value(list)};
    const Result<Value> answer = external_interface::call(cx, Value(), args);
    ASSERT_TRUE(answer);
    // The host's list comes back as a script array, whose text form joins the name and the count
    // with a comma.
    EXPECT_EQ(text_of(cx, answer), "null,2");
  });
  ASSERT_EQ(run.host->calls.size(), 1u);
  EXPECT_EQ(run.host->calls[0].first, "null");
  ASSERT_EQ(run.host->calls[0].second.size(), 2u);
  EXPECT_TRUE(run.host->calls[0].second[0].boolean);
  // The nested array is converted along with its elements, so the host receives plain values and
  // not references to script objects.
  ASSERT_EQ(run.host->calls[0].second[1].list.size(), 2u);
  EXPECT_EQ(run.host->calls[0].second[1].list[1].string, "two");
}

// An argument nested beyond the limit, or holding itself, is #1023 and the
// host never hears of the call.
TEST(ExternalInterfaceNatives, ACyclicOrTooDeepArgumentThrowsBeforeTheHostIsCalled) {
  SystemPlayer run({}, true);
  run.in_player([](Context& cx, UpdateContext&) {
    const Object cyclic = ScriptObject::new_object(cx);
    // The object's only property leads back to itself, so a conversion without a limit would never
    // finish.
    ScriptObject::set_dynamic_property(cx.mc, cyclic, cx.intern("self"), Value(cyclic));
    Object deep = ArrayObject::empty(cx);
    // Each pass wraps the previous array in a new one with a single element. The structure has an
    // end, but following it by recursion to the bottom could exhaust the stack.
    for (int i = 0; i < 100'000; ++i) deep = ArrayObject::from_storage(cx, ArrayStorage{Value(deep)});
    for (const Object argument : {cyclic, deep}) {
      const Value args[] = {str(cx, "f"), Value(argument)};
      EXPECT_EQ(error_id(cx, external_interface::call(cx, Value(), args)), 1023);
    }
  });
  // Arguments are converted before the host is called, so a failed conversion leaves no trace in
  // its log.
  EXPECT_TRUE(run.host->calls.empty());
}

TEST(KeyboardNatives, FixedAnswersWithEachStubReportedOncePerPlayer) {
  // One capture spans both players, so their reports are counted together.
  base::log::Capture capture("warn");
  for (int player = 0; player < 2; ++player) {
    SystemPlayer run;
    run.in_player([](Context& cx, UpdateContext&) {
      // Three reads of each property in each of two players make six reads in all. The counts of 2
      // below rule out both a report for every read, which would give 6, and a single report for
      // the whole process, which would give 1.
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text_of(cx, keyboard::get_physical_keyboard_type(cx, Value(), {})), "alphanumeric");
        EXPECT_TRUE(keyboard::is_accessible(cx, Value(), {})->as_bool());
        EXPECT_FALSE(keyboard::get_caps_lock(cx, Value(), {})->as_bool());
      }
    });
  }
  std::vector<std::string> stubs = warnings(capture, "kestrune_core::stub");
  EXPECT_EQ(std::count(stubs.begin(), stubs.end(), "Encountered stub: AVM2 flash.ui.Keyboard.physicalKeyboardType getter"), 2);
  EXPECT_EQ(std::count(stubs.begin(), stubs.end(), "Encountered stub: AVM2 flash.ui.Keyboard.isAccessible getter"), 2);
  EXPECT_EQ(std::count(stubs.begin(), stubs.end(), "Encountered stub: AVM2 flash.ui.Keyboard.capsLock getter"), 2);
}

}  // namespace
}  // namespace kestrune::avm2
