// Method entry (registers, arguments, defaults) and the scope search of names.
#include "core/avm2/activation.hpp"

#include "core/avm2/domain.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/scope_miss_memo.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/tobject.hpp"
#include "coerce_fast.hpp"
#include "entry.hpp"

namespace kestrune::avm2 {

namespace {

// Value::is_of_type, with the common case first: an object made by the class.
bool is_instance(const Value& receiver, gc::Gc<Class> cls) {
  if (receiver.is_object() && receiver.as_object()->instance_class().get() == cls.get()) return true;
  return receiver.is_of_type(cls);
}

}  // namespace

bool takes_as_given_by_class(const Method& method, const VerifiedInfo& info, const Value* args, std::size_t from,
                             std::size_t argc) {
  for (std::size_t i = from; i < argc; ++i) {
    const std::uint8_t tag = info.argument_tags[i];
    if (tag == static_cast<std::uint8_t>(args[i].tag()) || tag == VerifiedContent::kAnyArgument) continue;
    if (tag != VerifiedContent::kClassArgument || !coerces_to_itself(args[i], *method.signature()->params[i]))
      return false;
  }
  return true;
}

Result<void> Activation::fill_registers(Value receiver, std::span<const Value> args, std::optional<Object> callee) {
  const std::uint8_t flags = method->flags();
  const auto& params = method->params();
  if (args.size() > params.size() && (flags & (swf::avm2::types::NEED_ARGUMENTS | swf::avm2::types::NEED_REST)) == 0 &&
      !method->skips_arity_check())
    return std::unexpected(error_messages::make_error_1063(cx, method->display_name(),
                                                           static_cast<std::uint32_t>(params.size()),
                                                           static_cast<std::uint32_t>(args.size())));
  // A method of a class runs on an instance of it; a caller that passes
  // anything else gets the coercion's error instead of a broken method.
  if (auto cls = method->bound_class(); cls && !is_instance(receiver, *cls))
    receiver = OSTREL_TRY(receiver.coerce_to_type(cx, *cls));
  // The verifier has checked that the locals hold the receiver, the
  // parameters and the arguments register.
  regs_[0] = receiver;
  const auto& signature = method->signature();
  for (std::size_t i = 0; i < params.size(); ++i) {
    // An argument given for an untyped parameter is taken as it is.
    if (i < args.size() && (!signature || !signature->params[i] || coerces_to_itself(args[i], *signature->params[i]))) {
      regs_[i + 1] = args[i];
      continue;
    }
    regs_[i + 1] = OSTREL_TRY(function::parameter_value(cx, method, args, i, method->skips_arity_check()));
  }
  if (flags & (swf::avm2::types::NEED_ARGUMENTS | swf::avm2::types::NEED_REST)) {
    ArrayObjectData::Storage values;
    if (flags & swf::avm2::types::NEED_REST) {
      for (std::size_t i = params.size(); i < args.size(); ++i) values.push(args[i]);
    } else {
      // `arguments`: what was passed, the parameters as coerced.
      for (std::size_t i = 0; i < args.size(); ++i) values.push(i < params.size() ? regs_[i + 1] : args[i]);
    }
    const ArrayObject array = ArrayObject::from_storage(cx, std::move(values));
    if (flags & swf::avm2::types::NEED_ARGUMENTS) {
      if (!callee)
        callee = function_from_method(
            cx, BoundMethod{method, std::nullopt, outer, bound_superclass, method->bound_class()});
      const AvmString name = cx.common().str_callee();
      ScriptObject::set_dynamic_property(cx.mc, array, name, Value(*callee));
      tobject::set_local_property_is_enumerable(cx, array, name, false);
    }
    regs_[params.size() + 1] = Value(Object(array));
  }
  // The other locals start undefined. The operand slots above them keep
  // what earlier calls left: every operation writes a slot before reading it.
  const std::size_t filled = params.size() + 1 +
                             ((flags & (swf::avm2::types::NEED_ARGUMENTS | swf::avm2::types::NEED_REST)) ? 1 : 0);
  for (std::size_t i = filled; i < stack_base_; ++i) regs_[i] = Value();
  if (flags & swf::avm2::types::SET_DXNS) default_xml_namespace.reset();
  return {};
}

Result<std::optional<Value>> Activation::find_local_scope(const Multiname& name, bool leave_out_bottom,
                                                          LookupCache* cache) {
  const ScopeStack& scopes = cx.avm2.scopes;
  const std::size_t bottom = scope_base + (leave_out_bottom ? 1 : 0);
  for (std::size_t i = scopes.size(); i-- > bottom;) {
    // A scope stack thousands deep (a script defining a chain of thousands
    // of classes) makes one lookup long work: it answers the time limit.
    if (cx.avm2.time_limit.expired(cx.mc)) [[unlikely]]
      return std::unexpected(Error::internal_from_str(cx.avm2.time_limit.stop_message(cx.mc)));
    const Scope& scope = scopes.at(i);
    if (scope.value.is_null_or_undefined()) base::fatal("Should not have Undefined or Null scope");
    if (scope.value.has_trait(name, cx, cache)) return std::optional<Value>(scope.value);
    if (scope.with && scope.value.is_object() && tobject::has_own_property(cx, scope.value.as_object(), name))
      return std::optional<Value>(scope.value);
  }
  return std::optional<Value>();
}

namespace {

// The saved chain above its global entry, innermost first.
Result<std::optional<Value>> find_outer_scope(Context& cx, const ScopeChain& chain, const Multiname& name,
                                              LookupCache* cache) {
  const auto& scopes = chain.scopes();
  for (std::size_t i = scopes.size(); i-- > 1;) {
    const Scope& scope = scopes[i];
    if (scope.value.is_null_or_undefined())
      base::fatal("internal error: entered unreachable code: Should not have Undefined or Null in `vtable`");
    if (scope.with) {
      if (scope.value.is_object() && tobject::has_own_property(cx, scope.value.as_object(), name))
        return std::optional<Value>(scope.value);
    } else if (!name.is_attribute() && scope.value.has_trait(name, cx, cache)) {
      return std::optional<Value>(scope.value);
    }
  }
  return std::optional<Value>();
}

// The global object of the script that defines the name, its initializer run.
Result<std::optional<Value>> find_definition(Context& cx, const Multiname& name, LookupCache* cache) {
  if (!name.name() || !cx.domain) return std::optional<Value>();
  std::optional<gc::Gc<Script>> script;
  if (cache) {
    if (const Definition* found = (*cx.domain)->get_defining_script(name, *cache)) script = found->script;
  } else if (auto found = (*cx.domain)->get_defining_script(name)) {
    script = found->script;
  }
  if (!script) return std::optional<Value>();
  OSTREL_TRY(Script::run_initializer(cx, *script));
  return std::optional<Value>(Value((*script)->globals()));
}

}  // namespace

std::optional<Value> Activation::global_scope() const {
  if (!outer.scopes().empty()) return outer.scopes().front().value;
  if (local_scope_count() > 0) return cx.avm2.scopes.at(scope_base).value;
  return std::nullopt;
}

Result<Value> Activation::find_property(const Multiname& name, bool strict, LookupCache* cache,
                                        ScopeMissMemo* memo) {
  const bool outer_empty = outer.scopes().empty();
  // The local scopes the search looks through: the bottom one is left out
  // when nothing is closed over.
  const std::span<const Scope> entries = cx.avm2.scopes.entries();
  const std::span<const Scope> local = entries.subspan(std::min(scope_base + (outer_empty ? 1 : 0), entries.size()));
  if (!memo || !memo->holds(local, outer, cx)) {
    if (auto found = OSTREL_TRY(find_local_scope(name, outer_empty, cache))) return *found;
    if (auto found = OSTREL_TRY(find_outer_scope(cx, outer, name, cache))) return *found;
    if (memo) memo->keep(local, outer, cx);
  }
  if (auto found = OSTREL_TRY(find_definition(cx, name, cache))) return *found;
  const std::optional<Value> global = global_scope();
  if (global) {
    std::optional<Object> holder = global->is_object() ? global->object() : global->proto(cx);
    for (; holder; holder = (*holder)->prototype())
      if (ScriptObject::has_own_dynamic_property(*holder, name)) return *global;
  }
  if (strict || !global) return std::unexpected(error_messages::make_error_1065(cx, name));
  return *global;
}

ScopeChain Activation::current_chain() const {
  const std::size_t count = local_scope_count();
  if (count == 0) return outer;
  std::vector<Scope> scopes = outer.scopes();
  const auto& entries = cx.avm2.scopes.entries();
  scopes.insert(scopes.end(), entries.begin() + static_cast<std::ptrdiff_t>(scope_base), entries.end());
  return ScopeChain(std::move(scopes));
}

}  // namespace kestrune::avm2
