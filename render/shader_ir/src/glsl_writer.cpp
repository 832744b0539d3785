// The GLSL back end. Each evaluated expression becomes a named local at its
// emit, so the text evaluates exactly where the module does; pointers are
// spelled as the variable paths they stand for.
#include <fmt/format.h>

#include <bitset>
#include <charconv>

#include "glsl_names.hpp"
#include "render/shader_ir/glsl.hpp"
#include "render/shader_ir/limits.hpp"
#include "base/overloaded.hpp"

namespace render::shader_ir {
namespace {

using glsl::mangle;
using Shape = ValueType::Shape;

using base::Overloaded;

// Functions written out where the language leaves the result undefined.
enum class Helper : std::uint8_t { DivI, DivU, RemI, RemU, F2I, F2U, Count };

// Indexed by Helper, so the order must match the enum. The divisor is replaced by 1 in the cases
// that are answered separately, so the division itself is always defined. For -7 and 3 the
// remainder is -7 - (-2 * 3) = -1. The float limits are the powers of two just past the integer
// range, because 2147483647 and 4294967295 have no exact float.
constexpr std::string_view kHelperScalars[] = {
    // DivI: x / 0 is x, INT_MIN / -1 is INT_MIN; the divisor is never 0 or -1 with INT_MIN.
    "int _ir_div(int a, int b) { bool keep = b == 0 || (a == (-2147483647 - 1) && b == -1); "
    "return keep ? a : a / (keep ? 1 : b); }\n",
    "uint _ir_div(uint a, uint b) { return b == 0u ? a : a / (b == 0u ? 1u : b); }\n",
    // Remainders truncate: x - y * trunc(x / y); x % 0 is 0.
    "int _ir_rem(int a, int b) { bool zero = b == 0 || (a == (-2147483647 - 1) && b == -1); int d = zero ? 1 : b; "
    "return zero ? 0 : a - (a / d) * d; }\n",
    "uint _ir_rem(uint a, uint b) { uint d = b == 0u ? 1u : b; return b == 0u ? 0u : a - (a / d) * d; }\n",
    // Conversions saturate; NaN gives 0.
    "int _ir_f2i(float x) { return isnan(x) ? 0 : (x >= 2147483648.0 ? 2147483647 : "
    "(x <= -2147483648.0 ? (-2147483647 - 1) : int(x))); }\n",
    "uint _ir_f2u(float x) { return isnan(x) ? 0u : (x >= 4294967296.0 ? 4294967295u : (x <= 0.0 ? 0u : uint(x))); }\n",
};
// What the vector overloads of a helper need: result and argument are type prefixes that get the
// component count appended, and arity is the number of parameters.
struct HelperShape {
  std::string_view name, result, argument;
  int arity;
};
// In the same order as Helper and kHelperScalars. The signed and unsigned forms of a helper share
// a name, and GLSL picks the overload by argument type.
constexpr HelperShape kHelperShapes[] = {
    {"_ir_div", "ivec", "ivec", 2}, {"_ir_div", "uvec", "uvec", 2}, {"_ir_rem", "ivec", "ivec", 2},
    {"_ir_rem", "uvec", "uvec", 2}, {"_ir_f2i", "ivec", "vec", 1},  {"_ir_f2u", "uvec", "vec", 1},
};

// Gives the scalar form first and then the overloads for 2, 3 and 4 components, which call it and
// so must come after it.
std::string helper_text(Helper helper) {
  const auto i = static_cast<std::size_t>(helper);
  std::string out(kHelperScalars[i]);
  const HelperShape& s = kHelperShapes[i];
  constexpr char components[] = "xyzw";
  // Vectors apply the scalar form to each component.
  for (int n = 2; n <= 4; ++n) {
    // For DivI and n = 2 this and the loop below produce ivec2 _ir_div(ivec2 a, ivec2 b) { return
    // ivec2(_ir_div(a.x, b.x), _ir_div(a.y, b.y)); }.
    out += fmt::format("{0}{1} {2}({3}{1} a{4}) {{ return {0}{1}(", s.result, n, s.name, s.argument,
                       s.arity == 2 ? fmt::format(", {}{} b", s.argument, n) : "");
    for (int c = 0; c < n; ++c) {
      out += fmt::format("{}{}(a.{}{})", c ? ", " : "", s.name, components[c],
                         s.arity == 2 ? fmt::format(", b.{}", components[c]) : "");
    }
    out += "); }\n";
  }
  return out;
}

// Scalar, vector and matrix names without building a string.
std::string_view basic_type_name(const ValueType& t) {
  // These tables are indexed by the value of ScalarKind, and by size less 2 for vectors and
  // matrices, so vec2 is in column 0. Sizes must lie between 2 and 4.
  static constexpr std::string_view kScalars[] = {"float", "int", "uint", "bool"};
  static constexpr std::string_view kVectors[4][3] = {
      {"vec2", "vec3", "vec4"}, {"ivec2", "ivec3", "ivec4"}, {"uvec2", "uvec3", "uvec4"}, {"bvec2", "bvec3", "bvec4"}};
  static constexpr std::string_view kMatrices[] = {"mat2", "mat3", "mat4"};
  const auto kind = static_cast<std::size_t>(t.kind);
  switch (t.shape) {
    case Shape::Scalar: return kScalars[kind];
    case Shape::Vector: return kVectors[kind][t.size - 2];
    case Shape::Matrix: return kMatrices[t.size - 2];
    default: return {};
  }
}

// Writes one module as GLSL. All text is appended to body_; each function or entry point starts
// with begin, which points function_ and types_ at its data and clears the per-function names.
// Statements drive the output: an emit turns expressions into locals named _e and their index, and
// records that in baked_, after which put_ref uses the name instead of spelling the expression
// out. The module must have passed validation, because handles, bindings and optional types are
// used here without checks.
class Writer {
public:
  // Names used again and again are built once. type_names_ needs an entry for each type, in arena
  // order, because it is indexed by type handle.
  Writer(const Module& module, const ModuleInfo& info) : module_(module), info_(info) {
    for (std::uint32_t i = 0; i < module.globals.size(); ++i)
      global_names_.push_back(mangle("g", i, module.globals[i].name));
    for (std::uint32_t i = 0; i < module.functions.size(); ++i)
      function_names_.push_back(mangle("f", i, module.functions[i].name));
    for (std::uint32_t i = 0; i < module.types.size(); ++i) {
      type_names_.push_back(glsl::type_name(module, *value_type_of(module.types, TypeHandle{i})));
    }
  }

