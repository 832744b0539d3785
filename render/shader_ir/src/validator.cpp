// Functions and entry points: expression types in arena order, then one walk
// over the statements that tracks which expressions have been evaluated in a
// block that encloses the current one.
#include <algorithm>
#include <set>

#include "render/shader_ir/debug_form.hpp"
#include "render/shader_ir/limits.hpp"
#include "validator_internal.hpp"
#include "base/overloaded.hpp"

namespace render::shader_ir {

// The kind is used as an index, so the macro list must keep the order of the enum values. A value
// past the last row gives "?" instead of reading outside the table.
std::string_view validation_error_name(ValidationErrorKind kind) {
  constexpr std::string_view names[] = {
#define OSTREL_SHADER_IR_VALIDATION_NAME(kind, name) name,
      OSTREL_SHADER_IR_VALIDATION_ERRORS(OSTREL_SHADER_IR_VALIDATION_NAME)
#undef OSTREL_SHADER_IR_VALIDATION_NAME
  };
  auto i = static_cast<std::size_t>(kind);
  return i < std::size(names) ? names[i] : "?";
}

// Joins the parts that are set, from the widest place to the narrowest. An empty field adds
// neither a comma nor a word, so an error with only a function reads "Shader validation failed
// (kind), in function: detail".
std::string ValidationError::message() const {
  std::string out = fmt::format("Shader validation failed ({})", validation_error_name(kind));
  if (!function.empty()) out += ", in " + function;
  if (!statement.empty()) out += ", at " + statement;
  if (!expression.empty()) out += ", expression " + expression;
  return out + ": " + detail;
}

// Flattens a type into the form that inference compares. Kind and sizes describe scalars, vectors
// and matrices in full, while the other types keep their handle so that part_of and the image
// checks can go back to the declaration. A handle outside the arena gives nullopt; callers that
// dereference the result at once rely on the handle having been checked earlier.
std::optional<ValueType> value_type_of(const TypeArena& types, TypeHandle handle) {
  const Type* t = types.get(handle);
  if (!t) return std::nullopt;
  using Shape = ValueType::Shape;
  if (const auto* s = std::get_if<Scalar>(&t->inner)) return ValueType::scalar(s->kind);
  if (const auto* v = std::get_if<Vector>(&t->inner)) return ValueType::vector(v->kind, v->size);
  if (const auto* m = std::get_if<Matrix>(&t->inner)) return ValueType::matrix(m->columns, m->rows);
  ValueType out;
  out.type = handle;
  // Sampler is what remains when no other alternative matches, so a new alternative in the inner
  // variant would be taken for a sampler until it gets its own case here.
  out.shape = std::holds_alternative<Array>(t->inner)    ? Shape::Array
              : std::holds_alternative<Struct>(t->inner) ? Shape::Struct
              : std::holds_alternative<Image>(t->inner)  ? Shape::Image
                                                         : Shape::Sampler;
  return out;
}

namespace {

using detail::error;
using detail::TypeFacts;
using Kind = ValidationErrorKind;
using Shape = ValueType::Shape;

using base::Overloaded;

// A failure that does not yet know its place. The rules return this, and the at_ methods of
// FunctionValidator add the function, statement or expression once the caller knows them.
struct Failure {
  Kind kind;
  std::string detail;
};
template <class T>
using Checked = base::Result<T, Failure>;
std::unexpected<Failure> fail(Kind kind, std::string detail) {
  return std::unexpected(Failure{kind, std::move(detail)});
}

// These three tests ask is_numeric_or_bool first, because images and structs have a kind field
// too, and there it says nothing about the value. Callers that also accept matrices test for that
// shape themselves.
bool is_float(const ValueType& t) { return t.is_numeric_or_bool() && t.kind == ScalarKind::F32; }
bool is_number(const ValueType& t) { return t.is_numeric_or_bool() && t.kind != ScalarKind::Bool; }
bool is_bool(const ValueType& t) { return t.is_numeric_or_bool() && t.kind == ScalarKind::Bool; }

// Checks one function in two passes. The first infers a type for each expression into out_.types;
// the second walks the statements and uses available_, emitted_ and scope_ to see that values are
// evaluated before they are used. Either pass stops at the first error. An object serves a single
// call of run, since the result is moved out of it, and afterwards callees_ is left for the caller
// to collect.
class FunctionValidator {
public:
  // The module, facts, info and function are held by reference and must outlive the validator. An
  // empty function_index marks an entry point, which may call any function of the module, while a
  // function with index i may only call those below i.
  FunctionValidator(const Module& module, const std::vector<TypeFacts>& facts, const ModuleInfo& info,
                    const Function& function, std::optional<std::size_t> function_index, std::string label)
      : module_(module),
        facts_(facts),
        info_(info),
        function_(function),
        index_(function_index),
        label_(std::move(label)) {}

  // The order of the steps matters. The signature comes before inference, which dereferences
  // argument types without a test. Locals come after it, because an initialiser is compared
  // through its inferred type. The statements come last, as they need both the types and the
  // availability flags.
  base::Result<FunctionInfo, ValidationError> run() {
    if (function_.expressions.size() > kMaxExpressions) {
      return std::unexpected(
          at_function(Kind::TooManyExpressions,
                      fmt::format("{} expressions, more than {}", function_.expressions.size(), kMaxExpressions)));
    }
    OSTREL_TRY(check_signature());
    // Sized up front so that the inference of e5 can read the slots of e0 to e4 by handle. Later
    // slots still hold default values, and operand refuses to look at them.
    out_.types.resize(function_.expressions.size());
    for (std::uint32_t i = 0; i < function_.expressions.size(); ++i) {
      auto type = infer(ExprHandle{i});
      if (!type) return std::unexpected(at_expression(type.error(), ExprHandle{i}));
      out_.types[i] = *type;
    }
    OSTREL_TRY(check_locals());
    available_.assign(function_.expressions.size(), 0);
    emitted_.assign(function_.expressions.size(), 0);
    // Expressions that need no emit can be used anywhere from the start. A call result is held
    // back even if needs_emit does not ask for one, because only the call statement gives it a
    // value; check_call makes it available.
    for (std::uint32_t i = 0; i < function_.expressions.size(); ++i) {
      if (!needs_emit(function_.expressions[i]) && !std::holds_alternative<CallResult>(function_.expressions[i])) {
        available_[i] = 1;
      }
    }
    OSTREL_TRY(check_block(function_.body, 0));
    return std::move(out_);
  }

private:
  // ---- errors that name the culprit
  ValidationError at_function(Kind kind, std::string detail) const {
    ValidationError e = error(kind, std::move(detail));
    e.function = label_;
    return e;
  }
  ValidationError at_expression(const Failure& failure, ExprHandle h) const {
    ValidationError e = at_function(failure.kind, failure.detail);
    e.expression = expression_text(module_.types, function_, h);
    return e;
  }
  // Reads path_, which must still end at the failing statement, so check_statement calls this
  // before it enters a nested block. The expression is optional because some failures, such as a
  // missing return value, have no single culprit.
  ValidationError at_statement(const Failure& failure, const Statement& s, std::optional<ExprHandle> h) const {
    ValidationError e = at_function(failure.kind, failure.detail);
    e.statement = fmt::format("statement {}: {}", path_text(), statement_text(s));
    if (h) e.expression = expression_text(module_.types, function_, *h);
    return e;
  }
  // Joins the steps from the function body down to the current statement with dots. The first
  // statement in the accept block of the body's third statement is "2.accept.0".
  std::string path_text() const {
    std::string out;
    for (const std::string& part : path_) out += (out.empty() ? "" : ".") + part;
    return out;
  }
  std::string text(const ValueType& t) const { return value_type_text(module_.types, t); }
  std::string text(const ExprType& t) const { return expr_type_text(module_.types, t); }

