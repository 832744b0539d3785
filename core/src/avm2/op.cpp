// The printer of operations and the tracing of op lists.
#include "core/avm2/op.hpp"

#include <fmt/format.h>

#include "base/fatal.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/verify.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

void VerifiedInfo::trace(gc::Tracer& tracer) const {
  // The operand description is asked first because op.ref serves more than objects: for a native
  // call it holds a function. Even an op that can hold an object may hold none, hence the second
  // test.
  for (const Op& op : ops)
    if (holds_object(describe(op.code).operands) && op.ref.object) tracer.trace_object(*op.ref.object);
  tracer.trace(handlers);
  tracer.trace(strings);
  tracer.trace(namespaces);
  tracer.trace(native_call_names);
  tracer.trace(activation_class);
  if (outer_classes)
    for (const OuterEntry& e : *outer_classes) tracer.trace(e.cls);
  tracer.trace(chain_variants);
  tracer.trace(chain_free);
  tracer.trace(domain);
}

namespace {

// Gives the local name alone, so classes of the same name in two packages print alike. A missing
// class prints as the any type, "*".
std::string class_text(const Op& op) {
  if (!op.ref.object) return "*";
  return op.object_as<Class>()->name().local_name().display();
}

std::string multiname_text(const Op& op, gc::Mutation& mc) {
  return op.object_as<MultinameRecord>()->name.to_qualified_name(mc).display();
}

// Counts the stack values that complete the op's name at run time: one for a lazy name and one for
// a lazy namespace. The op must carry a MultinameRecord.
std::uint64_t runtime_parts(const Op& op) {
  const Multiname& name = op.object_as<MultinameRecord>()->name;
  return ((name.flags() & HAS_LAZY_NAME) ? 1 : 0) + ((name.flags() & HAS_LAZY_NS) ? 1 : 0);
}

}  // namespace

// Answers only for ops whose pop count depends on their operands; an op with a fixed effect ends
// the process. The sum is made in 64 bits so that a huge count in op.a cannot wrap.
std::uint32_t op_varying_pops(const Op& op) {
  std::uint64_t n = 0;
  switch (op.code) {
    // The function and the receiver lie below the arguments, so a call with two arguments pops
    // four values.
    case OpCode::Call: n = std::uint64_t{op.a} + 2; break;
    case OpCode::ApplyType:
    case OpCode::CallMethod:
    case OpCode::CallNative:
    case OpCode::CallStatic:
    case OpCode::Construct:
    case OpCode::ConstructSlot:
    case OpCode::ConstructSuper: n = std::uint64_t{op.a} + 1; break;
    case OpCode::CallProperty:
    case OpCode::CallPropLex:
    case OpCode::CallPropVoid:
    case OpCode::CallSuper:
    // The receiver, the run-time name parts and the arguments: one argument and a lazy name make 1
    // + 1 + 1 = 3.
    case OpCode::ConstructProp: n = std::uint64_t{op.a} + 1 + runtime_parts(op); break;
    case OpCode::FindProperty:
    case OpCode::FindPropStrict: n = runtime_parts(op); break;
    case OpCode::DeleteProperty:
    case OpCode::GetDescendants:
    case OpCode::GetProperty:
    case OpCode::GetSuper: n = 1 + runtime_parts(op); break;
    case OpCode::InitProperty:
    case OpCode::SetProperty:
    // The extra value over a read is the one being stored.
    case OpCode::SetSuper: n = 2 + runtime_parts(op); break;
    case OpCode::NewArray: n = op.a; break;
    case OpCode::NewObject: n = std::uint64_t{op.a} * 2; break;
    default: base::fatal("An operation with a fixed stack effect");
  }
  // A count past 32 bits is held at the maximum. NewObject with 0x80000000 pairs needs 0x100000000
  // values, which a plain cast would turn into 0.
  return n > 0xFFFF'FFFFu ? 0xFFFF'FFFFu : static_cast<std::uint32_t>(n);
}

// Chooses the text by operand shape, not by opcode, so ops that share a shape print alike.
std::string print_op(const Op& op, const VerifiedContent& info, gc::Mutation& mc) {
  const OpDescription& d = describe(op.code);
  std::string out(d.name);
  switch (d.operands) {
    case OpOperands::None: break;
    case OpOperands::Argc:
    case OpOperands::Count:
    case OpOperands::Reg:
    case OpOperands::Uint:
    case OpOperands::Line: out += fmt::format(" {}", op.a); break;
    case OpOperands::Int: out += fmt::format(" {}", op.int_value()); break;
    case OpOperands::TwoRegs: out += fmt::format(" {} {}", op.a, op.index); break;
    case OpOperands::Double: out += fmt::format(" {}", op.number()); break;
    case OpOperands::Target: out += fmt::format(" -> {}", op.index); break;
    case OpOperands::IntToReg:
      out += fmt::format(" {}", op.int_value());
      // The register is printed only when the flag is clear; with the flag set the op shows its
      // integer alone.
      if (!op.flag) out += fmt::format(" SetLocal {}", op.b);
      break;
    case OpOperands::RegIntTarget:
      // Shows the register, the integer, the outcome that branches and the target, as in " 3 10
      // true -> 42".
      out += fmt::format(" {} {} {} {}", op.b, op.int_value(), op.flag ? "true ->" : "false ->", op.index);
      break;
    case OpOperands::Slot:
    case OpOperands::Scope:
    case OpOperands::Handler: out += fmt::format(" {}", op.index); break;
    case OpOperands::ArgcSlot: out += fmt::format(" {} {}", op.index, op.a); break;
    // "push" marks a call that keeps its result; without the flag, call_method drops it.
    case OpOperands::DispArgc: out += fmt::format(" {} {}{}", op.index, op.a, op.flag ? " push" : ""); break;
    case OpOperands::NativeArgc: out += fmt::format(" {}{}", op.a, op.flag ? " push" : ""); break;
    case OpOperands::Mn: out += " " + multiname_text(op, mc); break;
    case OpOperands::MnArgc: out += fmt::format(" {} {}", multiname_text(op, mc), op.a); break;
    case OpOperands::Class: out += " " + class_text(op); break;
    case OpOperands::OptClass:
      if (op.ref.object) out += " " + class_text(op);
      break;
    case OpOperands::Method: out += " " + op.object_as<Method>()->display_name(); break;
    case OpOperands::MethodArgc: out += fmt::format(" {} {}", op.object_as<Method>()->display_name(), op.a); break;
    case OpOperands::String:
    case OpOperands::Debug:
      // An index past the table leaves the op's name standing alone, so a listing can still be
      // printed. Namespaces and lookup tables are guarded in the same way.
      if (op.index < info.strings.size()) out += " \"" + info.strings[op.index].display() + "\"";
      break;
    case OpOperands::Namespace:
      if (op.index < info.namespaces.size()) out += " " + info.namespaces[op.index].uri().display();
      break;
    case OpOperands::Script: out += " script"; break;
    case OpOperands::Table:
      if (op.index < info.tables.size()) {
        const LookupTable& t = info.tables[op.index];
        out += fmt::format(" default -> {} [", t.default_target);
        // The cases follow in index order, so a table can read " default -> 9 [4, 7]".
        for (std::size_t i = 0; i < t.cases.size(); ++i) out += fmt::format("{}{}", i ? ", " : "", t.cases[i]);
        out += "]";
      }
      break;
  }
  return out;
}

std::string print_ops(const VerifiedContent& info, gc::Mutation& mc) {
  std::string out;
  for (const Op& op : info.ops) {
    out += print_op(op, info, mc);
    out += '\n';
  }
  return out;
}

}  // namespace kestrune::avm2
