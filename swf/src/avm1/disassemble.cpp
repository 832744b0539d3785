/*
 * Turns AVM1 bytecode into a text listing, appended to the caller's string, with one line per
 * action giving its offset, name and operands. A Lister keeps an explicit stack of blocks and
 * decodes one action at a time from the topmost. When an action carries nested code, its blocks
 * are pushed, so they are listed right below it at a deeper indent before the enclosing block
 * resumes. A decoding error ends only the block it occurs in. Offsets are relative to the start of
 * the whole listed code, also inside nested blocks, which works because those blocks are views
 * into the same memory.
 */
#include "swf/avm1/disassemble.hpp"

#include <vector>

#include <fmt/format.h>

#include "swf/avm1/read.hpp"

namespace swf::avm1 {
namespace {

using namespace swf::avm1::types;

// Movie strings are shown as their raw bytes, with quotes, backslashes and
// control bytes escaped so that a listing stays one line per action.
void append_quoted(std::string& out, SwfStr s) {
  out += '"';
  for (std::uint8_t c : s.bytes()) {
    // The backslash is escaped too, so that a literal \x0a in the text cannot be confused with an
    // escaped line feed.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      // A line feed (0x0A) comes out as \x0a. Bytes from 0x80 up take the last branch unchanged,
      // so multi-byte text survives.
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// Keeps the type of a value visible in its text: strings are quoted, floats end in f and an Int is
// a bare number. The branches are picked at compile time, and the final one takes the remaining
// alternative, which must have an index member.
void append_push_value(std::string& out, const PushValue& value) {
  auto it = std::back_inserter(out);
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, PushUndefined>) {
          out += "undefined";
        } else if constexpr (std::is_same_v<T, PushNull>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          fmt::format_to(it, "{}", v);
        } else if constexpr (std::is_same_v<T, double>) {
          // A whole double keeps a decimal point, so that the listing tells it
          // from an Int and assembles back to the same 8-byte value.
          std::size_t start = out.size();
          fmt::format_to(it, "{}", v);
          // The search begins at start, so text already in the line does not count. A 3 becomes
          // 3.0, while 0.5, 1e+20, inf and nan hold other characters and stay as they are.
          if (out.find_first_not_of("-0123456789", start) == std::string::npos) out += ".0";
        } else if constexpr (std::is_same_v<T, float>) {
          fmt::format_to(it, "{}f", v);
        } else if constexpr (std::is_same_v<T, SwfStr>) {
          append_quoted(out, v);
        } else if constexpr (std::is_same_v<T, PushRegister>) {
          fmt::format_to(it, "register{}", v.number);
        } else {
          fmt::format_to(it, "pool[{}]", v.index);
        }
      },
      value);
}

// Blocks nest inside blocks (a With inside a function inside a Try...). Past
// this depth a block is summarised instead of listed, which keeps a listing of
// hostile input linear in its size.
constexpr unsigned MAX_LISTED_DEPTH = 32;

// A stretch of code whose listing may be interrupted. The reader remembers how far it got, so the
// block can wait under its nested blocks and then go on.
struct Block {
  read::Reader reader;
  unsigned depth;
  std::size_t base;  // offset of the block within the listed code
  unsigned indent;
  std::string_view label;  // printed before the block's first action, when not empty
};

// Uses a stack of its own instead of recursion, so nesting in the input does not use up the call
// stack. It holds a reference to the output string, which must outlive it.
class Lister {
public:
  Lister(Bytes root, std::string& out) : root_(root), out_(out) {}

