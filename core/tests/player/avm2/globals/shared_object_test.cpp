// flash.net::SharedObject in a player: one object per full name, its data
// kept in the player's storage in the shared-object file form, and read back
// by a later player over the same storage.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/amf/shared_object_file.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"
#include "shared_storage.hpp"
#include "short_tag_writer.hpp"

namespace kestrune::avm2 {
namespace {

namespace so = globals::flash::net::shared_object;

using test::SharedStorage;

// Drives the SharedObject natives over a storage map that the test owns and every player it
// creates shares. A test fills an object's data, flushes it, then looks at the map under this key
// or opens a second player to read the bytes back. Since the map is in the test's hands, it can
// also plant bytes before a player starts and compare what is stored before and after a call.
constexpr const char* kKey = "localhost/games/clock.swf/score";

class SharedObjectTest : public ::testing::Test {
protected:
  kestrune::testing::TestPlayer new_player() {
    return kestrune::testing::make_test_player([&](PlayerBuilder& b) {
      b.with_movie(test::one_frame_as3_movie(test::ShortTagWriter{}, "file:///C:/games/clock.swf"))
          .with_storage(std::make_unique<SharedStorage>(stored_));
    });
  }
  template <class F>
  void in_player(kestrune::testing::TestPlayer& player, F&& body) {
    player.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      body(cx);
    });
  }

  static Value str(Context& cx, std::string_view s) { return Value(AvmString::new_utf8(cx.mc, s)); }
  // A refused name comes back as null, which has no object to return, so tests of refusals call
  // the native directly. EXPECT_ is used because ASSERT_ needs a function returning void.
  static Object get_local(Context& cx, std::string_view name) {
    const Value args[] = {str(cx, name)};
    auto got = so::get_local(cx, Value(), args);
    EXPECT_TRUE(got && got->is_object());
    return got->as_object();
  }
  // Returns the live data object: properties set on it are what the next flush encodes.
  static Object data_of(Context& cx, Object shared) {
    return Value(shared).get_property(cx.public_name(cx.intern("data")), cx).value().as_object();
  }
  static Value member(Context& cx, Object o, std::string_view name) {
    return Value(o).get_property(cx.public_name(cx.intern(name)), cx).value();
  }
  static std::string text(Context& cx, Value v) { return v.coerce_to_string(cx).value().as_wstr().to_utf8_lossy().into_string(); }
  // The errorID of a thrown AS3 error; 0 for any other outcome.
  static std::int32_t error_id(Context& cx, const Result<Value>& v) {
    if (v || v.error().is_internal()) return 0;
    return v.error().value().get_public_property(cx.intern("errorID"), cx).value().coerce_to_i32(cx).value();
  }

  // Held by shared pointer so that the bytes outlive any one player. GoogleTest builds a new
  // fixture for each test, so every test begins with an empty map.
  std::shared_ptr<std::map<std::string, std::vector<std::uint8_t>>> stored_ =
      std::make_shared<std::map<std::string, std::vector<std::uint8_t>>>();
};

// Covers the round trip with a number, a string and an array that holds a null.
TEST_F(SharedObjectTest, FlushedDataComesBackInTheNextPlayer) {
  auto first = new_player();
  in_player(first, [&](Context& cx) {
    const Object shared = get_local(cx, "score");
    const Object data = data_of(cx, shared);
    ScriptObject::set_dynamic_property(cx.mc, data, cx.intern("best"), Value(std::int32_t{42}));
    ScriptObject::set_dynamic_property(cx.mc, data, cx.intern("who"), str(cx, "kim"));
    const Object list = Object(ArrayObject::from_storage(cx, ArrayStorage({Value(1.5), Value::null()})));
    ScriptObject::set_dynamic_property(cx.mc, data, cx.intern("list"), Value(list));
    auto flushed = so::flush(cx, Value(shared), {});
    ASSERT_TRUE(flushed);
    EXPECT_EQ(text(cx, *flushed), "flushed");
    EXPECT_GT(so::get_size(cx, Value(shared), {})->coerce_to_u32(cx).value(), 0u);
  });
  ASSERT_TRUE(stored_->contains(kKey));
  // Decodes the stored bytes with the file reader alone, so the written form is checked without
  // the player's own loading code.
  auto document = amf::read_shared_object(stored_->at(kKey));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->name, "score");
  EXPECT_EQ(document->elements.size(), 3u);

  // The first player's objects are out of reach here, so the values below can only come from the
  // shared map.
  auto second = new_player();
  in_player(second, [&](Context& cx) {
    const Object data = data_of(cx, get_local(cx, "score"));
    EXPECT_EQ(member(cx, data, "best").coerce_to_i32(cx).value(), 42);
    EXPECT_EQ(text(cx, member(cx, data, "who")), "kim");
    const Object list = member(cx, data, "list").as_object();
    // An array's text leaves null empty, so [1.5, null] reads "1.5,". The comma shows that the
    // second element came back.
    EXPECT_EQ(text(cx, Value(list)), "1.5,");
  });
}

