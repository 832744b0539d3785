/*
 * Decodes AVM1 actions from a byte span, one per call, into typed values. Reader::read_action
 * reads the code byte and the optional length, lets a PayloadReader decode the fields, and then
 * places the cursor by the size the action should have had. A payload that runs out of bytes is
 * carried as OutOfBytes and becomes an error naming the action only after the cursor is placed, so
 * a caller can continue after it. Nested code blocks are views, so the code must outlive the
 * actions read from it.
 */
#include "swf/avm1/read.hpp"

#include <algorithm>
#include <bit>

#include "base/log.hpp"
#include "swf/read.hpp"

namespace swf::avm1::read {
namespace {

using namespace swf::avm1::types;

constexpr std::string_view LOG_TARGET = "swf::avm1::read";

// Any shortfall of a payload field; the caller turns it into the action's error.
struct OutOfBytes {};
template <class T>
using Step = base::Result<T, OutOfBytes>;

// Drops the details of the byte reader's error, because read_action builds its own message from
// the action code.
template <class T>
Step<T> take(Result<T> r) {
  if (!r) [[unlikely]]
    return std::unexpected(OutOfBytes{});
  return *std::move(r);
}
#define OSTREL_AVM1_TAKE(expr) OSTREL_TRY(take(expr))

// Reads one payload. Fields are read against the end of the whole code (the
// byte reader spans it), not against the action's declared end; `expected`
// grows by the sizes of nested blocks as soon as they are known.
class PayloadReader {
public:
  PayloadReader(swf::read::Reader& bytes, const std::uint8_t* action_start, std::size_t length)
      : r_(bytes), start_(action_start), length_(length), expected_(length) {}

  // Also meaningful after a failed read: it then includes the block sizes learned before the
  // failure, which read_action needs to place the cursor.
  std::size_t expected() const { return expected_; }

  Step<ActionPayload> read(ActionKind kind) {
    switch (kind) {
      case ActionKind::GotoFrame: return ActionPayload(GotoFrame{OSTREL_AVM1_TAKE(r_.read_u16())});
      case ActionKind::GetUrl: {
        SwfStr url = OSTREL_AVM1_TAKE(r_.read_str());
        SwfStr target = OSTREL_AVM1_TAKE(r_.read_str());
        return ActionPayload(GetUrl{url, target});
      }
      case ActionKind::StoreRegister: return ActionPayload(StoreRegister{OSTREL_AVM1_TAKE(r_.read_u8())});
      case ActionKind::ConstantPool: return read_constant_pool();
      case ActionKind::WaitForFrame: {
        std::uint16_t frame = OSTREL_AVM1_TAKE(r_.read_u16());
        std::uint8_t skip = OSTREL_AVM1_TAKE(r_.read_u8());
        return ActionPayload(WaitForFrame{frame, skip});
      }
      case ActionKind::SetTarget: return ActionPayload(SetTarget{OSTREL_AVM1_TAKE(r_.read_str())});
      case ActionKind::GotoLabel: return ActionPayload(GotoLabel{OSTREL_AVM1_TAKE(r_.read_str())});
      case ActionKind::WaitForFrame2: return ActionPayload(WaitForFrame2{OSTREL_AVM1_TAKE(r_.read_u8())});
      case ActionKind::DefineFunction2: return read_define_function2();
      case ActionKind::Try: return read_try();
      case ActionKind::With: {
        std::uint16_t size = OSTREL_AVM1_TAKE(r_.read_u16());
        // Added before the slice is read, so that a body cut short still counts. With a length of
        // 2, a size of 10 and only 5 body bytes left, expected is 12 and read_action clamps the
        // cursor to the end of the code.
        expected_ += size;
        return ActionPayload(With{OSTREL_AVM1_TAKE(r_.read_slice(size))});
      }
      case ActionKind::Push: return read_push();
      case ActionKind::Jump: return ActionPayload(Jump{OSTREL_AVM1_TAKE(r_.read_i16())});
      case ActionKind::GetUrl2: return read_get_url2();
      case ActionKind::DefineFunction: return read_define_function();
      case ActionKind::If: return ActionPayload(If{OSTREL_AVM1_TAKE(r_.read_i16())});
      case ActionKind::GotoFrame2: {
        std::uint8_t flags = OSTREL_AVM1_TAKE(r_.read_u8());
        GotoFrame2 goto_frame{(flags & 0x01) != 0, 0};
        // Without this flag no bias is stored in the payload, and scene_bias stays 0.
        if ((flags & 0x02) != 0) goto_frame.scene_bias = OSTREL_AVM1_TAKE(r_.read_u16());
        return ActionPayload(goto_frame);
      }
      // Actions without operands consume nothing here. If they declare a length anyway,
      // read_action skips those bytes.
      default: return ActionPayload(std::monostate{});
    }
  }

private:
  std::size_t consumed() const { return static_cast<std::size_t>(r_.position() - start_); }
  // A list sized from a declared count, never beyond what the bytes could hold
  // (every entry takes at least one byte).
  template <class T>
  void reserve(std::vector<T>& list, std::size_t count) const {
    // A declared count of 65535 with 10 bytes left reserves 10 entries, so a tiny input cannot
    // force a large allocation.
    list.reserve(std::min(count, r_.size()));
  }

