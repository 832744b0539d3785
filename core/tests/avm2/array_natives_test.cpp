// Array natives over the built-in library: the sort's comparison sequence,
// long index walks under the time limit, storage caps, and apply of an
// array with holes.
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "avm2_fixture.hpp"
#include "base/clock.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/globals/function.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2::testing {
namespace {

using globals::array::Order;

// Every pair a comparator sees, as "xy" with x the scanned element.
TEST(QuickSortTest, AllEqualElementsSwapOnlyTheFirstWithTheMiddle) {
  std::vector<char> e = {'a', 'b', 'c', 'd'};
  std::string seen;
  auto compare = [&](char x, char y) -> Result<Order> {
    seen += std::string{x, y, ' '};
    return Order::Equal;
  };
  ASSERT_TRUE(globals::array::quick_sort(std::span<char>(e), compare));
  EXPECT_EQ(std::string(e.begin(), e.end()), "cbad");
  EXPECT_EQ(seen, "bc ac dc dc ac bc ");
}

TEST(QuickSortTest, SortsAndStopsAtTheFirstFailure) {
  std::vector<int> e = {5, 3, 9, 1, 7, 3, 8, 2, 6, 4, 0};
  auto ordered = [](int x, int y) -> Result<Order> {
    return x < y ? Order::Less : x > y ? Order::Greater : Order::Equal;
  };
  ASSERT_TRUE(globals::array::quick_sort(std::span<int>(e), ordered));
  EXPECT_EQ(e, (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9}));
  int calls = 0;
  auto failing = [&](int, int) -> Result<Order> {
    if (++calls == 3) return std::unexpected(Error::internal_from_str("stop"));
    return Order::Greater;
  };
  std::vector<int> f = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(globals::array::quick_sort(std::span<int>(f), failing));
  EXPECT_EQ(calls, 3);
}

