/*
 * Renders a parsed ABC file as text: counts, scripts, classes, and then the methods with their
 * disassembled bodies. Names turns pool indexes into readable text, and the functions that print
 * traits, operands and code take it as their source of names. Constant pool indexes are one-based,
 * with 0 kept apart, while methods and bodies count from zero. An index outside its pool prints as
 * a marker such as #12? instead of being followed, so a malformed file can still be listed. The
 * text is appended to the caller's string.
 */
#include "swf/avm2/dump.hpp"

#include <iterator>

#include <fmt/format.h>

#include "swf/avm2/read.hpp"

namespace swf::avm2 {
namespace {

using namespace swf::avm2::types;

// Type names may nest (and a malformed file may make them cycle); past this
// depth, or past this many parameters, a listing shows "..." instead of
// following them further. Strings are cut to a length that keeps one line
// readable. Together these keep the listing of any file linear in its size.
constexpr unsigned MAX_TYPE_NAME_DEPTH = 3;
constexpr std::size_t MAX_TYPE_PARAMETERS = 4;
constexpr std::size_t MAX_SHOWN_STRING = 120;

// The limit counts bytes: 120 bytes pass unchanged, while 121 become the first 120 plus three
// dots.
std::string clipped(const std::string& s) {
  if (s.size() <= MAX_SHOWN_STRING) return s;
  return s.substr(0, MAX_SHOWN_STRING) + "...";
}

// Holds references only, so the AbcFile must outlive it. Its methods change nothing and build a
// new string per call, so one object can serve a whole dump.
class Names {
public:
  explicit Names(const AbcFile& file) : file_(file), pool_(file.constant_pool) {}

  // Index 0 stands for any name. In a pool of 5 strings, index 5 reads element 4 and index 6 gives
  // #6?. The text is neither quoted nor escaped, which suits names; quoted() is for literals.
  std::string string(std::uint32_t index) const {
    if (index == 0) return "*";
    if (index > pool_.strings.size()) return fmt::format("#{}?", index);
    return clipped(pool_.strings[index - 1]);
  }

  std::string quoted(std::uint32_t index) const {
    // Both special cases stay without quotes, so the any name * differs from a real string "*".
    if (index == 0 || index > pool_.strings.size()) return string(index);
    std::string out = "\"";
    // Clipping comes before escaping, so the limit applies to the source bytes. The printed text
    // can be longer, as one control byte takes four characters.
    for (char c : clipped(pool_.strings[index - 1])) {
      // Plain char may be signed. Without the cast, bytes from 0x80 up could compare as negative
      // and be escaped as control bytes.
      auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (u < 0x20) {
        fmt::format_to(std::back_inserter(out), "\\x{:02x}", u);
      } else {
        out += c;
      }
    }
    out += '"';
    return out;
  }

  std::string namespace_text(std::uint32_t index) const {
    if (index == 0) return "*";
    if (index > pool_.namespaces.size()) return fmt::format("#{}?", index);
    const Namespace& ns = pool_.namespaces[index - 1];
    // string(0) would give *, which reads as any namespace, so a missing name becomes empty text
    // here.
    std::string name = ns.name.value == 0 ? std::string() : string(ns.name.value);
    switch (ns.kind) {
      case NamespaceKind::Private: return fmt::format("private({})", name);
      case NamespaceKind::Protected: return fmt::format("protected({})", name);
      case NamespaceKind::StaticProtected: return fmt::format("staticprotected({})", name);
      case NamespaceKind::PackageInternal: return fmt::format("internal({})", name);
      case NamespaceKind::Explicit: return fmt::format("explicit({})", name);
      case NamespaceKind::Namespace: return fmt::format("namespace({})", name);
      // A package is shown by its bare name, so the unnamed package gives an empty string.
      // multiname() relies on that to leave out the :: separator.
      case NamespaceKind::Package: return name;
    }
    return name;
  }