  // Functions come before the entry points that call them. The body is written first and the
  // header last, because only then is it known which helpers the code uses.
  GlslOutput run() {
    GlslOutput result;
    body_.reserve(65536);
    write_structs();
    write_globals();
    for (std::uint32_t i = 0; i < module_.functions.size(); ++i) write_function(i);
    for (std::uint32_t i = 0; i < module_.entry_points.size(); ++i) {
      const EntryPoint& ep = module_.entry_points[i];
      // The index in the name keeps two entry points apart even if they share a name across
      // stages.
      const std::string name = mangle("ep", i, ep.name);
      result.entry_points.push_back(
          {ep.name, ep.stage == Stage::Vertex ? ::gpu::ShaderStage::Vertex : ::gpu::ShaderStage::Fragment, name});
      write_entry_point(i, name);
    }
    // The extension lets textureSize take a texture without a sampler, which ImageSize relies on.
    // The version directive has to be the first line.
    result.source = "#version 450\n#extension GL_EXT_samplerless_texture_functions : require\n";
    for (std::size_t h = 0; h < static_cast<std::size_t>(Helper::Count); ++h) {
      // Helpers go ahead of the body, since GLSL needs a function declared before its first call.
      if (helpers_[h]) result.source += helper_text(static_cast<Helper>(h));
    }
    result.source += body_;
    return result;
  }

private:
  // Returns a view into a static table or into type_names_, which does not change after
  // construction, so the view lives as long as the writer. An array gives the name of its element,
  // as the size belongs after the variable name.
  std::string_view type_name(const ValueType& t) const {
    if (t.shape == Shape::Scalar || t.shape == Shape::Vector || t.shape == Shape::Matrix) return basic_type_name(t);
    if (t.shape == Shape::Array) {
      return type_name(*value_type_of(module_.types, std::get<Array>(module_.types[t.type].inner).base));
    }
    return type_names_[t.type.index];
  }
  void put(std::string_view text) { body_.append(text); }
  // Formats the index straight into the body without a temporary string; a 32-bit index has at
  // most 10 digits. No mangled prefix here is a bare e, so these names stay apart from the others.
  void put_expression_name(std::uint32_t index) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    body_ += "_e";
    body_.append(digits, end);
  }
  // "vec4 _e12" or "vec4 _e12[28]".
  void put_declaration(const ValueType& t, std::uint32_t expression) {
    put(type_name(t));
    body_ += ' ';
    put_expression_name(expression);
    if (t.shape == Shape::Array)
      fmt::format_to(std::back_inserter(body_), "[{}]", std::get<Array>(module_.types[t.type].inner).size);
  }

