// The debug form. Every line is built from the module's own numbers, so the
// text of a module never changes between runs or machines.
#include "render/shader_ir/debug_form.hpp"

#include <fmt/format.h>

#include "render/shader_ir/limits.hpp"
#include "base/overloaded.hpp"

namespace render::shader_ir {
namespace {

using base::Overloaded;

// The switch has no default; a value outside the enum falls through to the question mark, so it
// still prints.
std::string_view scalar_name(ScalarKind kind) {
  switch (kind) {
    case ScalarKind::F32: return "f32";
    case ScalarKind::I32: return "i32";
    case ScalarKind::U32: return "u32";
    case ScalarKind::Bool: return "bool";
  }
  return "?";
}

// Names come from movie data: quoted, with anything unprintable escaped.
std::string quoted(std::string_view name) {
  std::string out = "'";
  // Read as unsigned, so a byte above 0x7f keeps its value of 128 to 255 even where plain char is
  // signed.
  for (unsigned char c : name) {
    // The quote and the backslash are escaped as well, so a name cannot close its own quotes or
    // imitate an escape. The name it's prints as 'it\x27s', and a line break prints as \x0a, which
    // keeps each entry on its own line.
    if (c >= 0x20 && c < 0x7f && c != '\'' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("\\x{:02x}", c);
    }
  }
  out += '\'';
  return out;
}

// Spells a binding as attributes. Interpolation and sampling are printed when they are set, so an
// absent one can be told from an explicit default.
std::string binding_text(const Binding& binding) {
  return std::visit(Overloaded{[](BuiltIn b) -> std::string {
                                 return b == BuiltIn::ClipPosition ? "@builtin(clip_position)"
                                                                   : "@builtin(fragment_position)";
                               },
                               [](const Location& l) {
                                 std::string out = fmt::format("@location({})", l.location);
                                 if (l.interpolation) {
                                   // The enum's value picks the name, so this list must keep the
                                   // order of the enumerators; a value of 3 or more prints as a
                                   // question mark.
                                   constexpr std::string_view names[] = {"perspective", "linear", "flat"};
                                   auto i = static_cast<std::size_t>(*l.interpolation);
                                   out += fmt::format(" @interpolate({})", i < 3 ? names[i] : "?");
                                 }
                                 if (l.sampling) {
                                   constexpr std::string_view names[] = {"center", "centroid", "sample"};
                                   auto i = static_cast<std::size_t>(*l.sampling);
                                   out += fmt::format(" @sampling({})", i < 3 ? names[i] : "?");
                                 }
                                 return out;
                               }},
                    binding);
}

// Spells one type in full, while its element and member types go through type_text, which gives
// arrays and structs by handle. A struct with a member of array type t3 therefore shows just t3,
// and the text stays on one line however deeply types nest.
std::string type_definition(const TypeArena& types, const Type& type) {
  return std::visit(
      Overloaded{
          [](const Scalar& s) { return std::string(scalar_name(s.kind)); },
          [](const Vector& v) { return fmt::format("vec{}<{}>", v.size, scalar_name(v.kind)); },
          [](const Matrix& m) { return fmt::format("mat{}x{}<f32>", m.columns, m.rows); },
          [&](const Array& a) {
            return fmt::format("array<{}, {}, stride {}>", type_text(types, a.base), a.size, a.stride);
          },
          [&](const Struct& s) {
            std::string out = fmt::format("struct {} {{", quoted(type.name));
            for (std::size_t i = 0; i < s.members.size(); ++i) {
              const StructMember& m = s.members[i];
              out += fmt::format("{} {}: {}", i ? "," : "", quoted(m.name), type_text(types, m.type));
              if (m.binding) out += " " + binding_text(*m.binding);
            }
            return out + " }";
          },
          [](const Image& i) { return std::string(i.dim == ImageDim::Cube ? "texture_cube<f32>" : "texture_2d<f32>"); },
          [](const Sampler&) { return std::string("sampler"); }},
      type.inner);
}

std::string e(ExprHandle h) { return fmt::format("e{}", h.index); }

std::string indent_text(std::size_t indent) { return std::string(indent * 2, ' '); }

// Declared ahead because blocks and statements print each other.
void append_block(const TypeArena& types, const Block& block, std::size_t indent, std::size_t depth, std::string& out);

// Writes the statement's own line, then the blocks it holds. Only block and if statements have
// any; the rest are complete after the first line.
void append_statement(const TypeArena& types, const Statement& statement, std::size_t indent, std::size_t depth,
                      std::string& out) {
  out += indent_text(indent) + statement_text(statement) + "\n";
  if (const auto* b = std::get_if<BlockStatement>(&statement.kind)) {
    append_block(types, b->block, indent + 1, depth + 1, out);
  } else if (const auto* i = std::get_if<If>(&statement.kind)) {
    // The accept and reject labels take one level of indentation and their blocks a second, yet
    // depth grows by one, because it counts nesting and not columns. Both labels appear even when
    // a branch is empty.
    out += indent_text(indent + 1) + "accept\n";
    append_block(types, i->accept, indent + 2, depth + 1, out);
    out += indent_text(indent + 1) + "reject\n";
    append_block(types, i->reject, indent + 2, depth + 1, out);
  }
}

void append_block(const TypeArena& types, const Block& block, std::size_t indent, std::size_t depth, std::string& out) {
  // Callers start at depth 0, so a block nested exactly kMaxBlockDepth deep is still printed and
  // anything below it shrinks to one ellipsis line. This bounds the recursion between append_block
  // and append_statement.
  if (depth > kMaxBlockDepth) {
    out += indent_text(indent) + "…\n";
    return;
  }
  for (const Statement& s : block.statements) append_statement(types, s, indent, depth, out);
}

// Prints the signature, then the locals, the expressions and the body, each under its own label. A
// signature can read fn 'main'('uv': vec2<f32> @location(0)) -> vec4<f32> @location(0). The labels
// for locals and expressions are dropped when there are none; the body label is always there.
void append_function(const TypeArena& types, const Function& f, std::size_t indent, std::string& out) {
  out += indent_text(indent) + fmt::format("fn {}(", quoted(f.name));
  for (std::size_t i = 0; i < f.arguments.size(); ++i) {
    const Argument& a = f.arguments[i];
    out += fmt::format("{}{}: {}", i ? ", " : "", quoted(a.name), type_text(types, a.type));
    if (a.binding) out += " " + binding_text(*a.binding);
  }
  out += ")";
  if (f.result) {
    out += " -> " + type_text(types, f.result->type);
    if (f.result->binding) out += " " + binding_text(*f.result->binding);
  }
  out += "\n";
  if (!f.locals.empty()) {
    out += indent_text(indent + 1) + "locals\n";
    for (std::size_t i = 0; i < f.locals.size(); ++i) {
      const Local& l = f.locals[i];
      // The position in the list is the number that expressions such as "local l0" refer to.
      out += indent_text(indent + 2) + fmt::format("l{} {}: {}", i, quoted(l.name), type_text(types, l.type));
      if (l.init) out += " = " + e(*l.init);
      out += "\n";
    }
  }
  if (!f.expressions.empty()) {
    out += indent_text(indent + 1) + "expressions\n";
    // The whole arena is listed, including expressions that no emit statement covers, so every
    // valid e number used in the body can be looked up here.
    for (std::uint32_t i = 0; i < f.expressions.size(); ++i) {
      out += indent_text(indent + 2) + expression_text(types, f, {i}) + "\n";
    }
  }
  out += indent_text(indent + 1) + "body\n";
  append_block(types, f.body, indent + 2, 0, out);
}

}  // namespace

// The short form of a type, for use inside other lines. A handle that the arena does not know
// prints as t?7 for index 7 instead of failing.
std::string type_text(const TypeArena& types, TypeHandle type) {
  const Type* t = types.get(type);
  if (!t) return fmt::format("t?{}", type.index);
  // Arrays and structs are given by number, to be looked up in the types section. It also ends the
  // mutual recursion with type_definition, which comes back here for element and member types.
  if (std::holds_alternative<Array>(t->inner) || std::holds_alternative<Struct>(t->inner)) {
    return fmt::format("t{}", type.index);
  }
  return type_definition(types, *t);
}

// Does the same for a type that is already resolved, where scalars, vectors and matrices carry
// their own kind and size and need no handle.
std::string value_type_text(const TypeArena& types, const ValueType& type) {
  using Shape = ValueType::Shape;
  switch (type.shape) {
    case Shape::Scalar: return std::string(scalar_name(type.kind));
    case Shape::Vector: return fmt::format("vec{}<{}>", type.size, scalar_name(type.kind));
    case Shape::Matrix: return fmt::format("mat{}x{}<f32>", type.size, type.rows);
    // The other shapes are described by their handle alone.
    default: return type_text(types, type.type);
  }
}

// Adds the pointer and its address space around the value type, so a pointer to a private vec4 of
// floats prints as ptr<private, vec4<f32>>.
std::string expr_type_text(const TypeArena& types, const ExprType& type) {
  if (!type.pointer) return value_type_text(types, type.value);
  constexpr std::string_view spaces[] = {"uniform", "handle", "private"};
  // The list follows the order of AddressSpace; the remainder keeps the index inside it whatever
  // value the field holds.
  return fmt::format("ptr<{}, {}>", spaces[static_cast<std::size_t>(type.space) % 3],
                     value_type_text(types, type.value));
}

// Prints one expression with its operands as e numbers and never follows them, so the cost does
// not grow with the depth of the expression tree. An index past the end gives a note instead of a
// read outside the arena.
std::string expression_text(const TypeArena& types, const Function& function, ExprHandle expression) {
  if (expression.index >= function.expressions.size()) return fmt::format("e{} (no such expression)", expression.index);
  const Expression& ex = function.expressions[expression.index];
  std::string body = std::visit(
      Overloaded{
          [](const Literal& l) {
            // The kind is spelled out because the number alone is ambiguous: a float 1, a signed 1
            // and an unsigned 1 would all print as 1.
            return std::visit(Overloaded{[](float v) { return fmt::format("literal f32 {}", v); },
                                         [](std::int32_t v) { return fmt::format("literal i32 {}", v); },
                                         [](std::uint32_t v) { return fmt::format("literal u32 {}", v); },
                                         [](bool v) { return fmt::format("literal bool {}", v); }},
                              l.value);
          },
          [&](const ZeroValue& z) { return "zero " + type_text(types, z.type); },
          [&](const Compose& c) {
            std::string out = "compose " + type_text(types, c.type);
            for (ExprHandle h : c.components) out += " " + e(h);
            return out;
          },
          [](const Splat& s) { return fmt::format("splat {} {}", s.size, e(s.value)); },
          [](const Swizzle& s) {
            std::string pattern;
            // Stops after four components even if the size says more, and a component above 3
            // shows as a question mark. Size 3 with the pattern 0, 0, 1 gives xxy.
            for (std::size_t i = 0; i < s.size && i < 4; ++i)
              pattern += "xyzw?"[std::min<std::size_t>(s.pattern[i], 4)];
            return fmt::format("swizzle {} .{}", e(s.vector), pattern);
          },
          [](const AccessIndex& a) { return fmt::format("access {} [{}]", e(a.base), a.index); },
          [](const Access& a) { return fmt::format("access {} [{}]", e(a.base), e(a.index)); },
          [](const FunctionArgument& a) { return fmt::format("argument {}", a.index); },
          [](const GlobalVariable& g) { return fmt::format("global g{}", g.global.index); },
          [](const LocalVariable& l) { return fmt::format("local l{}", l.local.index); },
          [](const Load& l) { return "load " + e(l.pointer); },
          [](const ImageSample& s) {
            return fmt::format("sample {} {} {}", e(s.image), e(s.sampler), e(s.coordinate));
          },
          [](const ImageSize& s) { return "image_size " + e(s.image); },
          [](const Unary& u) { return fmt::format("{} {}", unary_name(u.op), e(u.expr)); },
          [](const Binary& b) { return fmt::format("{} {} {}", binary_name(b.op), e(b.left), e(b.right)); },
          [](const Select& s) { return fmt::format("select {} {} {}", e(s.condition), e(s.accept), e(s.reject)); },
          [](const Relational& r) {
            return fmt::format("{} {}", r.fun == RelationalFunction::All ? "all" : "any", e(r.argument));
          },
          [](const Math& m) {
            const MathInfo& info = math_info(m.fun);
            std::string out = fmt::format("math {}", info.name);
            // Only the arguments the function takes are printed; the remaining slots of args carry
            // no meaning for it.
            for (std::size_t i = 0; i < info.arity; ++i) out += " " + e(m.args[i]);
            return out;
          },
          [](const As& a) { return fmt::format("as {} {}", scalar_name(a.kind), e(a.expr)); },
          [](const CallResult& c) { return fmt::format("call_result f{}", c.function.index); }},
      ex);
  return fmt::format("e{} = {}", expression.index, body);
}

// Gives the head of a statement only. The blocks inside a block or an if are left to
// append_statement, which knows the indentation.
std::string statement_text(const Statement& statement) {
  return std::visit(
      Overloaded{[](const Emit& m) {
                   if (m.count == 0) return std::string("emit nothing");
                   if (m.count == 1) return "emit " + e(m.start);
                   // Both ends are included: start 3 with count 4 prints e3..e6. The sum is made
                   // in 64 bits so that a start near the 32-bit limit does not wrap round to a
                   // small number.
                   return fmt::format("emit e{}..e{}", m.start.index, std::uint64_t{m.start.index} + m.count - 1);
                 },
                 [](const BlockStatement&) { return std::string("block"); },
                 [](const If& i) { return "if " + e(i.condition); },
                 [](const Store& s) { return fmt::format("store {} {}", e(s.pointer), e(s.value)); },
                 [](const Call& c) {
                   std::string out = fmt::format("call f{} (", c.function.index);
                   for (std::size_t i = 0; i < c.arguments.size(); ++i) {
                     out += (i ? ", " : "") + e(c.arguments[i]);
                   }
                   out += ")";
                   if (c.result) out += " -> " + e(*c.result);
                   return out;
                 },
                 [](const Return& r) { return r.value ? "return " + e(*r.value) : std::string("return"); },
                 [](const Kill&) { return std::string("kill"); }},
      statement.kind);
}

// Prints a block on its own, at the indentation asked for; nesting is still counted from 0,
// whatever the indentation.
std::string debug_form(const TypeArena& types, const Block& block, std::size_t indent) {
  std::string out;
  append_block(types, block, indent, 0, out);
  return out;
}

std::string debug_form(const TypeArena& types, const Function& function) {
  std::string out;
  append_function(types, function, 0, out);
  return out;
}

// Prints the whole module in sections. The t, g and f numbers are positions in the module's own
// lists, which is what the handles in every other line refer to.
std::string debug_form(const Module& module) {
  std::string out;
  out += "types\n";
  for (std::uint32_t i = 0; i < module.types.size(); ++i) {
    // The full definition is used here, since type_text would print an array or struct as nothing
    // but its own number.
    out += fmt::format("  t{} = {}\n", i, type_definition(module.types, module.types[TypeHandle{i}]));
  }
  out += "globals\n";
  constexpr std::string_view spaces[] = {"uniform", "handle", "private"};
  for (std::size_t i = 0; i < module.globals.size(); ++i) {
    const Global& g = module.globals[i];
    out += fmt::format("  g{} = {} {}: {}", i, spaces[static_cast<std::size_t>(g.space) % 3], quoted(g.name),
                       type_text(module.types, g.type));
    // Globals without a binding simply end after their type.
    if (g.binding) out += fmt::format(" @group({}) @binding({})", g.binding->group, g.binding->binding);
    out += "\n";
  }
  out += "functions\n";
  for (std::size_t i = 0; i < module.functions.size(); ++i) {
    out += fmt::format("  f{}\n", i);
    append_function(module.types, module.functions[i], 2, out);
  }
  out += "entry points\n";
  for (std::size_t i = 0; i < module.entry_points.size(); ++i) {
    const EntryPoint& ep = module.entry_points[i];
    out += fmt::format("  entry {} {} {}{}\n", i, ep.stage == Stage::Vertex ? "vertex" : "fragment", quoted(ep.name),
                       ep.early_depth_test ? " early_depth_test" : "");
    // An entry point owns its function, which is not in the list above and so has no f number.
    append_function(module.types, ep.function, 2, out);
  }
  return out;
}

}  // namespace render::shader_ir