TEST_F(SharedObjectTest, OneNameGivesOneObjectAlsoAfterClear) {
  stored_->emplace(kKey, std::vector<std::uint8_t>{1, 2, 3});  // bytes that do not read: empty data
  auto player = new_player();
  in_player(player, [&](Context& cx) {
    const Object shared = get_local(cx, "score");
    // Asking for the enumerant after 0 and getting 0 means there is no property at all.
    EXPECT_EQ(tobject::get_next_enumerant(cx, data_of(cx, shared), 0).value(), 0u);
    ASSERT_TRUE(so::clear(cx, Value(shared), {}));
    EXPECT_FALSE(stored_->contains(kKey));
    // Compares pointers: after clear the name must still lead to the same object, or a script
    // holding the old one would write to data that nobody reads.
    EXPECT_EQ(get_local(cx, "score").ptr(), shared.ptr());
  });
}

// Size 0 and no stored entry belong together: flushing empty data succeeds, but it removes the key
// instead of writing an empty document.
TEST_F(SharedObjectTest, EmptyDataIsNotStoredAndRemovesOlderBytes) {
  auto player = new_player();
  in_player(player, [&](Context& cx) {
    const Object shared = get_local(cx, "score");
    EXPECT_EQ(so::get_size(cx, Value(shared), {})->coerce_to_u32(cx).value(), 0u);
    const Object data = data_of(cx, shared);
    ScriptObject::set_dynamic_property(cx.mc, data, cx.intern("x"), Value(1.0));
    // This first flush puts bytes under the key; without them the removal below would prove
    // nothing.
    ASSERT_TRUE(so::flush(cx, Value(shared), {}));
    ASSERT_TRUE(stored_->contains(kKey));
    // Deleted data must not come back from the bytes stored before.
    ScriptObject::delete_dynamic_property(cx.mc, data, cx.intern("x"));
    ASSERT_TRUE(so::flush(cx, Value(shared), {}));
    EXPECT_FALSE(stored_->contains(kKey));
  });
}

TEST_F(SharedObjectTest, DataThatCannotBeEncodedFailsAndKeepsTheOldBytes) {
  auto player = new_player();
  in_player(player, [&](Context& cx) {
    const Object shared = get_local(cx, "score");
    const Object data = data_of(cx, shared);
    ScriptObject::set_dynamic_property(cx.mc, data, cx.intern("x"), Value(1.0));
    ASSERT_TRUE(so::flush(cx, Value(shared), {}));
    // A copy, not a reference, since it has to hold the bytes as they were before the refused
    // flush.
    const auto before = stored_->at(kKey);
    // Nested deeper than a reader would read back.
    Object deep = ScriptObject::new_object(cx);
    // Builds from the inside out: each round wraps the object so far in a new one, so 300 rounds
    // give 301 nested objects.
    for (int i = 0; i < 300; ++i) {
      const Object outer = ScriptObject::new_object(cx);
      ScriptObject::set_dynamic_property(cx.mc, outer, cx.intern("in"), Value(deep));
      deep = outer;
    }
    ScriptObject::set_dynamic_property(cx.mc, data, cx.intern("deep"), Value(deep));
    // The encoder refuses the depth (#2130), unless the native-stack guard
    // stops the walk first (#1023): it counts stack bytes, and sanitizer
    // builds spend more of them a level. Either way nothing is written.
    const int refused = error_id(cx, so::flush(cx, Value(shared), {}));
    EXPECT_TRUE(refused == 2130 || refused == 1023) << refused;
    // The old bytes survive only if the whole document is encoded before storage is touched.
    EXPECT_EQ(stored_->at(kKey), before);
  });
}

TEST_F(SharedObjectTest, RefusedNamesGiveNullAndANullNameThrows) {
  auto player = new_player();
  in_player(player, [&](Context& cx) {
    // The space makes the name invalid. That gives null and no error, unlike a null name, which
    // throws.
    const Value bad[] = {str(cx, "a b")};
    EXPECT_TRUE(so::get_local(cx, Value(), bad)->is_null());
    // The arguments are name, local path and secure. The movie's URL is a file URL, not https, so
    // a secure object is refused.
    const Value insecure[] = {str(cx, "s"), Value::null(), Value(true)};
    EXPECT_TRUE(so::get_local(cx, Value(), insecure)->is_null());
    const Value none[] = {Value::null()};
    EXPECT_EQ(error_id(cx, so::get_local(cx, Value(), none)), 2007);
    // Scripts cannot make one with `new`.
    EXPECT_EQ(error_id(cx, ClassObject::construct(cx, cx.avm2.classes().shared_object, {})), 2012);
  });
}

}  // namespace
}  // namespace kestrune::avm2
