/*
 * Implements the script ContextMenu and its items. Their state lives in ordinary script
 * properties, not native data, so the methods read it back by name and coerce what they find. Both
 * copy methods build the duplicate through the matching script constructor: a menu is then filled
 * in, while an item passes everything as arguments. Property access may run script code, which
 * makes the order of reads and writes observable.
 */
#include "core/avm1/globals/context_menu.hpp"

#include <array>
#include <string_view>

#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::globals::context_menu {

namespace {

using geometry::read;
using geometry::write;

// The built-in switches in the order the constructor creates them.
constexpr std::array<std::string_view, 8> kBuiltIns = {"print", "forward_back", "rewind", "loop",
                                                       "play",  "quality",      "zoom",   "save"};
// hideBuiltInItems turns off all but "save", in this order.
constexpr std::array<std::string_view, 7> kHidden = {"zoom",   "quality",      "play", "loop",
                                                     "rewind", "forward_back", "print"};
// copy reads and writes them in this order.
constexpr std::array<std::string_view, 8> kCopied = {"save", "zoom",   "quality",      "play",
                                                     "loop", "rewind", "forward_back", "print"};

Result<Object> read_object(Activation& a, Object o, std::string_view name) {
  const Value v = OSTREL_TRY(read(a, o, name));
  return v.coerce_to_object(a);
}

Result<Value> hide_built_in_items(Activation& a, Object self, std::span<const Value>) {
  const Object built_ins = OSTREL_TRY(read_object(a, self, "builtInItems"));
  // Changes the existing switch object in place, so anything else holding that object sees the
  // items turned off as well.
  for (const auto name : kHidden) OSTREL_TRY(write(a, built_ins, name, Value(false)));
  return Value();
}

Result<Value> copy(Activation& a, Object self, std::span<const Value>) {
  const Object callback = OSTREL_TRY(read_object(a, self, "onSelect"));
  const Value callback_arg[] = {Value(callback)};
  // The constructor gives the new menu its own switch object and item array, so later edits to
  // either menu's containers leave the other alone.
  const Value made = OSTREL_TRY(a.prototypes().context_menu_constructor.construct(a, callback_arg));
  const Object result = OSTREL_TRY(made.coerce_to_object(a));
  const Object source = OSTREL_TRY(read_object(a, self, "builtInItems"));
  const Object target = OSTREL_TRY(read_object(a, result, "builtInItems"));
  // All switches are read and converted before the first is written, so a failing read leaves the
  // new menu's defaults as they were.
  std::array<bool, kCopied.size()> switches{};
  for (std::size_t i = 0; i < kCopied.size(); ++i)
    switches[i] = OSTREL_TRY(read(a, source, kCopied[i])).as_bool(a.swf_version());
  for (std::size_t i = 0; i < kCopied.size(); ++i) OSTREL_TRY(write(a, target, kCopied[i], Value(switches[i])));
  const Object items = OSTREL_TRY(read_object(a, self, "customItems"));
  const Object list = OSTREL_TRY(read_object(a, result, "customItems"));
  // The length is taken once, before the loop; zero or less copies nothing.
  const std::int32_t count = OSTREL_TRY(avm1::length(a, items));
  // Elements are carried over as they are, without calling copy_item, so both menus refer to the
  // same item objects.
  for (std::int32_t i = 0; i < count; ++i) OSTREL_TRY(set_element(a, list, i, get_element(a, items, i)));
  return Value(result);
}

Result<Value> copy_item(Activation& a, Object self, std::span<const Value>) {
  const AvmString caption = OSTREL_TRY(OSTREL_TRY(read(a, self, "caption")).to_string(a));
  const Object callback = OSTREL_TRY(read_object(a, self, "onSelect"));
  const bool enabled = OSTREL_TRY(read(a, self, "enabled")).as_bool(a.swf_version());
  const bool separator = OSTREL_TRY(read(a, self, "separatorBefore")).as_bool(a.swf_version());
  const bool visible = OSTREL_TRY(read(a, self, "visible")).as_bool(a.swf_version());
  // The positions must match construct_item: separator is 2, enabled 3 and visible 4, which
  // differs from the order of the reads above.
  const Value item_args[] = {Value(caption), Value(callback), Value(separator), Value(enabled), Value(visible)};
  return a.prototypes().context_menu_item_constructor.construct(a, item_args);
}

bool flag_or(Activation& a, std::span<const Value> args, std::size_t i, bool missing) {
  // The default applies only to an absent argument. An explicit undefined is converted and gives
  // false, even where the default is true.
  return i < args.size() ? args[i].as_bool(a.swf_version()) : missing;
}

}  // namespace

Result<Value> construct(Activation& a, Object self, std::span<const Value> args) {
  // Coerced before anything is written, so a failure leaves the object without menu properties.
  const Object callback = OSTREL_TRY(args::at(args, 0).coerce_to_object(a));
  OSTREL_TRY(write(a, self, "onSelect", Value(callback)));
  const Object built_ins = Object::make(a.strings(), Value(a.prototypes().object));
  // Every switch starts on; hide_built_in_items later turns off all but one.
  for (const auto name : kBuiltIns) OSTREL_TRY(write(a, built_ins, name, Value(true)));
  OSTREL_TRY(write(a, self, "builtInItems", Value(built_ins)));
  const Value items = OSTREL_TRY(a.prototypes().array_constructor.construct(a, {}));
  OSTREL_TRY(write(a, self, "customItems", items));
  return Value();
}

Result<Value> construct_item(Activation& a, Object self, std::span<const Value> args) {
  // The caption is the only argument whose conversion can fail here, and it comes before all
  // writes, so a failure leaves no half-filled item.
  const AvmString caption = OSTREL_TRY(args::at(args, 0).to_string(a));
  const bool separator = flag_or(a, args, 2, false);
  const bool enabled = flag_or(a, args, 3, true);
  const bool visible = flag_or(a, args, 4, true);
  OSTREL_TRY(write(a, self, "caption", Value(caption)));
  // With a caption alone the property is not created at all. Unlike in construct, the value is
  // stored without coercion.
  if (args.size() >= 2) OSTREL_TRY(write(a, self, "onSelect", args[1]));
  OSTREL_TRY(write(a, self, "separatorBefore", Value(separator)));
  OSTREL_TRY(write(a, self, "enabled", Value(enabled)));
  OSTREL_TRY(write(a, self, "visible", Value(visible)));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {decl::method("copy", copy, DE_DD),
                                  decl::method("hideBuiltInItems", hide_built_in_items, DE_DD)};
  return t;
}

std::span<const Declaration> item_prototype_declarations() {
  // Items have a table of their own because their copy rebuilds an item and not a menu.
  static const Declaration t[] = {decl::method("copy", copy_item, DE_DD)};
  return t;
}

}  // namespace kestrune::avm1::globals::context_menu