  // ---- module level
  void write_structs() {
    // Goes through the arena in order, so a struct used as a member is declared ahead of the
    // struct that holds it. Structs stand outside the entry point guards and are seen by every
    // stage.
    for (std::uint32_t i = 0; i < module_.types.size(); ++i) {
      const auto* s = std::get_if<Struct>(&module_.types[TypeHandle{i}].inner);
      if (!s) continue;
      const ValueType self = *value_type_of(module_.types, TypeHandle{i});
      fmt::format_to(std::back_inserter(body_), "struct {} {{\n", glsl::type_name(module_, self));
      for (std::uint32_t m = 0; m < s->members.size(); ++m) {
        fmt::format_to(std::back_inserter(body_), "  {};\n",
                       glsl::declaration(module_, *value_type_of(module_.types, s->members[m].type),
                                         glsl::member_name(module_, TypeHandle{i}, m)));
      }
      body_ += "};\n";
    }
  }

  void write_globals() {
    for (std::uint32_t i = 0; i < module_.globals.size(); ++i) {
      const Global& g = module_.globals[i];
      const ValueType type = *value_type_of(module_.types, g.type);
      const std::string name = mangle("g", i, g.name);
      switch (g.space) {
        // The block _gb holds the global as its only member and has no instance name, so the
        // member is visible under its plain global name and put_ref needs no special case for
        // uniforms.
        case AddressSpace::Uniform:
          fmt::format_to(std::back_inserter(body_), "layout(set = {}, binding = {}, std140) uniform _gb{} {{ {}; }};\n",
                         g.binding->group, g.binding->binding, i, glsl::declaration(module_, type, name));
          break;
        // Textures and samplers stay separate variables here and are joined where a sample is
        // taken.
        case AddressSpace::Handle:
          fmt::format_to(std::back_inserter(body_), "layout(set = {}, binding = {}) uniform {};\n", g.binding->group,
                         g.binding->binding, glsl::declaration(module_, type, name));
          break;
        // Private globals have no binding and start from zero, as GLSL would otherwise leave them
        // undefined.
        case AddressSpace::Private:
          fmt::format_to(std::back_inserter(body_), "{} = {};\n", glsl::declaration(module_, type, name),
                         glsl::zero(module_, type));
          break;
      }
    }
  }

  // Only the entry points that reach a code path compile it: a fragment-only
  // operation then never meets the vertex compiler.
  std::string guard(std::uint64_t entry_points) const {
    std::string out;
    for (std::uint32_t i = 0; i < module_.entry_points.size(); ++i) {
      // Bit i stands for entry point i. A mask of binary 101 gives #if defined(_ep0_...) ||
      // defined(_ep2_...). A mask of 0 would leave out the #if altogether, which is why
      // write_function returns before asking.
      if (entry_points & (std::uint64_t{1} << i)) {
        out += fmt::format("{}defined({})", out.empty() ? "#if " : " || ",
                           mangle("ep", i, module_.entry_points[i].name));
      }
    }
    return out + "\n";
  }

  // Writes one function inside its guard. No prototypes are produced, so a function can only call
  // those with a lower index.
  void write_function(std::uint32_t index) {
    const Function& f = module_.functions[index];
    const FunctionInfo& fi = info_.functions[index];
    if (fi.entry_points == 0) return;  // nothing reaches it
    // Has to come before the arguments are named, because it clears the list they are added to.
    begin(f, fi, false);
    body_ += guard(fi.entry_points);
    std::string signature = f.result ? glsl::type_name(module_, *value_type_of(module_.types, f.result->type)) : "void";
    signature += " " + function_names_[index] + "(";
    for (std::uint32_t a = 0; a < f.arguments.size(); ++a) {
      argument_names_.push_back(mangle("a", a, f.arguments[a].name));
      signature += (a ? ", " : "") + glsl::declaration(module_, *value_type_of(module_.types, f.arguments[a].type),
                                                       argument_names_.back());
    }
    body_ += signature + ") {\n";
    write_locals();
    write_block(f.body, 1);
    // A function that ends without returning gives zero rather than garbage.
    if (f.result) {
      fmt::format_to(std::back_inserter(body_), "  return {};\n",
                     glsl::zero(module_, *value_type_of(module_.types, f.result->type)));
    }
    body_ += "}\n#endif\n";
  }

