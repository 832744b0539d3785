#include "core/avm2/display/parent_fields.hpp"

#include <fmt/format.h>

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/uncaught.hpp"

namespace kestrune::avm2 {

namespace {

struct Field {
  Value parent;
  Multiname name;
  std::string text;  // the name as the error report gives it
};

// The parent's public property named after the child, in an activation of
// the child's movie's domain; none when either side has no AS3 object.
std::optional<Field> field_of(Context& cx, DisplayObject parent, DisplayObject child) {
  const auto parent_object = Object::from_handle(parent.get().avm2_object);
  const auto& name = child.get().base.name;
  if (!parent_object || !name) return std::nullopt;
  const AvmString key = cx.interner.intern_wstr(cx.mc, name->as_wstr());
  return Field{Value(*parent_object), cx.public_name(key), name->as_wstr().to_utf8_lossy().into_string()};
}

}  // namespace

void set_parent_field(DisplayContext& ctx, DisplayObject parent, DisplayObject child) {
  const auto child_object = Object::from_handle(child.get().avm2_object);
  if (!ctx.avm2 || !child_object) return;
  Context cx = ctx.avm2->context(movie_domain(ctx.avm2->avm2(), child.get().movie));
  const auto field = field_of(cx, parent, child);
  if (!field) return;
  if (auto set = field->parent.init_property(field->name, Value(*child_object), cx); !set)
    uncaught_error(cx, set.error(), fmt::format("Error setting AVM2 child named \"{}\"", field->text));
}

void clear_parent_field(DisplayContext& ctx, DisplayObject parent, DisplayObject child) {
  if (!ctx.avm2) return;
  Context cx = ctx.avm2->context(movie_domain(ctx.avm2->avm2(), child.get().movie));
  const auto field = field_of(cx, parent, child);
  if (!field) return;
  // A failed read leaves the field alone; only a set field is cleared.
  const auto current = field->parent.get_property(field->name, cx);
  if (!current || current->is_null_or_undefined()) return;
  if (auto set = field->parent.set_property(field->name, Value::null(), cx); !set)
    uncaught_error(cx, set.error(), fmt::format("Error setting AVM2 child named \"{}\" to null", field->text));
}

}  // namespace kestrune::avm2
