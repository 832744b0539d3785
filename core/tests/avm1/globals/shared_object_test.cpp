/*
 * Checks SharedObject.getLocal and the flush, clear and getSize methods, mostly against a
 * MemoryStorageBackend. getLocal derives a key from the movie's URL, the name and an optional
 * path. Repeated calls for one key return the same object, and flush puts the bytes under that
 * key. The backend is hooked to the harness, and the URL set where a case needs its own, before
 * mutate runs the script calls.
 */
#include <gtest/gtest.h>

#include "xml_calls.hpp"

namespace kestrune::avm1 {
namespace shared_object_test {

using namespace testing;

Value get_local(Activation& act, std::vector<Value> args) {
  return call_method(act, global(act, "SharedObject"), "getLocal", std::move(args));
}

struct KeyCase {
  std::string_view url;
  std::string_view name;
  // Absent means the argument is not passed at all, which differs from an empty string: that is
  // passed and refused.
  std::optional<std::string_view> local_path;  // a string argument 1
  std::string_view key;                        // empty: refused with null
};

class SharedObjectKeys : public ::testing::TestWithParam<KeyCase> {};

// The key shows where a flush stores the data.
TEST_P(SharedObjectKeys, NameAndLocationMakeTheKey) {
  const KeyCase& c = GetParam();
  Harness h;
  MemoryStorageBackend storage;
  h.player.storage_backend = &storage;
  h.display.movie_url = std::string(c.url);
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    std::vector<Value> args = {s(act, c.name)};
    if (c.local_path) args.push_back(s(act, *c.local_path));
    const Value so = get_local(act, args);
    // A refused name or path leaves no object to flush. The return leaves the lambda, which ends
    // the case.
    if (c.key.empty()) {
      EXPECT_TRUE(so.is_null());
      return;
    }
    // A value is put into data before the flush because flushing empty data leaves nothing in
    // storage to find.
    ASSERT_TRUE(so.is_object());
    set(act, get(act, so, "data"), "x", Value(1.0));
    EXPECT_TRUE(call_method(act, so, "flush", {}).as_bool_unchecked());
    EXPECT_TRUE(storage.get(std::string(c.key)).has_value()) << c.key;
  });
}

constexpr std::string_view kHttp = "http://example.com/movies/face.swf";
// The usual key is host, movie path, a slash and the name. A name with a slash gets a # in front;
// a space, a # or a leading dot is refused, as is a dot folder in the URL. A file URL uses
// localhost and loses its drive letter. A local path takes the place of the movie path and must
// match it in whole folders, so /movies/ is accepted but /mov is refused, although the text
// matches. The path / gives a key with two slashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedObjectKeys,
    ::testing::Values(KeyCase{kHttp, "prefs", std::nullopt, "example.com/movies/face.swf/prefs"},
                      KeyCase{kHttp, "a b", std::nullopt, ""}, KeyCase{kHttp, "a#b", std::nullopt, ""},
                      KeyCase{kHttp, "a/b", std::nullopt, "example.com/movies/face.swf/#a/b"},
                      KeyCase{kHttp, "", std::nullopt, "example.com/movies/face.swf/"},
                      KeyCase{kHttp, ".x", std::nullopt, ""},
                      KeyCase{"file:///C:/faces/face.swf", "n", std::nullopt, "localhost/faces/face.swf/n"},
                      KeyCase{"http://example.com/.cache/face.swf", "n", std::nullopt, ""},
                      KeyCase{kHttp, "n", "/", "example.com//n"},
                      KeyCase{kHttp, "n", "/movies/", "example.com/movies/n"},
                      KeyCase{kHttp, "n", "/mov", ""}, KeyCase{kHttp, "n", "/other", ""},
                      KeyCase{kHttp, "n", "", ""}, KeyCase{"not a url", "n", std::nullopt, ""}));

