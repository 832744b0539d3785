/*
 * Turns a tree of assembly lines into AVM1 action bytes. Each line is encoded into an Action of
 * its own, while labels are noted as indexes into the list of actions; once the sizes are known, a
 * second pass patches the jumps and joins the bytes. The lines indented under a function, With or
 * Try go to a fresh Assembler one level deeper, and the bytes it returns are embedded in the outer
 * action, so labels are local to their block. Failures carry the number of the source line and end
 * the assembly.
 */
#include "swfasm/avm1_assembler.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "swf/avm1/action_code.hpp"

namespace swfasm {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char may hold.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Built once, on the first call, from the action list of the SWF library. The keys are in lower
// case, so lookups must go through lower() as well; "push" and "Push" then name the same action.
const std::map<std::string, std::uint8_t>& action_codes() {
  static const std::map<std::string, std::uint8_t> codes = [] {
    std::map<std::string, std::uint8_t> m;
#define OSTREL_SWFASM_ACTION(name, code) m[lower(#name)] = code;
    OSTREL_AVM1_ACTIONS(OSTREL_SWFASM_ACTION)
#undef OSTREL_SWFASM_ACTION
    return m;
  }();
  return codes;
}

// Nested blocks may nest this deep; deeper input is refused rather than
// recursing without bound.
constexpr unsigned MAX_BLOCK_DEPTH = 64;

// One encoded action. The bytes include its header and the bodies of its nested blocks, so their
// count is the distance to the next action.
struct Action {
  Bytes bytes;
  std::string jump_label;  // Jump and If to a label: patched once positions are known
  unsigned line = 0;
};

// Assembles one block. An instance is good for a single run, since actions_ and labels_ fill up as
// lines are read and are not cleared.
class Assembler {
public:
  explicit Assembler(unsigned depth) : depth_(depth) {}

  Result<Bytes> run(const std::vector<Line>& lines) {
    // The outermost block has depth 0, so 64 levels may be nested below it. Taking front() relies
    // on the callers, which return early for an empty list of lines.
    if (depth_ > MAX_BLOCK_DEPTH) return fail(lines.front(), "blocks nested too deeply");
    for (const Line& line : attach_try_parts(lines)) OSTREL_TRY(line_action(line));
    // Positions, then the jumps.
    std::vector<std::size_t> starts;
    // Patching does not change an action's size (the offset field is already there as zeros), so
    // one pass over the sizes gives final positions.
    std::size_t pos = 0;
    for (const auto& a : actions_) {
      starts.push_back(pos);
      pos += a.bytes.size();
    }
    Bytes out;
    out.reserve(pos);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
      Action& a = actions_[i];
      if (!a.jump_label.empty()) {
        auto it = labels_.find(a.jump_label);
        if (it == labels_.end()) return std::unexpected(fmt::format("line {}: unknown label {}", a.line, a.jump_label));
        // A label after the last action has an index equal to the number of actions and stands for
        // the end of the block.
        std::size_t target = it->second < starts.size() ? starts[it->second] : pos;
        // Offsets count from the end of the jump, which is 5 bytes long: code, two bytes of
        // length, two of offset. With a 6-byte Push at 0 labelled "loop" and a Jump to it at 6,
        // the offset is 0 - (6 + 5) = -11.
        const std::int64_t offset = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(starts[i] + 5);
        if (offset < INT16_MIN || offset > INT16_MAX) {
          return std::unexpected(fmt::format("line {}: jump to {} is too far", a.line, a.jump_label));
        }
        // The offset field follows the three header bytes, low byte first: -11 is stored as F5 FF.
        a.bytes[3] = static_cast<std::uint8_t>(offset);
        a.bytes[4] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(offset) >> 8);
      }
      out.insert(out.end(), a.bytes.begin(), a.bytes.end());
    }
    return out;
  }

