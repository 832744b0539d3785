#pragma once
// The verifier: checks a bytecode method on its first call and translates
// its ABC code into the engine's operations. The result, a VerifiedInfo, is
// cached on the method; a failure is not, so it repeats on the next call.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/namespace.hpp"
#include "core/avm2/op.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/lookup_cache.hpp"
#include "core/avm2/scope_miss_memo.hpp"

namespace kestrune::avm2 {

class Domain;

struct Context;
class Class;

// One handler of the exception table; op indices, `to` exclusive.
struct ExceptionHandler {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::uint64_t target = 0;
  std::optional<gc::Gc<Class>> catch_scope_class;
  std::optional<gc::Gc<Class>> catch_type;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(catch_scope_class);
    tracer.trace(catch_type);
  }
};

struct LookupTable {
  std::uint64_t default_target = 0;
  std::vector<std::uint64_t> cases;
};

}  // namespace kestrune::avm2

template <>
inline constexpr bool gc::no_trace<kestrune::avm2::LookupTable> = true;

namespace kestrune::avm2 {

// A verified method's operations: the op list, its exception table and the
// operands kept out of line.
struct VerifiedContent {
  std::vector<Op> ops;
  std::vector<ExceptionHandler> handlers;
  // Operands kept out of line, addressed by an op's index.
  std::vector<AvmString> strings;
  std::vector<Namespace> namespaces;
  std::vector<LookupTable> tables;
  // The names that direct native calls keep for their errors.
  std::vector<gc::Gc<MultinameRecord>> native_call_names;
  // The activation class of a method with NEED_ACTIVATION.
  std::optional<gc::Gc<Class>> activation_class;
  // The highest operand-stack height the ops reach, when it is proven: every
  // path from the start and from each handler (which starts at height 1)
  // meets each op at one height, never pops below the stack base and never
  // runs past the last op. The loop then runs the method without its per-op
  // window checks. None when not proven (the checks then catch the fault).
  std::optional<std::uint32_t> proven_height;
  // The saved chain the analysis took facts from (the classes of its
  // entries and their with-flags), when it took any: the rewrites hold for
  // calls under a chain of the same classes only.
  struct OuterEntry {
    gc::Gc<Class> cls;
    bool with = false;
  };
  std::optional<std::vector<OuterEntry>> outer_classes;
  // One lookup memo per op that names a fixed multiname (its index), filled
  // as the method runs.
  mutable std::vector<LookupCache> lookup_caches;
  // One miss memo per name search op (FindProperty, FindPropStrict) whose
  // multiname is fixed, addressed by the op's `a` field.
  mutable std::vector<ScopeMissMemo> scope_miss_memos;
  // What each call takes of the operand stack: the body's locals (the
  // registers), and locals plus its maximum stack. Filled when the list is
  // stored on its method.
  std::uint32_t num_locals = 0;
  std::uint64_t window_length = 0;
  // How a call whose arguments match the parameters one to one fills their
  // registers by copying: per parameter, the tag an argument must have to be
  // taken as it is, kAnyArgument (untyped) or kClassArgument (the class is
  // asked). Filled with num_locals; `copies_arguments` is false for a method
  // whose entry needs more (`arguments`, a rest list, a new default XML
  // namespace, no signature).
  static constexpr std::uint8_t kAnyArgument = 0xFF;
  static constexpr std::uint8_t kClassArgument = 0xFE;
  bool copies_arguments = false;
  std::vector<std::uint8_t> argument_tags;
  // Filled with num_locals: the op list runs as it stands under any saved
  // chain (it took no facts from one) and its proven height fits the
  // window, so a call needs none of the entry's checks but the time limit's.
  bool runs_unchecked = false;
  // Filled with num_locals, for the call of a known method: it runs
  // unchecked, copies its arguments and is no initialiser, so that a call
  // in its own domain (`domain`, its file's) with `param_count` arguments
  // (the count of argument_tags) of the tags asked needs nothing but the
  // copies.
  bool enters_directly = false;
  std::uint32_t param_count = 0;
  std::optional<gc::Gc<Domain>> domain;
};

// The index of a multiname op without a lookup memo.
inline constexpr std::uint64_t kNoLookupCache = ~std::uint64_t{0};
// The index of a direct native call that keeps no name.
inline constexpr std::uint64_t kNoNativeCallName = ~std::uint64_t{0};
// The `a` field of a name search op without a miss memo.
inline constexpr std::uint32_t kNoScopeMissMemo = ~std::uint32_t{0};

// The proven height of an op list, or none (see `proven_height`).
std::optional<std::uint32_t> prove_stack_height(const VerifiedContent& info);

class VerifiedInfo final : public gc::Object, public VerifiedContent {
public:
  explicit VerifiedInfo(VerifiedContent content) : VerifiedContent(std::move(content)) {}
  void trace(gc::Tracer& tracer) const override;

  // The bodies verified for the other chains a method was called under, a
  // few; past them one body without chain-dependent rewrites serves all.
  std::vector<gc::Gc<VerifiedInfo>> chain_variants;
  std::optional<gc::Gc<VerifiedInfo>> chain_free;
};

// What the optimizer receives between translation and the removal of
// no-ops: the op list with handlers, the op indices that are jump or handler
// targets (replaced by the targets after its rewrites), whether the method
// writes register 0, and the scopes the method closes over in this call.
struct OptimizerInput {
  VerifiedContent& info;
  std::vector<bool>& is_target;
  bool writes_receiver;
  const ScopeChain& outer;
};

namespace optimizer {
// The type analysis (its VerifyErrors fail the method) and, with the
// machine's optimizer switch on, the rewrites it allows.
Result<void> optimize(Context& cx, gc::Gc<Method> method, OptimizerInput input);
}  // namespace optimizer

namespace verify {

// The op list of a bytecode method. The method's signature is resolved.
// `outer`: the scopes the method closes over in the call being verified.
// `rewrites`: false leaves out the optimizer's rewrites whatever the
// machine's switch says.
Result<gc::Gc<VerifiedInfo>> verify_method(Context& cx, gc::Gc<Method> method, const ScopeChain& outer,
                                           bool rewrites = true);

// The body to run for a call under `outer`: the method's verified body when
// its facts hold for the chain, else one verified for it.
Result<const VerifiedInfo*> body_for_chain(Context& cx, gc::Gc<Method> method, const ScopeChain& outer);

// A class with one slot per trait of the method body (NEED_ACTIVATION).
Result<gc::Gc<Class>> activation_class(Context& cx, gc::Gc<Method> method);
// The class of the scope object a catch block's NewCatch makes: one slot
// named like the catch variable, typed by the catch type.
Result<gc::Gc<Class>> catch_class(Context& cx, QName variable, std::optional<gc::Gc<Class>> type);

}  // namespace verify

}  // namespace kestrune::avm2
