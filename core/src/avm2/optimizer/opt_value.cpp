// Abstract values: the facts one place holds and their merge.
#include "core/avm2/optimizer/opt_value.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2::optimizer {

namespace {

// Class chains come from loaded files; a corrupt one cannot loop us forever.
constexpr int kMaxChain = 4096;

const Class* super_of(const Class* c) {
  const auto s = c->super_class();
  return s ? s->get() : nullptr;
}

// Walks the chain of `a` upward from `a` itself and looks for each class in the chain of `b`, so
// the first hit is the nearest shared class. Null means no shared class was found, which leaves a
// merged value untyped.
const Class* common_superclass(const Class* a, const Class* b) {
  int i = 0;
  for (const Class* x = a; x && i < kMaxChain; x = super_of(x), ++i) {
    int j = 0;
    for (const Class* y = b; y && j < kMaxChain; y = super_of(y), ++j)
      if (x == y) return x;
  }
  return nullptr;
}

}  // namespace

KnownClasses KnownClasses::of(Context& cx) {
  const SystemClassDefs& defs = cx.avm2.class_defs();
  // An entry still holding the placeholder is no known class.
  const auto raw = [&](gc::Gc<Class> SystemClassDefs::*entry) {
    const auto cls = defs.filled(entry);
    return cls ? cls->get() : nullptr;
  };
  KnownClasses k;
  k.object = raw(&SystemClassDefs::object);
  k.int_ = raw(&SystemClassDefs::int_);
  k.uint = raw(&SystemClassDefs::uint);
  k.number = raw(&SystemClassDefs::number);
  k.boolean = raw(&SystemClassDefs::boolean);
  k.string = raw(&SystemClassDefs::string);
  k.array = raw(&SystemClassDefs::array);
  k.function = raw(&SystemClassDefs::function);
  k.namespace_ = raw(&SystemClassDefs::namespace_);
  k.void_ = raw(&SystemClassDefs::void_);
  k.xml = raw(&SystemClassDefs::xml);
  k.xml_list = raw(&SystemClassDefs::xml_list);
  return k;
}

// Relies on the order of BuiltinType: a builtin counts as a reference only when its value lies
// past Void. A null `c` stands for untyped and is no reference class.
bool is_reference_class(const Class* c) {
  if (!c) return false;
  const auto t = c->builtin_type();
  return !t || static_cast<int>(*t) > static_cast<int>(BuiltinType::Void);
}

// Being non-null is not enough, since 0 and an empty String are non-null yet false; hence the test
// for a class without a builtin type.
bool OptValue::certainly_true() const {
  if (!not_null || !cls) return false;
  const auto t = cls->builtin_type();
  return !t || *t == BuiltinType::ScriptGlobal;
}

// A null `c` accepts any value. The is_int and is_uint facts let a value pass where its class
// would not: a pushed 5 has class int but also fits uint.
bool OptValue::is_subtype_of(const Class* c, const KnownClasses& k) const {
  if (!c) return true;
  if (cls && cls->has_class_in_chain(gc::Gc<Class>::from_raw(c))) return true;
  if (cls && (cls == k.int_ || cls == k.uint) && c == k.number) return true;
  if (c == k.int_ && is_int) return true;
  if (c == k.uint && is_uint) return true;
  return is_null() && is_reference_class(c);
}

OptValue OptValue::merge(const OptValue& a, const OptValue& b, const KnownClasses& k) {
  OptValue out;
  // Equal classes come first; then a null adopts the other side's reference class, and mixed
  // numeric classes widen to Number.
  if (a.cls == b.cls) out.cls = a.cls;
  else if (b.is_null() && is_reference_class(a.cls)) out.cls = a.cls;
  else if (a.is_null() && is_reference_class(b.cls)) out.cls = b.cls;
  else if (k.is_numeric(a.cls) && k.is_numeric(b.cls)) out.cls = k.number;
  else if (a.cls && b.cls) out.cls = common_superclass(a.cls, b.cls);
  // A fact survives only when both paths hold it. Int 1 merged with uint 2 gets class Number but
  // keeps is_int and is_uint.
  out.is_int = a.is_int && b.is_int;
  out.is_uint = a.is_uint && b.is_uint;
  out.not_null = a.not_null && b.not_null;
  out.known = a.known == b.known ? a.known : KnownValue::None;
  return out;
}

}  // namespace kestrune::avm2::optimizer
