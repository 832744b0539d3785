// The flash.net natives over a player whose navigator records what it is
// given: navigateToURL and the URLRequest conversion every load uses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/avm2/url_request.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "navigation_fakes.hpp"
#include "player_fixture.hpp"

namespace kestrune::avm2 {
namespace net_natives_test {

namespace net = globals::flash::net;

// Calls the flash.net natives straight from C++, with no script in between. Each test builds a
// player, enters its update context, makes the AS3 objects it needs by class name and passes them
// to a native, often with an undefined receiver. Outcomes are read from the returned value, from
// the converted Request, or from a navigation log that the test shares with the player's
// navigator. Natives report AS3 errors in their Result, so a refused call is checked like any
// other value.
struct NetPlayer {
  // Must stay above player: members are initialised in declaration order, and the player's builder
  // hands this pointer to the navigator.
  std::shared_ptr<testing::NavigationLog> log = std::make_shared<testing::NavigationLog>();
  kestrune::testing::TestPlayer player = kestrune::testing::make_test_player(
      [&](PlayerBuilder& b) { b.with_navigator(std::make_unique<testing::RecordingNavigator>(log)); });

  // The Context exists only while body runs, so AS3 values are made and checked inside it. An
  // ASSERT_ that fails in body leaves that lambda only; code after in_player still runs.
  template <class F>
  void in_player(F&& body) {
    player.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      body(cx);
    });
  }
};

Value str(Context& cx, std::string_view s) { return Value(AvmString::new_utf8(cx.mc, s)); }

// A new instance of a built-in class, by its qualified name.
Object make(Context& cx, std::string_view class_name, std::span<const Value> args = {}) {
  // Looks in the builtins domain, not in the stage domain the context was made for, so the class
  // found does not depend on the movie.
  const Value cls = Domain::get_definition_by_name(cx, *cx.avm2.builtins_domain, AvmString::new_utf8(cx.mc, class_name))
                        .value();
  return ClassObject::construct(cx, *ClassObject::from(cls), args).value().as_object();
}

// Sets through the public namespace, as a script's assignment would. ASSERT_ returns from this
// helper only, so after a refused set the calling test goes on.
void set(Context& cx, Object o, std::string_view name, Value value) {
  const auto stored = Value(o).set_property(Multiname::qualified(cx.public_namespace(), cx.intern(name)), value, cx);
  ASSERT_TRUE(stored) << name;
}

Object url_request(Context& cx, std::string_view url) {
  const Value args[] = {str(cx, url)};
  return make(cx, "flash.net.URLRequest", args);
}

// "-" stands for no body, which keeps it apart from a body of zero bytes, read as "". The second
// half of the pair is the content type.
std::string body_text(const Request& r) { return r.body ? std::string(r.body->first.begin(), r.body->first.end()) : "-"; }

// Two ways for data to travel: with the method left at its default it is joined to the URL, while
// a post leaves the URL alone and hands the pairs over separately.
TEST(NetNatives, NavigateToUrlAppendsItsDataAfterTheQueryAndNamesTheWindow) {
  NetPlayer run;
  run.in_player([&](Context& cx) {
    struct Case {
      std::string_view url;
      std::string_view expected;
    };
    // A query the URL has keeps its last pair whole: the data comes after "&".
    for (const Case& c : {Case{"page", "page?a=1"}, Case{"page?x=2", "page?x=2&a=1"}}) {
      // The method is never set here. "page" has no query, so "?" joins the data to it; "page?x=2"
      // has one, so "&" does.
      const Object request = url_request(cx, c.url);
      set(cx, request, "data", str(cx, "a=1"));
      const Value args[] = {Value(request)};
      ASSERT_TRUE(net::navigate_to_url(cx, Value(), args));
      // Guards back(), which is undefined on an empty vector. The log keeps the entries of earlier
      // rounds, so the newest is the one to check.
      ASSERT_FALSE(run.log->navigations.empty());
      EXPECT_EQ(run.log->navigations.back().url, c.expected);
      EXPECT_EQ(run.log->navigations.back().target, "null") << "no window given";
    }
    // b comes before a on purpose: the values checked below must keep the order of the source
    // text, which a sorted container would lose.
    const Value pairs[] = {str(cx, "b=2&a=1")};
    const Object request = url_request(cx, "form");
    set(cx, request, "data", Value(make(cx, "flash.net.URLVariables", pairs)));
    set(cx, request, "method", str(cx, "post"));
    const Value args[] = {Value(request), str(cx, "_self")};
    ASSERT_TRUE(net::navigate_to_url(cx, Value(), args));
    // The method was given as lower-case "post" and still counts as Post; the URL stays "form"
    // because the pairs are in variables.
    const auto& last = run.log->navigations.back();
    EXPECT_EQ(last.url, "form");
    EXPECT_EQ(last.target, "_self");
    ASSERT_TRUE(last.variables);
    EXPECT_EQ(last.variables->method, NavigationMethod::Post);
    EXPECT_EQ(last.variables->values,
              (std::vector<std::pair<std::string, std::string>>{{"b", "2"}, {"a", "1"}}));
    const Value none[] = {Value::null()};
    EXPECT_FALSE(net::navigate_to_url(cx, Value(), none)) << "#2007 for a null request";
  });
}