  // ---- signature and locals
  Checked<ValueType> type_of(TypeHandle h) const {
    auto t = value_type_of(module_.types, h);
    if (!t) return fail(Kind::InvalidHandle, fmt::format("no type t{}", h.index));
    return *t;
  }

  // Arguments may be constructible or opaque, but a result must be constructible. Each handle is
  // compared with the size of facts_ before it is used as an index. Once this has passed, later
  // code looks up the argument and result types without testing them again.
  base::Result<void, ValidationError> check_signature() {
    for (std::size_t i = 0; i < function_.arguments.size(); ++i) {
      const Argument& a = function_.arguments[i];
      if (a.type.index >= facts_.size()) {
        return std::unexpected(
            at_function(Kind::InvalidHandle, fmt::format("argument {} has no type t{}", i, a.type.index)));
      }
      const TypeFacts& f = facts_[a.type.index];
      if (!f.constructible && !f.opaque) {
        return std::unexpected(at_function(Kind::InvalidType, fmt::format("argument {} cannot have the type {}", i,
                                                                          type_text(module_.types, a.type))));
      }
    }
    if (function_.result) {
      const TypeHandle t = function_.result->type;
      if (t.index >= facts_.size() || !facts_[t.index].constructible) {
        return std::unexpected(
            at_function(Kind::InvalidType, fmt::format("cannot return {}", type_text(module_.types, t))));
      }
    }
    return {};
  }

  // Depth of a constant expression, or nullopt when it is not one.
  std::optional<std::size_t> constant_depth(ExprHandle h) const {
    // Operands have smaller handles, so one forward pass gives every depth.
    std::vector<std::size_t> depth(h.index + 1, 0);
    // Expressions other than literals, zero values, composes and splats keep 0 here, and so does
    // whatever is built from them. With e0 a literal, e1 a splat of e0 and e2 a matrix composed of
    // e1 twice, the depths are 1, 2 and 3. The caller must have checked that the handle is in
    // range.
    std::vector<std::uint8_t> constant(h.index + 1, 0);
    for (std::uint32_t i = 0; i <= h.index; ++i) {
      const Expression& e = function_.expressions[i];
      if (std::holds_alternative<Literal>(e) || std::holds_alternative<ZeroValue>(e)) {
        constant[i] = 1;
        depth[i] = 1;
      } else if (const auto* c = std::get_if<Compose>(&e)) {
        bool all = true;
        // One component that is not constant spoils the whole compose. The depth is one more than
        // that of the deepest component, not the sum over them.
        for (ExprHandle part : c->components) {
          all = all && constant[part.index];
          depth[i] = std::max(depth[i], depth[part.index] + 1);
        }
        constant[i] = all;
      } else if (const auto* s = std::get_if<Splat>(&e)) {
        constant[i] = constant[s->value.index];
        depth[i] = depth[s->value.index] + 1;
      }
    }
    if (!constant[h.index]) return std::nullopt;
    return depth[h.index];
  }

  // The type handle and the initialiser handle are each tested before they index anything. An
  // initialiser must be a constant expression within the depth limit, and its type must equal that
  // of the local exactly, as no conversion is applied.
  base::Result<void, ValidationError> check_locals() {
    for (std::size_t i = 0; i < function_.locals.size(); ++i) {
      const Local& l = function_.locals[i];
      auto local_fail = [&](Kind kind, std::string what) {
        return std::unexpected(at_function(kind, fmt::format("local l{} '{}': {}", i, l.name, what)));
      };
      if (l.type.index >= facts_.size())
        return local_fail(Kind::InvalidHandle, fmt::format("no type t{}", l.type.index));
      if (!facts_[l.type.index].constructible) {
        return local_fail(Kind::InvalidLocal, fmt::format("{} cannot be a variable", type_text(module_.types, l.type)));
      }
      // An initialiser is optional, and the remaining checks concern only that.
      if (!l.init) continue;
      if (l.init->index >= function_.expressions.size()) {
        return local_fail(Kind::InvalidHandle, fmt::format("no expression e{}", l.init->index));
      }
      auto depth = constant_depth(*l.init);
      if (!depth || *depth > kMaxConstantDepth) {
        return local_fail(Kind::InvalidLocal, fmt::format("its initialiser e{} is not a constant expression of at most "
                                                          "{} levels",
                                                          l.init->index, kMaxConstantDepth));
      }
      const ExprType& init = out_.types[l.init->index];
      if (init.pointer || init.value != *value_type_of(module_.types, l.type)) {
        return local_fail(Kind::InvalidLocal, fmt::format("initialised with {}", text(init)));
      }
    }
    return {};
  }

  // ---- expressions
  Checked<ExprType> operand(ExprHandle self, ExprHandle h) const {
    // Requiring a smaller handle rules out cycles and guarantees that the type of the operand has
    // been inferred already: e4 may refer to e0 up to e3, but not to itself or to e7. Later code
    // leans on this and indexes with operand handles without another range test.
    if (h.index >= self.index) {
      return fail(Kind::InvalidHandle, fmt::format("operand e{} does not come before e{}", h.index, self.index));
    }
    return out_.types[h.index];
  }
  // For the rules that work on plain values. A local variable, for example, yields a pointer and
  // has to go through a Load first. The access and load rules call operand directly instead,
  // because they accept pointers.
  Checked<ValueType> value_operand(ExprHandle self, ExprHandle h) const {
    ExprType t = OSTREL_TRY(operand(self, h));
    if (t.pointer) return fail(Kind::InvalidOperand, fmt::format("operand e{} is a pointer, not a value", h.index));
    return t.value;
  }
  static ExprType value(ValueType t) { return {t, false, AddressSpace::Private}; }

