// Formatting of message templates and the constructors of errors by id.
#include "core/avm2/error_messages.hpp"

#include <cmath>
#include <string>

#include "core/avm2/context.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::error_messages {

namespace {

// Turns error ids and their arguments into message text and hands them to the error constructors.
// Most of the make_error functions only choose an id and put the arguments in the order of the
// template's places; raise passes them to error::make_error_with, which finds the template, calls
// format_error and builds the object. format_error writes each argument through append_arg
// according to the type it holds. make_null_or_undefined_error formats its own text, because it
// adds a suffix that no template place provides.
void append_arg(std::string& out, const ErrorArg& arg) {
  if (auto* i = std::get_if<std::int64_t>(&arg)) {
    out += std::to_string(*i);
  } else if (auto* d = std::get_if<double>(&arg)) {
    // NaN and the infinities are written here, so shortest_positional gets finite numbers only.
    // The infinities read "inf" and "-inf".
    if (std::isnan(*d)) out += "NaN";
    else if (std::isinf(*d)) out += *d > 0 ? "inf" : "-inf";
    else out += value::shortest_positional(*d);
  } else if (auto* s = std::get_if<AvmString>(&arg)) {
    s->write_display(out);
  } else if (auto* v = std::get_if<std::string_view>(&arg)) {
    out += *v;
  } else {
    // The last alternative is taken without a test, so a type added to ErrorArg needs a branch of
    // its own above; std::get would throw for it.
    out += std::get<std::string>(arg);
  }
}

using TE = ErrorClassRole;

// The span points into the caller's braced list, which lives until the caller's full expression
// ends. That is long enough, since the text is formatted before make_error_with returns.
Error raise(Context& cx, ErrorId id, std::initializer_list<ErrorArg> args) {
  return error::make_error_with(cx, id, std::span<const ErrorArg>(args.begin(), args.size()));
}
// For errors whose class is not the one error_class gives for the id.
Error raise(Context& cx, ErrorId id, ErrorClassRole role, std::initializer_list<ErrorArg> args) {
  return error::make_error_with(cx, id, role, std::span<const ErrorArg>(args.begin(), args.size()));
}

AvmString dotted(Context& cx, gc::Gc<Class> cls) { return cls->name().to_dotted_name(cx.mc); }

}  // namespace

// Places are "%1" to "%9", one digit each and counted from 1. For id 1125, template "a %1 b %2"
// and the integers 10 and 3, the result is "Error #1125: a 10 b 3". In "%12" the place is "%1",
// and the "2" follows as text.
std::string format_error(std::uint32_t id, std::string_view tmpl, std::span<const ErrorArg> args) {
  std::string out = "Error #" + std::to_string(id) + ": ";
  out.reserve(out.size() + tmpl.size() + 16);
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const char c = tmpl[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // A "%" at the very end is handled first, because reading the next character would go past the
    // template.
    if (i + 1 == tmpl.size()) {
      out += '%';
      break;
    }
    const char next = tmpl[i + 1];
    if (next >= '1' && next <= '9') {
      const std::size_t n = static_cast<std::size_t>(next - '0');
      // A place with no argument leaves only the "%", its digit dropped: "%2" with one argument
      // gives "%".
      if (n <= args.size()) append_arg(out, args[n - 1]);
      else out += '%';
      i += 2;
      continue;
    }
    // A "%" before anything else stays, and the next character is read anew.
    out += '%';
    // Moving on by one and not two lets the next "%" open a place: "%%1" gives "%" followed by the
    // first argument, while "%0" stays as it is.
    ++i;
  }
  return out;
}

Error make_reference_error(Context& cx, ReferenceErrorKind kind, const Multiname& name, gc::Gc<Class> cls) {
  // Indexed by the number of the kind, so the order here must follow ReferenceErrorKind; a kind
  // added in the middle there must be added at the same position here.
  static constexpr ErrorId kIds[] = {ErrorId::AssignToMethod,   ErrorId::CreateProperty,
                                     ErrorId::PropertyNotFound, ErrorId::WriteToReadOnly,
                                     ErrorId::ReadOfWriteOnly,  ErrorId::PropertyNotFoundInNamespaces,
                                     ErrorId::DeleteProperty};
  return raise(cx, kIds[static_cast<std::size_t>(kind)], {name.to_error_qualified_name(cx.mc), dotted(cx, cls)});
}

