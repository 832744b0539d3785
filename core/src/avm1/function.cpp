// Native function objects: calls, constructions and the class makers' links.
#include "core/avm1/function.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/avm1_function.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/super_object.hpp"

namespace kestrune::avm1 {

const FunctionData* function_data_of(Object object) {
  // Mostly a function object itself, which one borrow answers; a super
  // object is followed to the object it stands for.
  {
    const auto data = object.cell().borrow();
    if (const auto* f = data->native.get<native::Function>()) return f->function.get();
    if (!data->native.is(NativeKind::Super)) return nullptr;
  }
  // The block above has ended the first borrow before the object is followed and borrowed again.
  // The result is a plain pointer into data that the function object holds, so it does not keep
  // that data alive by itself.
  const auto data = object.followed().cell().borrow();
  const auto* f = data->native.get<native::Function>();
  return f != nullptr ? f->function.get() : nullptr;
}

std::optional<gc::Gc<FunctionData>> as_function(Object object) {
  return object.followed().cell().borrow()->native.function();
}

bool is_callable(Object object) { return as_function(object).has_value(); }

// Of the alternatives of target_, the Avm1Function handle is the one reported to the collector
// here. The native alternatives have nothing reported for them.
void Executable::trace(gc::Tracer& tracer) const {
  if (const auto* f = std::get_if<gc::Gc<Avm1Function>>(&target_)) tracer.trace(*f);
}

// Expects target_ to hold a NativeFunction or an Indexed entry; std::get throws for anything else.
// The coercion of this comes before the counter is raised, so a failure there returns with the
// nesting unchanged.
Result<Value> Executable::exec_native(Activation& activation, Value this_value, std::span<const Value> args) const {
  // Natives run in the caller's activation: no new frame, but their nesting
  // counts against the recursion limit (Avm1::native_nesting).
  const Object this_object = OSTREL_TRY(this_value.coerce_to_object(activation));
  std::uint16_t& nesting = activation.avm1().native_nesting();
  const std::uint16_t limit = activation.avm1().max_recursion_depth();
  // The test comes before the increment: with a limit of 3 and no other nesting, the third nested
  // call enters at 2 and runs, and a fourth finds 3 and is refused.
  if (nesting >= limit) [[unlikely]]
    return std::unexpected(Error::function_recursion_limit(limit));
  ++nesting;
  // The result is kept rather than unwrapped with OSTREL_TRY, because an early return on an error
  // would skip the decrement below and leave the count too high for good.
  Result<Value> result = std::holds_alternative<NativeFunction>(target_)
                             ? std::get<NativeFunction>(target_)(activation, this_object, args)
                             : std::get<Indexed>(target_).method(activation, this_object, args,
                                                                 std::get<Indexed>(target_).index);
  --nesting;
  return result;
}

// A separate native constructor, when there is one, takes precedence over call. It gets a coerced
// this and the arguments, while depth, reason, property id and callee are used on the other path
// only.
Result<Value> FunctionData::exec_constructor_or_function(Activation& activation, Value this_value, std::uint8_t depth,
                                                         std::span<const Value> args, ExecutionReason reason,
                                                         std::uint32_t property_id, avm1::Object callee) const {
  if (constructor) {
    const avm1::Object this_object = OSTREL_TRY(this_value.coerce_to_object(activation));
    return (*constructor)(activation, this_object, args);
  }
  return call.exec(activation, this_value, depth, args, reason, property_id, callee);
}

// Creates the object from the function's prototype property, links it to the function and then
// runs the function with it as this. A value that is not a function yields undefined instead of an
// error.
Result<Value> Executable::construct(Activation& activation, Object function, std::span<const Value> args) {
  auto data = as_function(function);
  if (!data) return Value();
  const Value prototype = OSTREL_TRY(function.get(activation, activation.common().str_prototype()));
  const Object object = Object::make(activation.strings(), prototype);
  object.define_constructor_link(activation, Value(function));
  Value result = OSTREL_TRY((*data)->exec_constructor_or_function(activation, Value(object), 1, args,
                                                                  ExecutionReason::ConstructorCall, 0, function));
  // A native constructor's own return value is the outcome of the construction. For other
  // functions the returned value is dropped and the new object is handed back, though an error
  // from either kind has already been passed on above.
  if ((*data)->constructor) return result;
  return Value(object);
}

namespace function_object {

namespace {
Object make_function(StringContext& sc, std::optional<Value> proto, Executable call,
                     std::optional<NativeFunction> native_constructor) {
  auto data = sc.mc.make<FunctionData>(call, native_constructor);
  return Object::make(sc, proto, NativeObject(native::Function{data}));
}
}  // namespace

// With a prototype the two objects are linked both ways: prototype.constructor leads to the
// function and function.prototype leads back. Without one, neither property is defined.
Object make(StringContext& sc, Executable call, Value function_proto, std::optional<Object> prototype) {
  const Object f = make_function(sc, function_proto, call, std::nullopt);
  if (prototype) {
    prototype->define_value(sc.mc, sc.common().str_constructor(), key_hash::kConstructor, Value(f),
                            Attribute::DONT_ENUM);
    f.define_value(sc.mc, sc.common().str_prototype(), key_hash::kPrototype, Value(*prototype),
                   Attribute::DONT_ENUM | Attribute::DONT_DELETE);
  }
  return f;
}

Object constructor(StringContext& sc, Executable call, std::optional<NativeFunction> native_constructor,
                   Value function_proto, Object prototype, Value constructor_value, bool links_first) {
  // The function is made with no proto value because own_proto defines that property itself, at a
  // place in the sequence that links_first chooses.
  const Object f = make_function(sc, std::nullopt, call, native_constructor);
  const Attribute attrs = Attribute::DONT_ENUM | Attribute::DONT_DELETE;
  const CommonStrings& common = sc.common();
  auto own_constructor = [&] {
    f.define_value(sc.mc, common.str_constructor(), key_hash::kConstructor, constructor_value, attrs);
  };
  auto own_proto = [&] { f.define_value(sc.mc, common.str_dunder_proto(), key_hash::kProto, function_proto, attrs); };
  auto back_link = [&] {
    prototype.define_value(sc.mc, common.str_constructor(), key_hash::kConstructor, Value(f), attrs);
  };
  auto prototype_link = [&] {
    f.define_value(sc.mc, common.str_prototype(), key_hash::kPrototype, Value(prototype), attrs);
  };
  // Only the sequence of definitions differs. On the function it is constructor, proto, prototype
  // when links_first is set, and prototype, constructor, proto otherwise; attributes and values
  // are the same in both.
  if (links_first) {
    own_constructor();
    own_proto();
    back_link();
    prototype_link();
  } else {
    prototype_link();
    own_constructor();
    own_proto();
    back_link();
  }
  return f;
}

}  // namespace function_object

namespace super_object {

Object make(StringContext& sc, Object this_object, std::uint8_t depth) {
  return Object::make(sc, std::nullopt, NativeObject(native::Super{this_object, depth}));
}

// Finds the parent constructor by walking depth proto steps up from this_object. With depth 2 it
// takes two steps, looks up the constructor link there and runs it with depth 3, so that a further
// super call can start one level higher. A chain that ends early, or a link that is not callable,
// gives undefined.
Result<Value> call(Activation& activation, Object super, std::span<const Value> args) {
  // Copies the Super record out, so the borrow ends with this statement and is not held while the
  // lookup and the constructor run. The object must carry a Super native, since the pointer is
  // dereferenced unchecked.
  const native::Super s = *super.cell().borrow()->native.get<native::Super>();
  Value current(s.this_object);
  for (int i = 0; i < s.depth; ++i) {
    current = current.as_object_unchecked().proto(activation);
    if (!current.is_object()) return Value();
  }
  auto found = OSTREL_TRY(
      current.as_object_unchecked().lookup(activation, activation.common().str_dunder_constructor(), false));
  if (!found || !found->is_object()) return Value();
  const Object constructor = found->as_object_unchecked();
  auto data = as_function(constructor);
  if (!data) return Value();
  // The object passed as this is still the original one, not the prototype the walk reached, so
  // parent constructors initialise the same instance.
  return (*data)->exec_constructor_or_function(activation, Value(s.this_object), static_cast<std::uint8_t>(s.depth + 1),
                                               args, ExecutionReason::ConstructorCall, 0, constructor);
}

}  // namespace super_object

}  // namespace kestrune::avm1