  // The part of `base` at `index` (bounded by `limit` when known).
  Checked<ValueType> part_of(const ValueType& base, std::optional<std::uint32_t> index) const {
    // Without an index the test passes, as a computed index has no known value here. With one,
    // index 3 of a vec3 fails, because the parts are numbered 0 to 2.
    auto check = [&](std::uint32_t count) -> Checked<void> {
      if (index && *index >= count)
        return fail(Kind::InvalidOperand, fmt::format("index {} of {} parts", *index, count));
      return {};
    };
    // For a matrix, size is the number of columns and rows the length of each, so its parts are
    // column vectors. Scalars, images and samplers end in the default case. The array and struct
    // cases dereference value_type_of, which relies on check_types having accepted the arena
    // before any function is checked.
    switch (base.shape) {
      case Shape::Vector: OSTREL_TRY(check(base.size)); return ValueType::scalar(base.kind);
      case Shape::Matrix: OSTREL_TRY(check(base.size)); return ValueType::vector(ScalarKind::F32, base.rows);
      case Shape::Array: {
        const auto& a = std::get<Array>(module_.types[base.type].inner);
        OSTREL_TRY(check(a.size));
        return *value_type_of(module_.types, a.base);
      }
      case Shape::Struct: {
        if (!index) return fail(Kind::InvalidOperand, "a struct member needs a constant index");
        const auto& s = std::get<Struct>(module_.types[base.type].inner);
        OSTREL_TRY(check(static_cast<std::uint32_t>(s.members.size())));
        return *value_type_of(module_.types, s.members[*index].type);
      }
      default: return fail(Kind::InvalidOperand, fmt::format("{} has no parts", text(base)));
    }
  }

  // Gives the type of one expression from the types of its operands, so it has to be called in
  // arena order. The visitor has no catch-all, which means a new expression alternative fails to
  // compile until it gets a rule here. It needs a case in emit_one as well, where the compiler
  // does not ask for one.
  Checked<ExprType> infer(ExprHandle self) {
    const Expression& expression = function_.expressions[self.index];
    return std::visit(
        Overloaded{
            [&](const Literal& l) -> Checked<ExprType> {
              // The table follows the order of the alternatives in the literal's variant, since
              // index() picks the row: the alternative at position 2 is typed as U32.
              constexpr ScalarKind kinds[] = {ScalarKind::F32, ScalarKind::I32, ScalarKind::U32, ScalarKind::Bool};
              return value(ValueType::scalar(kinds[l.value.index()]));
            },
            [&](const ZeroValue& z) -> Checked<ExprType> {
              // type_of has to come first, because it refuses a handle outside the arena that
              // would otherwise be used to index facts_.
              ValueType t = OSTREL_TRY(type_of(z.type));
              if (!facts_[z.type.index].constructible)
                return fail(Kind::InvalidOperand, fmt::format("no zero {}", text(t)));
              return value(t);
            },
            [&](const Compose& c) { return infer_compose(self, c); },
            [&](const Splat& s) -> Checked<ExprType> {
              ValueType t = OSTREL_TRY(value_operand(self, s.value));
              if (t.shape != Shape::Scalar || s.size < 2 || s.size > 4) {
                return fail(Kind::InvalidOperand, fmt::format("a splat of {} to {} components", text(t), s.size));
              }
              return value(ValueType::vector(t.kind, s.size));
            },
            [&](const Swizzle& s) -> Checked<ExprType> {
              ValueType t = OSTREL_TRY(value_operand(self, s.vector));
              // The result may be wider than the source: a vec2 with the pattern 0, 1, 0, 1 gives
              // four components. Only the first size entries of the pattern are read, so size must
              // be limited before the loop uses it.
              if (t.shape != Shape::Vector || s.size < 2 || s.size > 4) {
                return fail(Kind::InvalidOperand, fmt::format("a swizzle of {} to {} components", text(t), s.size));
              }
              for (std::size_t i = 0; i < s.size; ++i) {
                if (s.pattern[i] >= t.size) {
                  return fail(Kind::InvalidOperand, fmt::format("component {} of {}", s.pattern[i], text(t)));
                }
              }
              return value(ValueType::vector(t.kind, s.size));
            },
            [&](const AccessIndex& a) -> Checked<ExprType> {
              ExprType base = OSTREL_TRY(operand(self, a.base));
              // Copying the base keeps its pointer flag and address space. Indexing a pointer to a
              // uniform struct gives a pointer to the member, still in the uniform space, which a
              // store can then refuse. Indexing a value gives a value.
              ExprType out = base;
              out.value = OSTREL_TRY(part_of(base.value, a.index));
              return out;
            },
            [&](const Access& a) -> Checked<ExprType> {
              ExprType base = OSTREL_TRY(operand(self, a.base));
              ValueType index = OSTREL_TRY(value_operand(self, a.index));
              if (index.shape != Shape::Scalar || (index.kind != ScalarKind::I32 && index.kind != ScalarKind::U32)) {
                return fail(Kind::InvalidOperand, fmt::format("an index of {}", text(index)));
              }
              if (base.value.shape == Shape::Struct)
                return fail(Kind::InvalidOperand, "a struct member needs a constant index");
              ExprType out = base;
              // The index expression is not examined for a constant, so even a literal index goes
              // without a range check on this path. AccessIndex is the form whose index is
              // compared with the number of parts.
              out.value = OSTREL_TRY(part_of(base.value, std::nullopt));
              return out;
            },
            [&](const FunctionArgument& a) -> Checked<ExprType> {
              if (a.index >= function_.arguments.size()) {
                return fail(Kind::InvalidHandle, fmt::format("no argument {}", a.index));
              }
              // check_signature has accepted this type before inference starts, so the lookup
              // cannot come back empty.
              return value(*value_type_of(module_.types, function_.arguments[a.index].type));
            },
            [&](const GlobalVariable& g) -> Checked<ExprType> {
              if (g.global.index >= module_.globals.size()) {
                return fail(Kind::InvalidHandle, fmt::format("no global g{}", g.global.index));
              }
              const Global& global = module_.globals[g.global.index];
              ValueType t = *value_type_of(module_.types, global.type);
              // Globals in the handle space are used directly as values, which lets an image pass
              // value_operand in the sampling rules. The others are pointers that need a Load, and
              // they carry their space so that a store through them can be judged.
              if (global.space == AddressSpace::Handle) return value(t);
              return ExprType{t, true, global.space};
            },
            [&](const LocalVariable& l) -> Checked<ExprType> {
              if (l.local.index >= function_.locals.size()) {
                return fail(Kind::InvalidHandle, fmt::format("no local l{}", l.local.index));
              }
              // Locals are checked only after inference, so their type handle may still be wrong
              // at this point and has to be tested here, unlike that of an argument.
              auto t = value_type_of(module_.types, function_.locals[l.local.index].type);
              if (!t) return fail(Kind::InvalidHandle, "the local has no type");
              return ExprType{*t, true, AddressSpace::Private};
            },
            [&](const Load& l) -> Checked<ExprType> {
              ExprType p = OSTREL_TRY(operand(self, l.pointer));
              if (!p.pointer)
                return fail(Kind::InvalidOperand,
                            fmt::format("loads from e{}, which is not a pointer", l.pointer.index));
              return value(p.value);
            },
            [&](const ImageSample& s) -> Checked<ExprType> {
              ValueType image = OSTREL_TRY(value_operand(self, s.image));
              ValueType sampler = OSTREL_TRY(value_operand(self, s.sampler));
              ValueType coordinate = OSTREL_TRY(value_operand(self, s.coordinate));
              if (image.shape != Shape::Image)
                return fail(Kind::InvalidOperand, fmt::format("samples {}", text(image)));
              if (sampler.shape != Shape::Sampler)
                return fail(Kind::InvalidOperand, fmt::format("samples with {}", text(sampler)));
              // The handle kept by value_type_of leads back to the image declaration. A cube takes
              // three coordinate components and the other dimensions take two; the result is four
              // floats either way.
              const bool cube = std::get<Image>(module_.types[image.type].inner).dim == ImageDim::Cube;
              if (coordinate != ValueType::vector(ScalarKind::F32, cube ? 3 : 2)) {
                return fail(Kind::InvalidOperand, fmt::format("samples at {}", text(coordinate)));
              }
              return value(ValueType::vector(ScalarKind::F32, 4));
            },
            [&](const ImageSize& s) -> Checked<ExprType> {
              ValueType image = OSTREL_TRY(value_operand(self, s.image));
              if (image.shape != Shape::Image)
                return fail(Kind::InvalidOperand, fmt::format("the size of {}", text(image)));
              return value(ValueType::vector(ScalarKind::U32, 2));
            },
            [&](const Unary& u) -> Checked<ExprType> {
              ValueType t = OSTREL_TRY(value_operand(self, u.expr));
              bool ok = false;
              switch (u.op) {
                case UnaryOp::Negate:
                  // Matrices are let in by shape and the rest by kind. Unsigned and bool values
                  // are left out, so negating a U32 is an error.
                  ok = t.shape == Shape::Matrix ||
                       (t.is_numeric_or_bool() && (t.kind == ScalarKind::F32 || t.kind == ScalarKind::I32));
                  break;
                case UnaryOp::LogicalNot: ok = is_bool(t); break;
                case UnaryOp::BitwiseNot:
                  ok = t.is_numeric_or_bool() && (t.kind == ScalarKind::I32 || t.kind == ScalarKind::U32);
                  break;
                default: return fail(Kind::InvalidOperand, "unknown unary operator");
              }
              if (!ok) return fail(Kind::InvalidOperand, fmt::format("{} of {}", unary_name(u.op), text(t)));
              return value(t);
            },
            [&](const Binary& b) { return infer_binary(self, b); },
            [&](const Select& s) -> Checked<ExprType> {
              ValueType c = OSTREL_TRY(value_operand(self, s.condition));
              ValueType a = OSTREL_TRY(value_operand(self, s.accept));
              ValueType r = OSTREL_TRY(value_operand(self, s.reject));
              if (c != ValueType::scalar(ScalarKind::Bool)) {
                return fail(Kind::InvalidOperand, fmt::format("a select on {}", text(c)));
              }
              // Both branches must have the same type, and the condition above is a single bool,
              // so a vec3<bool> cannot choose component by component. Structs, arrays, images and
              // samplers cannot be selected.
              if (a != r || !(a.is_numeric_or_bool() || a.shape == Shape::Matrix)) {
                return fail(Kind::InvalidOperand, fmt::format("a select between {} and {}", text(a), text(r)));
              }
              return value(a);
            },
            [&](const Relational& r) -> Checked<ExprType> {
              ValueType t = OSTREL_TRY(value_operand(self, r.argument));
              // The comparison with All refuses an enum value above the last one handled, which a
              // cast from a number could have produced.
              if (t.shape != Shape::Vector || t.kind != ScalarKind::Bool || r.fun > RelationalFunction::All) {
                return fail(Kind::InvalidOperand, fmt::format("any or all of {}", text(t)));
              }
              return value(ValueType::scalar(ScalarKind::Bool));
            },
            [&](const Math& m) { return infer_math(self, m); },
            [&](const As& a) -> Checked<ExprType> {
              ValueType t = OSTREL_TRY(value_operand(self, a.expr));
              // Only the kind changes and the shape stays, so a vec3<i32> converted to F32 becomes
              // a vec3<f32>. Matrices and opaque values are refused, and so is a target kind above
              // Bool.
              if (!t.is_numeric_or_bool() || a.kind > ScalarKind::Bool) {
                return fail(Kind::InvalidOperand, fmt::format("a conversion of {}", text(t)));
              }
              t.kind = a.kind;
              return value(t);
            },
            [&](const CallResult& c) -> Checked<ExprType> {
              const Function* callee = c.function.index < module_.functions.size()
                                           ? &module_.functions[c.function.index]
                                           : nullptr;
              // Function 2 may use the results of f0 and f1 only. Those have been validated
              // already, so the result type can be looked up below without a test. For an entry
              // point index_ is empty and the whole list is open, since validate runs the
              // functions first.
              if (!callee || (index_ && c.function.index >= *index_)) {
                return fail(Kind::InvalidCall, fmt::format("f{} is not a function before this one", c.function.index));
              }
              if (!callee->result) return fail(Kind::InvalidCall, fmt::format("f{} returns nothing", c.function.index));
              return value(*value_type_of(module_.types, callee->result->type));
            }},
        expression);
  }