Error make_null_or_undefined_error(Context& cx, const Value& receiver, const Multiname* name) {
  // Anything but undefined counts as null here, so callers must pass a receiver that is one of the
  // two.
  const ErrorId error = receiver.is_undefined() ? ErrorId::UndefinedTerm : ErrorId::NullReference;
  const std::uint32_t id = error_number(error);
  // Formatted here and not through raise, so that the field can follow the template's text, as in
  // " (accessing field: x)".
  std::string message = format_error(id, *message_template(id), {});
  if (name) {
    message += " (accessing field: ";
    name->to_qualified_name(cx.mc).write_display(message);
    message += ")";
  }
  // type_error takes the text as finished, so a "%" in the field's name is not read as a place.
  auto object = error::type_error(cx, message, id);
  if (!object) return std::move(object).error();
  return Error::from_error_object(*object);
}

// A default Value is undefined, which selects UndefinedTerm.
Error make_error_1010(Context& cx, const Multiname* name) { return make_null_or_undefined_error(cx, Value(), name); }

Error make_error_1001(Context& cx, std::string_view method_name) {
  return raise(cx, ErrorId::MethodNotImplemented, {method_name});
}
Error make_error_1003(Context& cx, std::int32_t radix) {
  return raise(cx, ErrorId::InvalidRadix, {std::int64_t{radix}});
}
// The index stays a double so that the message can show the fraction that made it unusable, such
// as 1.5.
Error make_error_1005(Context& cx, double index) { return raise(cx, ErrorId::ArrayIndexNotInteger, {index}); }
Error make_error_1006(Context& cx) { return raise(cx, ErrorId::CallOfNonFunction, {std::string_view("value")}); }

Error make_error_1014(Context& cx, ErrorClassRole role, AvmString class_name) {
  return raise(cx, ErrorId::ClassNotFound, role, {class_name});
}

Error make_error_1032(Context& cx, std::uint32_t index, std::uint32_t pool_count) {
  // Widening to 64 bits keeps large unsigned indices positive: 4294967295 is printed as such and
  // not as -1.
  return raise(cx, ErrorId::CpoolIndexOutOfRange, {std::int64_t{index}, std::int64_t{pool_count}});
}

Error make_error_1033(Context& cx) { return raise(cx, ErrorId::CpoolEntryWrongType, {std::string_view()}); }

Error make_error_1034(Context& cx, const Value& value, gc::Gc<Class> target) {
  // Producing the text of the value can itself fail, and the caller then gets that error and not
  // the coercion error.
  auto shown = value.to_error_display(cx);
  if (!shown) return std::move(shown).error();
  return raise(cx, ErrorId::TypeCoercionFailed, {*shown, dotted(cx, target)});
}

// Only an object is asked for its class; the other values are named by their tag, and whatever is
// neither boolean nor numeric is reported as String.
Error make_error_1050(Context& cx, const Value& value) {
  std::string class_name;
  if (value.is_object()) class_name = value.as_object()->instance_class()->name().to_qualified_name_text();
  else if (value.is_bool()) class_name = "Boolean";
  else if (value.is_numeric()) class_name = "Number";
  else class_name = "String";
  return raise(cx, ErrorId::CannotConvertToPrimitive, {class_name});
}

Error make_error_1063(Context& cx, std::string_view method_name, std::uint32_t expected, std::uint32_t got) {
  return raise(cx, ErrorId::ArgumentCountMismatch, {method_name, std::int64_t{expected}, std::int64_t{got}});
}

Error make_error_1064(Context& cx, std::string_view method_name) {
  return raise(cx, ErrorId::MethodAsConstructor, {method_name});
}

Error make_error_1065(Context& cx, const Multiname& name) {
  // A multiname without a local name is shown as "*".
  if (name.name()) return raise(cx, ErrorId::UndefinedVariable, {*name.name()});
  return raise(cx, ErrorId::UndefinedVariable, {std::string_view("*")});
}

Error make_error_1070(Context& cx, const Multiname& name, gc::Gc<Class> cls) {
  return raise(cx, ErrorId::MethodNotFound, {name.to_error_qualified_name(cx.mc), dotted(cx, cls)});
}