  std::string namespace_set_text(std::uint32_t index) const {
    // Unlike a single namespace, a set has no meaning for index 0, so it gets the marker too.
    if (index == 0 || index > pool_.namespace_sets.size()) return fmt::format("#{}?", index);
    std::string out = "[";
    const auto& set = pool_.namespace_sets[index - 1].namespaces;
    for (std::size_t i = 0; i < set.size(); ++i) {
      if (i != 0) out += ", ";
      // Tested before each addition, so the text can pass the limit by one namespace at most
      // before the list is cut.
      if (out.size() > MAX_SHOWN_STRING) {
        out += "...";
        break;
      }
      out += namespace_text(set[i].value);
    }
    out += ']';
    return out;
  }

  // Only TypeName recurses, passing depth + 1 for the base type and for each parameter. For a
  // vector of vectors of int, the outer type is at depth 0, the inner one at 1 and int at 2, so
  // the name still prints in full.
  std::string multiname(std::uint32_t index, unsigned depth = 0) const {
    if (index == 0) return "*";
    if (index > pool_.multinames.size()) return fmt::format("#{}?", index);
    // This ends cycles as well as deep nesting. A TypeName follows at most 5 names (the base and 4
    // parameters), so one call expands at most 1 + 5 + 25 = 31 entries.
    if (depth >= MAX_TYPE_NAME_DEPTH) return "...";
    const Multiname& m = pool_.multinames[index - 1];
    // The kinds ending in A name XML attributes, which ActionScript writes with a leading @.
    const char* attr = (m.kind == MultinameKind::QNameA || m.kind == MultinameKind::RTQNameA ||
                        m.kind == MultinameKind::RTQNameLA || m.kind == MultinameKind::MultinameA ||
                        m.kind == MultinameKind::MultinameLA)
                           ? "@"
                           : "";
    switch (m.kind) {
      case MultinameKind::QName:
      case MultinameKind::QNameA: {
        std::string ns = namespace_text(m.namespace_index.value);
        // A name in the unnamed package prints as int rather than ::int. A private namespace
        // without a name gives private(), which is not empty and keeps its prefix.
        if (ns.empty()) return attr + string(m.name.value);
        return fmt::format("{}{}::{}", attr, ns, string(m.name.value));
      }
      case MultinameKind::RTQName:
      case MultinameKind::RTQNameA: return fmt::format("{}(runtime)::{}", attr, string(m.name.value));
      // The L kinds take the name from the operand stack at run time, and the RTQ kinds take the
      // namespace from there, so the file holds no text to show for those parts.
      case MultinameKind::RTQNameL:
      case MultinameKind::RTQNameLA: return fmt::format("{}(runtime)::(runtime)", attr);
      case MultinameKind::Multiname:
      case MultinameKind::MultinameA:
        return fmt::format("{}{}::{}", attr, namespace_set_text(m.namespace_set.value), string(m.name.value));
      case MultinameKind::MultinameL:
      case MultinameKind::MultinameLA:
        return fmt::format("{}{}::(runtime)", attr, namespace_set_text(m.namespace_set.value));
      case MultinameKind::TypeName: {
        std::string out = multiname(m.base_type.value, depth + 1) + ".<";
        for (std::size_t i = 0; i < m.parameters.size(); ++i) {
          if (i != 0) out += ", ";
          if (i == MAX_TYPE_PARAMETERS) {
            out += "...";
            break;
          }
          out += multiname(m.parameters[i].value, depth + 1);
        }
        out += '>';
        return out;
      }
    }
    return {};
  }

  // For the kinds that carry a value, v.index points into the pool that belongs to the kind. Index
  // 0 is no valid number, so it gets a marker that also names the pool, such as int#0?.
  std::string default_value(const DefaultValue& v) const {
    switch (v.kind) {
      case DefaultValueKind::Undefined: return "undefined";
      case DefaultValueKind::Null: return "null";
      case DefaultValueKind::True: return "true";
      case DefaultValueKind::False: return "false";
      case DefaultValueKind::String: return quoted(v.index);
      case DefaultValueKind::Int:
        if (v.index == 0 || v.index > pool_.ints.size()) return fmt::format("int#{}?", v.index);
        return fmt::format("{}", pool_.ints[v.index - 1]);
      case DefaultValueKind::Uint:
        if (v.index == 0 || v.index > pool_.uints.size()) return fmt::format("uint#{}?", v.index);
        // The u suffix tells an unsigned default from an Int of the same value.
        return fmt::format("{}u", pool_.uints[v.index - 1]);
      case DefaultValueKind::Double:
        if (v.index == 0 || v.index > pool_.doubles.size()) return fmt::format("double#{}?", v.index);
        return fmt::format("{}", pool_.doubles[v.index - 1]);
      // The kinds left over are namespace kinds, whose index points into the namespace pool.
      default: return namespace_text(v.index);
    }
  }

