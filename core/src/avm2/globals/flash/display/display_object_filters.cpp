// flash.display::DisplayObject filters, blendMode and blendShader over the
// engine's filter records and blend modes.
#include "core/avm2/globals/display_object_filters.hpp"

#include "base/log.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/filters/conversions.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/shader_data_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "as3_builtins/slots.hpp"
#include "core/display_object/display_object.hpp"
#include "swf/filter.hpp"

namespace kestrune::avm2::globals::flash::display::display_object_natives {

namespace {

namespace shader_slots = as3_builtins::slots::flash::display::shader;

constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::flash::display::display_object";

// An argument left out reads as a default Value, so the natives need no count check of their own
// before they index.
Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

// The filters of a list, in index order, holes skipped. The walk visits
// present elements only, so a lone element at a huge index costs one step.
// Each element is copied out under its own borrow: conversions run script.
Result<std::vector<render::Filter>> filters_of_array(Context& cx, ArrayObject array) {
  const gc::Gc<Class> bitmap_filter = cx.avm2.classes().bitmap_filter->inner_class();
  std::vector<render::Filter> filters;
  // Moves from one present element to the next. With elements at 0 and 1000, from takes the values
  // 0, 1 and 1001, and the third search finds nothing and ends the loop.
  for (std::uint64_t from = 0;;) {
    std::optional<std::uint64_t> index;
    std::optional<Value> element;
    {
      const auto storage = array->storage().borrow();
      index = storage->next_present(from);
      // An element at or past the array's length is not taken, which leaves element empty and ends
      // the walk.
      if (index && *index < storage->length()) element = storage->get(*index);
    }
    if (!index || !element) break;
    // One element of the wrong type fails the whole list; the filters gathered so far are dropped
    // with the local vector.
    if (!element->is_of_type(bitmap_filter)) return std::unexpected(error_messages::make_error_2005(cx, 0, "Filter"));
    filters.push_back(OSTREL_TRY(avm2::filters::object_to_filter(cx, element->as_object())));
    from = *index + 1;
  }
  return filters;
}

}  // namespace

// The records are copied while the cell is borrowed, and the borrow ends with the if block, before
// any script object is made. The array is new on each read, so adding or removing elements changes
// nothing on the display object until the array is assigned back. A receiver without a display
// object gives an empty array.
Result<Value> get_filters(Context& cx, Value receiver, std::span<const Value>) {
  std::vector<render::Filter> filters;
  if (const auto object = StageObject::display_object_of(receiver)) {
    const FilterCell::Read cell(object->get().base.filter_cell);
    filters = cell->filters;
  }
  std::vector<Value> objects;
  objects.reserve(filters.size());
  for (const render::Filter& filter : filters)
    objects.push_back(OSTREL_TRY(avm2::filters::filter_to_object(cx, filter)));
  return Value(ArrayObject::from_storage(cx, ArrayStorage(std::move(objects))));
}

Result<Value> set_filters(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  // Stays empty for null or undefined, which is how a script clears the filters.
  std::vector<render::Filter> filters;
  if (!given.is_null_or_undefined()) {
    const auto array = ArrayObject::from(given);
    if (!array) return std::unexpected(error_messages::make_error_2005(cx, 0, "Array"));
    // The full list is converted before the object is touched, so an error in a later element
    // leaves the old filters in place.
    filters = OSTREL_TRY(filters_of_array(cx, *array));
  }
  if (const auto object = StageObject::display_object_of(receiver))
    kestrune::display_object::set_filters(cx.mc, *object, std::move(filters));
  return Value();
}

Result<Value> get_blend_mode(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return Value();
  // The cast relies on DisplayBlendMode and swf::ExtendedBlendMode numbering their modes alike;
  // set_blend_mode casts the other way, so the two enums must be changed together.
  const auto mode = static_cast<swf::ExtendedBlendMode>(object->get().base.blend_mode);
  return Value(cx.intern(swf::extended_blend_mode_name(mode)));
}

Result<Value> set_blend_mode(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  if (given.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "blendMode"));
  const AvmString name = OSTREL_TRY(given.coerce_to_string(cx));
  const auto text = name.as_wstr().to_utf8_lossy();
  // The name is resolved before the receiver is looked up, so an unknown mode is logged and thrown
  // even when there is no display object to set it on.
  const auto mode = swf::extended_blend_mode_from_str(text.view());
  if (!mode) {
    base::log::error(kLogTarget, "Unknown blend mode {}", text.view());
    return std::unexpected(error_messages::make_error_2008(cx, "blendMode"));
  }
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return Value();
  const auto wanted = static_cast<DisplayBlendMode>(*mode);
  // Assigning the mode already in use neither writes to the object nor invalidates anything.
  if (object->get().base.blend_mode != wanted) {
    object->write(cx.mc).base.blend_mode = wanted;
    kestrune::display_object::invalidate_from_parent(cx.mc, *object);
  }
  return Value();
}

// The blend shader is the compiled kernel of the Shader's ShaderData. A
// kernel the backend could not compile leaves the handle empty: the object
// is then composited as Normal, as a failed shader blend is.
Result<Value> set_blend_shader(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  if (given.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "shader"));
  const bool is_shader = given.is_object() && given.is_of_type(cx.avm2.classes().shader->inner_class());
  // The slot is read only once the value is known to be a Shader, since the slot number has
  // meaning for that class alone. A value of another class and a Shader without usable data both
  // end in the same error, which names data.
  const auto data = is_shader ? ShaderDataObject::from(given.as_object()->get_slot(shader_slots::_data)) : std::nullopt;
  if (!data) return std::unexpected(error_messages::make_error_2007(cx, "data"));
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return Value();
  const auto compiled = data->compiled_shader();
  auto& node = object->write(cx.mc);
  // The handle shares the cell that holds the filter list, so this mutable borrow must not overlap
  // a read such as the one in get_filters; it lasts for this statement only.
  node.base.filter_cell.borrow_mut()->blend_shader = compiled ? compiled->handle : nullptr;
  if (node.base.blend_mode != DisplayBlendMode::Shader) {
    node.base.blend_mode = DisplayBlendMode::Shader;
    kestrune::display_object::invalidate_from_parent(cx.mc, *object);
  }
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display::display_object_natives
