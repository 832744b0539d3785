/*
 * Builds a shader module from a seed, choosing at random but within the typing and scoping rules,
 * so that the result should pass validation. One generator makes one module: it picks the stage,
 * adds the types, globals and helper functions, then fills the entry point with random steps. A
 * step emits an expression or a statement and gets operands by type, either reusing a value from
 * an open scope or making a new one. The open scopes and the locals belong to the function being
 * filled, so bodies are generated one after another, not nested.
 */
#include "random_module.hpp"

#include <functional>
#include <limits>

#include "render/shader_ir/builder.hpp"
#include "render/shader_ir/validator.hpp"

namespace render::shader_ir::testing {
namespace {

using Shape = ValueType::Shape;

// An evaluated expression with its type. The type is what operands are looked up by, so it has to
// be the true type of the handle.
struct Value {
  ExprHandle handle;
  ValueType type;
};

// Good for a single run(), which moves the finished module out.
class Generator {
public:
  // `size` is the number of top-level steps in the entry point; steps inside nested blocks and
  // helper functions come on top of it.
  Generator(std::uint64_t seed, std::size_t size) : rng_(seed), size_(size) {}

  Module run() {
    // Settled before anything else, because helper bodies, the signature and the choice of steps
    // depend on the stage.
    fragment_ = chance(2);
    add_module_items();
    EntryPoint ep{"main", fragment_ ? Stage::Fragment : Stage::Vertex, fragment_ && chance(4), {}};
    // A fragment stage returns a bare vec4 and needs a location on the result. A vertex stage
    // returns a structure whose members carry their bindings, so the result has none.
    ep.function.result = FunctionResult{fragment_ ? type(vec(4)) : output_struct_,
                                        fragment_ ? std::optional<Binding>(Location{0}) : std::nullopt};
    if (fragment_) {
      ep.function.arguments.push_back({"position", type(vec(4)), BuiltIn::FragmentPosition});
      ep.function.arguments.push_back({"uv", type(vec(2)), Location{0, Interpolation::Perspective, Sampling::Center}});
      // Flat, because an integer cannot be interpolated between vertices.
      ep.function.arguments.push_back(
          {"id", type(ValueType::scalar(ScalarKind::I32)), Location{1, Interpolation::Flat, {}}});
    } else {
      ep.function.arguments.push_back({"position", type(vec(2)), Location{0}});
      ep.function.arguments.push_back({"id", type(ValueType::scalar(ScalarKind::U32)), Location{1}});
    }
    // The callback runs after the random steps and ends the function with a value of its result
    // type.
    body(ep.function, size_, [&](FunctionBuilder& b) {
      if (fragment_) return b.ret(value_of(b, vec(4)).handle);
      Value position = value_of(b, vec(4));
      Value uv = value_of(b, vec(2));
      // The order must match the members of the output structure: position, then uv.
      b.ret(b.push_expression(Compose{output_struct_, {position.handle, uv.handle}}));
    });
    module_.entry_points.push_back(std::move(ep));
    return std::move(module_);
  }

private:
  // ---- randomness
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  // True once in `one_in` draws on average; chance(1) would hold every time. pick() yields 0 to n
  // - 1 and needs n of at least 1, since n - 1 wraps around for 0.
  bool chance(std::size_t one_in) { return pick(one_in) == 0; }

  static ValueType vec(std::uint8_t n, ScalarKind k = ScalarKind::F32) { return ValueType::vector(k, n); }
  // Scalars, vectors and matrices are described to the module from their parts; other shapes
  // already hold a handle. The matrix case passes the size alone, which fits because the matrices
  // made here are square.
  TypeHandle type(const ValueType& t) {
    switch (t.shape) {
      case Shape::Scalar: return module_.add_type(types::scalar(t.kind));
      case Shape::Vector: return module_.add_type(types::vector(t.kind, t.size));
      case Shape::Matrix: return module_.add_type(types::matrix(t.size));
      default: return t.type;
    }
  }
  ValueType random_type() {
    // F32 is listed twice and so comes up in two of five draws. One in six of those becomes a
    // matrix, about one type in fifteen.
    const ScalarKind kinds[] = {ScalarKind::F32, ScalarKind::F32, ScalarKind::I32, ScalarKind::U32, ScalarKind::Bool};
    const ScalarKind k = kinds[pick(5)];
    if (k == ScalarKind::F32 && chance(6)) {
      const auto n = static_cast<std::uint8_t>(2 + pick(3));
      return ValueType::matrix(n, n);
    }
    // A width of 1 stands for a scalar, 2 to 4 for a vector.
    const std::size_t width = pick(4) + 1;
    return width == 1 ? ValueType::scalar(k) : vec(static_cast<std::uint8_t>(width), k);
  }

