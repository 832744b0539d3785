#pragma once
// Small arena objects shared by the collector's tests.
#include <optional>
#include <vector>

#include "gc/arena.hpp"

namespace gc::testing {

// Counts its own destruction in a counter owned by the test.
class Node final : public Object {
public:
  Node(int* destroyed, int value = 0) : destroyed_(destroyed), value(value) {}
  ~Node() override { ++*destroyed_; }

  void trace(Tracer& tracer) const override {
    tracer.trace(next);
    tracer.trace(children);
  }

  int* destroyed_;
  int value;
  std::optional<Gc<Node>> next;
  std::vector<Gc<Node>> children;
};

// A root with one optional node and a dynamic root set.
struct NodeRoot {
  std::optional<Gc<Node>> node;
  DynamicRootSet roots;
  void trace(Tracer& tracer) const {
    tracer.trace(node);
    tracer.trace(roots);
  }
};

inline Arena<NodeRoot> make_node_arena() {
  return Arena<NodeRoot>([](Mutation&) { return NodeRoot{}; });
}

}  // namespace gc::testing