  // Builds text such as method#3 "f"(a: int = 1): void. Methods count from zero, so the range
  // check is >= where the pool lookups use >.
  std::string method_signature(std::uint32_t index) const {
    if (index >= file_.methods.size()) return fmt::format("method#{}?", index);
    const Method& m = file_.methods[index];
    std::string out = fmt::format("method#{} {}(", index, m.name.value == 0 ? "" : quoted(m.name.value));
    for (std::size_t i = 0; i < m.params.size(); ++i) {
      const MethodParam& p = m.params[i];
      if (i != 0) out += ", ";
      // Parameter names are optional, and an index of 0 counts as missing too; otherwise the
      // parameter would print with * as its name.
      if (p.name && p.name->value != 0) out += string(p.name->value) + ": ";
      out += multiname(p.kind.value);
      if (p.default_value) out += " = " + default_value(*p.default_value);
    }
    // The rest parameter is known only from the method's flag and is not in params, so it is added
    // after the list, with a comma only if something precedes it.
    if (m.has(NEED_REST)) out += m.params.empty() ? "...rest" : ", ...rest";
    out += "): " + multiname(m.return_type.value);
    return out;
  }

  const AbcFile& file() const { return file_; }

private:
  const AbcFile& file_;
  const ConstantPool& pool_;
};

// The operand format of the opcode decides which fields of op carry meaning. Only branches use
// next, the offset just after the instruction. The line is left open for the caller to end.
void append_operands(const Names& names, const Op& op, std::size_t next, std::string& out) {
  auto it = std::back_inserter(out);
  const auto& pool = names.file().constant_pool;
  switch (op_info(op.kind).format) {
    case OperandFormat::None: break;
    case OperandFormat::Multiname: fmt::format_to(it, " {}", names.multiname(op.first)); break;
    case OperandFormat::String: fmt::format_to(it, " {}", names.quoted(op.first)); break;
    case OperandFormat::Int:
      if (op.first != 0 && op.first <= pool.ints.size()) {
        fmt::format_to(it, " {}", pool.ints[op.first - 1]);
      } else {
        fmt::format_to(it, " int#{}?", op.first);
      }
      break;
    case OperandFormat::Uint:
      if (op.first != 0 && op.first <= pool.uints.size()) {
        fmt::format_to(it, " {}", pool.uints[op.first - 1]);
      } else {
        fmt::format_to(it, " uint#{}?", op.first);
      }
      break;
    case OperandFormat::Double:
      if (op.first != 0 && op.first <= pool.doubles.size()) {
        fmt::format_to(it, " {}", pool.doubles[op.first - 1]);
      } else {
        fmt::format_to(it, " double#{}?", op.first);
      }
      break;
    case OperandFormat::Namespace: fmt::format_to(it, " {}", names.namespace_text(op.first)); break;
    // Method and class operands are printed as plain numbers and nothing is looked up, so an index
    // out of range does no harm here. The number matches the headings that dump() prints.
    case OperandFormat::Method: fmt::format_to(it, " method#{}", op.first); break;
    case OperandFormat::Class: fmt::format_to(it, " class#{}", op.first); break;
    case OperandFormat::ArgCount:
    case OperandFormat::Register:
    case OperandFormat::Slot:
    case OperandFormat::Exception:
    case OperandFormat::Scope:
    case OperandFormat::Line:
    case OperandFormat::Short: fmt::format_to(it, " {}", op.first); break;
    case OperandFormat::MultinameArgs: fmt::format_to(it, " {} ({} args)", names.multiname(op.first), op.second); break;
    case OperandFormat::MethodArgs: fmt::format_to(it, " method#{} ({} args)", op.first, op.second); break;
    case OperandFormat::DispatchArgs: fmt::format_to(it, " dispatch#{} ({} args)", op.first, op.second); break;
    case OperandFormat::TwoRegisters: fmt::format_to(it, " {}, {}", op.first, op.second); break;
    case OperandFormat::Branch:
      // For a branch at 10 that takes 4 bytes, next is 14, and an offset of 6 prints as 6 (-> 20).
      // The signed 64-bit sum keeps a target before the start negative.
      fmt::format_to(it, " {} (-> {})", op.offset(), static_cast<std::int64_t>(next) + op.offset());
      break;
    // The same raw byte is signed here and unsigned for ScopeByte below: 0xFF prints as -1 here
    // and as 255 there.
    case OperandFormat::Byte: fmt::format_to(it, " {}", static_cast<std::int8_t>(op.byte)); break;
    case OperandFormat::ScopeByte: fmt::format_to(it, " {}", op.byte); break;
    case OperandFormat::LookupSwitch: {
      // Offsets of lookupswitch are relative to the instruction's own start.
      fmt::format_to(it, " default {}, cases [", op.lookup_switch->default_offset);
      for (std::size_t i = 0; i < op.lookup_switch->case_offsets.size(); ++i) {
        fmt::format_to(it, "{}{}", i == 0 ? "" : ", ", op.lookup_switch->case_offsets[i]);
      }
      out += ']';
      break;
    }
    case OperandFormat::Debug:
      fmt::format_to(it, " {} {} register {}", op.flag ? "local" : "type 0", names.quoted(op.first), op.byte);
      break;
  }
}

void disassemble_with(const Names& names, Bytes code, std::string& out, unsigned indent) {
  read::Reader reader(code);
  while (!reader.empty()) {
    std::size_t at = reader.position();
    auto op = reader.read_op();
    out.append(indent, ' ');
    if (!op) {
      fmt::format_to(std::back_inserter(out), "{:6}: error: {}\n", at, op.error().message());
      // AVM2 instructions carry no length, so after one that cannot be decoded there is no known
      // place to resume, and the rest of the code is left out.
      return;
    }
    fmt::format_to(std::back_inserter(out), "{:6}: {}", at, op_info(op->kind).mnemonic);
    // The reader has already consumed the instruction, so its position is the start of the next
    // one, as branch targets need.
    append_operands(names, *op, reader.position(), out);
    out += '\n';
  }
}

std::string_view trait_kind_name(TraitKind kind) {
  // Indexed by the value of the enum, so the entries must keep the order of TraitKind, and a new
  // kind needs an entry here.
  static constexpr std::string_view NAMES[] = {"slot", "method", "getter", "setter", "class", "function", "const"};
  return NAMES[static_cast<std::size_t>(kind)];
}

// Writes one line per trait. The meaning of t.id depends on the kind: a dispatch number for
// methods, getters and setters, and a slot number for the others.
void dump_traits(const Names& names, const std::vector<Trait>& traits, std::string& out, unsigned indent) {
  auto it = std::back_inserter(out);
  for (const Trait& t : traits) {
    out.append(indent, ' ');
    fmt::format_to(it, "{}{}{} {}", t.is_final ? "final " : "", t.is_override ? "override " : "",
                   trait_kind_name(t.kind), names.multiname(t.name.value));
    switch (t.kind) {
      case TraitKind::Slot:
      case TraitKind::Const:
        fmt::format_to(it, ": {} slot {}", names.multiname(t.type_name.value), t.id);
        if (t.value) fmt::format_to(it, " = {}", names.default_value(*t.value));
        break;
      case TraitKind::Method:
      case TraitKind::Getter:
      case TraitKind::Setter: fmt::format_to(it, " dispatch {} method#{}", t.id, t.method.value); break;
      case TraitKind::Function: fmt::format_to(it, " slot {} method#{}", t.id, t.method.value); break;
      case TraitKind::Class: fmt::format_to(it, " slot {} class#{}", t.id, t.class_index.value); break;
    }
    out += '\n';
  }
}

}  // namespace

// The temporary Names lasts until the call is done, and the result is a string of its own that
// does not depend on the file.
std::string multiname_text(const AbcFile& file, Index<Multiname> index) { return Names(file).multiname(index.value); }

void disassemble(const AbcFile& file, Bytes code, std::string& out, unsigned indent) {
  disassemble_with(Names(file), code, out, indent);
}

void dump(const AbcFile& file, std::string& out) {
  Names names(file);
  // The iterator refers to the string itself and not to a position in it, so it stays usable while
  // dump_traits and disassemble_with append to the same string.
  auto it = std::back_inserter(out);
  const ConstantPool& pool = file.constant_pool;
  fmt::format_to(it, "ABC version {}.{}\n", file.major_version, file.minor_version);
  fmt::format_to(it,
                 "constant pool: {} ints, {} uints, {} doubles, {} strings, {} namespaces, {} namespace sets, "
                 "{} multinames\n",
                 pool.ints.size(), pool.uints.size(), pool.doubles.size(), pool.strings.size(), pool.namespaces.size(),
                 pool.namespace_sets.size(), pool.multinames.size());
  fmt::format_to(it, "{} methods, {} metadata, {} classes, {} scripts, {} method bodies\n", file.methods.size(),
                 file.metadata.size(), file.instances.size(), file.scripts.size(), file.method_bodies.size());

  for (std::size_t i = 0; i < file.scripts.size(); ++i) {
    fmt::format_to(it, "script #{} init method#{}\n", i, file.scripts[i].init_method.value);
    dump_traits(names, file.scripts[i].traits, out, 2);
  }
  for (std::size_t i = 0; i < file.instances.size(); ++i) {
    const Instance& inst = file.instances[i];
    fmt::format_to(it, "class #{} {}{}{} {} extends {}", i, inst.is_interface ? "interface" : "class",
                   inst.is_final ? " final" : "", inst.is_sealed ? " sealed" : "", names.multiname(inst.name.value),
                   names.multiname(inst.super_name.value));
    for (std::size_t k = 0; k < inst.interfaces.size(); ++k) {
      fmt::format_to(it, "{}{}", k == 0 ? " implements " : ", ", names.multiname(inst.interfaces[k].value));
    }
    out += '\n';
    fmt::format_to(it, "  instance init method#{}\n", inst.init_method.value);
    dump_traits(names, inst.traits, out, 4);
    // The instance and the class with the same index describe the two halves of one class. If
    // classes is the shorter list, the instance half is still printed and the static half is left
    // out.
    if (i < file.classes.size()) {
      fmt::format_to(it, "  class init method#{}\n", file.classes[i].init_method.value);
      dump_traits(names, file.classes[i].traits, out, 4);
    }
  }
  for (std::size_t i = 0; i < file.methods.size(); ++i) {
    fmt::format_to(it, "{}\n", names.method_signature(static_cast<std::uint32_t>(i)));
    const Method& m = file.methods[i];
    // Bodies are reached through their methods. A method without a body, or with a body index out
    // of range, shows only its signature.
    if (!m.body || m.body->value >= file.method_bodies.size()) continue;
    const MethodBody& body = file.method_bodies[m.body->value];
    fmt::format_to(it, "  body: max stack {}, locals {}, scope depth {}..{}, {} code bytes\n", body.max_stack,
                   body.num_locals, body.init_scope_depth, body.max_scope_depth, body.code.size());
    // These offsets count from the start of this body's code, as do those in the listing below, so
    // the two can be compared directly.
    for (const Exception& e : body.exceptions) {
      fmt::format_to(it, "  exception {}..{} -> {} type {} var {}\n", e.from_offset, e.to_offset, e.target_offset,
                     names.multiname(e.type_name.value), names.string(e.variable_name.value));
    }
    dump_traits(names, body.traits, out, 4);
    disassemble_with(names, body.code, out, 4);
  }
}

}  // namespace swf::avm2