  // GLSL entry points take no parameters and return nothing, so arguments become in variables and
  // the result becomes out variables. Those must be declared at global scope, so io_variable
  // writes them to body_ at once, while the code that gathers struct arguments waits in prologue
  // until the function is open.
  void write_entry_point(std::uint32_t index, const std::string& name) {
    const EntryPoint& ep = module_.entry_points[index];
    const FunctionInfo& fi = info_.entry_points[index];
    begin(ep.function, fi, true);
    fmt::format_to(std::back_inserter(body_), "#if defined({})\n", name);
    if (ep.early_depth_test) body_ += "layout(early_fragment_tests) in;\n";
    std::string prologue;
    for (std::uint32_t a = 0; a < ep.function.arguments.size(); ++a) {
      const Argument& arg = ep.function.arguments[a];
      const ValueType type = *value_type_of(module_.types, arg.type);
      // A struct argument gets one input per member, and a local of the struct type is built from
      // them. Member 1 of argument 0 is read from a variable ending in _in0_1, and the local ends
      // in _a0; the body then uses the local like any other argument.
      if (const auto* s = std::get_if<Struct>(&module_.types[arg.type].inner)) {
        const std::string local = fmt::format("{}_a{}", name, a);
        std::string parts;
        for (std::uint32_t m = 0; m < s->members.size(); ++m) {
          parts += (m ? ", " : "") + io_variable(*s->members[m].binding,
                                                 *value_type_of(module_.types, s->members[m].type),
                                                 fmt::format("{}_in{}_{}", name, a, m), true);
        }
        prologue += fmt::format("  {} {} = {}({});\n", glsl::type_name(module_, type), local,
                                glsl::type_name(module_, type), parts);
        argument_names_.push_back(local);
      } else {
        // A plain argument needs no copy: its name in the body is the input variable itself, or
        // the built-in.
        argument_names_.push_back(io_variable(*arg.binding, type, fmt::format("{}_in{}", name, a), true));
      }
    }
    if (ep.function.result) {
      const TypeHandle t = ep.function.result->type;
      // Records where each part of the result goes, for the return statements to use later. A
      // struct result pairs each output with a member path such as ._m1_color; a plain result has
      // an empty path, so the whole value is assigned.
      if (const auto* s = std::get_if<Struct>(&module_.types[t].inner)) {
        for (std::uint32_t m = 0; m < s->members.size(); ++m) {
          outputs_.push_back({io_variable(*s->members[m].binding, *value_type_of(module_.types, s->members[m].type),
                                          fmt::format("{}_out{}", name, m), false),
                              "." + glsl::member_name(module_, t, m)});
        }
      } else {
        outputs_.push_back(
            {io_variable(*ep.function.result->binding, *value_type_of(module_.types, t), name + "_out", false), ""});
      }
    }
    fmt::format_to(std::back_inserter(body_), "void {}() {{\n", name);
    body_ += prologue;
    write_locals();
    write_block(ep.function.body, 1);
    body_ += "}\n#endif\n";
  }

  // Declares one input or output and gives the name to read or write it by.
  std::string io_variable(const Binding& binding, const ValueType& type, const std::string& name, bool input) {
    if (const auto* b = std::get_if<BuiltIn>(&binding))
      return *b == BuiltIn::ClipPosition ? "gl_Position" : "gl_FragCoord";
    const Location& l = std::get<Location>(binding);
    std::string qualifiers;
    // Perspective interpolation and center sampling are the defaults in GLSL and add no qualifier.
    // An unset optional equals none of these values, so it adds nothing either.
    if (l.interpolation == Interpolation::Flat) qualifiers += "flat ";
    if (l.interpolation == Interpolation::Linear) qualifiers += "noperspective ";
    if (l.sampling == Sampling::Centroid) qualifiers += "centroid ";
    if (l.sampling == Sampling::Sample) qualifiers += "sample ";
    fmt::format_to(std::back_inserter(body_), "layout(location = {}) {}{} {};\n", l.location, qualifiers,
                   input ? "in" : "out", glsl::declaration(module_, type, name));
    return name;
  }

