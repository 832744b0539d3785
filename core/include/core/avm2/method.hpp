#pragma once
// A method as the runtime calls it: its display name, how it runs (a native
// function for now; bytecode bodies arrive with the interpreter), its flags
// and its declared signature, resolved to classes before the first call.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class Class;
class VerifiedInfo;
struct Context;

// A native method: receiver and arguments, result or error.
using NativeMethod = Result<Value> (*)(Context& cx, Value receiver, std::span<const Value> args);

struct ParamInfo {
  std::optional<Multiname> type;  // none: untyped
  std::optional<Value> default_value;
  bool has_default() const { return default_value.has_value(); }
  void trace(gc::Tracer& tracer) const {
    tracer.trace(type);
    tracer.trace(default_value);
  }
};

struct ResolvedSignature {
  std::vector<std::optional<gc::Gc<Class>>> params;
  std::optional<gc::Gc<Class>> return_class;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(params);
    tracer.trace(return_class);
  }
};

class Method final : public gc::Object {
public:
  enum class Role : std::uint8_t { Plain, ScriptInitializer, ClassInitializer, InstanceInitializer };

  Method(std::string display_name, NativeMethod native) : display_name_(std::move(display_name)), native_(native) {}

  void trace(gc::Tracer& tracer) const override;

  // The name in stack traces and messages: "pkg::Class/get name()",
  // "Main()", "Main$cinit()", "Function/<anonymous>()", "MethodInfo-17()".
  // A method made by the engine keeps the name it was made with.
  std::string display_name() const;
  NativeMethod native() const { return native_; }
  // A native the optimizer may call directly.
  bool is_fast_call() const { return is_fast_call_; }
  // Loaded for a function closure (newfunction).
  bool is_function() const { return is_function_; }
  // A function whose parameters are all untyped without defaults takes any
  // number of arguments.
  bool skips_arity_check() const { return skips_arity_check_; }
  // The method reads `arguments` (its callee needs a function object).
  bool needs_arguments() const { return needs_arguments_; }
  Role role() const { return role_; }
  // The method's index in the method table of its ABC file.
  std::uint32_t abc_index() const { return abc_index_; }
  // The file the method was loaded from (none: made by the engine).
  std::optional<gc::Gc<TranslationUnit>> translation_unit() const { return tu_; }
  bool is_script_initializer() const { return role_ == Role::ScriptInitializer; }
  bool is_initializer() const { return role_ == Role::ScriptInitializer || role_ == Role::ClassInitializer; }
  const std::vector<ParamInfo>& params() const { return params_; }
  const std::optional<Multiname>& return_type() const { return return_type_; }
  const std::optional<ResolvedSignature>& signature() const { return signature_; }

  // Set while the method is built, before it is shared.
  void set_needs_arguments(bool v) { needs_arguments_ = v; }
  void set_role(Role role) { role_ = role; }
  void set_abc_index(std::uint32_t index) {
    abc_index_ = index;
    find_record();
  }
  void set_translation_unit(gc::Gc<TranslationUnit> tu) {
    tu_ = tu;
    find_record();
  }
  void set_signature_types(std::vector<ParamInfo> params, std::optional<Multiname> return_type) {
    params_ = std::move(params);
    return_type_ = std::move(return_type);
  }

  // The ABC record and body of a method of a file (none for engine methods,
  // and no body for a native or a body index out of range).
  // Both are found once, when the method is given its file and index (the
  // file never changes once loaded).
  const swf::avm2::types::Method* abc_method() const { return record_; }
  const swf::avm2::types::MethodBody* body() const { return native_ ? nullptr : body_; }
  // The method's ABC flags (0 for engine methods).
  std::uint8_t flags() const { return record_ ? record_->flags : 0; }
  // The operations of a bytecode method, once verified.
  std::optional<gc::Gc<VerifiedInfo>> verified_info() const { return verified_info_; }
  // The same, for the call path: null before the first call's verification.
  const VerifiedInfo* verified_body() const { return verified_info_ ? verified_info_->get() : nullptr; }
  // Stores the op list, with the window size the method's calls take.
  static void set_verified_info(gc::Mutation& mc, gc::Gc<Method> method, gc::Gc<VerifiedInfo> info);

  // Resolves the declared types through the context's domain, once; on
  // failure (VerifyError #1014) nothing is stored and the next call retries.
  static Result<void> resolve_signature(Context& cx, gc::Gc<Method> method);

  // The class the method belongs to, set once; a second, different class
  // is VerifyError #1107. `initializer`: the method is that class's
  // initialiser (script and class initialisers).
  static Result<void> associate(Context& cx, gc::Gc<Method> method, gc::Gc<Class> cls, bool initializer);
  // Settles a function closure's method as belonging to no class; a method
  // already given a class is VerifyError #1107.
  static Result<void> associate_with_no_class(Context& cx, gc::Gc<Method> method);
  // Whether the method's class, or its having none, is settled.
  bool is_associated() const { return associated_; }
  const std::optional<gc::Gc<Class>>& bound_class() const { return bound_class_; }
  bool is_bound_initializer() const { return bound_initializer_; }

  // A method of a file: #1027 for an index past the table; a native method
  // outside the built-in library is VerifyError #1079; inside it, the native
  // of the method's number in the installed native table.
  static Result<gc::Gc<Method>> from_abc(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                         bool is_function = false);

private:
  void find_record();

  std::string display_name_;
  NativeMethod native_;
  bool needs_arguments_ = false;
  bool is_fast_call_ = false;
  bool is_function_ = false;
  bool skips_arity_check_ = false;
  Role role_ = Role::Plain;
  std::uint32_t abc_index_ = 0;
  std::vector<ParamInfo> params_;
  std::optional<Multiname> return_type_;
  std::optional<ResolvedSignature> signature_;
  std::optional<gc::Gc<TranslationUnit>> tu_;
  const swf::avm2::types::Method* record_ = nullptr;
  const swf::avm2::types::MethodBody* body_ = nullptr;
  std::optional<gc::Gc<Class>> bound_class_;
  bool associated_ = false;
  bool bound_initializer_ = false;
  std::optional<gc::Gc<VerifiedInfo>> verified_info_;
};

}  // namespace kestrune::avm2