// A comparator that answers at random never leads the sort out of bounds.
TEST(QuickSortTest, ARandomComparatorLeavesAPermutation) {
  std::vector<int> e(200);
  for (int i = 0; i < 200; ++i) e[static_cast<std::size_t>(i)] = i;
  std::uint32_t state = 12345;
  auto random = [&](int, int) -> Result<Order> {
    state = state * 1103515245u + 12345u;
    return static_cast<Order>((state >> 16) % 3);
  };
  ASSERT_TRUE(globals::array::quick_sort(std::span<int>(e), random));
  std::vector<int> sorted = e;
  std::ranges::sort(sorted);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

class ArrayNativesTest : public Avm2Test {
protected:
  void SetUp() override {
    run([](Context& cx, TestRoot& root) {
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
  static ArrayObject sparse_array(Context& cx, std::uint64_t length) {
    ArrayStorage storage;
    storage.set_length(length);
    storage.set(length - 1, Value(1));
    return ArrayObject::from_storage(cx, std::move(storage));
  }
};

// Walks over a 4,294,967,295-long array end with the time-out once the
// (manual) clock is past the limit.
TEST_F(ArrayNativesTest, LongIndexWalksEndWithTheTimeOut) {
  run([](Context& cx, TestRoot&) {
    base::ManualClock clock;
    cx.avm2.time_limit.clock = &clock;
    cx.avm2.time_limit.begin_update();
    clock.advance(std::chrono::seconds(20));
    const ArrayObject array = sparse_array(cx, 4294967295u);
    const Value search[] = {Value(str(cx, "absent")), Value(std::int32_t{0})};
    using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);
    struct Walk {
      const char* name;
      Native native;
      std::span<const Value> args;
      ArrayObject array;
    };
    const Walk walks[] = {
        {"join", &globals::array::join, {}, array},
        {"slice", &globals::array::slice, {}, array},
        {"indexOf", &globals::array::_index_of, search, array},
        {"lastIndexOf", &globals::array::_last_index_of, search, array},
        {"splice", &globals::array::splice, std::span(search).first(1), array},
        // Sorting copies every index: its array stays within the element cap.
        {"sort", &globals::array::sort, {}, sparse_array(cx, ArrayStorage::kMaxElements)},
    };
    for (const Walk& w : walks) {
      const auto result = w.native(cx, Value(Object(w.array)), w.args);
      ASSERT_FALSE(result) << w.name;
      EXPECT_TRUE(result.error().is_internal()) << w.name;
      EXPECT_EQ(result.error().internal_message(), kScriptTimeoutMessage) << w.name;
    }
    cx.avm2.time_limit.clock = &base::SystemClock::instance();
  });
}

TEST_F(ArrayNativesTest, StoragesPastTheElementCapRaiseOutOfMemory) {
  run([](Context& cx, TestRoot&) {
    ArrayStorage huge;
    huge.set_length(ArrayStorage::kMaxElements + 1);
    const auto numbers = read_number_elements(cx, huge, huge.length());
    ASSERT_FALSE(numbers);
    EXPECT_EQ(id_of(numbers.error()), 1000);
    // A sort copies one element per index.
    const auto sorted = globals::array::sort(cx, Value(Object(sparse_array(cx, ArrayStorage::kMaxElements + 1))), {});
    ASSERT_FALSE(sorted);
    EXPECT_EQ(id_of(sorted.error()), 1000);
    EXPECT_EQ(message_of(sorted.error()), "Error #1000: The system is out of memory.");
  });
}

// A hole reads what the prototype chain holds at its index (an element of
// Array.prototype, an index key of Object.prototype); over the engine's own
// chain that is asked by index, so a join makes no name for each hole.
TEST_F(ArrayNativesTest, JoinReadsHolesThroughThePrototypeChainWithoutANameEach) {
  run([this](Context& cx, TestRoot&) {
    const ArrayObject long_array = sparse_array(cx, 100'000);
    const std::size_t before = arena_.metrics().live_objects;
    const auto joined = globals::array::join(cx, Value(Object(long_array)), std::array{Value(str(cx, ""))});
    ASSERT_TRUE(joined) << message_of(joined.error());
    EXPECT_EQ(text(joined->as_string()), "1");
    EXPECT_LT(arena_.metrics().live_objects - before, 100u);

    const Value array_proto(*cx.avm2.classes().array->class_prototype());
    const Value object_proto(*cx.avm2.classes().object->class_prototype());
    ASSERT_TRUE(array_proto.set_property(cx.public_name(str(cx, "5")), Value(str(cx, "a")), cx));
    ASSERT_TRUE(object_proto.set_property(cx.public_name(str(cx, "7")), Value(str(cx, "o")), cx));
    const auto read = globals::array::join(cx, Value(Object(sparse_array(cx, 10))), {});
    ASSERT_TRUE(read) << message_of(read.error());
    EXPECT_EQ(text(read->as_string()), ",,,,,a,,o,,1");
  });
}

// A hole of the argument array is passed as undefined, not dropped.
TEST_F(ArrayNativesTest, ApplyOfAnArrayWithAHolePassesEveryIndex) {
  run([](Context& cx, TestRoot&) {
    static std::size_t received = 0;
    received = 0;
    const FunctionObject f = native_function(cx, "count",
                                             [](Context&, Value, std::span<const Value> args) -> Result<Value> {
                                               received = args.size();
                                               return Value(args.size() > 1 && args[1].is_undefined());
                                             });
    ArrayStorage storage;
    storage.set(0, Value(1));
    storage.set(2, Value(3));
    const Value list = Value(Object(ArrayObject::from_storage(cx, std::move(storage))));
    const Value args[] = {list, list};
    const auto result = globals::function::apply(cx, Value(Object(f)), args);
    ASSERT_TRUE(result) << message_of(result.error());
    EXPECT_EQ(received, 3u);
    EXPECT_TRUE(result->as_bool());
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
