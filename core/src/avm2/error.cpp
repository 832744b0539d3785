// The error type, the class constructors and the log text of errors.
#include "core/avm2/error.hpp"

#include <fmt/format.h>

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

// Holds a failure as one of three kinds of record: a thrown value with the call stack of that
// moment, an error object that carries its own stack, or an internal message with no script value.
// Errors raised by id go through a message template to construct_error, which runs the class's
// constructor and reports to error_hook, and are then wrapped by from_error_object. The accessors
// and both text forms depend on the kind, so a new kind must be considered in each. A moved-from
// Error has no record and must not be asked for anything.
struct ErrorRecord {
  Error::Kind kind;
  Value value;
  CallStackSnapshot stack;  // value form only
  std::string message;      // internal form only
};

Error::Error(std::unique_ptr<ErrorRecord> record) : record_(std::move(record)) {}
// Defaulted here and not in the header, because unique_ptr needs the complete ErrorRecord to
// delete it.
Error::Error(Error&&) noexcept = default;
Error& Error::operator=(Error&&) noexcept = default;
Error::~Error() = default;

// Throwing the number 5 gives an AvmValue record with the stack as it is now; throwing an error
// object keeps the stack which that object already has.
Error Error::from_value(Context& cx, Value value) {
  if (auto error_object = ErrorObject::from(value)) return from_error_object(*error_object);
  return Error(std::make_unique<ErrorRecord>(ErrorRecord{Kind::AvmValue, value, cx.avm2.call_stack(), {}}));
}

// The record's own stack stays empty, since call_stack reads the object's. The check of the kind
// is what lets call_stack unwrap the object later.
Error Error::from_error_object(Object error_object) {
  if (error_object.kind() != ObjectKind::ErrorObject) base::fatal("Error::from_error_object of a non-error object");
  return Error(std::make_unique<ErrorRecord>(ErrorRecord{Kind::AvmObject, Value(error_object), {}, {}}));
}

Error Error::internal_from_str(std::string_view message) {
  return Error(std::make_unique<ErrorRecord>(ErrorRecord{Kind::Internal, Value(), {}, std::string(message)}));
}

Error::Kind Error::kind() const { return record_->kind; }

// Callers must rule out Kind::Internal first, as asking that form for a value ends the program.
Value Error::value() const {
  if (record_->kind == Kind::Internal) base::fatal("an internal error has no script value");
  return record_->value;
}

// The reference points into the error object or into this record, so it must not outlive them. An
// internal error gives an empty stack.
const CallStackSnapshot& Error::call_stack() const {
  if (record_->kind == Kind::AvmObject) return ErrorObject::from(record_->value).value()->call_stack();
  return record_->stack;
}

const std::string& Error::internal_message() const { return record_->message; }

