// The operand-stack heights of a verified op list: a walk along every edge
// (fall-through, jumps, switch cases, handler entries) that gives each op
// the height it is reached at. The interpreter skips its per-op window
// checks for a list whose heights agree everywhere and stay in range.
#include <algorithm>
#include <vector>

#include "core/avm2/domain.hpp"
#include "core/avm2/vtable.hpp"
#include "core/avm2/verify.hpp"

namespace kestrune::avm2 {

std::optional<std::uint32_t> prove_stack_height(const VerifiedContent& info) {
  const std::vector<Op>& ops = info.ops;
  constexpr std::uint64_t kUnseen = ~std::uint64_t{0};
  std::vector<std::uint64_t> height(ops.size(), kUnseen);
  std::vector<std::uint64_t> work;
  std::uint64_t highest = 0;
  // False when the edge leaves the list or meets an op at a second height.
  const auto reach = [&](std::uint64_t at, std::uint64_t h) {
    if (at >= ops.size()) return false;
    if (height[at] == kUnseen) {
      height[at] = h;
      highest = std::max(highest, h);
      work.push_back(at);
      return true;
    }
    return height[at] == h;
  };
  if (!reach(0, 0)) return std::nullopt;
  // A handler starts with the thrown value alone on the stack; one that
  // covers nothing (zeroed by the verifier) is never entered.
  for (const ExceptionHandler& h : info.handlers)
    if (h.from < h.to && !reach(h.target, 1)) return std::nullopt;
  while (!work.empty()) {
    const std::uint64_t at = work.back();
    work.pop_back();
    const Op& op = ops[at];
    const std::uint64_t pops = op_pops(op);
    if (pops > height[at]) return std::nullopt;
    highest = std::max(highest, height[at] + op_scratch(op));
    const std::uint64_t after = height[at] - pops + op_pushes(op);
    bool ok = true;
    switch (op.code) {
      case OpCode::ReturnValue:
      case OpCode::ReturnVoid:
      case OpCode::Throw: break;
      case OpCode::Jump: ok = reach(op.index, after); break;
      case OpCode::IfTrue:
      case OpCode::IfFalse:
      case OpCode::PopJump: ok = reach(op.index, after) && (op.code == OpCode::PopJump || reach(at + 1, after)); break;
      case OpCode::LookupSwitch: {
        if (op.index >= info.tables.size()) return std::nullopt;
        const LookupTable& table = info.tables[op.index];
        ok = reach(table.default_target, after);
        for (std::size_t i = 0; ok && i < table.cases.size(); ++i) ok = reach(table.cases[i], after);
        break;
      }
      default:
        ok = reach(at + 1, after) && (!is_local_compare_branch(op.code) || reach(op.index, after));
        break;
    }
    if (!ok) return std::nullopt;
    // The height after the op counts too (a return's pushes are none).
    highest = std::max(highest, after);
  }
  if (highest > 0xFFFF'FFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(highest);
}

}  // namespace kestrune::avm2