// One URLRequest is changed step by step and converted again after each change, so every
// conversion must read the properties as they are at that moment.
TEST(NetNatives, AUrlRequestBecomesTheNavigatorsRequest) {
  NetPlayer run;
  run.in_player([&](Context& cx) {
    // Two headers of one name give one, in the first one's place, with the
    // second value; an element that is no header is skipped.
    const Object request = url_request(cx, "data?v=1");
    const Value first[] = {str(cx, "X"), str(cx, "1")};
    const Value other[] = {str(cx, "Y"), str(cx, "2")};
    const Value again[] = {str(cx, "X"), str(cx, "3")};
    const Value headers[] = {Value(make(cx, "flash.net.URLRequestHeader", first)),
                             Value(make(cx, "flash.net.URLRequestHeader", other)), str(cx, "Z: 4"),
                             Value(make(cx, "flash.net.URLRequestHeader", again))};
    // The array is filled through the property names "0" to "3". Index 2 holds the plain string,
    // between the two X headers.
    Object list = make(cx, "Array");
    for (std::size_t i = 0; i < std::size(headers); ++i) set(cx, list, std::to_string(i), headers[i]);
    set(cx, request, "requestHeaders", Value(list));
    set(cx, request, "data", str(cx, "w=2"));
    // The method is still the default, so "w=2" joins the existing query with "&" and no body is
    // left to send.
    Request get = request_from_url_request(cx, request).value();
    EXPECT_EQ(get.url, "data?v=1&w=2");
    EXPECT_EQ(get.method, NavigationMethod::Get);
    EXPECT_FALSE(get.body);
    // X:1 and Y:2 are added, the string is passed over, then X:3 overwrites the first entry where
    // it stands, giving X:3, Y:2.
    EXPECT_EQ(get.headers, (std::vector<std::pair<std::string, std::string>>{{"X", "3"}, {"Y", "2"}}));

    // A post sends the data's text, or a ByteArray's bytes whatever its
    // position; empty data sends no body at all.
    set(cx, request, "method", str(cx, "POST"));
    set(cx, request, "contentType", str(cx, "text/plain"));
    Request post = request_from_url_request(cx, request).value();
    // As a post the same data goes into the body, so the URL is back to what the script gave.
    EXPECT_EQ(post.url, "data?v=1");
    EXPECT_EQ(body_text(post), "w=2");
    EXPECT_EQ(post.body->second, "text/plain");
    const Object bytes(ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, {0x41, 0x00, 0x42}));
    set(cx, bytes, "position", Value(std::int32_t{2}));
    set(cx, request, "data", Value(bytes));
    // The length 3 is spelled out because a C string would end at the zero byte. Had the position
    // of 2 counted, only "B" would be sent.
    EXPECT_EQ(body_text(request_from_url_request(cx, request).value()), std::string("A\0B", 3));
    set(cx, request, "data", str(cx, ""));
    EXPECT_FALSE(request_from_url_request(cx, request).value().body);
    set(cx, request, "data", Value(Object(ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr, {}))));
    EXPECT_FALSE(request_from_url_request(cx, request).value().body) << "an empty ByteArray sends no body either";

    set(cx, request, "url", Value::null());
    // The url is read whatever the method is: the request is still a POST here.
    EXPECT_FALSE(request_from_url_request(cx, request)) << "#2007 for a null url";
  });
}

// The thrown error's class name and id; empty for any other outcome.
std::string thrown(Context& cx, const Result<Value>& v) {
  // Internal errors are sorted out before the error's value is read, so a failure inside the
  // player cannot pass for an error thrown to the script.
  if (v || v.error().is_internal()) return "";
  const Value error = v.error().value();
  const std::string name =
      error.get_public_property(cx.intern("name"), cx).value().coerce_to_string(cx).value().as_wstr().to_utf8_lossy().into_string();
  const std::int32_t id = error.get_public_property(cx.intern("errorID"), cx).value().coerce_to_i32(cx).value();
  return name + " " + std::to_string(id);
}