  // Turns the components into values first, so a pointer among them fails before the target type
  // is considered. Vectors, matrices and structs each have their own rule, and any other target
  // ends in bad(), which lists the types of the parts.
  Checked<ExprType> infer_compose(ExprHandle self, const Compose& c) {
    ValueType t = OSTREL_TRY(type_of(c.type));
    std::vector<ValueType> parts;
    for (ExprHandle h : c.components) parts.push_back(OSTREL_TRY(value_operand(self, h)));
    auto bad = [&]() {
      std::string list;
      for (const ValueType& p : parts) list += (list.empty() ? "" : ", ") + text(p);
      return fail(Kind::InvalidOperand, fmt::format("{} composed of ({})", text(t), list));
    };
    if (t.shape == Shape::Vector) {
      std::uint32_t width = 0;
      for (const ValueType& p : parts) {
        // The parts are laid end to end and their widths added up, so a vec4 can come from a vec3
        // and a scalar (3 + 1) or from two vec2 (2 + 2). A part as wide as the result is refused,
        // and so is a part of another kind, since a compose does not convert.
        if (!p.is_numeric_or_bool() || p.kind != t.kind || p.width() >= t.size) return bad();
        width += p.width();
      }
      if (parts.size() < 2 || width != t.size) return bad();
    } else if (t.shape == Shape::Matrix) {
      // Takes one part per column, each as long as the matrix has rows: 4 columns of 3 rows need
      // four vec3<f32>. Loose scalars are not accepted.
      if (parts.size() != t.size) return bad();
      for (const ValueType& p : parts) {
        if (p != ValueType::vector(ScalarKind::F32, t.rows)) return bad();
      }
    } else if (t.shape == Shape::Struct) {
      // Members are matched by position, and each part must have exactly the type of its member.
      // The counts are compared before the loop, which indexes both lists with the same i.
      if (!facts_[c.type.index].constructible) return bad();
      const auto& members = std::get<Struct>(module_.types[c.type].inner).members;
      if (parts.size() != members.size()) return bad();
      for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] != *value_type_of(module_.types, members[i].type)) return bad();
      }
    } else {
      return bad();
    }
    return value(t);
  }

  // Tries the matrix products first, then matrix sums and differences, and after that demands two
  // operands of one type. Nothing is widened implicitly: a vec3 times a scalar fails the equality
  // test, so the scalar has to be splatted first.
  Checked<ExprType> infer_binary(ExprHandle self, const Binary& b) {
    ValueType l = OSTREL_TRY(value_operand(self, b.left));
    ValueType r = OSTREL_TRY(value_operand(self, b.right));
    auto bad = [&]() {
      return fail(Kind::InvalidOperand, fmt::format("{} of {} and {}", binary_name(b.op), text(l), text(r)));
    };
    if (!is_known(b.op)) return fail(Kind::InvalidOperand, "unknown binary operator");
    if (b.op == BinaryOp::Multiply) {
      if (l.shape == Shape::Matrix && r.shape == Shape::Matrix) {
        // The columns of the left must match the rows of the right; the product takes its columns
        // from the right and its rows from the left. For 4 columns by 3 rows times 2 columns by 4
        // rows, 4 equals 4 and the result has 2 columns and 3 rows.
        if (l.size != r.rows) return bad();
        return value(ValueType::matrix(r.size, l.rows));
      }
      if (l.shape == Shape::Matrix && r.shape == Shape::Vector) {
        // The vector needs one component per column, and the result has one per row: a matrix of 4
        // columns and 3 rows turns a vec4 into a vec3.
        if (r.kind != ScalarKind::F32 || r.size != l.size) return bad();
        return value(ValueType::vector(ScalarKind::F32, l.rows));
      }
      if (l.shape == Shape::Vector && r.shape == Shape::Matrix) {
        // With the vector on the left it is matched against the rows instead, and the result has
        // one component per column: a vec3 times that same matrix gives a vec4.
        if (l.kind != ScalarKind::F32 || l.size != r.rows) return bad();
        return value(ValueType::vector(ScalarKind::F32, r.size));
      }
    }
    if ((b.op == BinaryOp::Add || b.op == BinaryOp::Subtract) && l.shape == Shape::Matrix) {
      if (l != r) return bad();
      return value(l);
    }
    if (l != r || !l.is_numeric_or_bool()) return bad();
    if (is_logical(b.op)) {
      if (l != ValueType::scalar(ScalarKind::Bool)) return bad();
      return value(l);
    }
    if (is_comparison(b.op)) {
      // Equality also works on bools, while ordering needs numbers. The shape is kept and only the
      // kind becomes bool, so comparing two vec3<f32> gives a vec3<bool>, which an If does not
      // accept until any or all has reduced it.
      const bool equality = b.op == BinaryOp::Equal || b.op == BinaryOp::NotEqual;
      if (!equality && !is_number(l)) return bad();
      ValueType out = l;
      out.kind = ScalarKind::Bool;
      return value(out);
    }
    if (!is_number(l)) return bad();
    return value(l);
  }

  // The table row decides how many arguments are read and which rule gives the result. The
  // is_known test must come first, because the row for an unknown function has arity 0 and the
  // code below reads args[0]. For the same reason a known function needs an arity of at least one.
  Checked<ExprType> infer_math(ExprHandle self, const Math& m) {
    if (!is_known(m.fun)) return fail(Kind::InvalidOperand, "unknown math function");
    const MathInfo& info = math_info(m.fun);
    std::vector<ValueType> args;
    for (std::size_t i = 0; i < info.arity; ++i) args.push_back(OSTREL_TRY(value_operand(self, m.args[i])));
    auto bad = [&]() {
      std::string list;
      for (const ValueType& a : args) list += (list.empty() ? "" : ", ") + text(a);
      return fail(Kind::InvalidOperand, fmt::format("{}({})", info.name, list));
    };
    for (const ValueType& a : args) {
      if (a != args[0]) return bad();
    }
    const ValueType& a = args[0];
    // Noted during inference, so a derivative counts for the function even if no statement
    // evaluates the expression. validate uses the flag to refuse vertex entry points.
    if (info.fragment_only) out_.uses_derivatives = true;
    switch (info.rule) {
      case MathRule::FloatSame:
        if (!is_float(a)) return bad();
        return value(a);
      case MathRule::NumericSame:
        // F32 and I32 pass for each function under this rule, while U32 passes only where the
        // table row sets unsigned_ok.
        if (!is_number(a) || (a.kind == ScalarKind::U32 && !info.unsigned_ok)) return bad();
        return value(a);
      case MathRule::FloatVector:
        if (!is_float(a) || a.shape != Shape::Vector) return bad();
        return value(a);
      case MathRule::FloatToScalar:
        // A scalar is accepted here as well as a vector, which is the difference from
        // VectorToScalar.
        if (!is_float(a)) return bad();
        return value(ValueType::scalar(ScalarKind::F32));
      case MathRule::VectorToScalar:
        if (!is_float(a) || a.shape != Shape::Vector) return bad();
        return value(ValueType::scalar(ScalarKind::F32));
      case MathRule::Cross:
        if (a != ValueType::vector(ScalarKind::F32, 3)) return bad();
        return value(a);
      case MathRule::Transpose:
        if (a.shape != Shape::Matrix) return bad();
        return value(ValueType::matrix(a.rows, a.size));
    }
    // Reached only for a rule value without a case above, so a function with a new rule is refused
    // until the switch knows it.
    return bad();
  }

  // ---- statements
  Checked<void> use(ExprHandle h) const {
    // Statements name handles that inference has not looked at, unlike the operands of
    // expressions, so the range must be tested before available_ is indexed.
    if (h.index >= function_.expressions.size())
      return fail(Kind::InvalidHandle, fmt::format("no expression e{}", h.index));
    if (!available_[h.index]) {
      return fail(Kind::NotEmitted,
                  fmt::format("e{} is used before it is evaluated in this block or one around it", h.index));
    }
    return {};
  }
  Checked<ValueType> use_value(ExprHandle h) const {
    OSTREL_TRY(use(h));
    const ExprType& t = out_.types[h.index];
    if (t.pointer) return fail(Kind::InvalidOperand, fmt::format("e{} is a pointer, not a value", h.index));
    return t.value;
  }

  // Every operand of an expression being evaluated must be available.
  Checked<void> emit_one(ExprHandle h) {
    // Range, repetition and operands are tested in this order, and the flags change only once all
    // of them have passed.
    if (h.index >= function_.expressions.size())
      return fail(Kind::InvalidHandle, fmt::format("no expression e{}", h.index));
    // emitted_ is not cleared when a block ends, so an expression can be evaluated at one place in
    // the whole function. An e5 emitted in an accept block cannot be emitted again in the reject
    // block, although it is not available there either.
    if (emitted_[h.index]) return fail(Kind::EmittedTwice, fmt::format("e{} is evaluated twice", h.index));
    Checked<void> ok;
    auto need = [&](ExprHandle operand) {
      // Keeps the first missing operand and ignores later ones. Indexing without a range test
      // relies on infer, which lets only smaller handles through.
      if (ok && !available_[operand.index]) {
        ok = fail(Kind::NotEmitted, fmt::format("e{} needs e{}, which is not evaluated before it in this block or one "
                                                "around it",
                                                h.index, operand.index));
      }
    };
    // The last lambda takes expressions without operands to check. It would also swallow a new
    // alternative that is not listed here, and its operands would then go unchecked, so add a case
    // together with the rule in infer.
    std::visit(Overloaded{[&](const Compose& c) {
                            for (ExprHandle p : c.components) need(p);
                          },
                          [&](const Splat& s) { need(s.value); }, [&](const Swizzle& s) { need(s.vector); },
                          [&](const AccessIndex& a) { need(a.base); },
                          [&](const Access& a) {
                            need(a.base);
                            need(a.index);
                          },
                          [&](const Load& l) { need(l.pointer); },
                          [&](const ImageSample& s) {
                            need(s.image);
                            need(s.sampler);
                            need(s.coordinate);
                          },
                          [&](const ImageSize& s) { need(s.image); }, [&](const Unary& u) { need(u.expr); },
                          [&](const Binary& b) {
                            need(b.left);
                            need(b.right);
                          },
                          [&](const Select& s) {
                            need(s.condition);
                            need(s.accept);
                            need(s.reject);
                          },
                          [&](const Relational& r) { need(r.argument); },
                          [&](const Math& m) {
                            // Stops at the arity as infer_math does. Entries past it have not been
                            // range-checked and must not be used as an index.
                            for (std::size_t i = 0; i < math_info(m.fun).arity; ++i) need(m.args[i]);
                          },
                          [&](const As& a) { need(a.expr); }, [](const auto&) {}},
               function_.expressions[h.index]);
    OSTREL_TRY(ok);
    // An emit range therefore has to end before a call result and a new one start after it, with
    // the call statement in between.
    if (std::holds_alternative<CallResult>(function_.expressions[h.index])) {
      return fail(Kind::InvalidOperand, fmt::format("e{} is a call result: the call statement evaluates it", h.index));
    }
    make_available(h);
    return {};
  }
  // Only a change from unavailable to available is recorded in scope_. If an expression that was
  // usable from the start were recorded as well, the end of the block that emits it would hide it
  // from the rest of the function.
  void make_available(ExprHandle h) {
    emitted_[h.index] = 1;
    if (!available_[h.index]) {
      available_[h.index] = 1;
      scope_.push_back(h.index);
    }
  }

  // Walks the statements in order, calling itself through check_statement for nested blocks. The
  // function body has depth 0, and the depth test bounds the recursion. After a failure path_
  // keeps its entries, which does no harm because the error already holds its text and the walk
  // ends.
  base::Result<void, ValidationError> check_block(const Block& block, std::size_t depth) {
    if (depth > kMaxBlockDepth) {
      return std::unexpected(
          at_function(Kind::NestingTooDeep, fmt::format("blocks nested {} deep, more than {}", depth, kMaxBlockDepth)));
    }
    // scope_ is one stack shared by the nested blocks. If it holds 3 entries here and the block
    // adds 2, entries 3 and 4 lose their availability at the end and the stack shrinks back to 3.
    const std::size_t scope_start = scope_.size();
    for (std::size_t i = 0; i < block.statements.size(); ++i) {
      path_.push_back(std::to_string(i));
      OSTREL_TRY(check_statement(block.statements[i], depth));
      path_.pop_back();
    }
    // Values evaluated inside the block are gone once it ends.
    for (std::size_t i = scope_start; i < scope_.size(); ++i) available_[scope_[i]] = 0;
    scope_.resize(scope_start);
    return {};
  }

  // Checks the statement itself first and only then descends into its blocks. The descent stays
  // out of the visitor because an error from a nested block already names the inner statement,
  // while a failure from the visitor is attached to this one.
  base::Result<void, ValidationError> check_statement(const Statement& s, std::size_t depth) {
    std::optional<ExprHandle> culprit;
    // Passes the result through unchanged but remembers the handle if it failed, so that
    // at_statement can print the expression at fault.
    auto checked = [&](ExprHandle h, auto result) -> decltype(result) {
      if (!result) culprit = h;
      return result;
    };
    Checked<void> result = std::visit(
        Overloaded{[&](const Emit& e) -> Checked<void> {
                     // Added in 64 bits, because a 32-bit sum could wrap: a start of 4294967295
                     // with a count of 2 would come out as 1 and pass the test.
                     if (std::uint64_t{e.start.index} + e.count > function_.expressions.size()) {
                       return fail(Kind::InvalidHandle, "the range runs past the last expression");
                     }
                     // The range is evaluated in handle order, so an expression may use another
                     // one from earlier in the same range.
                     for (std::uint32_t i = 0; i < e.count; ++i) {
                       ExprHandle h{e.start.index + i};
                       OSTREL_TRY(checked(h, emit_one(h)));
                     }
                     return {};
                   },
                   [&](const BlockStatement&) -> Checked<void> { return {}; },
                   [&](const If& i) -> Checked<void> {
                     ValueType c = OSTREL_TRY(checked(i.condition, use_value(i.condition)));
                     if (c != ValueType::scalar(ScalarKind::Bool)) {
                       culprit = i.condition;
                       return fail(Kind::InvalidCondition, fmt::format("the condition is {}, not bool", text(c)));
                     }
                     return {};
                   },
                   [&](const Store& st) -> Checked<void> {
                     // The target goes through use rather than use_value, which would refuse it
                     // for being a pointer.
                     OSTREL_TRY(checked(st.pointer, use(st.pointer)));
                     ValueType v = OSTREL_TRY(checked(st.value, use_value(st.value)));
                     const ExprType& p = out_.types[st.pointer.index];
                     // Uniform memory cannot be written. Since indexing keeps the address space, a
                     // store to a single member of a uniform struct is caught as well.
                     if (!p.pointer || p.space == AddressSpace::Uniform) {
                       culprit = st.pointer;
                       return fail(Kind::InvalidStore,
                                   fmt::format("stores through {}, which is not a writable pointer", text(p)));
                     }
                     if (p.value != v) {
                       culprit = st.value;
                       return fail(Kind::InvalidStore,
                                   fmt::format("stores {} through a pointer to {}", text(v), text(p.value)));
                     }
                     return {};
                   },
                   [&](const Call& c) { return check_call(c, culprit); },
                   [&](const Return& r) -> Checked<void> {
                     // A function without a result accepts only a bare return, and one with a
                     // result needs a value of exactly that type. A bare return has no expression
                     // to blame, so culprit stays empty there.
                     if (!function_.result) {
                       if (r.value)
                         return fail(Kind::InvalidReturn, "returns a value from a function without a result");
                       return {};
                     }
                     if (!r.value) {
                       return fail(Kind::InvalidReturn, fmt::format("returns nothing; the result is {}",
                                                                    type_text(module_.types, function_.result->type)));
                     }
                     ValueType v = OSTREL_TRY(checked(*r.value, use_value(*r.value)));
                     if (v != *value_type_of(module_.types, function_.result->type)) {
                       culprit = r.value;
                       return fail(Kind::InvalidReturn, fmt::format("returns {}; the result is {}", text(v),
                                                                    type_text(module_.types, function_.result->type)));
                     }
                     return {};
                   },
                   [&](const Kill&) -> Checked<void> {
                     // Recorded as a property of the whole function; check_call passes it on to
                     // callers, and validate compares it with the stage.
                     out_.uses_kill = true;
                     return {};
                   }},
        s.kind);
    if (!result) return std::unexpected(at_statement(result.error(), s, culprit));
    if (const auto* b = std::get_if<BlockStatement>(&s.kind)) {
      path_.push_back("block");
      OSTREL_TRY(check_block(b->block, depth + 1));
      path_.pop_back();
    } else if (const auto* i = std::get_if<If>(&s.kind)) {
      path_.push_back("accept");
      OSTREL_TRY(check_block(i->accept, depth + 1));
      // Replaces "accept" in the path rather than adding a step. Values evaluated in the accept
      // block are gone by now, so both branches start from the same set of available expressions.
      path_.back() = "reject";
      OSTREL_TRY(check_block(i->reject, depth + 1));
      path_.pop_back();
    }
    return {};
  }

  // A function may call only those with a smaller index, which makes recursion impossible. It also
  // means that the callee has passed validation, so its parameter types can be looked up without a
  // test and its entry in info_ exists.
  Checked<void> check_call(const Call& c, std::optional<ExprHandle>& culprit) {
    if (c.function.index >= module_.functions.size() || (index_ && c.function.index >= *index_)) {
      return fail(Kind::InvalidCall, fmt::format("f{} is not a function before this one", c.function.index));
    }
    const Function& callee = module_.functions[c.function.index];
    if (c.arguments.size() != callee.arguments.size()) {
      return fail(Kind::InvalidCall,
                  fmt::format("{} arguments for {} parameters", c.arguments.size(), callee.arguments.size()));
    }
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      // Set before the tests, so that a failure of either the value or its type names this
      // argument. The reset after the loop keeps the last argument out of messages about the
      // result.
      culprit = c.arguments[i];
      ValueType v = OSTREL_TRY(use_value(c.arguments[i]));
      ValueType want = *value_type_of(module_.types, callee.arguments[i].type);
      if (v != want) {
        return fail(Kind::InvalidCall, fmt::format("argument {} is {}, the parameter {}", i, text(v), text(want)));
      }
    }
    culprit.reset();
    // Both sides must agree. A call to a function with a result has to name an expression for it
    // even if the value is not used afterwards, and a call to one without must not.
    if (callee.result.has_value() != c.result.has_value()) {
      return fail(Kind::InvalidCall,
                  callee.result ? "the call drops the function's result" : "the function returns nothing");
    }
    if (c.result) {
      culprit = c.result;
      const ExprHandle r = *c.result;
      if (r.index >= function_.expressions.size())
        return fail(Kind::InvalidHandle, fmt::format("no expression e{}", r.index));
      const auto* result = std::get_if<CallResult>(&function_.expressions[r.index]);
      // infer typed the expression from the function it names, so a CallResult of another function
      // could have the wrong type here.
      if (!result || result->function != c.function) {
        return fail(Kind::InvalidCall, fmt::format("e{} is not a call result of f{}", r.index, c.function.index));
      }
      if (emitted_[r.index]) return fail(Kind::EmittedTwice, fmt::format("e{} is the result of two calls", r.index));
      // The result enters the scope of the block that holds the call and can be used from the next
      // statement up to the end of that block.
      make_available(r);
      culprit.reset();
    }
    // The flags of the callee already include those of its own callees, so one step carries them
    // through a chain: if f0 kills and f1 calls f0, then f2 finds the flag on f1.
    const FunctionInfo& callee_info = info_.functions[c.function.index];
    out_.uses_kill = out_.uses_kill || callee_info.uses_kill;
    out_.uses_derivatives = out_.uses_derivatives || callee_info.uses_derivatives;
    callees_.insert(c.function.index);
    return {};
  }