Error make_error_1115(Context& cx, std::string_view name) { return raise(cx, ErrorId::NotAConstructor, {name}); }

// The index is a double and the length an integer, so a negative or fractional index appears as it
// was given.
Error make_error_1125(Context& cx, double index, std::uint32_t length) {
  return raise(cx, ErrorId::IndexOutOfRange, {index, std::int64_t{length}});
}

Error make_error_2012(Context& cx, std::string_view class_local_name) {
  return raise(cx, ErrorId::CannotInstantiate, {class_local_name});
}
Error make_error_2005(Context& cx, std::int64_t parameter, std::string_view type) {
  return raise(cx, ErrorId::ParameterWrongType, {parameter, type});
}
Error make_error_2007(Context& cx, std::string_view parameter) {
  return raise(cx, ErrorId::NullParameter, {parameter});
}
Error make_error_2008(Context& cx, std::string_view parameter) {
  return raise(cx, ErrorId::ParameterNotAccepted, {parameter});
}

// Names VerifyError itself, where make_error_1014 leaves the class to its caller.
Error class_not_found_for_multiname(Context& cx, const Multiname& name) {
  return make_error_1014(cx, TE::VerifyError, name.to_qualified_name(cx.mc));
}

Error make_agal_validation_error(Context& cx, const AgalFailure& f) {
  using K = AgalFailureKind;
  // Names the operand at fault for the cases about sources: operand 1 reads "source operand 1".
  // The cases about writes use the fixed text "destination operand".
  const std::string source = "source operand " + std::to_string(f.operand);
  const std::int64_t token = f.token;
  switch (f.kind) {
    case K::EmptyProgram: return raise(cx, ErrorId::AgalProgramTooShort, {std::string_view()});
    case K::InvalidHeader:
    case K::ReadError: return raise(cx, ErrorId::ProgramNotLittleEndian, {});
    case K::InvalidShaderType:
    // Shares its id with EmptyProgram but is raised as TE::Error, where EmptyProgram takes the
    // class that belongs to the id.
    case K::InvalidVersion: return raise(cx, ErrorId::AgalProgramTooShort, TE::Error, {std::string_view("fragment")});
    case K::InvalidOpcode: return raise(cx, ErrorId::AgalInvalidOpcode, {f.shader_type, std::int64_t{f.opcode}, token});
    // This case and WriteFragmentRegister raise the same id, so only the operand text tells a read
    // from a write.
    case K::FragmentRegisterAsSource:
      return raise(cx, ErrorId::AgalDepthOutputOutOfBounds, {f.shader_type, source, token});
    case K::IndirectNotAllowed: return raise(cx, ErrorId::AgalIndirectOutsideVertex, {f.shader_type, source, token});
    case K::IndirectOnlyIntoConstants:
      return raise(cx, ErrorId::AgalIndirectIntoNonConstant, {f.shader_type, source, token});
    case K::ReadOutputRegister: return raise(cx, ErrorId::AgalReadOutputRegister, {f.shader_type, source, token});
    case K::SamplerRegisterAsSource: return raise(cx, ErrorId::AgalSamplerAsSource, {f.shader_type, source, token});
    case K::SamplerConfigMismatch:
      return raise(cx, ErrorId::AgalSamplerMismatch, {f.shader_type, std::string_view(), token});
    case K::WriteAttributeRegister:
      return raise(cx, ErrorId::AgalWriteAttributeRegister,
                   {f.shader_type, std::string_view("destination operand"), token});
    case K::WriteConstantRegister:
      return raise(cx, ErrorId::AgalWriteConstantRegister,
                   {f.shader_type, std::string_view("destination operand"), token});
    case K::WriteFragmentRegister:
      return raise(cx, ErrorId::AgalDepthOutputOutOfBounds,
                   {f.shader_type, std::string_view("destination operand"), token});
    case K::WriteSamplerRegister:
      return raise(cx, ErrorId::AgalWriteSamplerRegister,
                   {f.shader_type, std::string_view("destination operand"), token});
  }
  // The switch has no default, which lets a compiler warn about a kind without a case; a value
  // outside the enumeration ends here.
  base::fatal("internal error: entered unreachable code");
}

}  // namespace kestrune::avm2::error_messages