  Step<ActionPayload> read_constant_pool() {
    std::uint16_t count = OSTREL_AVM1_TAKE(r_.read_u16());
    ConstantPool pool;
    reserve(pool.strings, count);
    for (std::uint16_t i = 0; i < count; ++i) {
      // A string without a terminator is dropped; the cursor stays, so every
      // later attempt fails the same way and the pool keeps what it could read.
      if (auto s = r_.read_str()) pool.strings.push_back(*s);
    }
    return ActionPayload(std::move(pool));
  }

  // The action's declared length covers the name, the parameters and the body size, but not the
  // body that follows. That is why the body size is added to expected_.
  Step<ActionPayload> read_define_function() {
    DefineFunction function;
    function.name = OSTREL_AVM1_TAKE(r_.read_str());
    std::uint16_t count = OSTREL_AVM1_TAKE(r_.read_u16());
    reserve(function.params, count);
    for (std::uint16_t i = 0; i < count; ++i) function.params.push_back(OSTREL_AVM1_TAKE(r_.read_str()));
    std::uint16_t body_size = OSTREL_AVM1_TAKE(r_.read_u16());
    expected_ += body_size;
    function.body = OSTREL_AVM1_TAKE(r_.read_slice(body_size));
    return ActionPayload(std::move(function));
  }

  Step<ActionPayload> read_define_function2() {
    DefineFunction2 function;
    function.name = OSTREL_AVM1_TAKE(r_.read_str());
    std::uint16_t count = OSTREL_AVM1_TAKE(r_.read_u16());
    function.register_count = OSTREL_AVM1_TAKE(r_.read_u8());
    function.flags = OSTREL_AVM1_TAKE(r_.read_u16()) & FUNCTION_FLAGS_MASK;
    reserve(function.params, count);
    for (std::uint16_t i = 0; i < count; ++i) {
      // Here each parameter's register number comes before its name, and the register count and
      // flags come before the whole list.
      std::uint8_t reg = OSTREL_AVM1_TAKE(r_.read_u8());
      SwfStr name = OSTREL_AVM1_TAKE(r_.read_str());
      function.params.push_back(FunctionParam{reg, name});
    }
    std::uint16_t body_size = OSTREL_AVM1_TAKE(r_.read_u16());
    expected_ += body_size;
    function.body = OSTREL_AVM1_TAKE(r_.read_slice(body_size));
    return ActionPayload(std::move(function));
  }

  Step<ActionPayload> read_try() {
    // Too short to hold the flags and the three sizes: an empty Try, and the
    // reconciliation skips whatever the length covers.
    if (length_ < 7) {
      Try empty;
      empty.try_block = Bytes(r_.position(), 0);  // an empty view at the payload, like every other block
      return ActionPayload(std::move(empty));
    }
    std::uint8_t flags = OSTREL_AVM1_TAKE(r_.read_u8());
    std::uint16_t try_size = OSTREL_AVM1_TAKE(r_.read_u16());
    std::uint16_t catch_size = OSTREL_AVM1_TAKE(r_.read_u16());
    std::uint16_t finally_size = OSTREL_AVM1_TAKE(r_.read_u16());
    // Must come before the reads below, so that the cursor clears all three blocks even if one of
    // them fails. The sum can reach 196605, which is more than 16 bits hold.
    expected_ += std::size_t{try_size} + catch_size + finally_size;
    CatchVar var;
    // The catch variable is read even when the flags announce no catch block, because its bytes
    // are in the layout regardless and the try block starts after them.
    if ((flags & TRY_CATCH_IN_REGISTER) != 0) {
      var.target = OSTREL_AVM1_TAKE(r_.read_u8());
    } else {
      var.target = OSTREL_AVM1_TAKE(r_.read_str());
    }
    Try action;
    action.try_block = OSTREL_AVM1_TAKE(r_.read_slice(try_size));
    Bytes catch_block = OSTREL_AVM1_TAKE(r_.read_slice(catch_size));
    Bytes finally_block = OSTREL_AVM1_TAKE(r_.read_slice(finally_size));
    // All three slices are consumed whatever the flags say. The flags only decide whether a block
    // is reported, so an absent catch differs from an empty one.
    if ((flags & TRY_HAS_CATCH) != 0) action.catch_block = CatchBlock{var, catch_block};
    if ((flags & TRY_HAS_FINALLY) != 0) action.finally_block = finally_block;
    return ActionPayload(std::move(action));
  }

