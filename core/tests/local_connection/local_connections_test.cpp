// The table of local connections: full names, movie domains, keys that
// ignore the width of their storage, and the per-frame delivery to and from
// AVM1 objects (the AS3 side plays in swfrun's LocalConnections movie).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/amf/value.hpp"
#include "core/local_connection/local_connections.hpp"
#include "core/player/wiring/avm1_root_call.hpp"
#include "assembled_player.hpp"

namespace kestrune {
namespace {

std::string utf8(const wstr::WString& s) { return s.as_wstr().to_utf8_lossy().into_string(); }

// A name stands alone if it starts with an underscore or contains a colon; otherwise the domain's
// last label and a colon go in front. Both parts are lower-cased, so "Name" from x.y.z becomes
// "z:name". An underscore further in does not count: "a_b" becomes "z:a_b".
TEST(LocalConnectionNames, SendsAddressTheDomainsLastLabelUnlessTheNameStandsAlone) {
  struct Case {
    std::string_view domain, name, full;
  };
  const Case cases[] = {
      {"x.y.z", "_Shared", "_shared"},   {"x.y.z", "a:B", "a:b"},       {"x.y.z", "Name", "z:name"},
      {"localhost", "n", "localhost:n"}, {"Example", "N", "example:n"}, {"x.y.z", "a_b", "z:a_b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8(LocalConnections::connection_name(c.domain, wstr::WStr::from_latin1(c.name))), c.full)
        << c.domain << " " << c.name;
  }
  // Only A-Z change case.
  const std::u16string wide = u"\u00C4B";
  EXPECT_EQ(utf8(LocalConnections::connection_name("h", wstr::WStr::from_wide(wide))), "h:\u00C4b");
}

// The host is kept whole here; cutting it to the last label is left to connection_name. A
// bracketed IPv6 host counts as an address even with a port, while 1.2.3 has too few parts and
// stays a host name.
TEST(LocalConnectionNames, AMoviesDomainIsItsHostOrLocalhostForFilesAndAddresses) {
  struct Case {
    std::string_view url, domain;
  };
  const Case cases[] = {
      {"file:///tmp/movie.swf", "localhost"},        {"http://192.168.0.10/movie.swf", "localhost"},
      {"https://[::1]:8080/movie.swf", "localhost"}, {"http://www.example.com/a/movie.swf", "www.example.com"},
      {"http://999.1.1.1/movie.swf", "999.1.1.1"},  // no address: a part is over 255
      {"http://1.2.3/movie.swf", "1.2.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalConnections::get_domain(c.url), c.domain) << c.url;

  base::log::Capture capture;
  // A URL that cannot be parsed is logged and still gives a usable domain, so the caller has no
  // failure to handle.
  EXPECT_EQ(LocalConnections::get_domain("not a url"), "unknown");
  EXPECT_TRUE(capture.contains(local_connection::kLogTarget, base::log::Level::Error,
                               "LocalConnection: Unable to parse movie URL: not a url"));
}

// _global.<name> = new Object()
std::string new_global_object(std::string_view name) {
  // The stack holds the target object and the member name while NewObject takes the class name and
  // the argument count 0. SetMember then consumes the target, the name and the new object.
  return fmt::format(R"(
  Push "_global"
  GetVariable
  Push "{}"
  Push 0
  Push "Object"
  NewObject
  SetMember)",
                     name);
}

// _global.<object>.<method> = function (<param>) { <body> }
std::string global_method(std::string_view object, std::string_view method, std::string_view param,
                          std::string_view body) {
  // The body goes directly behind the parameter list, so it must begin with a line break. Its
  // lines must also be indented deeper than DefineFunction, since the indentation is what
  // separates them from the SetMember that follows.
  return fmt::format(R"(
  Push "_global"
  GetVariable
  Push "{}"
  GetMember
  Push "{}"
  DefineFunction "" ("{}"){}
  SetMember)",
                     object, method, param, body);
}

// trace(<prefix> + <param>.<member> + " " + <param>.<other>)
std::string trace_members(std::string_view prefix, std::string_view param, std::string_view member,
                          std::string_view other) {
  // The placeholders are numbered because the parameter is used twice. The prefix is a string, so
  // each Add2 concatenates, and a member that does not exist is printed as "undefined".
  return fmt::format(R"(
    Push "{0}"
    Push "{1}"
    GetVariable
    Push "{2}"
    GetMember
    Add2
    Push " "
    Add2
    Push "{1}"
    GetVariable
    Push "{3}"
    GetMember
    Add2
    Trace)",
                     prefix, param, member, other);
}

const std::string kThrow = R"(
    Push "bad"
    Throw)";

// trace(<prefix> + <param>)
std::string trace_param(std::string_view prefix, std::string_view param) {
  return fmt::format(R"(
    Push "{}"
    Push "{}"
    GetVariable
    Add2
    Trace)",
                     prefix, param);
}

