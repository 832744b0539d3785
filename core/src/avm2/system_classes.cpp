// The tables of built-in classes by role.
#include "core/avm2/system_classes.hpp"

#include "core/avm2/domain.hpp"

#include <array>

#include "base/fatal.hpp"

namespace kestrune::avm2 {

namespace {

#define OSTREL_ROW(field, package, name, step) SystemClassRow{#field, package, name, RegistrationStep::step},
// Rows, placeholders, at and trace expand the same list, so row i describes the field that at(i)
// returns. The order of the list is therefore the index order.
constexpr SystemClassRow kClassRows[] = {OSTREL_SYSTEM_CLASSES(OSTREL_ROW)};
constexpr SystemClassRow kDefRows[] = {OSTREL_SYSTEM_CLASS_DEFS(OSTREL_ROW)};
#undef OSTREL_ROW

// Pins the list lengths: adding or removing an entry stops the build until the number here is
// changed too.
static_assert(std::size(kClassRows) == 116);
static_assert(std::size(kDefRows) == 38);

}  // namespace

// Fills each field with the Object class so the table is complete from the start; at gives a
// reference through which an entry can be replaced. The class entry gets its own value at once.
SystemClasses SystemClasses::with_placeholders(ClassObject object, ClassObject class_class) {
#define OSTREL_PLACEHOLDER(field, package, name, step) object,
  SystemClasses table{OSTREL_SYSTEM_CLASSES(OSTREL_PLACEHOLDER)};
#undef OSTREL_PLACEHOLDER
  table.class_ = class_class;
  return table;
}

std::span<const SystemClassRow> SystemClasses::rows() { return kClassRows; }

// The list expands to a chain of comparisons while k counts up: at(2) fails against 0 and 1 and
// returns the third field. An index past the end is fatal.
ClassObject& SystemClasses::at(std::size_t i) {
  std::size_t k = 0;
#define OSTREL_AT(field, package, name, step) \
  if (i == k++) return field;
  OSTREL_SYSTEM_CLASSES(OSTREL_AT)
#undef OSTREL_AT
  base::fatal("System class index out of range");
}

ClassObject& SystemClasses::error_class(ErrorClassRole role) {
  // The error roles name their entries.
  static constexpr ClassObject SystemClasses::*kEntries[] = {
#define OSTREL_ERROR_ENTRY(role, field, package, name) &SystemClasses::field,
      OSTREL_AVM2_ERROR_CLASSES(OSTREL_ERROR_ENTRY)
#undef OSTREL_ERROR_ENTRY
  };
  // The role's number indexes the table, so the order of roles must match the list; the assertion
  // checks just the length.
  static_assert(std::size(kEntries) == kErrorClassRoleCount);
  return this->*kEntries[static_cast<std::size_t>(role)];
}

void SystemClasses::trace(gc::Tracer& tracer) const {
#define OSTREL_TRACE(field, package, name, step) tracer.trace(field.ptr);
  OSTREL_SYSTEM_CLASSES(OSTREL_TRACE)
#undef OSTREL_TRACE
}

SystemClassDefs SystemClassDefs::with_placeholders(gc::Gc<Class> object, gc::Gc<Class> class_class) {
#define OSTREL_PLACEHOLDER(field, package, name, step) object,
  SystemClassDefs table{OSTREL_SYSTEM_CLASS_DEFS(OSTREL_PLACEHOLDER)};
#undef OSTREL_PLACEHOLDER
  table.class_ = class_class;
  return table;
}

std::span<const SystemClassRow> SystemClassDefs::rows() { return kDefRows; }

gc::Gc<Class>& SystemClassDefs::at(std::size_t i) {
  std::size_t k = 0;
#define OSTREL_AT(field, package, name, step) \
  if (i == k++) return field;
  OSTREL_SYSTEM_CLASS_DEFS(OSTREL_AT)
#undef OSTREL_AT
  base::fatal("System class definition index out of range");
}

// The fields here are collector pointers themselves, so they are traced directly and not through a
// ptr member.
void SystemClassDefs::trace(gc::Tracer& tracer) const {
#define OSTREL_TRACE(field, package, name, step) tracer.trace(field);
  OSTREL_SYSTEM_CLASS_DEFS(OSTREL_TRACE)
#undef OSTREL_TRACE
}

}  // namespace kestrune::avm2