  // ---- function level
  void begin(const Function& f, const FunctionInfo& fi, bool entry) {
    function_ = &f;
    types_ = &fi.types;
    baked_.assign(f.expressions.size(), 0);
    argument_names_.clear();
    local_names_.clear();
    for (std::uint32_t l = 0; l < f.locals.size(); ++l) local_names_.push_back(mangle("l", l, f.locals[l].name));
    outputs_.clear();
    entry_ = entry;
  }

  // Declares the locals at the top of the function, before any emit has run. Each one gets a
  // value, its initialiser or zero, so no read finds an undefined variable.
  void write_locals() {
    for (std::uint32_t l = 0; l < function_->locals.size(); ++l) {
      const Local& local = function_->locals[l];
      const ValueType type = *value_type_of(module_.types, local.type);
      fmt::format_to(std::back_inserter(body_), "  {} = {};\n",
                     glsl::declaration(module_, type, mangle("l", l, local.name)),
                     local.init ? constant(*local.init, 0) : glsl::zero(module_, type));
    }
  }

  // A local's initialiser, written out in place (validated to a bounded depth).
  std::string constant(ExprHandle h, std::size_t depth) {
    const Expression& e = function_->expressions[h.index];
    if (depth > kMaxConstantDepth) return "0";
    if (const auto* c = std::get_if<Compose>(&e)) {
      std::string out = glsl::type_name(module_, (*types_)[h.index].value) + "(";
      for (std::size_t i = 0; i < c->components.size(); ++i)
        out += (i ? ", " : "") + constant(c->components[i], depth + 1);
      return out + ")";
    }
    if (const auto* s = std::get_if<Splat>(&e)) {
      return glsl::type_name(module_, (*types_)[h.index].value) + "(" + constant(s->value, depth + 1) + ")";
    }
    return reference(h);
  }

  // The validator's type for an expression of the current function; types_ runs parallel to the
  // function's expressions.
  const ExprType& type(ExprHandle h) const { return (*types_)[h.index]; }

  // An operand: its local once evaluated, else what it stands for.
  void put_ref(ExprHandle h) {
    if (baked_[h.index]) return put_expression_name(h.index);
    const Expression& e = function_->expressions[h.index];
    std::visit(Overloaded{[&](const Literal& l) { put(glsl::literal(l)); },
                          [&](const ZeroValue&) { put(glsl::zero(module_, type(h).value)); },
                          [&](const FunctionArgument& a) { put(argument_names_[a.index]); },
                          [&](const GlobalVariable& g) { put(global_names_[g.global.index]); },
                          [&](const LocalVariable& l) { put(local_names_[l.local.index]); },
                          [&](const AccessIndex& a) { put_access_index(a); }, [&](const Access& a) { put_access(a); },
                          [&](const auto&) { put("0"); }},
               e);
  }
  // put_ref only appends to body_, so body_ is set aside, the operand is written into an empty
  // string, and the two are swapped back. This serves callers that need the text inside a larger
  // format.
  std::string reference(ExprHandle h) {
    std::string saved;
    saved.swap(body_);
    put_ref(h);
    std::string out;
    out.swap(body_);
    body_.swap(saved);
    return out;
  }

  // Spells a fixed index by the shape of the base: a component letter for vectors, the mangled
  // name for struct members, and brackets for arrays and matrix columns. The name must match the
  // one write_structs declared, so both come from member_name.
  void put_access_index(const AccessIndex& a) {
    const ValueType& base = type(a.base).value;
    put_ref(a.base);
    switch (base.shape) {
      case Shape::Vector:
        body_ += '.';
        body_ += "xyzw"[a.index];
        break;
      case Shape::Struct:
        body_ += '.';
        put(glsl::member_name(module_, base.type, a.index));
        break;
      default: fmt::format_to(std::back_inserter(body_), "[{}]", a.index);
    }
  }

  // Computed indices are clamped to the last part: past the end is undefined.
  void put_access(const Access& a) {
    // The count is the array size, or the number of components or columns. For an array of 28, an
    // unsigned index i becomes [min(i, 27u)] and a signed one [clamp(i, 0, 27)], so -1 reads
    // element 0. The bound takes the u suffix because the arguments of min must agree in type.
    const ValueType& base = type(a.base).value;
    const std::uint32_t count = base.shape == Shape::Array ? std::get<Array>(module_.types[base.type].inner).size
                                                           : base.size;
    put_ref(a.base);
    const bool is_unsigned = type(a.index).value.kind == ScalarKind::U32;
    put(is_unsigned ? "[min(" : "[clamp(");
    put_ref(a.index);
    if (is_unsigned) {
      fmt::format_to(std::back_inserter(body_), ", {}u)]", count - 1);
    } else {
      fmt::format_to(std::back_inserter(body_), ", 0, {})]", count - 1);
    }
  }