// An AVM1 movie whose first frame makes a receiver with hello(n), a sender
// whose onStatus traces the level and the code of its argument, a sender
// whose onStatus throws, and a receiver whose method throws.
std::string avm1_movie() {
  // Each fragment starts with its own line break, so they can be joined directly behind
  // "doaction". The objects are put on _global, where the fixture finds them by name.
  return "movie version=8 width=100 height=100\ndoaction" + new_global_object("receiver") +
         global_method("receiver", "hello", "n", trace_param("hello ", "n")) +
         global_method("receiver", "fails", "n", kThrow) + new_global_object("sender") +
         global_method("sender", "onStatus", "info", trace_members("status ", "info", "level", "code")) +
         new_global_object("thrower") + global_method("thrower", "onStatus", "info", kThrow) + "\nshowframe\n";
}

// Runs each test on a fresh player with the movie's objects in place. Tests register listeners and
// send messages inside player->with, then call step() to have the queue delivered, and compare
// what the script traced.
struct Avm1LocalConnectionTest : ::testing::Test {
  void SetUp() override {
    player.emplace(test::assemble(avm1_movie()));
    player->step();  // the first frame's actions make the objects
  }
  // Takes the traces and leaves the log empty, so each check sees only what was traced since the
  // previous one.
  std::vector<std::string> traces() { return std::exchange(player->player.log->traces, {}); }

  static avm1::Object global(UpdateContext& context, std::string_view name) {
    std::optional<avm1::Object> found;
    // Reading a property needs an activation, hence the detour through the root movie. The object
    // leaves through this variable, and the call's own result is checked for success only. The
    // name must be one that the movie defined as an object.
    auto got = avm1::call_on_root_movie(
        context, "test", "[test]", "no root movie", [&](avm1::Activation& activation, avm1::Environment& env) {
          auto value = env.global().get(activation, avm1::interned_name(activation, name));
          if (value) found = value->as_object();
          return value;
        });
    EXPECT_TRUE(got.has_value());
    EXPECT_TRUE(found.has_value()) << name;
    return *found;
  }
  // Deletes _global.<name>, so that only the table holds the object.
  static void drop_global(UpdateContext& context, std::string_view name) {
    auto dropped = avm1::call_on_root_movie(
        context, "test", "[test]", "no root movie", [&](avm1::Activation& activation, avm1::Environment& env) {
          EXPECT_TRUE(env.global().delete_property(activation, avm1::interned_name(activation, name)));
          return avm1::Result<avm1::Value>(avm1::Value());
        });
    EXPECT_TRUE(dropped.has_value());
  }
  // Gives a string in narrow storage, the counterpart of the from_wide strings used in the test of
  // keys.
  static wstr::WString narrow(std::string_view text) { return wstr::WStr::from_latin1(text).to_owned(); }
  static void send(UpdateContext& context, std::string_view sender, std::string_view name, std::string_view method,
                   std::vector<kestrune::amf::ValueRef> arguments) {
    // Sending only queues the message. It succeeds even when nobody listens under the name, as the
    // sends to "_nobody" show; the sender learns of that at delivery.
    EXPECT_TRUE(context.local_connections.send(context.mc, narrow(name), global(context, sender), narrow(method),
                                               std::move(arguments)));
  }

  std::optional<test::AssembledPlayer> player;
};

