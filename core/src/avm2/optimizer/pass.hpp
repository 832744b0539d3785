#pragma once
// The type analysis of one method: its blocks, their entry states, the
// worklist, and the transfer function of every op (type_aware_pass.cpp),
// which in rewrite mode also replaces ops by cheaper ones.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/optimizer/abstract_state.hpp"
#include "core/avm2/verify.hpp"
#include "analysis_limits.hpp"

namespace kestrune::avm2::optimizer {

enum class PassMode : std::uint8_t { Analyse, Rewrite };

class Pass {
public:
  Pass(Context& cx, gc::Gc<Method> method, OptimizerInput input);

  Result<void> run();
  bool uses_outer() const { return uses_outer_; }

private:
  struct Block {
    std::size_t begin = 0;
    std::size_t end = 0;  // exclusive
    std::optional<AbstractState> entry;
    bool queued = false;
  };

  AbstractState entry_state() const;
  Result<void> cut_blocks();
  Result<void> analyse();
  // Hands `state` to the block starting at op `target`.
  Result<void> resolve_jump_target(std::uint64_t target, const AbstractState& state);
  Result<void> handler_edges(std::size_t at, const AbstractState& state);
  // One block from its entry state.
  Result<void> type_aware_pass(std::size_t block, PassMode mode);
  // The effect of op `at` on `s`: takes and leaves the values the op table
  // counts, typed by the op's rule; in rewrite mode the op may be replaced.
  Result<void> transfer(std::size_t at, AbstractState& s, PassMode mode);

  // What an op leaves on the stack: as many of these as the op table says.
  struct Produced {
    std::array<OptValue, 2> values{};
    Produced() = default;
    Produced(OptValue v) : values{v, OptValue()} {}
    Produced(OptValue first, OptValue second) : values{first, second} {}
  };
  // The op's `count` operands on top of the stack, bottom first.
  // Both run inside transfer: inlined there, so that what a rule gives is
  // built in place rather than copied out of a returned record.
  [[gnu::always_inline]] inline Result<std::span<const OptValue>> operands(const Op& op, std::uint32_t count,
                                                                           const AbstractState& s);
  [[gnu::always_inline]] inline Result<Produced> type_rule(Op& op, std::span<const OptValue> in, AbstractState& s,
                                                           PassMode mode);

  // Helpers of the type rules (type_aware_pass.cpp).
  Result<std::optional<const Class*>> slot_class(const Class* cls, std::uint32_t slot);
  const Property* lookup_trait(const OptValue& receiver, const Op& op) const;
  Result<const Class*> method_return(const Class* cls, std::uint32_t disp);
  std::optional<NativeMethod> try_native_call(const OptValue& receiver, std::uint32_t disp,
                                              std::span<const OptValue> args);
  // A direct call of `native` that keeps the name of the op it replaces
  // (`name_record`, a MultinameRecord) for the error of a null receiver.
  Op native_call(NativeMethod native, const gc::Object* name_record);
  Result<OptValue> find_property(Op& op, AbstractState& s, PassMode mode);
  const Class* outer_class(std::size_t index);

  Context& cx_;
  gc::Gc<Method> method_;
  VerifiedContent& info_;
  std::vector<bool>& is_target_;
  bool writes_receiver_;
  const ScopeChain& outer_;
  KnownClasses known_;
  bool rewrites_;
  bool counts_steps_;
  // The facts came from the entries of the saved chain of this call.
  bool uses_outer_ = false;
  // The blocks and their entry states, on the memory budget: a method of
  // many blocks with deep stacks would otherwise take memory the budget
  // never sees.
  AnalysisMemory memory_{cx_.mc};
  std::vector<Block> blocks_;
  std::vector<std::uint32_t> block_at_;  // block index of each block-starting op
  std::vector<std::size_t> worklist_;
};

}  // namespace kestrune::avm2::optimizer