public:
  // Indices of the functions called directly, each kept once however often it is called. validate
  // takes the set after run and follows it further.
  std::set<std::uint32_t> callees_;

private:
  const Module& module_;
  const std::vector<TypeFacts>& facts_;
  const ModuleInfo& info_;
  const Function& function_;
  std::optional<std::size_t> index_;  // none for an entry point's function
  std::string label_;
  FunctionInfo out_;
  // available_ says whether a value may be used at the current point and is cleared when its block
  // ends. emitted_ says whether it has been evaluated anywhere so far and stays set. Both have one
  // entry per expression, indexed by handle.
  std::vector<std::uint8_t> available_;
  std::vector<std::uint8_t> emitted_;
  std::vector<std::uint32_t> scope_;  // expressions made available, innermost block last
  std::vector<std::string> path_;
};

// ---- entry points

struct Io {
  Binding binding;
  ValueType type;
  // Wording for messages, such as "argument 0" or "member 'uv' of argument 0".
  std::string what;
};

// Checks the inputs and outputs of an entry point. Structs are first flattened into single
// bindings, so the loop over the directions treats a member and a plain argument alike. Flattening
// goes one level deep: a member has to be an allowed input or output itself. validate calls this
// after run has accepted the function.
base::Result<void, ValidationError> check_interface(const Module& module, const std::vector<TypeFacts>& facts,
                                                    const EntryPoint& ep, const std::string& label) {
  auto fail_at = [&](Kind kind, std::string what) {
    ValidationError e = error(kind, std::move(what));
    e.function = label;
    return std::unexpected(e);
  };
  // One binding, or a struct whose members carry them.
  auto collect = [&](TypeHandle type, const std::optional<Binding>& binding, const std::string& what,
                     std::vector<Io>& out) -> base::Result<void, ValidationError> {
    const Type* t = module.types.get(type);
    if (!t) return fail_at(Kind::InvalidHandle, fmt::format("{} has no type", what));
    if (const auto* s = std::get_if<Struct>(&t->inner)) {
      if (binding)
        return fail_at(Kind::InvalidEntryPoint, fmt::format("{} is a struct: its members carry the bindings", what));
      for (const StructMember& m : s->members) {
        if (!m.binding)
          return fail_at(Kind::InvalidEntryPoint, fmt::format("member '{}' of {} has no binding", m.name, what));
        if (!facts[m.type.index].io)
          return fail_at(Kind::InvalidEntryPoint,
                         fmt::format("member '{}' of {} cannot be an input or output", m.name, what));
        out.push_back(
            {*m.binding, *value_type_of(module.types, m.type), fmt::format("member '{}' of {}", m.name, what)});
      }
      return {};
    }
    if (!binding) return fail_at(Kind::InvalidEntryPoint, fmt::format("{} has no binding", what));
    if (!facts[type.index].io)
      return fail_at(Kind::InvalidEntryPoint, fmt::format("{} cannot be an input or output", what));
    out.push_back({*binding, *value_type_of(module.types, type), what});
    return {};
  };
  std::vector<Io> inputs, outputs;
  for (std::size_t i = 0; i < ep.function.arguments.size(); ++i) {
    const Argument& a = ep.function.arguments[i];
    OSTREL_TRY(collect(a.type, a.binding, fmt::format("argument {}", i), inputs));
  }
  if (ep.function.result)
    OSTREL_TRY(collect(ep.function.result->type, ep.function.result->binding, "the result", outputs));
  const bool vertex = ep.stage == Stage::Vertex;
  const ValueType vec4 = ValueType::vector(ScalarKind::F32, 4);
  // The sets are made anew for each direction, so location 0 may be both an input and an output,
  // but not two inputs.
  for (int direction = 0; direction < 2; ++direction) {
    const bool input = direction == 0;
    std::set<std::uint32_t> locations;
    std::set<BuiltIn> builtins;
    for (const Io& io : input ? inputs : outputs) {
      if (const auto* b = std::get_if<BuiltIn>(&io.binding)) {
        const BuiltIn wanted = vertex ? BuiltIn::ClipPosition : BuiltIn::FragmentPosition;
        // The second test is true when the direction does not suit the stage: the clip position
        // must leave a vertex entry point, and the fragment position must enter a fragment one.
        if (*b != wanted || input != !vertex) {
          return fail_at(Kind::InvalidBuiltIn,
                         fmt::format("{}: the {} is not an {} of a {} entry point", io.what,
                                     *b == BuiltIn::ClipPosition ? "clip position" : "fragment position",
                                     input ? "input" : "output", vertex ? "vertex" : "fragment"));
        }
        if (io.type != vec4) return fail_at(Kind::InvalidBuiltIn, fmt::format("{} must be vec4<f32>", io.what));
        if (!builtins.insert(*b).second)
          return fail_at(Kind::InvalidBuiltIn, fmt::format("{} repeats a built-in", io.what));
        continue;
      }
      const Location& l = std::get<Location>(io.binding);
      if (l.location >= 32)
        return fail_at(Kind::InvalidEntryPoint, fmt::format("{}: location {} (0 to 31)", io.what, l.location));
      if (!locations.insert(l.location).second) {
        return fail_at(Kind::DuplicateLocation, fmt::format("{}: location {} is taken twice", io.what, l.location));
      }
      // The two flags differ for vertex outputs and fragment inputs, which are the values passed
      // from one stage to the next. Vertex inputs and fragment outputs must not carry
      // interpolation settings.
      const bool varying = input != vertex;  // between the stages
      if (!varying && (l.interpolation || l.sampling)) {
        return fail_at(Kind::InvalidEntryPoint,
                       fmt::format("{}: only values between the stages are interpolated", io.what));
      }
      // An empty optional compares less than any value, so absent settings pass and only stored
      // values above Flat or Sample are refused.
      if (l.interpolation > Interpolation::Flat || l.sampling > Sampling::Sample) {
        return fail_at(Kind::InvalidEntryPoint, fmt::format("{}: unknown interpolation", io.what));
      }
      // An absent interpolation differs from Flat too, so an integer has to state it explicitly,
      // while a float may leave it out.
      if (varying && io.type.kind != ScalarKind::F32 && l.interpolation != Interpolation::Flat) {
        return fail_at(Kind::InvalidEntryPoint,
                       fmt::format("{}: integers between the stages need flat interpolation", io.what));
      }
      if (l.interpolation == Interpolation::Flat && l.sampling) {
        return fail_at(Kind::InvalidEntryPoint, fmt::format("{}: a flat value has no sampling", io.what));
      }
    }
  }
  return {};
}

}  // namespace

