// The registration of the system classes while the built-in library loads.
#include <array>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2::globals {

namespace {

// Fills the tables of system class definitions and class objects by looking names up in the
// start-up domain, and treats a name that is not found as fatal. The top-level pass has two
// halves: the first stores definitions, tags the primitive ones and ties the typed Vector
// definitions to the generic one, and the second does the matching work for class objects. The
// second half reads the vector parameters back from the definitions, so the first has to run
// before it. The player pass later fills its own rows of both tables.
Namespace package_namespace(Context& cx, std::string_view uri) {
  return Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern(uri), kMaxApiVersion);
}

gc::Gc<Domain> startup_domain(Context& cx) {
  if (!cx.domain) base::fatal("Start-up runs in the built-in domain");
  return *cx.domain;
}

// The top-level package has an empty uri and gives the bare name; otherwise the parts are joined,
// as in "flash.utils::ByteArray".
std::string qualified_text(std::string_view uri, std::string_view local) {
  return uri.empty() ? std::string(local) : fmt::format("{}::{}", uri, local);
}

// What went wrong, readable even while the library's own toString is not
// set up yet.
std::string describe(Context& cx, const Error& e) {
  // The thrown value is read only once the error is known not to be internal. A thrown value that
  // is no ErrorObject falls through to the general formatting too.
  if (!e.is_internal())
    if (auto object = ErrorObject::from(e.value()))
      return fmt::format("Error #{}: {}{}", object.value()->id(), object.value()->message().display(),
                         stack_trace_lines(e.call_stack()));
  return e.fmt(cx);
}

// The class object defined under a name; runs the defining script's
// initialiser when it has not run yet.
ClassObject lookup_class(Context& cx, Namespace ns, std::string_view uri, std::string_view local) {
  const QName name(ns, cx.intern(local));
  auto value = Domain::get_defined_value(cx, startup_domain(cx), name.to_multiname());
  if (!value) {
    // The readable text goes to the log first; the fatal message below carries just the debug form
    // of the error.
    base::log::error("kestrune_core::avm2::globals", "{}", describe(cx, value.error()));
    base::fatal(fmt::format("Failed to lookup {}: {}", qualified_text(uri, local), value.error().debug()));
  }
  // A name can be defined as something other than a class, so finding a value is not enough.
  auto class_object = ClassObject::from(*value);
  if (!class_object) base::fatal("called `Option::unwrap()` on a `None` value");
  return *class_object;
}

gc::Gc<Class> lookup_class_def(Context& cx, Namespace ns, std::string_view local) {
  const Multiname name = QName(ns, cx.intern(local)).to_multiname();
  auto cls = startup_domain(cx)->get_class(cx, name);
  if (!cls) base::fatal(fmt::format("Failed to lookup {}", name.debug()));
  return *cls;
}

// The typed Vector classes: local name, the name start-up gives the
// definition, and its type parameter (none: `*`).
struct TypedVector {
  std::string_view local;
  std::string_view name;
  // Pointers to members let a constant row say which field of the definitions supplies the
  // parameter and which one receives the vector class.
  gc::Gc<Class> SystemClassDefs::*param;
  gc::Gc<Class> SystemClassDefs::*entry;
};
constexpr std::array<TypedVector, 4> kTypedVectors = {{
    {"Vector$double", "Vector.<Number>", &SystemClassDefs::number, &SystemClassDefs::number_vector},
    {"Vector$int", "Vector.<int>", &SystemClassDefs::int_, &SystemClassDefs::int_vector},
    {"Vector$uint", "Vector.<uint>", &SystemClassDefs::uint, &SystemClassDefs::uint_vector},
    {"Vector$object", "Vector.<*>", nullptr, &SystemClassDefs::object_vector},
}};

std::optional<gc::Gc<Class>> vector_param(const SystemClassDefs& defs, const TypedVector& row) {
  // The empty result stands for `*`. Definitions and class objects are both registered under what
  // this returns, so the two registrations use the same keys.
  if (!row.param) return std::nullopt;
  return defs.*row.param;
}