  Step<ActionPayload> read_push() {
    Push push;
    push.values.reserve(4);
    // The length is tested only between values, so a value that starts inside it is read whole.
    // With a length of 3 and an Int (1 type byte and 4 data bytes), 5 bytes are read and the value
    // is kept, and read_action then moves the cursor back to 3 bytes past the payload's start.
    while (consumed() < length_) {
      std::uint8_t type = OSTREL_AVM1_TAKE(r_.read_u8());
      switch (type) {
        case 0: push.values.push_back(PushValue(std::in_place_type<SwfStr>, OSTREL_AVM1_TAKE(r_.read_str()))); break;
        case 1: push.values.push_back(PushValue(std::in_place_type<float>, OSTREL_AVM1_TAKE(r_.read_f32()))); break;
        case 2: push.values.push_back(PushValue(PushNull{})); break;
        case 3: push.values.push_back(PushValue(PushUndefined{})); break;
        case 4: push.values.push_back(PushValue(PushRegister{OSTREL_AVM1_TAKE(r_.read_u8())})); break;
        case 5: push.values.push_back(PushValue(std::in_place_type<bool>, OSTREL_AVM1_TAKE(r_.read_u8()) != 0)); break;
        case 6: {
          // Two little-endian words, the high word of the double first.
          std::uint64_t high = OSTREL_AVM1_TAKE(r_.read_u32());
          std::uint64_t low = OSTREL_AVM1_TAKE(r_.read_u32());
          // For 1.0 the bytes are 00 00 F0 3F 00 00 00 00: high is 0x3FF00000 and low is 0. Both
          // words are held in 64 bits, so the shift by 32 is well defined.
          push.values.push_back(PushValue(std::in_place_type<double>, std::bit_cast<double>((high << 32) | low)));
          break;
        }
        case 7:
          push.values.push_back(PushValue(std::in_place_type<std::int32_t>, OSTREL_AVM1_TAKE(r_.read_i32())));
          break;
        case 8: push.values.push_back(PushValue(PushConstant{OSTREL_AVM1_TAKE(r_.read_u8())})); break;
        case 9: push.values.push_back(PushValue(PushConstant{OSTREL_AVM1_TAKE(r_.read_u16())})); break;
        // No value is added, and the loop takes the next byte as a new type.
        default: base::log::warn(LOG_TARGET, "Invalid value type in ActionPush: {}", type); break;
      }
    }
    return ActionPayload(std::move(push));
  }

  Step<ActionPayload> read_get_url2() {
    std::uint8_t byte = OSTREL_AVM1_TAKE(r_.read_u8());
    // Keeps the two method bits and the two top bits. A byte of 0x83 has both method bits set, so
    // it ends up as 0x80, and the method value 3 does not leave this function.
    std::uint8_t flags = byte & 0xC3;
    if ((byte & 0x03) == 0x03) {
      base::log::warn(LOG_TARGET, "Invalid SendVarsMethod in GetUrl2, defaulting to None");
      flags = byte & 0xC0;
    }
    return ActionPayload(GetUrl2{flags});
  }

  swf::read::Reader& r_;
  const std::uint8_t* start_;
  std::size_t length_;
  std::size_t expected_;
};

Error header_error() { return Error::avm1_parse(0, "incomplete action header"); }

}  // namespace

// A call that finds a code byte moves pos_ forward by at least one, even when it fails, so a loop
// that reads until the input is empty terminates. With no byte left it returns the header error
// and pos_ stays.
Result<Action> Reader::read_action() {
  swf::read::Reader bytes(code_.subspan(pos_), 0);
  auto code = bytes.read_u8();
  if (!code) return std::unexpected(header_error());
  std::size_t length = 0;
  // Codes below 0x80 are a single byte with no length field, so their length stays 0.
  if (*code >= 0x80) {
    auto declared = bytes.read_u16();
    if (!declared) {
      pos_ += 1;  // the code byte is consumed, the partial length is not
      return std::unexpected(header_error());
    }
    length = *declared;
  }
  // The total size minus what remains gives an offset within code_, although bytes itself starts
  // at pos_.
  const std::size_t start = code_.size() - bytes.size();
  const std::size_t left = bytes.size();
  ActionKind kind = action_kind_of(*code);

  Step<ActionPayload> payload = ActionPayload(std::monostate{});
  std::size_t expected = length;
  if (kind == ActionKind::Unknown) {
    // Checked up front so that the slice below cannot fail and may be dereferenced directly.
    if (left < length) {
      payload = std::unexpected(OutOfBytes{});
    } else {
      payload = ActionPayload(Unknown{*code, *bytes.read_slice(length)});
    }
  } else {
    PayloadReader reader(bytes, bytes.position(), length);
    payload = reader.read(kind);
    expected = reader.expected();
  }

  // Reconcile the cursor with the declared size, after a failure as well.
  const std::size_t end = code_.size() - bytes.size();
  if (end != start + expected) {
    // A Jump that declares 4 bytes uses only 2, so the cursor goes to start + 4. Taking the
    // smaller of expected and left keeps it from passing the end of the code.
    pos_ = start + std::min(expected, left);
    base::log::warn(LOG_TARGET, "Length mismatch in AVM1 action: {}", action_code_name(*code));
  } else {
    pos_ = end;
  }

  if (!payload) {
    return std::unexpected(Error::avm1_parse(*code, "unterminated action " + action_code_name(*code)));
  }
  return Action{kind, *std::move(payload)};
}

}  // namespace swf::avm1::read
