// Natives of flash.system::ApplicationDomain.
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/system.hpp"
#include "core/avm2/qname.hpp"
#include "core/avm2/vector_object.hpp"

namespace kestrune::avm2::globals::flash::system::application_domain {

namespace {

// The smallest array, in bytes, that set_domain_memory accepts.
constexpr std::size_t kMinDomainMemory = 1024;

// Gives nothing when the value is not a domain object. The natives below then return the default
// Value and raise no error.
std::optional<gc::Gc<Domain>> domain_of(Value value) {
  const auto object = DomainObject::from(value);
  if (!object) return std::nullopt;
  return (*object)->domain();
}

// Each call makes another script object around the domain, so two such objects may stand for the
// same domain without being the same object.
Value wrap(Context& cx, gc::Gc<Domain> domain) {
  return Value(DomainObject::from_domain(cx, cx.avm2.classes().application_domain, domain));
}

// "Vector.<T>" and "__AS3__.vec::Vector.<T>" stand for T, however deeply nested.
wstr::WStr without_vectors(wstr::WStr name) {
  static constexpr std::string_view kPrefixes[] = {"__AS3__.vec::Vector.<", "Vector.<"};
  // Peels one layer per round until neither prefix fits: "Vector.<Vector.<int>>" becomes
  // "Vector.<int>" and then "int".
  for (bool unwrapped = true; unwrapped;) {
    unwrapped = false;
    for (const std::string_view prefix : kPrefixes) {
      const wstr::WStr p = wstr::WStr::from_latin1(prefix);
      // The closing bracket is required too, so an unfinished name such as "Vector.<int" is left
      // as it is.
      if (name.len() > p.len() && name.starts_with(p) && name[name.len() - 1] == '>') {
        name = name.slice(p.len(), name.len() - 1);
        unwrapped = true;
        break;
      }
    }
  }
  return name;
}

}  // namespace

// A new movie domain under the argument's domain, or under the system
// domain (the built-in library's) without one.
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const auto self = DomainObject::from(receiver);
  if (!self) return Value();
  // The fallback is evaluated even when a parent was given, so the built-in domain must exist
  // before any domain is constructed. An argument that is no domain object also ends up with this
  // fallback.
  const gc::Gc<Domain> parent = domain_of(arg(args, 0)).value_or(*cx.avm2.builtins_domain);
  DomainObjectData::set_domain(cx.mc, self->ptr, Domain::movie_domain(cx, parent));
  return Value();
}

// A new object on every read, for the calling code's domain.
Result<Value> get_current_domain(Context& cx, Value, std::span<const Value>) {
  // Code running without a domain of its own is given the stage's domain.
  return wrap(cx, cx.domain ? *cx.domain : *cx.avm2.stage_domain);
}

Result<Value> get_parent_domain(Context& cx, Value receiver, std::span<const Value>) {
  const auto domain = domain_of(receiver);
  if (!domain) return Value();
  const auto parent = (*domain)->parent();
  // The built-in library's domain is hidden from scripts, so a domain that init made without a
  // parent reports null here.
  if (!parent || *parent == *cx.avm2.builtins_domain) return Value::null();
  return wrap(cx, *parent);
}

Result<Value> get_definition(Context& cx, Value receiver, std::span<const Value> args) {
  const auto domain = domain_of(receiver);
  if (!domain) return Value();
  const Value name = arg(args, 0);
  // A null name is an error here, while has_definition simply answers false.
  if (name.is_null_or_undefined()) {
    const error_messages::ErrorArg which[] = {std::string_view("definitionName")};
    return std::unexpected(error::make_error_with(cx, ErrorId::NullParameter, which));
  }
  return Domain::get_definition_by_name(cx, *domain, OSTREL_TRY(name.coerce_to_string(cx)));
}

// Looks the name up without running any script.
Result<Value> has_definition(Context& cx, Value receiver, std::span<const Value> args) {
  const auto domain = domain_of(receiver);
  if (!domain) return Value();
  const Value name = arg(args, 0);
  if (name.is_null_or_undefined()) return Value(false);
  const AvmString text = OSTREL_TRY(name.coerce_to_string(cx));
  // Only the innermost element type is looked up, so asking for "Vector.<int>" gives the same
  // answer as asking for "int".
  const AvmString bare = AvmString::new_wstr(cx.mc, without_vectors(text.as_wstr()));
  return Value((*domain)->has_definition(QName::from_qualified_name(cx, bare)));
}

Result<Value> get_qualified_definition_names(Context& cx, Value receiver, std::span<const Value>) {
  const auto domain = domain_of(receiver);
  if (!domain) return Value();
  VectorStorage names = VectorStorage::of_type(cx.avm2.class_defs().string);
  // Lists this domain's own definitions and not those of its parents; names in private namespaces
  // are left out.
  for (const QName& name : (*domain)->own_definition_names())
    if (!name.ns().is_private()) names.push(Value(name.to_qualified_name(cx.mc)));
  return Value(Object(VectorObject::from_vector(cx, std::move(names))));
}

// Null while the default memory is in use.
Result<Value> get_domain_memory(Context&, Value receiver, std::span<const Value>) {
  const auto domain = domain_of(receiver);
  if (!domain) return Value();
  const auto memory = (*domain)->domain_memory();
  // Compared by identity with the default memory, so the script never gets hold of the default
  // array through this property.
  if (!memory || memory == (*domain)->default_domain_memory()) return Value::null();
  return Value(*memory);
}

// Null restores the default memory. Memory is addressed with signed 32-bit
// offsets: of a longer array the operations reach the first 2^31 bytes.
Result<Value> set_domain_memory(Context& cx, Value receiver, std::span<const Value> args) {
  const auto domain = domain_of(receiver);
  if (!domain) return Value();
  const auto memory = ByteArrayObject::from(arg(args, 0));
  // Any value that is not a ByteArray, and not just null, restores the default memory.
  if (!memory) {
    Domain::set_domain_memory(cx.mc, *domain, std::nullopt);
    return Value();
  }
  // A length of 1023 is refused and 1024 accepted. The test comes before the switch, so after a
  // refusal the earlier memory stays in use.
  if ((*memory)->storage().borrow()->length() < kMinDomainMemory)
    return std::unexpected(error::make_error(cx, ErrorId::EndOfFile, ErrorClassRole::Error));
  Domain::set_domain_memory(cx.mc, *domain, Object(*memory));
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::system::application_domain
