#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "gc/arena.hpp"
#include "test_objects.hpp"

namespace gc::testing {
namespace {

enum class Kind { A, B };

// Holds nodes through every kind of container the tracer knows.
struct Everything {
  std::vector<Gc<Node>> vector;
  std::deque<std::optional<Gc<Node>>> deque;
  std::array<std::optional<Gc<Node>>, 2> array;
  std::map<std::string, Gc<Node>> map_values;
  std::unordered_map<Gc<Node>, int> map_keys;
  std::variant<std::monostate, Gc<Node>, int> variant;
  std::unique_ptr<std::pair<Gc<Node>, std::tuple<int, Gc<Node>>>> boxed;
  // Leaves: these must compile and cost nothing.
  std::vector<int> numbers;
  std::map<std::string, double> names;
  Kind kind = Kind::A;

  void trace(Tracer& tracer) const {
    tracer.trace(vector);
    tracer.trace(deque);
    tracer.trace(array);
    tracer.trace(map_values);
    tracer.trace(map_keys);
    tracer.trace(variant);
    tracer.trace(boxed);
    tracer.trace(numbers);
    tracer.trace(names);
    tracer.trace(kind);
  }
};

static_assert(detail::is_noop_trace<std::vector<int>>());
static_assert(detail::is_noop_trace<std::string>());
static_assert(!detail::is_noop_trace<std::vector<Gc<Node>>>());

TEST(Tracer, VisitsEveryStandardContainer) {
  int destroyed = 0;
  Arena<Everything> arena([](Mutation&) { return Everything{}; });
  arena.mutate([&](Mutation& mc, Everything& root) {
    auto node = [&] { return mc.make<Node>(&destroyed); };
    root.vector.push_back(node());
    root.deque.push_back(node());
    root.deque.push_back(std::nullopt);
    root.array[1] = node();
    root.map_values.emplace("x", node());
    root.map_keys.emplace(node(), 1);
    root.variant = node();
    root.boxed = std::make_unique<std::pair<Gc<Node>, std::tuple<int, Gc<Node>>>>(node(), std::tuple(1, node()));
    mc.make<Node>(&destroyed);  // garbage, to show the collection ran
  });
  arena.collect_all();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(arena.metrics().live_objects, 8u);
}

// A type whose trace forgets a field: the forgotten child is freed while the
// parent still points at it. Plain builds cannot see this; under ASan every
// object is its own allocation and reading the child is reported at once,
// which is why object-building tests collect between steps under ASan.
class ForgetfulParent final : public Object {
public:
  void trace(Tracer& tracer) const override { tracer.trace(kept); /* `forgotten` missed */ }
  std::optional<Gc<Node>> kept;
  std::optional<Gc<Node>> forgotten;
};

struct ForgetfulRoot {
  std::optional<Gc<ForgetfulParent>> parent;
  void trace(Tracer& tracer) const { tracer.trace(parent); }
};

[[maybe_unused]] int read_forgotten_after_collection() {
  static int destroyed = 0;
  Arena<ForgetfulRoot> arena([](Mutation&) { return ForgetfulRoot{}; });
  arena.mutate([&](Mutation& mc, ForgetfulRoot& root) {
    auto parent = mc.make<ForgetfulParent>();
    Gc<ForgetfulParent>::write(mc, parent).kept = mc.make<Node>(&destroyed, 1);
    Gc<ForgetfulParent>::write(mc, parent).forgotten = mc.make<Node>(&destroyed, 2);
    root.parent = parent;
  });
  arena.collect_all();  // mid-build: the parent is still being filled in
  return arena.mutate([](Mutation&, ForgetfulRoot& root) { return (*(*root.parent)->forgotten)->value; });
}

#if defined(OSTREL_GC_PLAIN_ALLOCATION)
TEST(TracerDeathTest, AMissedFieldIsAUseAfterFreeThatAsanReports) {
  EXPECT_DEATH(read_forgotten_after_collection(), "heap-use-after-free");
}
#else
TEST(TracerDeathTest, AMissedFieldIsAUseAfterFreeThatAsanReports) {
  GTEST_SKIP() << "needs the AddressSanitizer build";
}
#endif

}  // namespace
}  // namespace gc::testing
