// Random programs of allocations, stores, weak handles, dynamic roots and
// collections. Under ASan, a collector that frees a reachable object (or
// touches a freed one) is reported when the walk after each collection reads
// every reachable node.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "gc/arena.hpp"

namespace {

// Turns a byte string into operations on a graph of nodes held by root slots, strong edges and
// stashed tokens. Each round mutates the graph, collects, then opens a second mutation that reads
// what must have survived. Handles in local variables last only for one mutation, so each round
// rebuilds its working list from the slots and tokens, the two holders that carry nodes over a
// collection.
class FuzzNode final : public gc::Object {
public:
  explicit FuzzNode(std::uint32_t value) : value(value) {}
  void trace(gc::Tracer& tracer) const override {
    tracer.trace(edges);
    // Tracing a weak handle marks nothing, so a node reached only through this list can be
    // collected.
    tracer.trace(weak);
  }
  std::uint32_t value;
  std::vector<gc::Gc<FuzzNode>> edges;
  std::vector<gc::GcWeak<FuzzNode>> weak;
};

struct FuzzRoot {
  // The count stays at eight, so the modulo that picks a slot never divides by zero.
  std::vector<std::optional<gc::Gc<FuzzNode>>> slots = std::vector<std::optional<gc::Gc<FuzzNode>>>(8);
  gc::DynamicRootSet roots;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(slots);
    tracer.trace(roots);
  }
};

// Reads every node reachable from the root slots.
std::uint64_t walk(const FuzzRoot& root) {
  std::vector<const FuzzNode*> stack;
  std::unordered_set<const FuzzNode*> seen;
  for (const auto& slot : root.slots) {
    if (slot) stack.push_back(slot->get());
  }
  std::uint64_t sum = 0;
  while (!stack.empty()) {
    const FuzzNode* node = stack.back();
    stack.pop_back();
    // Stores can make a node point at itself or form a cycle; without this check the walk would
    // not end.
    if (!seen.insert(node).second) continue;
    sum += node->value;
    for (auto edge : node->edges) stack.push_back(edge.get());
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gc::Arena<FuzzRoot> arena([](gc::Mutation&) { return FuzzRoot{}; });
  // Declared after the arena and so destroyed before it: leftover tokens are released while their
  // root set still exists.
  std::vector<gc::DynamicRoot<FuzzNode>> tokens;
  std::size_t pos = 0;
  auto next = [&]() -> std::uint8_t { return pos < size ? data[pos++] : 0; };
  std::uint32_t counter = 0;
  // Each round reads at least one byte, so the loop ends. Bytes 0, 0, 0, 0, 1 give one operation,
  // an allocation, then a full collection that finds the node unreachable.
  while (pos < size) {
    // One mutation: a run of operations on local handles and the root.
    arena.mutate([&](gc::Mutation& mc, FuzzRoot& root) {
      std::vector<gc::Gc<FuzzNode>> locals;
      for (const auto& slot : root.slots) {
        if (slot) locals.push_back(*slot);
      }
      for (const auto& token : tokens) locals.push_back(root.roots.fetch(mc, token));
      const int ops = 1 + next() % 32;
      for (int i = 0; i < ops && pos < size; ++i) {
        const std::uint8_t op = next();
        const std::uint8_t a = next();
        const std::uint8_t b = next();
        // Needs a non-empty list, which callers check first. With three locals, k = 7 picks index
        // 1.
        auto pick = [&](std::uint8_t k) { return locals[k % locals.size()]; };
        switch (op % 8) {
          case 0:
          case 1: locals.push_back(mc.make<FuzzNode>(++counter)); break;
          case 2:
            if (!locals.empty()) gc::Gc<FuzzNode>::write(mc, pick(a)).edges.push_back(pick(b));
            break;
          case 3:
            if (!locals.empty()) {
              auto& edges = gc::Gc<FuzzNode>::write(mc, pick(a)).edges;
              if (!edges.empty()) edges.erase(edges.begin() + b % edges.size());
            }
            break;
          case 4:
            if (!locals.empty()) root.slots[a % root.slots.size()] = pick(b);
            break;
          case 5: root.slots[a % root.slots.size()].reset(); break;
          case 6:
            if (!locals.empty()) gc::Gc<FuzzNode>::write(mc, pick(a)).weak.push_back(pick(b).downgrade(mc));
            break;
          case 7:
            // An even `a` stashes a node, an odd one drops a token.
            if (!locals.empty() && a % 2 == 0) tokens.push_back(root.roots.stash(mc, pick(b)));
            else if (!tokens.empty()) tokens.erase(tokens.begin() + b % tokens.size());
            break;
        }
      }
      // Weak handles held by live nodes upgrade only to readable objects.
      for (auto local : locals) {
        for (const auto& weak : local->weak) {
          if (auto target = weak.upgrade(mc)) counter += (*target)->value & 1;
        }
      }
    });
    if (next() % 2) arena.collect_all();
    else arena.collect_debt();
    // Tokens are fetched separately because the walk starts only from the slots.
    arena.mutate([&](gc::Mutation& mc, FuzzRoot& root) {
      counter += static_cast<std::uint32_t>(walk(root));
      for (const auto& token : tokens) counter += root.roots.fetch(mc, token)->value & 1;
    });
  }
  return 0;
}
