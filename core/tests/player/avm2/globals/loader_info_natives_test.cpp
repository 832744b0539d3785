// The LoaderInfo getters that compare the loaded movie with the movie that
// made its Loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "as3_builtins/slots.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/loader.hpp"
#include "core/avm2/loader_info_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"

namespace kestrune::avm2 {
namespace loader_info_natives_test {

namespace natives = globals::flash::display::loader_info;

// Only the URL matters to the getters under test, so the movie is otherwise empty. The URL is set
// before the movie becomes shared and const.
std::shared_ptr<const SwfMovie> movie_at(const std::string& url) {
  SwfMovie movie = SwfMovie::empty(19);
  movie.set_url(url);
  return std::make_shared<const SwfMovie>(std::move(movie));
}

// Scheme and port play no part; the hosts must agree, and a URL that does
// not parse allows nothing.
TEST(LoaderInfoNatives, ParentAndChildAllowEachOtherWhenTheirHostsAgree) {
  // One expected answer serves both getters, because the comparison of hosts gives the same result
  // in either direction.
  struct Case {
    std::string root;
    std::string child;
    bool allowed;
  };
  const Case cases[] = {
      {"http://host.example/root.swf", "https://host.example:8443/child.swf", true},
      {"http://host.example/root.swf", "http://other.example/child.swf", false},
      {"file:///dir/root.swf", "file:///other/child.swf", true},
      {"http://host.example/root.swf", "no url at all", false},
      // Addresses compare by value; odd schemes and a very long host read
      // without harm.
      {"http://[::1]/root.swf", "https://[0:0::1]:99/child.swf", true},
      {"http://127.0.0.1/root.swf", "http://[::1]/child.swf", false},
      {"x-odd:opaque", "x-odd:other", true},
      {"http://" + std::string(100000, 'a') + "/root.swf", "http://" + std::string(100000, 'a') + "/c.swf", true},
  };
  for (const Case& c : cases) {
    // The root movie plays the part of the movie that made the Loader, so each case needs a player
    // of its own.
    auto player = kestrune::testing::make_test_player([&](PlayerBuilder& b) { b.with_movie(movie_at(c.root)); });
    player.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      const Value loader = ClassObject::construct(cx, cx.avm2.classes().loader, {}).value();
      // A receiver of the wrong class gives undefined and not an error.
      EXPECT_TRUE(natives::get_loader(cx, loader, {}).value().is_undefined()) << "a Loader is no LoaderInfo";
      // Constructing the Loader has already filled this slot with its LoaderInfo, so the test
      // takes that object and does not make one.
      const auto info = LoaderInfoObject::from(
          loader.as_object()->get_slot(as3_builtins::slots::flash::display::loader::_content_loader_info));
      ASSERT_TRUE(info) << c.child;
      const auto child = movie_at(c.child);
      const MovieClip clip = MovieClip::new_empty(cx.mc, child);
      // The stream is set by hand in place of a real load: nothing is fetched, and the getters
      // find the child's URL through the movie stored here.
      info->set_loader_stream(cx.mc, LoaderStreamSwf{child, clip.as_display_object()});
      EXPECT_EQ(natives::get_child_allows_parent(cx, Value(Object(*info)), {}).value().coerce_to_boolean(), c.allowed)
          << c.root << " " << c.child;
      EXPECT_EQ(natives::get_parent_allows_child(cx, Value(Object(*info)), {}).value().coerce_to_boolean(), c.allowed)
          << c.root << " " << c.child;
    });
  }
}

// A zone in an IPv6 host is no reason to fail: the answer is a Boolean.
TEST(LoaderInfoNatives, AHostWithAZoneIsRead) {
  // The zone is written in two ways: percent-encoded as %25eth0 in the root's URL and with a bare
  // percent sign as %eth1 in the child's.
  auto player = kestrune::testing::make_test_player(
      [&](PlayerBuilder& b) { b.with_movie(movie_at("http://[fe80::1%25eth0]/root.swf")); });
  player.lock()->with_context([&](UpdateContext& update) {
    Context cx = player_context(update, update.avm2.stage_domain);
    const Value loader = ClassObject::construct(cx, cx.avm2.classes().loader, {}).value();
    const auto info = LoaderInfoObject::from(
        loader.as_object()->get_slot(as3_builtins::slots::flash::display::loader::_content_loader_info));
    ASSERT_TRUE(info);
    const auto child = movie_at("http://[fe80::2%eth1]/child.swf");
    const MovieClip clip = MovieClip::new_empty(cx.mc, child);
    info->set_loader_stream(cx.mc, LoaderStreamSwf{child, clip.as_display_object()});
    // Only the type is checked. The two addresses differ, but the test leaves open whether the
    // answer is true or false.
    EXPECT_TRUE(natives::get_child_allows_parent(cx, Value(Object(*info)), {}).value().is_bool());
  });
}

}  // namespace loader_info_natives_test
}  // namespace kestrune::avm2