private:
  static bool is_try_part(const Line& line) {
    return line.tokens.size() == 1 && (line.tokens[0].is_word("catch:") || line.tokens[0].is_word("finally:"));
  }

  // A listing puts "catch:" and "finally:" left of the Try's own column when
  // the Try's offset is wide; such lines still belong to the Try before them.
  static std::vector<Line> attach_try_parts(const std::vector<Line>& lines) {
    // Works on a copy of the lines, because a stray part has to become a child of the line before
    // it. With "finally:" after "catch:", both land in the same Try, as out.back() is still that
    // Try.
    std::vector<Line> out;
    out.reserve(lines.size());
    for (const Line& line : lines) {
      if (is_try_part(line) && !out.empty() && is_try(out.back())) {
        out.back().children.push_back(line);
      } else {
        out.push_back(line);
      }
    }
    return out;
  }

  static bool is_try(const Line& line) {
    for (const Token& t : line.tokens) {
      // Steps over a leading offset such as "12:" so that the word after it decides.
      if (t.kind == Token::Kind::Word && t.text.back() == ':' && &t == &line.tokens.front()) continue;
      return t.kind == Token::Kind::Word && lower(t.text) == "try";
    }
    return false;
  }

  static std::unexpected<Error> fail(const Line& line, std::string_view what) {
    return std::unexpected(fmt::format("line {}: {}", line.number, what));
  }

  Result<void> line_action(const Line& line) {
    std::size_t first = 0;
    const auto& t = line.tokens;
    // A listing's offset column ("  12:") is ignored.
    if (t[0].kind == Token::Kind::Word && t[0].text.size() > 1 && t[0].text.back() == ':' &&
        std::all_of(t[0].text.begin(), t[0].text.end() - 1,
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
      first = 1;
    }
    // A bare "12:" ends up here: a name of digits alone counts as an offset, never as a label.
    if (first == t.size()) return fail(line, "offset without an action");
    const Token& head = t[first];
    // A label has to be the last word on its line; an action goes on a line of its own.
    if (head.kind == Token::Kind::Word && head.text.size() > 1 && head.text.back() == ':' && first + 1 == t.size()) {
      std::string name = head.text.substr(0, head.text.size() - 1);
      // The index is that of the next action to be added, so several labels in a row may mark the
      // same action.
      if (!labels_.emplace(name, actions_.size()).second)
        return fail(line, fmt::format("label {} defined twice", name));
      if (!line.children.empty()) return fail(line, "a label has no block");
      return {};
    }
    if (head.kind != Token::Kind::Word) return fail(line, "expected an action name");
    auto it = action_codes().find(lower(head.text));
    if (it == action_codes().end()) return fail(line, fmt::format("unknown action {}", head.text));
    std::vector<Token> args(t.begin() + static_cast<long>(first) + 1, t.end());
    Action action;
    action.line = line.number;
    OSTREL_TRY(encode(line, it->second, args, action));
    // Added only after its nested blocks are encoded. Those blocks have their own lists, so the
    // label indexes here count just the actions of this block.
    actions_.push_back(std::move(action));
    return {};
  }

  // Reads decimal or, after "0x", hexadecimal, with an optional minus in front: "-0x10" is -16.
  // The whole text has to be used up, so "12px" is refused.
  static Result<std::int64_t> integer(const Line& line, const std::string& text) {
    std::int64_t v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    int base = 10;
    bool negative = false;
    if (b != e && *b == '-') {
      negative = true;
      ++b;
    }
    // from_chars does not accept the "0x" prefix itself, so it is stepped over. The length test
    // wants a digit after it; a bare "0x" stays decimal and fails at the x.
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
      base = 16;
      b += 2;
    }
    auto [p, ec] = std::from_chars(b, e, v, base);
    if (ec != std::errc() || p != e || b == e) return fail(line, fmt::format("expected a number, got {}", text));
    return negative ? -v : v;
  }

  // Both bounds are inclusive. A negative value comes back as its two's complement bits, -5 as
  // 0xFFFFFFFB, so callers that allow one mask it to the width they write.
  static Result<std::uint32_t> ranged(const Line& line, const std::string& text, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = OSTREL_TRY(integer(line, text));
    if (v < lo || v > hi) return fail(line, fmt::format("{} is out of range", text));
    return static_cast<std::uint32_t>(v);
  }

  // "register3" or "3".
  static Result<std::uint8_t> register_number(const Line& line, std::string_view text) {
    if (text.starts_with("register")) text.remove_prefix(8);
    return static_cast<std::uint8_t>(OSTREL_TRY(ranged(line, std::string(text), 0, 255)));
  }

  // SWF numbers are little-endian: 0x1234 is written as 34 12.
  static void u16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }

  static Result<void> str(const Line& line, Bytes& out, const std::string& s) {
    // Strings end at their first zero byte in the file, so one inside would cut the string short
    // and shift everything read after it.
    if (s.find('\0') != std::string::npos) return fail(line, "strings in actions cannot hold a zero byte");
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    return {};
  }

  // The pointer leads into args and is valid only as long as they are; encode uses it before args
  // goes away.
  static Result<const std::string*> string_arg(const Line& line, const std::vector<Token>& args, std::size_t i) {
    if (i >= args.size() || args[i].kind != Token::Kind::String) return fail(line, "expected a string");
    return &args[i].text;
  }

  // Skips the listing's "body N bytes" and similar size notes.
  static std::size_t skip_size_note(const std::vector<Token>& args, std::size_t i) {
    while (i + 1 < args.size() && args[i + 1].is_word("bytes")) i += 2;
    return i;
  }

  // Assembles the lines with labels of their own, so a jump cannot leave its block by name. An
  // empty block is valid and gives no bytes.
  Result<Bytes> block(const std::vector<Line>& lines) {
    if (lines.empty()) return Bytes{};
    return Assembler(depth_ + 1).run(lines);
  }

  // Writes the header and payload of an action with operands. Bodies of functions, With and Try
  // are appended by the caller after this, because the length field does not count them.
  static Result<void> finish(const Line& line, std::uint8_t code, const Bytes& payload, Action& action) {
    if (payload.size() > 0xFFFF) return fail(line, "action payload longer than 65535 bytes");
    action.bytes.push_back(code);
    u16(action.bytes, static_cast<std::uint32_t>(payload.size()));
    action.bytes.insert(action.bytes.end(), payload.begin(), payload.end());
    return {};
  }

  // Appends one value as a type byte followed by its data. One Push may hold many values, so they
  // pile up in the same payload. The order of the tests matters: the named forms come first, and
  // what is left must be a number.
  Result<void> push_value(const Line& line, const Token& token, Bytes& p) {
    if (token.kind == Token::Kind::String) {
      p.push_back(0);
      return str(line, p, token.text);
    }
    if (token.kind != Token::Kind::Word) return fail(line, "unexpected parenthesis in Push");
    const std::string& w = token.text;
    if (w == "undefined") {
      p.push_back(3);
    } else if (w == "null") {
      p.push_back(2);
    } else if (w == "true" || w == "false") {
      p.push_back(5);
      p.push_back(w == "true" ? 1 : 0);
    } else if (w.starts_with("register")) {
      p.push_back(4);
      p.push_back(OSTREL_TRY(register_number(line, w)));
    } else if (w.starts_with("pool[") && w.back() == ']') {
      // Cuts off "pool[" and the closing bracket: for "pool[300]" that is 9 - 6 = 3 characters
      // from position 5.
      std::uint32_t index = OSTREL_TRY(ranged(line, w.substr(5, w.size() - 6), 0, 0xFFFF));
      // Type 8 has a one-byte index and type 9 a two-byte one, so 255 takes two bytes in all and
      // 256 takes three.
      if (index < 256) {
        p.push_back(8);
        p.push_back(static_cast<std::uint8_t>(index));
      } else {
        p.push_back(9);
        u16(p, index);
      }
    } else if (w.size() > 1 && w.back() == 'f' && w != "inf" && w != "-inf") {
      // The trailing f marks a 32-bit float, as in "1.5f"; strtof stops in front of it. "inf" and
      // "-inf" end in f too and are left for the doubles below.
      float f = std::strtof(w.c_str(), nullptr);
      if (w == "nanf") f = std::numeric_limits<float>::quiet_NaN();
      p.push_back(1);
      std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
      for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    } else {
      std::int64_t iv = 0;
      auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), iv);
      // Only a whole number that fits 32 signed bits becomes an integer. "1.0" is not used up by
      // the integer parse and 2147483648 is too large, so both are stored as doubles.
      if (ec == std::errc() && ptr == w.data() + w.size() && iv >= INT32_MIN && iv <= INT32_MAX) {
        p.push_back(7);
        std::uint32_t bits = static_cast<std::uint32_t>(iv);
        for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return {};
      }
      double d = 0;
      if (w == "nan") {
        d = std::numeric_limits<double>::quiet_NaN();
      } else if (w == "inf") {
        d = std::numeric_limits<double>::infinity();
      } else if (w == "-inf") {
        d = -std::numeric_limits<double>::infinity();
      } else {
        auto [dp, dec] = std::from_chars(w.data(), w.data() + w.size(), d);
        if (dec != std::errc() || dp != w.data() + w.size()) return fail(line, fmt::format("bad Push value {}", w));
      }
      // A double is stored as two 32-bit words, the high word first.
      std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
      p.push_back(6);
      // Each word is little-endian in itself. For 1.0, whose bits are 0x3FF0000000000000, the
      // bytes are 00 00 F0 3F 00 00 00 00.
      for (int i : {4, 5, 6, 7, 0, 1, 2, 3}) p.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return {};
  }

  // Parameters of DefineFunction and DefineFunction2: ("a", "b":register2).
  static Result<std::vector<std::pair<std::string, std::uint8_t>>> params(const Line& line,
                                                                          const std::vector<Token>& args,
                                                                          std::size_t& i) {
    std::vector<std::pair<std::string, std::uint8_t>> out;
    // Takes i by reference and leaves it just past the closing parenthesis, where the caller goes
    // on with the remaining operands.
    if (i >= args.size() || args[i].kind != Token::Kind::LParen) return fail(line, "expected (");
    ++i;
    while (i < args.size() && args[i].kind != Token::Kind::RParen) {
      if (args[i].kind != Token::Kind::String) return fail(line, "parameter names are strings");
      // Register 0 stands for a parameter without a register.
      std::pair<std::string, std::uint8_t> param{args[i].text, 0};
      ++i;
      // The colon and register arrive as one word after the name: ":register2" loses its colon and
      // gives 2.
      if (i < args.size() && args[i].kind == Token::Kind::Word && args[i].text.starts_with(":")) {
        param.second = OSTREL_TRY(register_number(line, std::string_view(args[i].text).substr(1)));
        ++i;
      }
      out.push_back(std::move(param));
    }
    if (i >= args.size()) return fail(line, "expected )");
    ++i;
    if (out.size() > 0xFFFF) return fail(line, "too many parameters");
    return out;
  }

  // Accepts either a number, up to 0x1FF for the nine flags together, or names joined with bars:
  // "preload_this|suppress_super" gives 0x001 | 0x020 = 0x21.
  static Result<std::uint16_t> function_flags(const Line& line, const std::string& text) {
    static const std::map<std::string, std::uint16_t> names = {
        {"preload_this", 0x001},       {"suppress_this", 0x002},  {"preload_arguments", 0x004},
        {"suppress_arguments", 0x008}, {"preload_super", 0x010},  {"suppress_super", 0x020},
        {"preload_root", 0x040},       {"preload_parent", 0x080}, {"preload_global", 0x100}};
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
      return static_cast<std::uint16_t>(OSTREL_TRY(ranged(line, text, 0, 0x1FF)));
    }
    std::uint16_t flags = 0;
    std::size_t start = 0;
    // The test includes text.size() so that a bar at the end yields one more, empty name, which is
    // refused as unknown.
    while (start <= text.size()) {
      std::size_t bar = text.find('|', start);
      if (bar == std::string::npos) bar = text.size();
      auto it = names.find(lower(text.substr(start, bar - start)));
      if (it == names.end()) return fail(line, fmt::format("unknown function flag in {}", text));
      flags |= it->second;
      start = bar + 1;
    }
    return flags;
  }

  // Checks the operands of one action and writes its bytes. Cases that break out leave a payload
  // in p for the common finish at the end; those with nested blocks or without a payload complete
  // the action themselves and return.
  Result<void> encode(const Line& line, std::uint8_t code, const std::vector<Token>& args, Action& action) {
    using swf::avm1::ActionCode;
    const auto kind = static_cast<ActionCode>(code);
    const bool has_block = kind == ActionCode::DefineFunction || kind == ActionCode::DefineFunction2 ||
                           kind == ActionCode::With || kind == ActionCode::Try;
    // Without this check, lines indented under an ordinary action would be dropped without a word.
    if (!has_block && !line.children.empty()) return fail(line, "only functions, With and Try have blocks");
    Bytes p;
    switch (kind) {
      case ActionCode::GotoFrame:
        if (args.empty()) return fail(line, "GotoFrame needs a frame");
        u16(p, OSTREL_TRY(ranged(line, args[0].text, 0, 0xFFFF)));
        break;
      case ActionCode::GetUrl:
        OSTREL_TRY(str(line, p, *OSTREL_TRY(string_arg(line, args, 0))));
        OSTREL_TRY(str(line, p, *OSTREL_TRY(string_arg(line, args, 1))));
        break;
      case ActionCode::StoreRegister:
        if (args.empty()) return fail(line, "StoreRegister needs a register");
        p.push_back(OSTREL_TRY(register_number(line, args[0].text)));
        break;
      case ActionCode::ConstantPool: {
        std::vector<const std::string*> strings;
        for (const auto& a : args) {
          if (a.kind == Token::Kind::String) {
            strings.push_back(&a.text);
          } else if (!(a.kind == Token::Kind::Word && a.text.back() == ':')) {
            return fail(line, "ConstantPool holds strings");
          }
        }
        if (strings.size() > 0xFFFF) return fail(line, "too many constants");
        u16(p, static_cast<std::uint32_t>(strings.size()));
        for (const auto* s : strings) OSTREL_TRY(str(line, p, *s));
        break;
      }
      case ActionCode::WaitForFrame: {
        std::vector<std::string> numbers;
        for (const auto& a : args) {
          // The words "frame" and "skip" are optional, so "frame 3 skip 2" and "3 2" give the same
          // bytes; the frame comes first either way.
          if (!a.is_word("frame") && !a.is_word("skip")) numbers.push_back(a.text);
        }
        if (numbers.size() != 2) return fail(line, "WaitForFrame needs a frame and a skip count");
        u16(p, OSTREL_TRY(ranged(line, numbers[0], 0, 0xFFFF)));
        p.push_back(static_cast<std::uint8_t>(OSTREL_TRY(ranged(line, numbers[1], 0, 255))));
        break;
      }
      case ActionCode::SetTarget:
      case ActionCode::GotoLabel: OSTREL_TRY(str(line, p, *OSTREL_TRY(string_arg(line, args, 0)))); break;
      case ActionCode::WaitForFrame2: {
        std::size_t i = !args.empty() && args[0].is_word("skip") ? 1 : 0;
        if (i >= args.size()) return fail(line, "WaitForFrame2 needs a skip count");
        p.push_back(static_cast<std::uint8_t>(OSTREL_TRY(ranged(line, args[i].text, 0, 255))));
        break;
      }
      case ActionCode::DefineFunction:
      case ActionCode::DefineFunction2: {
        const std::string& name = *OSTREL_TRY(string_arg(line, args, 0));
        std::size_t i = 1;
        auto list = OSTREL_TRY(params(line, args, i));
        std::uint8_t registers = 0;
        std::uint16_t flags = 0;
        for (; i < args.size(); ++i) {
          // In "body 12 bytes" the word "body" is accepted below, and on the next round "12" is
          // skipped together with "bytes". The size in the text is not used; the real one comes
          // from the assembled body.
          i = skip_size_note(args, i);
          if (i >= args.size()) break;
          if (args[i].is_word("registers") && i + 1 < args.size()) {
            registers = static_cast<std::uint8_t>(OSTREL_TRY(ranged(line, args[++i].text, 0, 255)));
          } else if (args[i].is_word("flags") && i + 1 < args.size()) {
            flags = OSTREL_TRY(function_flags(line, args[++i].text));
          } else if (!args[i].is_word("body") && !args[i].is_word("bytes")) {
            return fail(line, fmt::format("unexpected {}", args[i].text));
          }
        }
        Bytes body = OSTREL_TRY(block(line.children));
        // The size field has 16 bits, so a longer body would be written with a truncated size.
        if (body.size() > 0xFFFF) return fail(line, "function body longer than 65535 bytes");
        OSTREL_TRY(str(line, p, name));
        u16(p, static_cast<std::uint32_t>(list.size()));
        if (kind == ActionCode::DefineFunction2) {
          p.push_back(registers);
          u16(p, flags);
          for (const auto& [pname, reg] : list) {
            p.push_back(reg);
            OSTREL_TRY(str(line, p, pname));
          }
        } else {
          for (const auto& [pname, reg] : list) {
            if (reg != 0) return fail(line, "DefineFunction parameters have no registers");
            OSTREL_TRY(str(line, p, pname));
          }
        }
        // The body size is the last field of the payload, and the body itself follows outside the
        // action's length.
        u16(p, static_cast<std::uint32_t>(body.size()));
        OSTREL_TRY(finish(line, code, p, action));
        action.bytes.insert(action.bytes.end(), body.begin(), body.end());
        return {};
      }
      case ActionCode::With: {
        Bytes body = OSTREL_TRY(block(line.children));
        if (body.size() > 0xFFFF) return fail(line, "With body longer than 65535 bytes");
        // The size of the body is the whole payload, always two bytes.
        u16(p, static_cast<std::uint32_t>(body.size()));
        OSTREL_TRY(finish(line, code, p, action));
        action.bytes.insert(action.bytes.end(), body.begin(), body.end());
        return {};
      }
      case ActionCode::Try: return encode_try(line, args, action);
      case ActionCode::Push:
        for (const auto& a : args) OSTREL_TRY(push_value(line, a, p));
        break;
      case ActionCode::Jump:
      case ActionCode::If: {
        if (args.empty() || args[0].kind != Token::Kind::Word) return fail(line, "a jump needs a label or an offset");
        const std::string& target = args[0].text;
        // A digit or a minus means a byte offset, counted from the end of the jump: -5 leads back
        // to the jump itself. Label names for jumps must therefore start with something else.
        if (std::isdigit(static_cast<unsigned char>(target[0])) || target[0] == '-') {
          std::uint32_t offset = OSTREL_TRY(ranged(line, target, INT16_MIN, INT16_MAX));
          u16(p, offset & 0xFFFF);
        } else {
          // Holds the place of the offset, which run() fills in once all positions of the block
          // are known.
          u16(p, 0);
          action.jump_label = target;
        }
        break;
      }
      case ActionCode::GetUrl2: {
        // The method sits in the low bits and the two options in the high ones: "POST sprite"
        // gives 0x42. "method" and "none" are accepted but set nothing.
        std::uint8_t flags = 0;
        for (const auto& a : args) {
          if (a.is_word("GET")) {
            flags |= 1;
          } else if (a.is_word("POST")) {
            flags |= 2;
          } else if (a.is_word("sprite")) {
            flags |= 0x40;
          } else if (a.is_word("load-variables")) {
            flags |= 0x80;
          } else if (!a.is_word("method") && !a.is_word("none")) {
            return fail(line, fmt::format("unexpected {}", a.text));
          }
        }
        p.push_back(flags);
        break;
      }
      case ActionCode::GotoFrame2: {
        bool play = false;
        std::optional<std::uint32_t> bias;
        for (std::size_t i = 0; i < args.size(); ++i) {
          if (args[i].is_word("play")) {
            play = true;
          } else if (args[i].is_word("bias") && i + 1 < args.size()) {
            bias = OSTREL_TRY(ranged(line, args[++i].text, 0, 0xFFFF));
          } else if (!args[i].is_word("scene")) {
            return fail(line, fmt::format("unexpected {}", args[i].text));
          }
        }
        // A bias of 0 is the same as none.
        const bool has_bias = bias && *bias != 0;
        // The bias field is present only when bit 2 says so. "play bias 10" gives 03 0A 00, while
        // plain "play" gives 01.
        p.push_back(static_cast<std::uint8_t>((play ? 1 : 0) | (has_bias ? 2 : 0)));
        if (has_bias) u16(p, *bias);
        break;
      }
      // Has no operands but still needs a length field, so it goes to finish with an empty
      // payload.
      case ActionCode::Call: break;
      default:
        // Codes from 0x80 up carry a length and a payload, so one without a case of its own cannot
        // be encoded. Codes below are a single byte with no length.
        if (code >= 0x80) return fail(line, "unsupported action");
        if (!args.empty()) return fail(line, fmt::format("{} takes no operands", swf::avm1::action_code_name(code)));
        action.bytes.push_back(code);
        return {};
    }
    return finish(line, code, p, action);
  }

  // Try [catch "name" | catch registerN] [finally]: the lines below are the
  // try block until a "catch:" or "finally:" line, whose own lines (below it
  // or after it) are that block.
  Result<void> encode_try(const Line& line, const std::vector<Token>& args, Action& action) {
    // Holds the variable's name or its register number; unset means the Try has no catch.
    std::optional<std::variant<std::string, std::uint8_t>> catch_var;
    bool has_finally = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      i = skip_size_note(args, i);
      if (i >= args.size()) break;
      if (args[i].is_word("catch") && i + 1 < args.size()) {
        ++i;
        if (args[i].kind == Token::Kind::String) {
          catch_var = args[i].text;
        } else {
          catch_var = OSTREL_TRY(register_number(line, args[i].text));
        }
      } else if (args[i].is_word("finally")) {
        has_finally = true;
      } else if (!args[i].is_word("try") && !args[i].is_word("bytes")) {
        return fail(line, fmt::format("unexpected {}", args[i].text));
      }
    }
    // The lines of the try, catch and finally blocks, in the order in which their bytes are
    // written.
    std::vector<Line> parts[3];
    int current = 0;
    for (const Line& child : line.children) {
      // A marker line switches the block for all lines after it, and the lines indented under it
      // go there as well. Both layouts of a listing thus give the same bytes.
      if (child.tokens.size() == 1 && (child.tokens[0].is_word("catch:") || child.tokens[0].is_word("finally:"))) {
        current = child.tokens[0].is_word("catch:") ? 1 : 2;
        // A block needs its word on the Try line too, since the flags are taken from there and not
        // from the markers.
        if (current == 1 && !catch_var) return fail(child, "catch: block of a Try without catch");
        if (current == 2 && !has_finally) return fail(child, "finally: block of a Try without finally");
        for (const Line& inner : child.children) parts[current].push_back(inner);
        continue;
      }
      parts[current].push_back(child);
    }
    Bytes blocks[3];
    for (int i = 0; i < 3; ++i) {
      // Each part is assembled on its own, so a jump in the try block cannot name a label in the
      // catch block.
      blocks[i] = OSTREL_TRY(block(parts[i]));
      if (blocks[i].size() > 0xFFFF) return fail(line, "Try block longer than 65535 bytes");
    }
    Bytes p;
    std::uint8_t flags = 0;
    // "catch register3 finally" sets all three bits, 0x07; a catch with a variable name and no
    // finally gives 0x01.
    if (catch_var) flags |= 0x01;
    if (has_finally) flags |= 0x02;
    if (catch_var && std::holds_alternative<std::uint8_t>(*catch_var)) flags |= 0x04;
    p.push_back(flags);
    // All three sizes are written even for absent blocks, which then have size 0.
    for (const auto& b : blocks) u16(p, static_cast<std::uint32_t>(b.size()));
    if (catch_var && std::holds_alternative<std::uint8_t>(*catch_var)) {
      p.push_back(std::get<std::uint8_t>(*catch_var));
    } else {
      // The field after the sizes is there without a catch as well: an empty name, that is, one
      // zero byte.
      OSTREL_TRY(str(line, p, catch_var ? std::get<std::string>(*catch_var) : std::string()));
    }
    OSTREL_TRY(finish(line, 0x8F, p, action));
    // Like a function's body, the blocks follow the payload and are not counted in the action's
    // length.
    for (const auto& b : blocks) action.bytes.insert(action.bytes.end(), b.begin(), b.end());
    return {};
  }

  unsigned depth_;
  std::vector<Action> actions_;
  std::map<std::string, std::size_t> labels_;  // label -> index of the action it precedes
};

}  // namespace

// An empty list is answered here because run() expects at least one line.
Result<std::vector<std::uint8_t>> assemble_actions(const std::vector<Line>& lines) {
  if (lines.empty()) return std::vector<std::uint8_t>{};
  return Assembler(0).run(lines);
}

}  // namespace swfasm