// Aliases are kept in two directions that can disagree: A→Point, A→Rectangle and B→Rectangle leave
// A naming Rectangle, while Rectangle itself maps to B.
TEST(NetNatives, AClassAliasNamesTheClassLastRegisteredForIt) {
  NetPlayer run;
  run.in_player([&](Context& cx) {
    const auto class_named = [&](std::string_view name) {
      return Domain::get_definition_by_name(cx, *cx.avm2.builtins_domain, AvmString::new_utf8(cx.mc, name)).value();
    };
    const Value point = class_named("flash.geom.Point");
    const Value rectangle = class_named("flash.geom.Rectangle");
    const Value first[] = {str(cx, "A"), point};
    const Value second[] = {str(cx, "A"), rectangle};
    const Value other[] = {str(cx, "B"), rectangle};
    // The order matters: the second registration replaces the class behind A, and the third
    // replaces the alias of Rectangle.
    for (const auto& registration : {std::span<const Value>(first), std::span<const Value>(second),
                                     std::span<const Value>(other)}) {
      ASSERT_TRUE(net::register_class_alias(cx, Value(), registration));
    }
    const Value a[] = {str(cx, "A")};
    // Compares identity, since the native has to return the very class object that was registered.
    EXPECT_TRUE(Object::ptr_eq(net::get_class_by_alias(cx, Value(), a).value().as_object(), rectangle.as_object()));
    // The class maps to the alias it was last registered under.
    const auto rectangle_class = (*ClassObject::from(rectangle))->inner_class();
    // Stays empty if the map has no entry for the class, and the comparison with "B" then fails.
    std::optional<std::string> alias_of_rectangle;
    for (const auto& [cls, alias] : cx.avm2.class_to_alias_map)
      if (cls == rectangle_class) alias_of_rectangle = alias.as_wstr().to_utf8_lossy().into_string();
    EXPECT_EQ(alias_of_rectangle, "B");

    const Value unknown[] = {str(cx, "C")};
    EXPECT_EQ(thrown(cx, net::get_class_by_alias(cx, Value(), unknown)), "ReferenceError 1014");
    // Each null is paired with a valid other argument, so the error can only come from the null
    // one.
    const Value no_alias[] = {Value::null(), point};
    EXPECT_EQ(thrown(cx, net::register_class_alias(cx, Value(), no_alias)), "TypeError 2007");
    const Value no_class[] = {str(cx, "D"), Value::null()};
    EXPECT_EQ(thrown(cx, net::register_class_alias(cx, Value(), no_class)), "TypeError 2007");
  });
}

// The domain comes from the root movie's URL: a host name is returned as it is, a numeric address
// or a file URL gives "localhost", and a URL with no host gives null.
TEST(NetNatives, AnXmlSocketConnectsFromTheMoviesHostOrLocalhost) {
  struct Case {
    const char* movie_url;
    const char* domain;  // none: the getter answers null
  };
  // The numeric hosts cover IPv4 with a port and IPv6 in brackets. "10.0.0.1.example.org" only
  // begins like an address, so it must be kept as a name.
  const Case cases[] = {
      {"file:///home/user/clock.swf", "localhost"},
      {"https://www.example.org/faces/clock.swf", "www.example.org"},
      {"http://192.168.0.7:8080/clock.swf", "localhost"},
      {"http://[::1]/clock.swf", "localhost"},
      {"http://10.0.0.1.example.org/clock.swf", "10.0.0.1.example.org"},
      {"clock.swf", nullptr},
  };
  for (const Case& c : cases) {
    NetPlayer run;
    // The movie is swapped in before the native runs, which then sees only this URL. Each case has
    // its own player, so nothing carries over.
    run.player.lock()->with_context([&](UpdateContext& update) {
      update.root_movie = std::make_shared<const SwfMovie>(SwfMovie::error_movie(c.movie_url));
    });
    run.in_player([&](Context& cx) {
      const Value domain = net::xml_socket::get_domain(cx, Value(), {}).value();
      // The return leaves the lambda, not the test, so the loop goes on to the next case.
      if (!c.domain) {
        EXPECT_TRUE(domain.is_null()) << c.movie_url;
        return;
      }
      // The type is checked first because coercing null would give the text "null" and hide a
      // missing domain.
      ASSERT_TRUE(domain.is_string()) << c.movie_url;
      EXPECT_EQ(domain.coerce_to_string(cx).value().as_wstr().to_utf8_lossy().into_string(), c.domain) << c.movie_url;
    });
  }
}

}  // namespace net_natives_test
}  // namespace kestrune::avm2