  void run(unsigned indent) {
    blocks_.push_back(Block{read::Reader(root_), 0, 0, indent, {}});
    while (!blocks_.empty()) {
      // This reference points into the vector and dangles once a nested block is pushed. That is
      // why indent and depth are copied below and block is not touched after the pushes.
      Block& block = blocks_.back();
      if (!block.label.empty()) {
        // Labels are set only on nested blocks, whose indent is at least 4, so the subtraction
        // cannot wrap. The label lands halfway between the enclosing action and the block's own
        // lines.
        line_start(block.indent - 2);
        out_ += block.label;
        out_ += '\n';
        block.label = {};
      }
      // Tested after the label is printed, so an empty catch or finally block still shows its
      // heading.
      if (block.reader.empty()) {
        blocks_.pop_back();
        continue;
      }
      std::size_t at = block.base + block.reader.position();
      unsigned indent_here = block.indent;
      unsigned depth = block.depth;
      auto action = block.reader.read_action();
      std::size_t next = block.base + block.reader.position();
      line_start(indent_here);
      if (!action) {
        fmt::format_to(std::back_inserter(out_), "{:6}: error: {}\n", at, action.error().message());
        // Enclosing blocks carry on, because their readers moved past this nested code when they
        // read the action that holds it.
        blocks_.pop_back();
        continue;
      }
      fmt::format_to(std::back_inserter(out_), "{:6}: {}", at, action_kind_name(action->kind));
      // The nested blocks go onto the stack in reverse, so they list in order
      // after this line; the enclosing block resumes after them.
      std::vector<Block> nested;
      operands(*action, next, indent_here, nested);
      out_ += '\n';
      // The root has depth 0, so depths 0 to 31 are listed. An action at depth 31 that holds
      // blocks gets this note instead, and its own block goes on with the next action.
      if (!nested.empty() && depth + 1 >= MAX_LISTED_DEPTH) {
        line_start(indent_here + 4);
        out_ += "(blocks nested too deeply to list)\n";
        continue;
      }
      // For a Try with all three parts, finally is pushed first and the try block last, which
      // leaves the try block on top to be listed first.
      for (auto it = nested.rbegin(); it != nested.rend(); ++it) {
        it->depth = depth + 1;
        blocks_.push_back(*it);
      }
    }
  }

private:
  void line_start(unsigned indent) { out_.append(indent, ' '); }

  // The depth of 0 is a placeholder that run() replaces before pushing. The bytes must lie inside
  // root_, since the base is a pointer difference: a body starting 12 bytes into the root gets
  // base 12.
  Block nested_block(Bytes bytes, unsigned indent, std::string_view label) const {
    // Blocks are views into the listed code; an empty Try block may view nothing.
    std::size_t base = bytes.data() == nullptr ? 0 : static_cast<std::size_t>(bytes.data() - root_.data());
    return Block{read::Reader(bytes), 0, base, indent + 4, label};
  }