// Checks types and globals, then functions, then entry points, and returns the first error. Types
// and globals come first because the function checks look them up without testing again. Functions
// are taken in order because each may read the info of those before it, and entry points come last
// because they may call any function.
base::Result<ModuleInfo, ValidationError> validate(const Module& module) {
  const std::vector<TypeFacts> facts = OSTREL_TRY(detail::check_types(module.types));
  OSTREL_TRY(detail::check_globals(module, facts));
  ModuleInfo info;
  std::vector<std::set<std::uint32_t>> callees;
  for (std::size_t i = 0; i < module.functions.size(); ++i) {
    FunctionValidator v(module, facts, info, module.functions[i], i,
                        fmt::format("function f{} '{}'", i, module.functions[i].name));
    // Added only after run has passed, so info.functions[i] belongs to function i, and the
    // validator, which holds info by reference, sees just the functions before its own. callees
    // keeps the same indexing.
    info.functions.push_back(OSTREL_TRY(v.run()));
    callees.push_back(std::move(v.callees_));
  }
  // Each entry point takes one bit of a 64-bit mask below, so a 65th would have no bit and its
  // shift would be undefined.
  if (module.entry_points.size() > 64) {
    return std::unexpected(
        error(Kind::InvalidEntryPoint, fmt::format("{} entry points, more than 64", module.entry_points.size())));
  }
  // The stage is part of the key, so a vertex and a fragment entry point may share a name.
  std::set<std::pair<Stage, std::string>> names;
  for (std::size_t i = 0; i < module.entry_points.size(); ++i) {
    const EntryPoint& ep = module.entry_points[i];
    const std::string label = fmt::format("entry point {} '{}'", i, ep.name);
    if (ep.stage > Stage::Fragment) return std::unexpected(error(Kind::InvalidEntryPoint, label + ": unknown stage"));
    if (!names.insert({ep.stage, ep.name}).second) {
      return std::unexpected(error(Kind::InvalidEntryPoint, label + ": the name is taken by another of its stage"));
    }
    FunctionValidator v(module, facts, info, ep.function, std::nullopt, label);
    FunctionInfo fi = OSTREL_TRY(v.run());
    OSTREL_TRY(check_interface(module, facts, ep, label));
    // The flags include what is reached through calls, so a vertex entry point fails even when the
    // kill sits in a function two calls away.
    if (ep.stage == Stage::Vertex && (fi.uses_kill || fi.uses_derivatives)) {
      ValidationError e = error(Kind::StageMismatch, "kill and derivatives belong to fragment entry points");
      e.function = label;
      return std::unexpected(e);
    }
    // Mark every function this entry point reaches; callees come before callers.
    std::vector<std::uint8_t> reached(module.functions.size(), 0);
    for (std::uint32_t f : v.callees_) reached[f] = 1;
    // One pass from the last function down is enough. If the entry point calls f3 and f3 calls f1,
    // f3 is visited first and marks f1, which is still to come. The condition compares before it
    // decrements, so f runs from the last index to 0 and the body is skipped when there are no
    // functions.
    for (std::size_t f = module.functions.size(); f-- > 0;) {
      if (!reached[f]) continue;
      // The bit is added to those already set, because entry points can share a function: one
      // reached from entry points 0 and 2 ends up with the mask 5.
      info.functions[f].entry_points |= std::uint64_t{1} << i;
      for (std::uint32_t g : callees[f]) reached[g] = 1;
    }
    fi.entry_points = std::uint64_t{1} << i;
    info.entry_points.push_back(std::move(fi));
  }
  return info;
}

}  // namespace render::shader_ir