  // ---- module items
  void add_module_items() {
    const TypeHandle vec4 = type(vec(4));
    // Between 1 and 128 elements. The length is not stored apart; the uniform step reads it back
    // from the type.
    const TypeHandle constants = module_.add_type(types::array(vec4, 1 + pick(128), 16));
    // The uniform step lists these member types again, in this order, to type its loads.
    const TypeHandle params = module_.add_type(
        types::structure("Params", {{"transform", type(ValueType::matrix(4, 4)), {}},
                                    {"tint", vec4, {}},
                                    {"index", type(ValueType::scalar(ScalarKind::I32)), {}}}));
    output_struct_ = module_.add_type(types::structure(
        "VertexOutput", {{"position", vec4, BuiltIn::ClipPosition}, {"uv", type(vec(2)), Location{0}}}));
    constants_ = module_.add_global({"constant_registers", AddressSpace::Uniform, ResourceBinding{0, 0}, constants});
    params_ = module_.add_global({"params", AddressSpace::Uniform, ResourceBinding{0, 1}, params});
    texture_ = module_.add_global(
        {"texture", AddressSpace::Handle, ResourceBinding{0, 2}, module_.add_type(types::image(ImageDim::D2))});
    // Several names here are taken in GLSL: `sampler` is a keyword, `texture` a built-in function
    // and `main` the entry function, which is also the name of the module's entry point. The back
    // end has to keep them apart.
    cube_ = module_.add_global(
        {"main", AddressSpace::Handle, ResourceBinding{0, 3}, module_.add_type(types::image(ImageDim::Cube))});
    sampler_ = module_.add_global(
        {"sampler", AddressSpace::Handle, ResourceBinding{1, 0}, module_.add_type(types::sampler())});
    private_ = module_.add_global({"state", AddressSpace::Private, std::nullopt, vec4});
    // A sampling wrapper with opaque arguments, and helpers of random bodies.
    Function wrapper{.name = "sampler_wrapper",
                     .arguments = {{"image", module_.globals[texture_.index].type, {}},
                                   {"sampler", module_.globals[sampler_.index].type, {}},
                                   {"coord", type(vec(2)), {}}},
                     .result = FunctionResult{vec4, std::nullopt}};
    {
      // The wrapper's first two arguments have the types of the texture and sampler globals
      // themselves, so those globals can be passed to it directly. The wrapper exists in vertex
      // modules too, but is called from fragment entry points alone, since it samples.
      FunctionBuilder b(wrapper);
      b.ret(b.push_expression(
          ImageSample{b.add(FunctionArgument{0}), b.add(FunctionArgument{1}), b.add(FunctionArgument{2})}));
      b.finish();
    }
    wrapper_ = module_.add_function(std::move(wrapper));
    // None, one or two helpers. When there are two they share a name, so the name alone does not
    // identify a function.
    const std::size_t helpers = pick(3);
    for (std::size_t i = 0; i < helpers; ++i) {
      const ValueType arg = random_type();
      const ValueType result = random_type();
      Function helper{
          .name = "texture", .arguments = {{"sampler", type(arg), {}}}, .result = FunctionResult{type(result), {}}};
      // While this is set, step() leaves out helper calls, sampling, derivatives and kill.
      in_helper_ = true;
      body(helper, 10 + pick(30), [&](FunctionBuilder& b) { b.ret(value_of(b, result).handle); });
      in_helper_ = false;
      // Listed after its body is complete, with the types a caller needs to supply an argument and
      // to file the result.
      helpers_.push_back({module_.add_function(std::move(helper)), arg, result});
    }
  }

  // ---- bodies
  void body(Function& f, std::size_t count, const std::function<void(FunctionBuilder&)>& finish) {
    function_ = &f;
    // Expression handles are valid within one function, so what the previous body left behind is
    // dropped. Scope 0 is the function's own and stays open until the end.
    scopes_.assign(1, {});
    locals_.clear();
    for (std::uint32_t i = 0; i < f.arguments.size(); ++i) {
      auto t = value_type_of(module_.types, f.arguments[i].type);
      if (t->shape == Shape::Struct) continue;
      // Arguments are available from the first step on, so they go into the outermost scope.
      scopes_[0].push_back({f.add_expression(FunctionArgument{i}), *t});
    }
    FunctionBuilder b(f);
    for (std::size_t i = 0; i < count; ++i) step(b, 0);
    finish(b);
    b.finish();
  }