namespace {

constexpr std::size_t kErrorTextRoom = std::size_t{1} << 20;

std::string quoted_debug(std::string_view text) {
  std::string out = "\"";
  // Read as unsigned so that bytes from 0x80 up fail the test below for control characters and
  // pass through, which keeps UTF-8 sequences whole.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
        else out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string Error::fmt(Context& cx) const {
  if (record_->kind == Kind::Internal) return "InternalError(" + quoted_debug(record_->message) + ")";
  // An error raised because the memory budget was passed (#1000) is
  // described all the same: its text gets room of its own past the budget,
  // small enough that a script's toString cannot take much with it.
  const gc::BudgetRoom room(cx.mc, kErrorTextRoom);
  // This can run a script's toString, so describing an error may have side effects; debug is the
  // form that runs no script.
  auto text = record_->value.coerce_to_string(cx);
  // The error raised by the conversion is dropped, and the stack trace is left out with it.
  if (!text) return "<failed to display AVM error>";
  std::string out = text->display();
  out += stack_trace_lines(call_stack());
  return out;
}

// Walks the snapshot from its last entry to its first: entries a, b print b and then a. Each line
// starts with its own line break, so the result can be added straight after a message, and an
// empty stack adds nothing.
std::string stack_trace_lines(const CallStackSnapshot& stack) {
  std::string out;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    const Method& method = **it;
    if (method.translation_unit() && !method.is_associated()) base::fatal("Association should be initialized");
    out += "\n\tat ";
    const auto cls = method.bound_class();
    // The initialiser of a script and that of a ScriptGlobal class share one label in the trace.
    const bool script_init = method.is_script_initializer() ||
                             (cls && (*cls)->builtin_type() == BuiltinType::ScriptGlobal &&
                              method.is_bound_initializer());
    out += script_init ? std::string("global$init()") : method.display_name();
  }
  return out;
}

std::string Error::debug() const {
  if (record_->kind == Kind::Internal) return "InternalError(" + quoted_debug(record_->message) + ")";
  return "AvmError";
}

// The table is indexed by the role's number, so ErrorClassRole must count from zero in the order
// of OSTREL_AVM2_ERROR_CLASSES.
ErrorClassInfo error_class_info(ErrorClassRole role) {
  static constexpr ErrorClassInfo kInfo[] = {
#define OSTREL_AVM2_ERROR_INFO(role, ctor, package, name) {package, name},
      OSTREL_AVM2_ERROR_CLASSES(OSTREL_AVM2_ERROR_INFO)
#undef OSTREL_AVM2_ERROR_INFO
  };
  return kInfo[static_cast<std::size_t>(role)];
}

namespace error {

Result<Object> construct_error(Context& cx, ErrorClassRole role, std::string_view message, std::uint32_t id) {
  const gc::Gc<Class> cls = cx.avm2.classes().error_class(role)->inner_class();
  const AvmString text = AvmString::new_utf8(cx.mc, message);
  const Value args[] = {Value(text), Value(static_cast<std::int32_t>(id))};
  // The constructor's few checks of the time limit and the budget never end
  // it (the error it makes may be the one that reports them): its checks
  // count from zero, and the count goes on from where it was after.
  struct FreshChecks {
    // The destructor restores the count on both returns. With 900 checks on entry, the constructor
    // starts from 0 and the caller goes on from 900; error_hook still runs inside the guard.
    explicit FreshChecks(ScriptTimeLimit& limit) : limit(limit), saved(limit.checks) { limit.checks = 0; }
    ~FreshChecks() { limit.checks = saved; }
    ScriptTimeLimit& limit;
    std::uint32_t saved;
  } fresh(cx.avm2.time_limit);
  if (auto class_object = ClassObject::of(cls)) {
    // A class of the library: allocated and initialised as `new` does.
    const ErrorObject made(ScriptObject::instance_record<ErrorObjectData>(
        cx.mc, class_object->ptr, text, static_cast<std::int32_t>(id), cx.avm2.call_stack()));
    // The object already holds text, id and stack; the constructor gets the message and id again
    // as its arguments. A constructor that fails is fatal, on this path and the one below.
    if (!ClassObject::call_init(cx, *class_object, Value(Object(made)), args))
      base::fatal("Error constructors are infallible");
    // Called only after the constructor has finished, with a copy of the message that the hook may
    // keep.
    if (cx.avm2.error_hook) cx.avm2.error_hook(ConstructedError{role, id, std::string(message)});
    return Object(made);
  }
  auto record = cx.mc.make<ErrorObjectData>(cls, cls->prototype(), text, static_cast<std::int32_t>(id),
                                            cx.avm2.call_stack());
  const Object object = ErrorObject(record);
  if (auto init = cls->instance_init()) {
    BoundMethod bound{*init, std::nullopt, {}, std::nullopt, cls};
    if (!function::exec(cx, bound, Value(object), args)) base::fatal("Error constructors are infallible");
  } else {
    // Until the built-in library supplies the classes' initialisers, the
    // provisional classes keep message and name as dynamic properties.
    ScriptObject::set_dynamic_property(cx.mc, object, cx.intern("message"), Value(text));
    ScriptObject::set_dynamic_property(cx.mc, object, cx.intern("name"), Value(cx.intern(error_class_info(role).name)));
  }
  if (cx.avm2.error_hook) cx.avm2.error_hook(ConstructedError{role, id, std::string(message)});
  return object;
}

// Each row of the class list becomes one function taking a finished message, such as the
// type_error that make_null_or_undefined_error calls.
#define OSTREL_AVM2_ERROR_CTOR_DEF(role, ctor, package, name)                    \
  Result<Object> ctor(Context& cx, std::string_view message, std::uint32_t id) { \
    return construct_error(cx, ErrorClassRole::role, message, id);               \
  }
OSTREL_AVM2_ERROR_CLASSES(OSTREL_AVM2_ERROR_CTOR_DEF)
#undef OSTREL_AVM2_ERROR_CTOR_DEF

Error make_error_with(Context& cx, ErrorId id, ErrorClassRole role, std::span<const error_messages::ErrorArg> args) {
  const std::uint32_t number = error_number(id);
  auto tmpl = error_messages::message_template(number);
  // Every id raised through here needs an entry among the message templates.
  if (!tmpl) base::fatal("called `Option::unwrap()` on a `None` value");
  auto object = construct_error(cx, role, error_messages::format_error(number, *tmpl, args), number);
  // If construction reports an error, that error takes the place of the one asked for.
  if (!object) return std::move(object).error();
  if (id == ErrorId::OutOfMemory) ++cx.avm2.out_of_memory_errors;
  return Error::from_error_object(*object);
}

Error make_error_with(Context& cx, ErrorId id, std::span<const error_messages::ErrorArg> args) {
  return make_error_with(cx, id, error_class(id), args);
}

// With no arguments, a numbered place in the template would come out as a bare "%", so this suits
// templates without places.
Error make_error(Context& cx, ErrorId id, ErrorClassRole role) { return make_error_with(cx, id, role, {}); }

Error make_error(Context& cx, ErrorId id) { return make_error_with(cx, id, error_class(id), {}); }

}  // namespace error

}  // namespace kestrune::avm2