  // name(a, b, ...)
  void put_call(std::string_view name, std::initializer_list<ExprHandle> args) {
    put(name);
    body_ += '(';
    bool first = true;
    for (ExprHandle a : args) {
      if (!first) put(", ");
      first = false;
      put_ref(a);
    }
    body_ += ')';
  }
  // Always parenthesised, so operator precedence in GLSL never changes how nested text is grouped.
  void put_infix(ExprHandle x, std::string_view op, ExprHandle y) {
    body_ += '(';
    put_ref(x);
    body_ += ' ';
    put(op);
    body_ += ' ';
    put_ref(y);
    body_ += ')';
  }

  void put_binary(const Binary& b, const ValueType& result) {
    const ValueType& l = type(b.left).value;
    // Judged by the left operand. Integer division and remainder go through helpers, while float
    // division uses the plain operator.
    const bool integer = l.is_numeric_or_bool() && (l.kind == ScalarKind::I32 || l.kind == ScalarKind::U32);
    if (b.op == BinaryOp::Divide && integer) {
      // Marking the helper is what makes run include its text; a call without the mark would name
      // a function that does not exist.
      helpers_.set(static_cast<std::size_t>(l.kind == ScalarKind::I32 ? Helper::DivI : Helper::DivU));
      return put_call("_ir_div", {b.left, b.right});
    }
    if (b.op == BinaryOp::Remainder) {
      if (integer) {
        helpers_.set(static_cast<std::size_t>(l.kind == ScalarKind::I32 ? Helper::RemI : Helper::RemU));
        return put_call("_ir_rem", {b.left, b.right});
      }
      // Truncating: x - y * trunc(x / y).
      body_ += '(';
      // GLSL's mod rounds down, so it is not used: for -5.5 and 2 this gives -5.5 - 2 *
      // trunc(-2.75) = -1.5, where mod gives 0.5. Writing each operand twice is harmless, as it is
      // a name, a literal or a path without side effects.
      put_ref(b.left);
      put(" - ");
      put_ref(b.right);
      put(" * trunc(");
      put_ref(b.left);
      put(" / ");
      put_ref(b.right);
      put("))");
      return;
    }
    // On vectors the GLSL operators == and != give one bool and < is not allowed, so the
    // component-wise functions are used. The names are picked by distance from BinaryOp::Equal,
    // which requires the six comparisons to be consecutive and in this order.
    if (is_comparison(b.op) && result.shape == Shape::Vector) {
      constexpr std::string_view names[] = {"equal",         "notEqual",    "lessThan",
                                            "lessThanEqual", "greaterThan", "greaterThanEqual"};
      return put_call(names[static_cast<std::size_t>(b.op) - static_cast<std::size_t>(BinaryOp::Equal)],
                      {b.left, b.right});
    }
    put_infix(b.left, binary_glsl(b.op), b.right);
  }

  // GLSL leaves a float that does not fit the target integer undefined, so those conversions take
  // the saturating helpers: 3e9 to a signed int gives 2147483647. Every other pair uses the type's
  // constructor.
  void put_conversion(const As& a, const ValueType& result) {
    const ValueType& from = type(a.expr).value;
    if (from.kind == ScalarKind::F32 && (a.kind == ScalarKind::I32 || a.kind == ScalarKind::U32)) {
      helpers_.set(static_cast<std::size_t>(a.kind == ScalarKind::I32 ? Helper::F2I : Helper::F2U));
      return put_call(a.kind == ScalarKind::I32 ? "_ir_f2i" : "_ir_f2u", {a.expr});
    }
    put_call(type_name(result), {a.expr});
  }

