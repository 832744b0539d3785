#pragma once
// The standard run-time error messages and the constructors that raise them.
// Raising is the rare path: every constructor is out of line and cold, so the
// hot operation that may fail carries one call.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "common/avm_string.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/error_roles.hpp"
#include "core/avm2/error_table.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class Multiname;
class Class;
class Method;
struct Context;

namespace error_messages {

// The template of an id (1000-3807), or none for ids without a message.
std::optional<std::string_view> message_template(std::uint32_t id);
// Whether the table's text for an id is its standard message (false for the
// ids whose standard text is not known here; they read "Error #N").
bool has_standard_text(std::uint32_t id);

// A displayable argument: integers, doubles, engine strings, texts.
using ErrorArg = std::variant<std::int64_t, double, AvmString, std::string_view, std::string>;
// "Error #<id>: " and the template with %1..%9 filled.
std::string format_error(std::uint32_t id, std::string_view tmpl, std::span<const ErrorArg> args);

enum class ReferenceErrorKind : std::uint8_t {
  AssignToMethod,                // 1037
  CreateProperty,                // 1056
  PropertyNotFound,              // 1069
  WriteReadOnly,                 // 1074
  ReadWriteOnly,                 // 1077
  PropertyNotFoundNamespaceSet,  // 1081
  DeleteProperty,                // 1120
};
[[gnu::cold]] Error make_reference_error(Context& cx, ReferenceErrorKind kind, const Multiname& name,
                                         gc::Gc<Class> cls);

// TypeError 1009 (null) or 1010 (undefined), with " (accessing field: x)"
// when the name is known.
[[gnu::cold]] Error make_null_or_undefined_error(Context& cx, const Value& receiver, const Multiname* name);
[[gnu::cold]] Error make_error_1010(Context& cx, const Multiname* name);

[[gnu::cold]] Error make_error_1001(Context& cx, std::string_view method_name);
[[gnu::cold]] Error make_error_1003(Context& cx, std::int32_t radix);
[[gnu::cold]] Error make_error_1005(Context& cx, double index);
[[gnu::cold]] Error make_error_1006(Context& cx);
[[gnu::cold]] Error make_error_1014(Context& cx, ErrorClassRole role, AvmString class_name);
[[gnu::cold]] Error make_error_1032(Context& cx, std::uint32_t index, std::uint32_t pool_count);
[[gnu::cold]] Error make_error_1033(Context& cx);
[[gnu::cold]] Error make_error_1034(Context& cx, const Value& value, gc::Gc<Class> target);
[[gnu::cold]] Error make_error_1050(Context& cx, const Value& value);
[[gnu::cold]] Error make_error_1063(Context& cx, std::string_view method_name, std::uint32_t expected,
                                    std::uint32_t got);
[[gnu::cold]] Error make_error_1064(Context& cx, std::string_view method_name);
[[gnu::cold]] Error make_error_1065(Context& cx, const Multiname& name);
[[gnu::cold]] Error make_error_1070(Context& cx, const Multiname& name, gc::Gc<Class> cls);
[[gnu::cold]] Error make_error_1115(Context& cx, std::string_view name);
[[gnu::cold]] Error make_error_1125(Context& cx, double index, std::uint32_t length);
[[gnu::cold]] Error make_error_2012(Context& cx, std::string_view class_local_name);
// ArgumentError #2005 (a parameter of the wrong type), TypeError #2007 (a
// null parameter), ArgumentError #2008 (a value outside the accepted ones).
[[gnu::cold]] Error make_error_2005(Context& cx, std::int64_t parameter, std::string_view type);
[[gnu::cold]] Error make_error_2007(Context& cx, std::string_view parameter);
[[gnu::cold]] Error make_error_2008(Context& cx, std::string_view parameter);
// VerifyError #1014 "Class %1 could not be found." for a type name.
[[gnu::cold]] Error class_not_found_for_multiname(Context& cx, const Multiname& name);

// Failures of the AGAL translator, as the translator reports them.
enum class AgalFailureKind : std::uint8_t {
  EmptyProgram,
  InvalidHeader,
  ReadError,
  InvalidShaderType,
  InvalidVersion,
  InvalidOpcode,
  FragmentRegisterAsSource,
  IndirectNotAllowed,
  IndirectOnlyIntoConstants,
  ReadOutputRegister,
  SamplerRegisterAsSource,
  SamplerConfigMismatch,
  WriteAttributeRegister,
  WriteConstantRegister,
  WriteFragmentRegister,
  WriteSamplerRegister,
};
struct AgalFailure {
  AgalFailureKind kind;
  std::string_view shader_type;  // "vertex" or "fragment"
  std::uint32_t operand = 0;     // source operand position
  std::uint32_t token = 0;
  std::uint32_t opcode = 0;
};
[[gnu::cold]] Error make_agal_validation_error(Context& cx, const AgalFailure& failure);

}  // namespace error_messages

namespace error {

// Builds an error object of the class of a role, with the formatted message.
using ClassConstructor = Result<Object> (*)(Context& cx, std::string_view message, std::uint32_t id);

#define OSTREL_AVM2_ERROR_CTOR_DECL(role, ctor, package, name) \
  [[gnu::cold]] Result<Object> ctor(Context& cx, std::string_view message, std::uint32_t id);
OSTREL_AVM2_ERROR_CLASSES(OSTREL_AVM2_ERROR_CTOR_DECL)
#undef OSTREL_AVM2_ERROR_CTOR_DECL

// The error object of a role's class: runs the class's instance initialiser
// with (message, id), copies the call stack, reports to the test hook.
Result<Object> construct_error(Context& cx, ErrorClassRole role, std::string_view message, std::uint32_t id);
// For ids whose message has no placeholder, raised with the class of the
// id's row.
[[gnu::cold]] Error make_error(Context& cx, ErrorId id);
// Formats the id's text with arguments and builds the error of its class.
[[gnu::cold]] Error make_error_with(Context& cx, ErrorId id, std::span<const error_messages::ErrorArg> args);
// The same for the ids whose class depends on the raiser, which names it.
[[gnu::cold]] Error make_error(Context& cx, ErrorId id, ErrorClassRole role);
[[gnu::cold]] Error make_error_with(Context& cx, ErrorId id, ErrorClassRole role,
                                    std::span<const error_messages::ErrorArg> args);

}  // namespace error

}  // namespace kestrune::avm2
