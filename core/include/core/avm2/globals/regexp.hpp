#pragma once
// The AS3 class RegExp: its object kind (one RegExp record behind a borrow
// flag), the natives, the hooks, and the borrowed search the String pattern
// methods share.
#include <optional>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/regexp/regexp.hpp"

namespace kestrune::avm2 {

class RegExpObjectData final : public ObjectBase {
public:
  RegExpObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, AvmString source)
      : ObjectBase(cls, vtable, proto), regexp_(source) {}
  void trace(gc::Tracer& tracer) const override;
  const BorrowCell<RegExp>& regexp() const { return regexp_; }

private:
  BorrowCell<RegExp> regexp_;
};

class RegExpObject : public TypedObject<ObjectKind::RegExpObject, RegExpObjectData, RegExpObject> {
public:
  using TypedObject::TypedObject;
  static Result<avm2::Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  // `new RegExp(args)` through the RegExp class of the running player.
  static Result<Value> construct(Context& cx, std::span<const Value> args);
  auto borrow_mut(gc::Mutation& mc) const { return ptr->regexp().borrow_mut(mc, ptr); }
  auto borrow() const { return ptr->regexp().borrow(); }
};

namespace regexp {

// Error #1099, raised when a search reaches the engine's backtracking, depth
// or memory limit: a hostile pattern fails loudly instead of hanging or
// reporting "no match".
[[gnu::cold]] Error search_limit_error(Context& cx);
// RegExp::exec under a mutable borrow held for the search alone, so that
// script code running between searches may use the same RegExp.
Result<std::optional<RegExpMatch>> exec(Context& cx, RegExpObject re, AvmString subject, std::uint64_t start);
// The matched text of a range of the subject.
AvmString text_of(Context& cx, AvmString subject, UnitRange range);
// A length or index as scripts see it: an int below 2^31, else a Number.
Value index_value(std::uint64_t i);

}  // namespace regexp

namespace globals::reg_exp {

inline constexpr Allocator allocate = &RegExpObject::allocator;
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_source(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_global(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_ignore_case(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_multiline(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_dotall(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_extended(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_last_index(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_last_index(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> exec(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> test(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace globals::reg_exp

}  // namespace kestrune::avm2