template <class Table, class Lookup>
void fill_rows(Table& table, RegistrationStep step, Lookup&& lookup) {
  // Row i describes slot i, so the order of rows() and of at() must agree. Rows of another step
  // keep their contents, which lets the two steps fill one table at different times.
  const auto rows = Table::rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].step == step) table.at(i) = lookup(rows[i]);
}

}  // namespace

void register_toplevel_class_defs(Context& cx) {
  SystemClassDefs& defs = *cx.avm2.system_class_defs;
  fill_rows(defs, RegistrationStep::Toplevel, [&](const SystemClassRow& row) {
    return lookup_class_def(cx, package_namespace(cx, row.package), row.name);
  });
  // The list copies the pointers out of defs, so it has to be built after fill_rows has stored
  // them.
  const std::pair<gc::Gc<Class>, BuiltinType> tags[] = {
      {defs.int_, BuiltinType::Int},        {defs.uint, BuiltinType::Uint},     {defs.number, BuiltinType::Number},
      {defs.boolean, BuiltinType::Boolean}, {defs.object, BuiltinType::Object}, {defs.string, BuiltinType::String},
      {defs.void_, BuiltinType::Void}};
  for (const auto& [cls, type] : tags) Class::set_builtin_type(cx.mc, cls, type);

  // Only a generic class takes type arguments; nothing else of its flags stays.
  Class::set_attributes(cx.mc, defs.generic_vector, CLASS_FINAL | CLASS_GENERIC);
  const Namespace vector_ns = cx.avm2.namespaces.vector_internal();
  for (const TypedVector& row : kTypedVectors) {
    auto cls = startup_domain(cx)->get_class(cx, QName(vector_ns, cx.intern(row.local)).to_multiname());
    if (!cls) base::fatal("Vector class should be defined");
    // This changes the name the definition itself carries, for example from "Vector$int" to
    // "Vector.<int>". register_toplevel_classes still looks the class up by row.local afterwards.
    Class::set_name(cx.mc, *cls, QName(vector_ns, AvmString::new_utf8(cx.mc, row.name)));
    const auto param = vector_param(defs, row);
    Class::set_param(cx.mc, *cls, param);
    Class::register_application(cx.mc, defs.generic_vector, param, *cls);
    defs.*row.entry = *cls;
  }
}

void register_toplevel_classes(Context& cx) {
  SystemClasses& classes = *cx.avm2.system_classes;
  fill_rows(classes, RegistrationStep::Toplevel, [&](const SystemClassRow& row) {
    return lookup_class(cx, package_namespace(cx, row.package), row.package, row.name);
  });
  const Namespace vector_ns = cx.avm2.namespaces.vector_internal();
  for (const TypedVector& row : kTypedVectors) {
    auto value = Domain::get_defined_value(cx, startup_domain(cx),
                                           QName(vector_ns, cx.intern(row.local)).to_multiname());
    if (!value) base::fatal("Vector class should be defined");
    auto class_object = ClassObject::from(*value);
    if (!class_object) base::fatal("called `Option::unwrap()` on a `None` value");
    // The parameter comes from the definitions table, so register_toplevel_class_defs must have
    // filled it by now.
    ClassObject::add_application(cx.mc, classes.generic_vector, vector_param(cx.avm2.class_defs(), row), *class_object);
    if (row.local == "Vector$object") classes.object_vector = *class_object;
  }
}

void load_player_globals(Context& cx) {
  // A lookup can run a script initialiser, so library code may execute while later rows of this
  // table are still unfilled.
  fill_rows(*cx.avm2.system_classes, RegistrationStep::Player, [&](const SystemClassRow& row) {
    return lookup_class(cx, package_namespace(cx, row.package), row.package, row.name);
  });
  fill_rows(*cx.avm2.system_class_defs, RegistrationStep::Player, [&](const SystemClassRow& row) {
    return lookup_class_def(cx, package_namespace(cx, row.package), row.name);
  });
}

}  // namespace kestrune::avm2::globals