TEST(SharedObject, LocalPathOtherThanAStringIsIgnoredAndSecureNeedsHttps) {
  Harness h;
  MemoryStorageBackend storage;
  h.player.storage_backend = &storage;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value a = get_local(act, {s(act, "n"), Value()});
    const Value b = get_local(act, {s(act, "n"), Value(5.0)});
    // The calls must have been accepted for the comparison below to mean anything.
    ASSERT_TRUE(a.is_object());
    EXPECT_TRUE(same(a, b));
    // The local path is undefined and so ignored; the null is due to the true in third place.
    EXPECT_TRUE(get_local(act, {s(act, "n"), Value(), Value(true)}).is_null());
  });
}

TEST(SharedObject, SameKeySameObjectEvenAfterDataChanges) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value first = get_local(act, {s(act, "n")});
    set(act, first, "data", Value(1.0));
    // data now holds the number 1, yet the lookup goes by key and finds the same object.
    EXPECT_TRUE(same(first, get_local(act, {s(act, "n")})));
    EXPECT_FALSE(same(first, get_local(act, {s(act, "m")})));
  });
}

TEST(SharedObject, FlushedDataComesBackInANewPlayer) {
  // Declared outside the inner block so that the bytes outlive the first player; the second one
  // gets at the data through them.
  MemoryStorageBackend storage;
  {
    Harness h;
    h.player.storage_backend = &storage;
    h.mutate([&](Context& cx, TestRoot&) {
      Activation act = make_activation(cx, h, 8);
      const Value so = get_local(act, {s(act, "n")});
      EXPECT_EQ(show(act, call_method(act, so, "getSize", {})), "0");
      const Value data = get(act, so, "data");
      set(act, data, "count", Value(3.0));
      set(act, data, "list", construct(act, global(act, "Array"), {Value(1.0), s(act, "b")}));
      set(act, data, "fn", Value(native_fn(cx, throw_boom)));
      EXPECT_GT(call_method(act, so, "getSize", {}).as_number_unchecked(), 0);
      EXPECT_TRUE(call_method(act, so, "flush", {}).as_bool_unchecked());
    });
  }
  Harness h;
  h.player.storage_backend = &storage;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value data = get(act, get_local(act, {s(act, "n")}), "data");
    EXPECT_EQ(show(act, get(act, data, "count")), "3");
    EXPECT_EQ(show(act, get(act, data, "list")), "[1|'b']");
    // The function was on data at the flush but is not saved, while the array comes back with its
    // elements.
    EXPECT_FALSE(data.as_object_unchecked().has_own_property(act, str(cx, "fn")));
  });
}

TEST(SharedObject, ClearAndAnEmptyFlushRemoveTheStoredBytes) {
  MemoryStorageBackend storage;
  Harness h;
  h.player.storage_backend = &storage;
  const std::string key = "example.com/movies/face.swf/n";
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value so = get_local(act, {s(act, "n")});
    set(act, get(act, so, "data"), "x", Value(1.0));
    ASSERT_TRUE(call_method(act, so, "flush", {}).as_bool_unchecked());
    // Proves the key is right; without this the later checks for absence would also pass on a
    // mistyped key.
    ASSERT_TRUE(storage.get(key).has_value());
    // clear removes the stored bytes at once, with no flush, and empties data, while getLocal goes
    // on returning the same object.
    call_method(act, so, "clear", {});
    EXPECT_FALSE(storage.get(key).has_value());
    EXPECT_TRUE(get(act, get(act, so, "data"), "x").is_undefined());
    EXPECT_TRUE(same(so, get_local(act, {s(act, "n")})));

    // Emptying data by hand and flushing must not leave the old bytes.
    set(act, get(act, so, "data"), "y", Value(2.0));
    ASSERT_TRUE(call_method(act, so, "flush", {}).as_bool_unchecked());
    get(act, so, "data").as_object_unchecked().delete_property(act, interned(cx, "y"));
    EXPECT_TRUE(call_method(act, so, "flush", {}).as_bool_unchecked());
    EXPECT_FALSE(storage.get(key).has_value());
    // Not a shared object: flush answers undefined.
    const Value flush = get(act, get(act, global(act, "SharedObject"), "prototype"), "flush");
    const Value plain(Object::make(act.strings(), Value(act.prototypes().object)));
    EXPECT_TRUE(call(act, flush, plain, {}).is_undefined());
  });
}

}  // namespace shared_object_test
}  // namespace kestrune::avm1