  // Files a value in the innermost open scope, where it stays available until that block closes.
  void remember(ExprHandle h, ValueType t) { scopes_.back().push_back({h, t}); }

  // A value of type `t`: one already evaluated, or a new one.
  Value value_of(FunctionBuilder& b, const ValueType& t) {
    // Looks through the open scopes for values of exactly this type. Values of closed blocks are
    // gone from the list, so an operand cannot come from a branch that may not have run.
    std::vector<const Value*> found;
    for (const auto& scope : scopes_) {
      for (const Value& v : scope) {
        if (v.type == t) found.push_back(&v);
      }
    }
    // Reuses a value four times out of five if there is one. It returns a copy, as the pointers in
    // `found` do not survive the growth of a scope, which make() can cause.
    if (!found.empty() && !chance(5)) return *found[pick(found.size())];
    return make(b, t);
  }

  // Builds a new value from smaller ones: matrices from column vectors, vectors from scalars or
  // narrower vectors, scalars from literals. The parts come from value_of, which may come back
  // here, but always for a smaller type, so the recursion ends.
  Value make(FunctionBuilder& b, const ValueType& t) {
    auto push = [&](Expression e) {
      ExprHandle h = b.push_expression(std::move(e));
      remember(h, t);
      return Value{h, t};
    };
    if (t.shape == Shape::Scalar) {
      ExprHandle h;
      switch (t.kind) {
        case ScalarKind::F32: {
          // Extremes too: the back end must spell every float the compiler takes.
          const float values[] = {0.0f,
                                  1.0f,
                                  -2.5f,
                                  0.5f,
                                  1e10f,
                                  -7.0f,
                                  3.0f,
                                  -0.0f,
                                  1e-45f,
                                  3.4028235e38f,
                                  -1.17549435e-38f,
                                  0.1f,
                                  std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN()};
          // The list reaches the edges of the format: 1e-45f rounds to the smallest subnormal and
          // 3.4028235e38f is the largest finite value.
          h = b.add(literal(values[pick(std::size(values))]));
          break;
        }
        case ScalarKind::I32: {
          const std::int32_t values[] = {0, 1, -1, 7, -7, 3, INT32_MIN, INT32_MAX};
          // The 8 is the length of the list above and has to follow it.
          h = b.add(literal(values[pick(8)]));
          break;
        }
        case ScalarKind::U32: h = b.add(literal(static_cast<std::uint32_t>(pick(10)))); break;
        case ScalarKind::Bool: h = b.add(literal(chance(2))); break;
      }
      remember(h, t);
      return {h, t};
    }
    if (t.shape == Shape::Vector) {
      if (chance(3)) return push(Splat{t.size, value_of(b, ValueType::scalar(t.kind)).handle});
      // A zero value is returned without being remembered, so later steps do not find it for
      // reuse.
      if (chance(5)) {
        const ExprHandle h = b.add(ZeroValue{type(t)});
        return {h, t};
      }
      std::vector<ExprHandle> parts;
      // Components still to be filled. A vec4 may be made of a vec3 and a scalar: 4 - 3 leaves 1,
      // and 1 - 1 ends the loop.
      std::uint8_t left = t.size;
      while (left > 0) {
        // A part is at most size - 1 wide, so a vector is not built from one of its own type, and
        // at most `left` wide, so the parts add up to the exact size.
        const std::uint8_t w = left > 1 && chance(2)
                                   ? static_cast<std::uint8_t>(1 + pick(std::min<std::size_t>(left, t.size - 1)))
                                   : 1;
        parts.push_back(value_of(b, w == 1 ? ValueType::scalar(t.kind) : vec(w, t.kind)).handle);
        left -= w;
      }
      if (parts.size() < 2) return push(Splat{t.size, value_of(b, ValueType::scalar(t.kind)).handle});
      return push(Compose{type(t), parts});
    }
    // One vector per column, each with as many components as the matrix has rows.
    std::vector<ExprHandle> columns;
    for (std::uint8_t c = 0; c < t.size; ++c) columns.push_back(value_of(b, vec(t.rows)).handle);
    return push(Compose{type(t), columns});
  }

  Value random_value(FunctionBuilder& b) { return value_of(b, random_type()); }

