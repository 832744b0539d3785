// Function and Boolean natives.
#include "core/avm2/globals/function.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals {

namespace {

// Runs functions with a chosen receiver, exposes their length and prototype, and sets up the
// Function class itself; the Boolean conversions sit at the end. call and apply both insist on a
// function receiver, gather their arguments and go through one execution helper, while the
// property natives answer undefined for any other receiver. Class initialisation has to record the
// class object before it asks for the dummy function, because making that function looks the class
// up again.
FunctionObject function_receiver(const Value& receiver) {
  auto f = FunctionObject::from(receiver);
  if (!f) base::fatal("The receiver of a Function native is a function");
  return *f;
}

// The requested this value is not passed on as it stands: receiver_for settles it together with
// the function's binding.
Result<Value> run(Context& cx, FunctionObject f, const Value& this_arg, std::span<const Value> args) {
  const BoundMethod& bound = f->bound();
  return avm2::function::exec(cx, bound, avm2::function::receiver_for(bound, this_arg), args, Object(f));
}

}  // namespace

// Counts the parameters the method declares, so function(a, b) gives 2 however many arguments a
// call passes.
Result<Value> function::get_length(Context&, Value receiver, std::span<const Value>) {
  auto f = FunctionObject::from(receiver);
  if (!f) return Value();
  return Value::from_u32(static_cast<std::uint32_t>((*f)->bound().method->params().size()));
}

Result<Value> function::get_prototype(Context&, Value receiver, std::span<const Value>) {
  auto f = FunctionObject::from(receiver);
  if (!f) return Value();
  if (auto p = (*f)->prototype_value()) return Value(*p);
  return Value();
}

Result<Value> function::set_prototype(Context& cx, Value receiver, std::span<const Value> args) {
  auto f = FunctionObject::from(receiver);
  if (!f) return Value();
  const Value value = arg(args, 0);
  // object() yields an optional, so a value that holds no object, such as null, reaches the setter
  // as an empty prototype.
  FunctionObjectData::set_prototype_value(cx.mc, f->ptr, value.object());
  return Value();
}

Result<Value> function::call(Context& cx, Value receiver, std::span<const Value> args) {
  const FunctionObject f = function_receiver(receiver);
  // call(o, 1, 2) runs with o as this and 1, 2 as arguments. The size test is needed because
  // subspan(1) on an empty span is undefined.
  return run(cx, f, arg(args, 0), args.size() > 1 ? args.subspan(1) : std::span<const Value>());
}

Result<Value> function::apply(Context& cx, Value receiver, std::span<const Value> args) {
  const FunctionObject f = function_receiver(receiver);
  const Value list = arg(args, 1);
  std::vector<Value> values;
  // A null, undefined or omitted list means a call without arguments; anything else that is not an
  // array is an error.
  if (!list.is_null_or_undefined()) {
    const auto array = ArrayObject::from(list);
    if (!array) return std::unexpected(error::make_error(cx, ErrorId::ApplyNeedsArray));
    const std::size_t length = (*array)->storage().borrow()->length();
    const Avm2Stack& stack = cx.avm2.stack;
    // Tested before the reserve, since a sparse array can report a huge length while holding few
    // elements. The arguments must fit in the stack slots still free.
    if (length > Avm2Stack::kSlots - stack.used())
      return std::unexpected(error::make_error(cx, ErrorId::StackOverflow, ErrorClassRole::Error));
    values.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
      if (auto element = tobject::get_index_property(cx, *array, i)) {
        values.push_back(*element);
        continue;
      }
      // A missing element is read through the array's prototype chain.
      const AvmString name = AvmString::new_utf8(cx.mc, std::to_string(i));
      std::optional<Value> inherited;
      if (auto proto = (*array)->prototype())
        inherited = OSTREL_TRY(Value(*proto).get_property(cx.public_name(name), cx));
      // A hole that the prototype chain does not fill becomes undefined, so later arguments keep
      // their positions: [1, , 3] passes three values.
      values.push_back(inherited.value_or(Value()));
    }
  }
  return run(cx, f, arg(args, 0), values);
}

// Has the library make the function, by calling a static method on the Function class object. Each
// failure is fatal because the return type leaves callers no error to handle.
FunctionObject function::create_dummy_function(Context& cx) {
  const ClassObject function_class = cx.avm2.classes().function;
  // A private class method: found by its local name in the class-side vtable.
  std::optional<std::uint32_t> disp;
  const AvmString wanted = cx.intern("createDummyFunction");
  function_class->vtable()->resolved_traits().for_each([&](AvmString name, const Namespace&, const Property& p) {
    if (p.kind == Property::Kind::Method && name.as_wstr() == wanted.as_wstr()) disp = p.id;
  });
  if (!disp) base::fatal("Function.createDummyFunction is infallible");
  auto made = Value(Object(function_class)).call_method(*disp, {}, cx);
  if (!made) base::fatal("Function.createDummyFunction is infallible");
  auto f = FunctionObject::from(*made);
  if (!f) base::fatal("Function.createDummyFunction gives a function");
  return *f;
}

Result<Value> function::_init_function_class(Context& cx, Value receiver, std::span<const Value>) {
  const auto class_object = ClassObject::from(receiver);
  if (!class_object) base::fatal("_initFunctionClass runs on the Function class object");
  cx.avm2.system_classes->function = *class_object;
  const FunctionObject prototype = create_dummy_function(cx);
  ClassObject::link_prototype(cx, *class_object, prototype);
  // Functions made from now on take it as their prototype.
  Class::set_prototype(cx.mc, (*class_object)->inner_class(), prototype);
  return Value();
}

Result<Value> function::construct(Context& cx, Value, std::span<const Value> args) {
  // The number of arguments decides, not their content: even a single empty string is refused.
  if (!args.empty()) return std::unexpected(error::make_error(cx, ErrorId::FunctionBodyUnsupported));
  return Value(Object(create_dummy_function(cx)));
}

Result<Value> boolean::call_handler(Context&, Value, std::span<const Value> args) {
  // No argument gives false. The emptiness test comes first because args[0] must not be read from
  // an empty span.
  return Value(!args.empty() && args[0].coerce_to_boolean());
}

Result<Value> boolean::construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

}  // namespace kestrune::avm2::globals