  // Completes the current line without ending it. Nested code is only collected in nested, since
  // listing it here would break into the line.
  void operands(const Action& action, std::size_t next, unsigned indent, std::vector<Block>& nested) {
    auto out = std::back_inserter(out_);
    switch (action.kind) {
      case ActionKind::GotoFrame: fmt::format_to(out, " {}", action.as<GotoFrame>().frame); break;
      case ActionKind::GetUrl: {
        const auto& a = action.as<GetUrl>();
        out_ += ' ';
        append_quoted(out_, a.url);
        out_ += ' ';
        append_quoted(out_, a.target);
        break;
      }
      case ActionKind::StoreRegister:
        fmt::format_to(out, " register{}", action.as<StoreRegister>().register_number);
        break;
      case ActionKind::ConstantPool: {
        const auto& pool = action.as<ConstantPool>().strings;
        // Each string is printed with its index, so that a pool[2] in a later Push can be looked
        // up here.
        for (std::size_t i = 0; i < pool.size(); ++i) {
          fmt::format_to(out, "{}{}:", i == 0 ? " " : ", ", i);
          append_quoted(out_, pool[i]);
        }
        break;
      }
      case ActionKind::WaitForFrame: {
        const auto& a = action.as<WaitForFrame>();
        fmt::format_to(out, " frame {} skip {}", a.frame, a.num_actions_to_skip);
        break;
      }
      case ActionKind::SetTarget:
        out_ += ' ';
        append_quoted(out_, action.as<SetTarget>().target);
        break;
      case ActionKind::GotoLabel:
        out_ += ' ';
        append_quoted(out_, action.as<GotoLabel>().label);
        break;
      case ActionKind::WaitForFrame2:
        fmt::format_to(out, " skip {}", action.as<WaitForFrame2>().num_actions_to_skip);
        break;
      case ActionKind::DefineFunction2: {
        const auto& f = action.as<DefineFunction2>();
        out_ += ' ';
        append_quoted(out_, f.name);
        out_ += " (";
        for (std::size_t i = 0; i < f.params.size(); ++i) {
          if (i != 0) out_ += ", ";
          append_quoted(out_, f.params[i].name);
          // Register 0 means that the parameter is not passed in a register, so no register is
          // shown for it.
          if (f.params[i].register_number != 0) fmt::format_to(out, ":register{}", f.params[i].register_number);
        }
        fmt::format_to(out, ") registers {} flags {:#05x} body {} bytes", f.register_count, f.flags, f.body.size());
        nested.push_back(nested_block(f.body, indent, {}));
        break;
      }
      case ActionKind::DefineFunction: {
        const auto& f = action.as<DefineFunction>();
        out_ += ' ';
        append_quoted(out_, f.name);
        out_ += " (";
        for (std::size_t i = 0; i < f.params.size(); ++i) {
          if (i != 0) out_ += ", ";
          append_quoted(out_, f.params[i]);
        }
        fmt::format_to(out, ") body {} bytes", f.body.size());
        nested.push_back(nested_block(f.body, indent, {}));
        break;
      }
      case ActionKind::Try: {
        const auto& t = action.as<Try>();
        fmt::format_to(out, " try {} bytes", t.try_block.size());
        nested.push_back(nested_block(t.try_block, indent, {}));
        if (t.catch_block) {
          // std::get throws when the variant holds the other alternative, so is_register() has to
          // choose the branch first.
          if (t.catch_block->var.is_register()) {
            fmt::format_to(out, ", catch register{}", std::get<std::uint8_t>(t.catch_block->var.target));
          } else {
            out_ += ", catch ";
            append_quoted(out_, std::get<SwfStr>(t.catch_block->var.target));
          }
          fmt::format_to(out, " {} bytes", t.catch_block->block.size());
          nested.push_back(nested_block(t.catch_block->block, indent, "catch:"));
        }
        if (t.finally_block) {
          fmt::format_to(out, ", finally {} bytes", t.finally_block->size());
          nested.push_back(nested_block(*t.finally_block, indent, "finally:"));
        }
        break;
      }
      case ActionKind::With: {
        const auto& w = action.as<With>();
        fmt::format_to(out, " body {} bytes", w.body.size());
        nested.push_back(nested_block(w.body, indent, {}));
        break;
      }
      case ActionKind::Push: {
        const auto& values = action.as<Push>().values;
        for (std::size_t i = 0; i < values.size(); ++i) {
          out_ += i == 0 ? " " : ", ";
          append_push_value(out_, values[i]);
        }
        break;
      }
      case ActionKind::Jump:
      case ActionKind::If: {
        std::int16_t offset = action.kind == ActionKind::Jump ? action.as<Jump>().offset : action.as<If>().offset;
        // The offset counts from the end of the action: with next at 20, an offset of -8 shows as
        // -8 (-> 12). The signed 64-bit sum lets a target before the start show as negative
        // instead of wrapping.
        fmt::format_to(out, " {} (-> {})", offset, static_cast<std::int64_t>(next) + offset);
        break;
      }
      case ActionKind::GetUrl2: {
        const auto& g = action.as<GetUrl2>();
        // Four entries cover each value of the two masked bits, so the lookup stays in bounds.
        static constexpr std::string_view METHODS[] = {"none", "GET", "POST", "none"};
        fmt::format_to(out, " method {}{}{}", METHODS[g.flags & 0x03], g.is_target_sprite() ? " sprite" : "",
                       g.is_load_vars() ? " load-variables" : "");
        break;
      }
      case ActionKind::GotoFrame2: {
        const auto& g = action.as<GotoFrame2>();
        fmt::format_to(out, " {}scene bias {}", g.set_playing ? "play " : "", g.scene_bias);
        break;
      }
      case ActionKind::Unknown: {
        const auto& u = action.as<Unknown>();
        fmt::format_to(out, " code {:#04x}, {} bytes", u.code, u.data.size());
        break;
      }
      default: break;
    }
  }

  Bytes root_;
  std::string& out_;
  std::vector<Block> blocks_;
};

}  // namespace

void disassemble(Bytes code, std::string& out, unsigned indent) { Lister(code, out).run(indent); }

}  // namespace swf::avm1