// Messages are handled in the order they were sent. For each one the sender's onStatus runs first,
// and the receiver's method follows only if the name has a listener, so the message to "_nobody"
// gives an error status and no call.
TEST_F(Avm1LocalConnectionTest, TheSenderHearsStatusBeforeTheReceiversMethodRuns) {
  player->with([&](UpdateContext& context) {
    EXPECT_TRUE(context.local_connections.insert(narrow("_shared"), global(context, "receiver")));
    send(context, "sender", "_shared", "hello", {kestrune::amf::number(5)});
    send(context, "sender", "_nobody", "hello", {kestrune::amf::number(6)});
  });
  player->step();
  // The report carries the level only.
  EXPECT_EQ(traces(), (std::vector<std::string>{"status status undefined", "hello 5", "status error undefined"}));
  player->step();
  EXPECT_EQ(traces(), std::vector<std::string>{}) << "each message is handled once";
}

TEST_F(Avm1LocalConnectionTest, ListenersAndSendersHeldOnlyByTheTableOutliveACollection) {
  player->with([&](UpdateContext& context) {
    EXPECT_TRUE(context.local_connections.insert(narrow("_shared"), global(context, "receiver")));
    send(context, "sender", "_shared", "hello", {kestrune::amf::number(3)});
    // The globals can go only after insert and send, which look the objects up by name. From here
    // on the listener entry holds the receiver and the queued message holds the sender.
    drop_global(context, "receiver");
    drop_global(context, "sender");
  });
  // The collection runs while the message is still queued. If the table did not report both
  // objects to the collector, the next step would deliver to freed ones.
  player->player.lock()->collect_all();
  player->step();
  EXPECT_EQ(traces(), (std::vector<std::string>{"status status undefined", "hello 3"}));
}

// _global.Object = <value>
void set_global_object(UpdateContext& context, const std::function<avm1::Value(avm1::Activation&)>& value) {
  auto set = avm1::call_on_root_movie(
      context, "test", "[test]", "no root movie",
      [&](avm1::Activation& activation, avm1::Environment& env) -> avm1::Result<avm1::Value> {
        // Returns early when the assignment fails, which is why the lambda spells out its return
        // type.
        OSTREL_TRY(env.global().set(activation, avm1::interned_name(activation, "Object"), value(activation)));
        return avm1::Result<avm1::Value>(avm1::Value());
      });
  EXPECT_TRUE(set.has_value());
}

TEST_F(Avm1LocalConnectionTest, TheStatusObjectComesFromTheGlobalObjectConstructorWhenItIsAFunction) {
  player->with([&](UpdateContext& context) {
    // The receiver's hello as the constructor: it traces as it makes the object.
    const avm1::Object hello = [&] {
      // Fetches the function object itself without calling it, so that it can be installed as a
      // constructor.
      std::optional<avm1::Object> found;
      EXPECT_TRUE(
          avm1::call_on_root_movie(
              context, "test", "[test]", "",
              [&](avm1::Activation& activation, avm1::Environment&) {
                auto value = global(context, "receiver").get(activation, avm1::interned_name(activation, "hello"));
                if (value) found = value->as_object();
                return value;
              })
              .has_value());
      return *found;
    }();
    // Delivery now builds the status object by constructing _global.Object. The constructor gets
    // no arguments, so its parameter traces as "undefined", and that line comes before the one
    // from onStatus.
    set_global_object(context, [&](avm1::Activation&) { return avm1::Value(hello); });
    send(context, "sender", "_nobody", "x", {});
  });
  player->step();
  EXPECT_EQ(traces(), (std::vector<std::string>{"hello undefined", "status error undefined"}));

  player->with([&](UpdateContext& context) {
    // A number cannot be constructed. Delivery then makes the status object without the
    // constructor, so no "hello" line appears and onStatus still gets its level.
    set_global_object(context, [](avm1::Activation&) { return avm1::Value(5.0); });
    send(context, "sender", "_nobody", "x", {});
  });
  player->step();
  EXPECT_EQ(traces(), std::vector<std::string>{"status error undefined"}) << "a plain object when it is no function";
}

