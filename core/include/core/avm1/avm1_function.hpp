#pragma once
// Avm1Function: a function of the movie's bytecode, made when DefineFunction
// or DefineFunction2 runs. It keeps what the defining code had in force (its
// scope chain, constant pool, version and clip) so later calls run the body
// as the definition saw it.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/avm1/code_cache.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/scope.hpp"
#include "swf/avm1/types.hpp"

namespace kestrune::avm1 {

struct FunctionParameter {
  std::uint8_t register_number = 0;  // 0: the parameter is a local variable
  AvmString name;
  void trace(gc::Tracer& tracer) const { tracer.trace(name); }
};

class Avm1Function final : public gc::Object {
public:
  using Flags = swf::avm1::types::FunctionFlags;

  Avm1Function(std::uint8_t swf_version, SwfSlice body, std::optional<AvmString> name, std::uint8_t register_count,
               std::uint16_t flags, std::vector<FunctionParameter> params, gc::Gc<Scope> scope,
               ConstantPool constant_pool, std::optional<MovieClipReference> base_clip)
      : swf_version(swf_version),
        body(std::move(body)),
        name(name),
        register_count(register_count),
        flags(flags),
        params(std::move(params)),
        scope(scope),
        constant_pool(constant_pool),
        base_clip(base_clip),
        registers_only(takes_registers_only(this->flags, this->register_count, this->params)),
        params_from_register_1(registers_only && !has(Flags::PRELOAD_THIS) && numbered_from_1(this->params)),
        register_params(params_from_register_1 ? static_cast<std::uint8_t>(this->params.size()) : 0) {}

  // From a DefineFunction2 action (DefineFunction comes in that form, with no
  // registers and no flags): the names decoded for the defining version.
  static gc::Gc<Avm1Function> from_action(Activation& activation, const swf::avm1::types::DefineFunction2& action,
                                          SwfSlice body, std::optional<MovieClipReference> base_clip);

  void trace(gc::Tracer& tracer) const override {
    tracer.trace(name);
    tracer.trace(params);
    tracer.trace(scope);
    tracer.trace(constant_pool);
    tracer.trace(base_clip);
  }

  bool has(Flags flag) const { return (flags & flag) != 0; }

  std::uint8_t swf_version;
  SwfSlice body;
  std::optional<AvmString> name;
  std::uint8_t register_count;
  std::uint16_t flags;
  std::vector<FunctionParameter> params;
  gc::Gc<Scope> scope;
  ConstantPool constant_pool;
  std::optional<MovieClipReference> base_clip;
  // The body's entry in the machine's decoded-code cache.
  mutable CodeCache::Slot decoded_body;
  // Every parameter lives in a register of the frame and nothing is preloaded
  // but `this`: a call fills registers and makes no object.
  bool registers_only;
  // Of those, one whose parameters are registers 1, 2, ... in their order
  // (as compilers number them), and `this` is not preloaded: a call's
  // arguments are copied into the registers as one block.
  bool params_from_register_1;
  // For those, the number of parameters (each below register_count, so
  // fewer than 256), kept beside the flag a call tests; else 0.
  std::uint8_t register_params;

private:
  static bool numbered_from_1(const std::vector<FunctionParameter>& params) {
    for (std::size_t i = 0; i < params.size(); ++i)
      if (params[i].register_number != i + 1) return false;
    return true;
  }
  static bool takes_registers_only(std::uint16_t flags, std::uint8_t register_count,
                                   const std::vector<FunctionParameter>& params) {
    constexpr std::uint16_t kNeeded = Flags::SUPPRESS_ARGUMENTS | Flags::SUPPRESS_SUPER;
    constexpr std::uint16_t kRefused =
        Flags::PRELOAD_ARGUMENTS | Flags::PRELOAD_SUPER | Flags::PRELOAD_ROOT | Flags::PRELOAD_PARENT |
        Flags::PRELOAD_GLOBAL;
    if ((flags & kNeeded) != kNeeded || (flags & kRefused) != 0) return false;
    for (const FunctionParameter& p : params)
      if (p.register_number == 0 || p.register_number >= register_count) return false;
    return true;
  }
};

}  // namespace kestrune::avm1