  // Writes the right-hand side of an expression's own declaration. Operands go through put_ref, so
  // they appear by name if they were emitted earlier.
  void put_value(ExprHandle h) {
    const Expression& e = function_->expressions[h.index];
    const ValueType& result = type(h).value;
    std::visit(
        Overloaded{
            [&](const Compose& c) {
              // The constructor takes the components in order, and they may themselves be vectors.
              put(type_name(result));
              body_ += '(';
              for (std::size_t i = 0; i < c.components.size(); ++i) {
                if (i) put(", ");
                put_ref(c.components[i]);
              }
              body_ += ')';
            },
            [&](const Splat& s) { put_call(type_name(result), {s.value}); },
            [&](const Swizzle& s) {
              // Picks letters by number, so the pattern 0, 0, 1 gives .xxy; entries must be 0 to
              // 3.
              put_ref(s.vector);
              body_ += '.';
              for (std::size_t i = 0; i < s.size; ++i) body_ += "xyzw"[s.pattern[i]];
            },
            [&](const Load& l) { put_ref(l.pointer); },
            [&](const ImageSample& s) {
              // Texture and sampler are combined inside the call because Vulkan GLSL does not
              // allow the combined value to be stored in a variable. The image's dimension decides
              // which constructor fits.
              const bool cube = std::get<Image>(module_.types[type(s.image).value.type].inner).dim == ImageDim::Cube;
              put(cube ? "texture(samplerCube(" : "texture(sampler2D(");
              put_ref(s.image);
              put(", ");
              put_ref(s.sampler);
              put("), ");
              put_ref(s.coordinate);
              body_ += ')';
            },
            [&](const ImageSize& s) {
              // The size is that of mip level 0. textureSize returns signed numbers, hence the
              // conversion.
              put("uvec2(textureSize(");
              put_ref(s.image);
              put(", 0))");
            },
            [&](const Unary& u) {
              // The ! operator takes only a single bool, so vectors use the function not.
              if (u.op == UnaryOp::LogicalNot && result.shape == Shape::Vector) return put_call("not", {u.expr});
              put(u.op == UnaryOp::Negate ? "(-" : u.op == UnaryOp::LogicalNot ? "(!" : "(~");
              put_ref(u.expr);
              body_ += ')';
            },
            [&](const Binary& b) { put_binary(b, result); },
            [&](const Select& s) {
              body_ += '(';
              put_ref(s.condition);
              put(" ? ");
              put_ref(s.accept);
              put(" : ");
              put_ref(s.reject);
              body_ += ')';
            },
            [&](const Relational& r) { put_call(r.fun == RelationalFunction::All ? "all" : "any", {r.argument}); },
            [&](const Math& m) {
              const MathInfo& info = math_info(m.fun);
              // GLSL has no saturate function, so it is written as a clamp to 0 and 1, which
              // accepts vectors with these scalar bounds.
              if (m.fun == MathFunction::Saturate) {
                put("clamp(");
                put_ref(m.args[0]);
                put(", 0.0, 1.0)");
                return;
              }
              switch (info.arity) {
                case 1: return put_call(info.glsl, {m.args[0]});
                case 2: return put_call(info.glsl, {m.args[0], m.args[1]});
                default: return put_call(info.glsl, {m.args[0], m.args[1], m.args[2]});
              }
            },
            [&](const As& a) { put_conversion(a, result); }, [&](const auto&) { put_ref(h); }},
        e);
  }

  void indent(std::size_t depth) { body_.append(depth * 2, ' '); }

  void write_block(const Block& block, std::size_t depth) {
    // The body starts at depth 1 here and at 0 in the debug form, so the extra 1 gives both the
    // same nesting limit.
    if (depth > kMaxBlockDepth + 1) return;  // validated modules never get here
    for (const Statement& s : block.statements) write_statement(s, depth);
  }