// Hashing and comparison must both go by the characters. If either depended on storage width, the
// lookup would miss, the second insert would take the name twice and the message would find no
// listener.
TEST_F(Avm1LocalConnectionTest, ANameStoredWideIsTheSameKeyAsItsNarrowForm) {
  player->with([&](UpdateContext& context) {
    EXPECT_TRUE(context.local_connections.insert(narrow("_shared"), global(context, "receiver")));
    const std::u16string wide = u"_shared";
    EXPECT_TRUE(context.local_connections.lookup(wstr::WStr::from_wide(wide)));
    EXPECT_FALSE(context.local_connections.insert(wstr::WStr::from_wide(wide).to_owned(), global(context, "sender")))
        << "the name is taken";
    EXPECT_TRUE(context.local_connections.send(context.mc, wstr::WStr::from_wide(wide).to_owned(),
                                               global(context, "sender"), narrow("hello"),
                                               {kestrune::amf::string("wide")}));
  });
  player->step();
  EXPECT_EQ(traces(), (std::vector<std::string>{"status status undefined", "hello wide"}));
}

// The listener is looked up at delivery, not when the message is sent. The send is accepted while
// "_shared" is registered, yet the sender hears an error because the name is free by the time of
// the step.
TEST_F(Avm1LocalConnectionTest, AReceiverGoneBeforeDeliveryGivesTheSenderAnError) {
  player->with([&](UpdateContext& context) {
    EXPECT_TRUE(context.local_connections.insert(narrow("_shared"), global(context, "receiver")));
    send(context, "sender", "_shared", "hello", {kestrune::amf::number(1)});
    // Taking the entry removes it from the table, so the second call finds nothing.
    EXPECT_TRUE(context.local_connections.entry(narrow("_shared").as_wstr()).has_value());
    EXPECT_FALSE(context.local_connections.entry(narrow("_shared").as_wstr()).has_value());
  });
  player->step();
  EXPECT_EQ(traces(), std::vector<std::string>{"status error undefined"});
}

TEST_F(Avm1LocalConnectionTest, AThrowingCallbackIsLoggedAndTheNextMessageStillGoes) {
  // Has to exist before the step, since the errors are logged during delivery.
  base::log::Capture capture;
  player->with([&](UpdateContext& context) {
    EXPECT_TRUE(context.local_connections.insert(narrow("_shared"), global(context, "receiver")));
    // This message has no listener, but its error status leaves no trace because the thrower's
    // onStatus throws. The second message traces its status before "fails" throws, and the third
    // goes through whole, which gives the three traces expected below.
    send(context, "thrower", "_nobody", "hello", {});
    send(context, "sender", "_shared", "fails", {});
    send(context, "sender", "_shared", "hello", {kestrune::amf::number(2)});
  });
  player->step();
  EXPECT_EQ(traces(), (std::vector<std::string>{"status status undefined", "status status undefined", "hello 2"}));
  int failures = 0;
  for (const auto& record : capture.records()) {
    // The same wording is logged for an error in the receiver's method as for one in onStatus, so
    // a single search finds both failures.
    if (record.target == local_connection::kLogTarget &&
        record.message.find("Unhandled AVM1 error during LocalConnection onStatus:") != std::string::npos)
      ++failures;
  }
  EXPECT_EQ(failures, 2) << "the throwing onStatus and the throwing method";
}

TEST_F(Avm1LocalConnectionTest, AnObjectArgumentArrivesAsAnObject) {
  player->with([&](UpdateContext& context) {
    EXPECT_TRUE(context.local_connections.insert(narrow("_shared"), global(context, "receiver")));
    // The argument travels as an AMF value and has to be turned into a script object on arrival;
    // the receiver's trace shows it as "[object Object]".
    const auto object = kestrune::amf::make(kestrune::amf::Object{0, {{"x", kestrune::amf::number(1)}}, nullptr});
    send(context, "sender", "_shared", "hello", {object});
  });
  player->step();
  EXPECT_EQ(traces(), (std::vector<std::string>{"status status undefined", "hello [object Object]"}));
}

}  // namespace
}  // namespace kestrune