  // One random expression or statement; `depth` counts the open ifs.
  void step(FunctionBuilder& b, std::size_t depth) {
    // Emits an expression and files it under the type the case worked out. That type must be the
    // one the validator derives, since later steps pick operands by it.
    auto push = [&](Expression e, ValueType t) {
      ExprHandle h = b.push_expression(std::move(e));
      remember(h, t);
    };
    // The order matters: the signed kinds come first, so that pick(2) leaves out U32.
    const ScalarKind numeric[] = {ScalarKind::F32, ScalarKind::I32, ScalarKind::U32};
    // Sixteen equally likely draws; two of them lead to an if.
    switch (pick(16)) {
      case 0: {  // arithmetic
        // Both operands share this one type, and so does the result.
        const ValueType t = chance(2) ? ValueType::scalar(numeric[pick(3)])
                                      : vec(static_cast<std::uint8_t>(2 + pick(3)), numeric[pick(3)]);
        const BinaryOp ops[] = {BinaryOp::Add, BinaryOp::Subtract, BinaryOp::Multiply, BinaryOp::Divide,
                                BinaryOp::Remainder};
        push(Binary{ops[pick(5)], value_of(b, t).handle, value_of(b, t).handle}, t);
        break;
      }
      case 1: {  // comparison
        ValueType t = vec(static_cast<std::uint8_t>(2 + pick(3)), numeric[pick(3)]);
        if (chance(2)) t = ValueType::scalar(t.kind);
        // Counts on the six comparison operators following one another in the enum, beginning with
        // Equal.
        const BinaryOp op = static_cast<BinaryOp>(static_cast<int>(BinaryOp::Equal) + pick(6));
        // The result keeps the width of the operands: comparing two three-component vectors gives
        // three Bools.
        ValueType r = t;
        r.kind = ScalarKind::Bool;
        push(Binary{op, value_of(b, t).handle, value_of(b, t).handle}, r);
        break;
      }
      case 2: {  // logic
        const ValueType boolean = ValueType::scalar(ScalarKind::Bool);
        const ValueType bvec = vec(static_cast<std::uint8_t>(2 + pick(3)), ScalarKind::Bool);
        switch (pick(4)) {
          case 0:
            push(Binary{chance(2) ? BinaryOp::LogicalAnd : BinaryOp::LogicalOr, value_of(b, boolean).handle,
                        value_of(b, boolean).handle},
                 boolean);
            break;
          case 1: push(Unary{UnaryOp::LogicalNot, value_of(b, bvec).handle}, bvec); break;
          case 2:
            push(Relational{chance(2) ? RelationalFunction::Any : RelationalFunction::All, value_of(b, bvec).handle},
                 boolean);
            break;
          default: {
            // The condition is a single Bool, so the two alternatives may be of any type, matrices
            // included.
            ValueType t = random_type();
            push(Select{value_of(b, boolean).handle, value_of(b, t).handle, value_of(b, t).handle}, t);
          }
        }
        break;
      }
      case 3: {  // math from the table
        // Draws from the start of the enum up to and including Dpdy; a function added after Dpdy
        // would not be drawn.
        const auto fun = static_cast<MathFunction>(pick(static_cast<std::size_t>(MathFunction::Dpdy) + 1));
        const MathInfo& info = math_info(fun);
        if (info.fragment_only && !fragment_) break;
        if (info.fragment_only && in_helper_) break;  // helpers may be called from either stage
        // Starts from a float vector for arguments and result alike; the rule of the function then
        // changes what differs.
        ValueType t = vec(static_cast<std::uint8_t>(2 + pick(3)));
        ValueType r = t;
        switch (info.rule) {
          case MathRule::FloatSame:
            if (chance(3)) t = r = ValueType::scalar(ScalarKind::F32);
            break;
          case MathRule::NumericSame:
            t.kind = info.unsigned_ok ? numeric[pick(3)] : numeric[pick(2)];
            r = t;
            break;
          case MathRule::FloatVector: break;
          case MathRule::FloatToScalar: r = ValueType::scalar(ScalarKind::F32); break;
          case MathRule::VectorToScalar: r = ValueType::scalar(ScalarKind::F32); break;
          case MathRule::Cross: t = r = vec(3); break;
          case MathRule::Transpose: {
            std::uint8_t n = static_cast<std::uint8_t>(2 + pick(3));
            t = r = ValueType::matrix(n, n);
          } break;
        }
        Math m{fun, {}};
        // All arguments get the type `t`, whatever their number.
        for (std::size_t i = 0; i < info.arity; ++i) m.args[i] = value_of(b, t).handle;
        push(m, r);
        break;
      }
      case 4: {  // conversion
        ValueType t = random_type();
        // A conversion changes the scalar kind and keeps the shape; matrices here are F32 only, so
        // they are passed over.
        if (t.shape == Shape::Matrix) break;
        const ScalarKind kinds[] = {ScalarKind::F32, ScalarKind::I32, ScalarKind::U32, ScalarKind::Bool};
        ValueType r = t;
        r.kind = kinds[pick(4)];
        push(As{value_of(b, t).handle, r.kind}, r);
        break;
      }
      case 5: {  // swizzle, component, negate, bitwise not
        ValueType t = vec(static_cast<std::uint8_t>(2 + pick(3)), numeric[pick(3)]);
        Value v = value_of(b, t);
        const std::uint8_t n = static_cast<std::uint8_t>(2 + pick(3));
        Swizzle s{n, v.handle, {}};
        // Each entry indexes the source, not the result, so it stays below the source's width. A
        // vec2 can still be widened to four components, for instance with 0, 1, 1, 0.
        for (auto& c : s.pattern) c = static_cast<std::uint8_t>(pick(t.size));
        push(s, vec(n, t.kind));
        push(AccessIndex{v.handle, static_cast<std::uint32_t>(pick(t.size))}, ValueType::scalar(t.kind));
        // An unsigned value cannot be negated and a float has no bitwise not; I32 gets both.
        if (t.kind != ScalarKind::U32) push(Unary{UnaryOp::Negate, v.handle}, t);
        if (t.kind != ScalarKind::F32) push(Unary{UnaryOp::BitwiseNot, v.handle}, t);
        break;
      }
      case 6: {  // matrices
        const std::uint8_t n = static_cast<std::uint8_t>(2 + pick(3));
        // Because the matrix is square, the same vector type fits on either side of the product.
        const ValueType m = ValueType::matrix(n, n), v = vec(n);
        switch (pick(3)) {
          case 0: push(Binary{BinaryOp::Multiply, value_of(b, m).handle, value_of(b, v).handle}, v); break;
          case 1: push(Binary{BinaryOp::Multiply, value_of(b, v).handle, value_of(b, m).handle}, v); break;
          default: push(Binary{BinaryOp::Multiply, value_of(b, m).handle, value_of(b, m).handle}, m);
        }
        push(AccessIndex{value_of(b, m).handle, static_cast<std::uint32_t>(pick(n))}, v);
        break;
      }
      case 7: {  // uniforms, by constant and computed index
        const ExprHandle constants = b.add(GlobalVariable{constants_});
        // The length was random, so it is read back from the type. A constant index has to stay
        // below it; a computed one is taken as it comes.
        const std::uint32_t size = std::get<Array>(module_.types[module_.globals[constants_.index].type].inner).size;
        ExprHandle p = chance(2)
                           ? b.push_expression(AccessIndex{constants, static_cast<std::uint32_t>(pick(size))})
                           : b.push_expression(Access{
                                 constants,
                                 value_of(b, ValueType::scalar(chance(2) ? ScalarKind::I32 : ScalarKind::U32)).handle});
        // The access yields a pointer, which is not filed as a value; what is loaded through it
        // is.
        push(Load{p}, vec(4));
        const ExprHandle params = b.add(GlobalVariable{params_});
        const std::uint32_t member = static_cast<std::uint32_t>(pick(3));
        // Mirrors the members of Params by position, so both lists must change together.
        const ValueType types[] = {ValueType::matrix(4, 4), vec(4), ValueType::scalar(ScalarKind::I32)};
        push(Load{b.push_expression(AccessIndex{params, member})}, types[member]);
        break;
      }
      case 8: {  // locals: whole stores, component stores, loads
        ValueType t = random_type();
        // There is at most one local per type in a function; later steps of that type come back to
        // it.
        auto found = std::find_if(locals_.begin(), locals_.end(), [&](const auto& l) { return l.second == t; });
        LocalHandle local;
        if (found == locals_.end()) {
          std::optional<ExprHandle> init;
          // Calls make() rather than value_of(): for a scalar it gives a fresh literal, while
          // value_of() could return something computed at run time, which would not do as an
          // initial value.
          if (chance(2) && t.shape == Shape::Vector)
            init = b.add(Splat{t.size, make(b, ValueType::scalar(t.kind)).handle});
          local = b.add_local({"local", type(t), init});
          locals_.push_back({local, t});
        } else {
          local = found->first;
        }
        const ExprHandle pointer = b.add(LocalVariable{local});
        if (chance(2)) b.store(pointer, value_of(b, t).handle);
        if (t.shape == Shape::Vector && chance(2)) {
          // Indexing the pointer gives a pointer to one component, so the store leaves the others
          // as they are.
          const ExprHandle part = b.push_expression(AccessIndex{pointer, static_cast<std::uint32_t>(pick(t.size))});
          b.store(part, value_of(b, ValueType::scalar(t.kind)).handle);
        }
        push(Load{pointer}, t);
        break;
      }
      case 9: {  // private global
        const ExprHandle state = b.add(GlobalVariable{private_});
        if (chance(2)) b.store(state, value_of(b, vec(4)).handle);
        push(Load{state}, vec(4));
        break;
      }
      case 10: {  // textures
        // Sampling here relies on derivatives, which belong to the fragment stage, and a helper
        // may be called from either stage. The size query works in both.
        if (!fragment_ || in_helper_) {
          push(ImageSize{b.add(GlobalVariable{texture_})}, vec(2, ScalarKind::U32));
          break;
        }
        push(ImageSample{b.add(GlobalVariable{texture_}), b.add(GlobalVariable{sampler_}), value_of(b, vec(2)).handle},
             vec(4));
        // A cube map is sampled by direction, hence three components instead of two.
        push(ImageSample{b.add(GlobalVariable{cube_}), b.add(GlobalVariable{sampler_}), value_of(b, vec(3)).handle},
             vec(4));
        if (auto r = b.call(
                wrapper_,
                {b.add(GlobalVariable{texture_}), b.add(GlobalVariable{sampler_}), value_of(b, vec(2)).handle}, true))
          remember(*r, vec(4));
        break;
      }
      case 11: {  // helper calls
        // Helpers do not call helpers, which rules out recursion; GLSL does not allow it.
        if (in_helper_ || helpers_.empty()) break;
        const Helper& h = helpers_[pick(helpers_.size())];
        if (auto r = b.call(h.function, {value_of(b, h.argument).handle}, true)) remember(*r, h.result);
        break;
      }
      case 12:
      case 13: {  // if, else, nested
        // Bounds the nesting: at depth 6 the step emits nothing.
        if (depth >= 6) break;
        // Evaluated before a branch is opened, so that it lies in the enclosing block and is there
        // when the if runs.
        const ExprHandle condition = value_of(b, ValueType::scalar(ScalarKind::Bool)).handle;
        Block branches[2];
        for (Block& branch : branches) {
          // The scope opens and closes together with the block. Values made in one branch are thus
          // unknown to the other branch and to the code after the if.
          scopes_.emplace_back();
          b.open_block();
          // Zero to five steps, so a branch can be empty.
          const std::size_t steps = pick(6);
          for (std::size_t i = 0; i < steps; ++i) step(b, depth + 1);
          // Placed last, so that no statement follows the kill within its block.
          if (fragment_ && !in_helper_ && chance(8)) b.kill();
          branch = *b.close_block();
          scopes_.pop_back();
        }
        b.push_statement({If{condition, std::move(branches[0]), std::move(branches[1])}});
        break;
      }
      case 14: {  // a plain block
        if (depth >= 6) break;
        // A plain block does run, yet its values are dropped at its end just like those of a
        // branch.
        scopes_.emplace_back();
        b.open_block();
        step(b, depth + 1);
        Block block = *b.close_block();
        scopes_.pop_back();
        b.push_statement({BlockStatement{std::move(block)}});
        break;
      }
      default: random_value(b);
    }
  }

  struct Helper {
    FunctionHandle function;
    ValueType argument, result;
  };

  // One engine feeds all choices, so an extra draw anywhere changes what a given seed yields from
  // there on.
  std::mt19937_64 rng_;
  std::size_t size_;
  Module module_;
  bool fragment_ = true;
  bool in_helper_ = false;
  TypeHandle output_struct_;
  GlobalHandle constants_, params_, texture_, cube_, sampler_, private_;
  FunctionHandle wrapper_;
  std::vector<Helper> helpers_;
  Function* function_ = nullptr;
  // A stack with one list per open block, the function's own at the bottom.
  std::vector<std::vector<Value>> scopes_;
  // Not split by block: a local belongs to the whole function, so a later step may use it from any
  // block.
  std::vector<std::pair<LocalHandle, ValueType>> locals_;
};

}  // namespace

Module random_module(std::uint64_t seed, std::size_t size) { return Generator(seed, size).run(); }

}  // namespace render::shader_ir::testing
