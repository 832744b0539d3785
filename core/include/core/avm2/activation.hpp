#pragma once
// The state of one running bytecode call: its method and operation list, its
// window of the shared operand stack (registers first, then the operand
// stack), its part of the shared scope stack and the scopes it closes over.
// The interpreter loop (run_actions) and the operations live here; every
// operation that fails returns an Error, which the loop hands to the
// method's exception handlers.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/op.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/value.hpp"
#include "core/avm2/verify.hpp"

namespace kestrune::avm2 {

struct KnownCallee;

class Activation {
public:
  Activation(Context& cx, gc::Gc<Method> method, const ScopeChain& outer,
             std::optional<gc::Gc<ClassObjectData>> bound_superclass)
      : cx(cx), method(method), outer(outer), bound_superclass(bound_superclass), scope_base(cx.avm2.scopes.size()) {}

  // Fills the registers of `window` (the method's window, taken for its
  // verified op list `info`): the receiver, the arguments coerced to their
  // parameters' classes, defaults, and `arguments` or the rest Array.
  // (Inline, for the method calls, in entry.hpp.)
  Result<void> from_method(const Value& receiver, std::span<const Value> args, std::optional<Object> callee,
                           const VerifiedInfo& info, Value* window);
  // Runs the op list from its start until a return or an uncaught error.
  // (Inline, for the method calls, in entry.hpp.)
  Result<Value> run_actions();

  // The scope search of names: the activation's own scopes, innermost first
  // (the bottom one left out when asked); none when no scope has the name.
  // `cache`: the memo of a lookup site whose name is fixed.
  Result<std::optional<Value>> find_local_scope(const Multiname& name, bool leave_out_bottom,
                                                LookupCache* cache = nullptr);
  // FindProperty / FindPropStrict: local scopes, the saved chain and the
  // domain's definitions, then the global object's dynamic properties.
  // `memo`: the miss memo of the search site, when it has one.
  Result<Value> find_property(const Multiname& name, bool strict, LookupCache* cache = nullptr,
                              ScopeMissMemo* memo = nullptr);
  // The global object: entry 0 of the saved chain, else the bottom local scope.
  std::optional<Value> global_scope() const;
  // The saved chain followed by this activation's own scopes.
  ScopeChain current_chain() const;

  Context& cx;
  gc::Gc<Method> method;
  const ScopeChain& outer;
  std::optional<gc::Gc<ClassObjectData>> bound_superclass;
  std::size_t scope_base;
  std::optional<AvmString> default_xml_namespace;

private:
  friend struct Ops;

  std::size_t local_scope_count() const { return cx.avm2.scopes.size() - scope_base; }
  std::uint32_t depth() const { return top_ - stack_base_; }
  Value pop() { return regs_[--top_]; }
  void push(Value v) { regs_[top_++] = v; }
  Value& peek(std::uint32_t from_top = 0) { return regs_[top_ - 1 - from_top]; }
  // The arguments of a call: the top `argc` values, popped.
  std::span<const Value> pop_args(std::uint32_t argc) {
    top_ -= argc;
    return {regs_ + top_, argc};
  }

  // The loop, with the window checks of every operation or, for an op list
  // whose stack heights the verifier has proven, without them.
  template <bool kChecked>
  Result<Value> run_ops();
  // A CallMethod's call of a method known_callee found, its receiver and
  // arguments at `base` (inline in the loop, in known_call.hpp).
  static Result<Value> call_known(Context& cx, const KnownCallee& known, const Value* base, std::uint32_t argc);
  // from_method for the calls that need more than the arguments copied:
  // coercions, defaults, `arguments` or the rest Array, errors.
  Result<void> fill_registers(Value receiver, std::span<const Value> args, std::optional<Object> callee);
  // run_actions past its common case: a script whose time ran out
  // (`expired`), an op list made under another saved chain, or one whose
  // proven height the window cannot hold.
  Result<Value> run_actions_checked(bool expired);
  // The multiname of an op, its run-time parts popped (name above namespace).
  Result<const Multiname*> operand_name(const Op& op, std::optional<Multiname>& storage);
  // The lookup memo of an op whose multiname is fixed; none for the others.
  LookupCache* lookup_cache(const Op& op) const {
    return op.index < info_->lookup_caches.size() ? &info_->lookup_caches[op.index] : nullptr;
  }

  // The name a direct native call keeps for the error of a null receiver.
  const Multiname* native_call_name(const Op& op) const {
    return op.index < info_->native_call_names.size() ? &info_->native_call_names[op.index]->name : nullptr;
  }
  // The miss memo of a name search op whose multiname is fixed.
  ScopeMissMemo* scope_miss_memo(const Op& op) const {
    return op.a < info_->scope_miss_memos.size() ? &info_->scope_miss_memos[op.a] : nullptr;
  }

  // Exception dispatch at op index `at`: the handler's target, or none.
  std::optional<std::uint64_t> find_handler(const Error& error, std::uint64_t at);

  Value* regs_ = nullptr;
  std::uint32_t length_ = 0;
  std::uint32_t stack_base_ = 0;
  std::uint32_t top_ = 0;
  const VerifiedInfo* info_ = nullptr;
};

}  // namespace kestrune::avm2