  // Writes one statement at the given indentation. Emits and calls with a result are the two kinds
  // that introduce names, and both mark them in baked_.
  void write_statement(const Statement& statement, std::size_t depth) {
    std::visit(
        Overloaded{[&](const Emit& e) {
                     // An emit covers count consecutive expressions from start, in order, so a
                     // later one can use the names of those before it. Each is evaluated once, at
                     // this point: a load copies the variable now, and a store that follows does
                     // not change the copy.
                     for (std::uint32_t i = 0; i < e.count; ++i) {
                       const ExprHandle h{e.start.index + i};
                       const ExprType& t = type(h);
                       // Pointers and values without evaluation are spelled where used.
                       if (t.pointer || !needs_emit(function_->expressions[h.index])) continue;
                       indent(depth);
                       put_declaration(t.value, h.index);
                       put(" = ");
                       put_value(h);
                       put(";\n");
                       // Set only after put_value has run. Its last arm falls back to put_ref,
                       // which would otherwise write the name being declared as its own initial
                       // value.
                       baked_[h.index] = 1;
                     }
                   },
                   [&](const BlockStatement& b) {
                     // Locals declared inside the braces end with them, while baked_ keeps its
                     // marks until the next function. An expression emitted in a block must
                     // therefore be used only inside that block; the branches of an if follow the
                     // same rule.
                     indent(depth);
                     body_ += "{\n";
                     write_block(b.block, depth + 1);
                     indent(depth);
                     body_ += "}\n";
                   },
                   [&](const If& i) {
                     indent(depth);
                     // The condition is turned into text before anything is appended, since the
                     // arguments are evaluated before format_to writes.
                     fmt::format_to(std::back_inserter(body_), "if ({}) {{\n", reference(i.condition));
                     write_block(i.accept, depth + 1);
                     indent(depth);
                     body_ += "} else {\n";
                     write_block(i.reject, depth + 1);
                     indent(depth);
                     body_ += "}\n";
                   },
                   [&](const Store& s) {
                     indent(depth);
                     // The pointer is spelled as a variable path, which GLSL accepts on the left
                     // of an assignment.
                     fmt::format_to(std::back_inserter(body_), "{} = {};\n", reference(s.pointer), reference(s.value));
                   },
                   [&](const Call& c) {
                     // The call is built apart from body_ because its result, if there is one, has
                     // to be declared to the left of it.
                     std::string call = function_names_[c.function.index] + "(";
                     for (std::size_t i = 0; i < c.arguments.size(); ++i)
                       call += (i ? ", " : "") + reference(c.arguments[i]);
                     call += ")";
                     indent(depth);
                     if (c.result) {
                       fmt::format_to(
                           std::back_inserter(body_), "{} = {};\n",
                           glsl::declaration(module_, type(*c.result).value, fmt::format("_e{}", c.result->index)),
                           call);
                       // From here on the result is read by name, which keeps the call from being
                       // written a second time where it is used.
                       baked_[c.result->index] = 1;
                     } else {
                       body_ += call + ";\n";
                     }
                   },
                   [&](const Return& r) {
                     indent(depth);
                     // In an ordinary function the return maps directly to GLSL. An entry point is
                     // void, so its value is spread over outputs_ first and a bare return follows.
                     if (!entry_) {
                       body_ += r.value ? "return " + reference(*r.value) + ";\n" : "return;\n";
                       return;
                     }
                     body_ += "{\n";
                     if (r.value) {
                       const std::string v = reference(*r.value);
                       // A struct result v with two members gives two lines, each assigning one
                       // member to its output; a plain result has an empty member and gives one
                       // line.
                       for (const auto& [target, member] : outputs_) {
                         indent(depth + 1);
                         fmt::format_to(std::back_inserter(body_), "{} = {}{};\n", target, v, member);
                       }
                     }
                     indent(depth + 1);
                     body_ += "return;\n";
                     indent(depth);
                     body_ += "}\n";
                   },
                   [&](const Kill&) {
                     indent(depth);
                     body_ += "discard;\n";
                   }},
        statement.kind);
  }

  // Both are references, so the module and its info must outlive the writer.
  const Module& module_;
  const ModuleInfo& info_;
  // The text so far, without the header and helpers; reference swaps it out for a moment.
  std::string body_;
  // One bit per Helper, set when a call to it is written and read at the end of run. It covers the
  // whole module and is not reset by begin.
  std::bitset<static_cast<std::size_t>(Helper::Count)> helpers_;
  const Function* function_ = nullptr;
  const std::vector<ExprType>* types_ = nullptr;
  // One flag per expression of the current function: 1 once a local holds its value.
  std::vector<std::uint8_t> baked_;
  // What the body calls each argument: a parameter, an input variable, a built-in or a gathered
  // struct local.
  std::vector<std::string> argument_names_;
  std::vector<std::string> local_names_;
  std::vector<std::string> global_names_;
  std::vector<std::string> function_names_;
  std::vector<std::string> type_names_;
  std::vector<std::pair<std::string, std::string>> outputs_;  // variable, member of the result
  // True while an entry point is written; it decides how a return statement is spelled.
  bool entry_ = false;
};

}  // namespace

// The info must come from validating this same module, because its lists of functions, entry
// points and expression types are read by the module's indices. Each call uses a new writer, so
// nothing carries over between modules.
GlslOutput write_glsl(const Module& module, const ModuleInfo& info) { return Writer(module, info).run(); }

}  // namespace render::shader_ir
