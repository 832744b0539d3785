#pragma once
// avm1::CodeCache: the actions of code slices decoded once and kept for later
// runs, so a loop or a function called a million times is not decoded again
// on every pass. Decoding stays lazy: an action is read the first time
// execution reaches its offset, so a malformed action is still met only when
// it runs. Each decoded action remembers the action run after it (the next
// one, and the last branch target taken), so the common step needs no look-up.
//
// The cache is bounded by the bytes its decoded actions take: past the bound
// it is emptied at the next moment no code runs, and until then new actions
// are decoded as before without being kept. A hostile movie cannot grow it
// without end.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/swf_movie.hpp"
#include "core/avm1/key_positions.hpp"
#include "core/avm1/value.hpp"
#include "swf/avm1/types.hpp"

namespace kestrune::avm1 {

// One value of a Push, sorted when the action is decoded so a run need not
// test the value's type: a value known from the code alone (undefined, null,
// a boolean or a number, as it is pushed), a register or constant-pool entry
// by number, or a value left to the full rule (a string written in the
// action, which is made anew on each push).
struct ReadyPushValue {
  enum class Kind : std::uint8_t { Constant, Register, Pool, Other };
  // The largest count a constant is kept as a whole count for.
  static constexpr std::uint16_t kMaxCount = 8;
  Value constant;
  Kind kind = Kind::Other;
  // The register's or pool entry's number. For a constant that is a whole
  // number from 0 to kMaxCount (a call's count, as compilers write it), one
  // more than that number; else 0.
  std::uint16_t number = 0;
};

struct DecodedAction;

// The step the run loop takes from an action together with the actions
// linked after it, as compilers write them: the form is read from the
// actions once their links are all known, so a run tests only what can
// change from one run to the next (the operands' types, the clock's count).
struct JoinedStep {
  enum class Form : std::uint8_t {
    Unknown,        // not read yet, or a link it needs is not known yet
    None,           // the action runs alone
    StepRegister,   // Push of a register, Increment/Decrement, StoreRegister (, Pop)
    ComparePushed,  // Push of a register and a number, Less2/Greater, (Not,) If
    CompareBranch,  // Less2/Greater, (Not,) If
    StoreResult,    // an arithmetic action, StoreRegister (, Pop)
    PopAfter,       // StoreRegister, Pop
    PushOperate,    // Push, then an action that takes the pushed top (arithmetic,
                    // GetMember (, StoreRegister (, Pop))); of three numbers, then
                    // two arithmetic actions that take them all
    MemberSum,      // Push (a,) o, k; GetMember; Push p, m; GetMember; Add2 (; Add2)
                    // (, StoreRegister (, Pop)): a + o.k + p.m
  };
  Form form = Form::Unknown;
  // Actions past the first that the step runs (and counts).
  std::uint8_t steps = 0;
  // The register a StoreRegister of the step stores into.
  std::uint8_t into = 0;
  // Whether the step ends in a Pop; for a comparison, whether a Not comes
  // before the If; for StepRegister, whether it steps down.
  bool popped = false;
  bool negated = false;
  bool down = false;
  // For comparisons, whether the comparison is Greater.
  bool greater = false;
  // For PushOperate, the action that takes the pushed top, and for a Push
  // of three, the one after it that takes the first value and its result.
  swf::avm1::ActionKind operation{};
  swf::avm1::ActionKind second{};
  // For a member read, where its operands come from: the name's kind of
  // value in the Push, and whether the target is a register it pushes
  // (else the Push pushes the name alone, onto the target).
  ReadyPushValue::Kind member_name = ReadyPushValue::Kind::Other;
  bool member_target_pushed = false;
  // For a member read whose value, plus a number pushed after it, is stored
  // back into the same member by the Push's values below (`o.k += n`, as
  // Push o, k, o, k; GetMember; Push n; Add2; SetMember): the number.
  bool member_update = false;
  double member_update_by = 0;
  // For MemberSum: the Push of the second read's target and name (whose
  // member_positions that read uses), and whether a StoreRegister takes the
  // sum.
  const DecodedAction* member_added = nullptr;
  bool stores = false;
  // The step's last action (the If of a comparison).
  const DecodedAction* last = nullptr;
};

// One action of a code slice as first read there.
struct DecodedAction {
  swf::avm1::types::Action action;
  // A Push's values in the order of its own, sorted (empty for other kinds).
  std::vector<ReadyPushValue> ready_push;
  // ready_push's length, kept apart: the vector's own size is a division
  // by the record's width on every Push.
  std::uint32_t ready_count = 0;
  // The reader's position after the action (within the code slice).
  std::uint32_t next = 0;
  // The reader's message when the action could not be read.
  std::optional<std::string> error;
  // The action at `next`, once known; and the last other position reached
  // from this action (a branch) with its action. They cache the look-up by
  // position, so they change on a decoded action. Neither ever names an
  // action that could not be read.
  mutable const DecodedAction* after = nullptr;
  mutable std::uint32_t branch_position = 0;
  mutable const DecodedAction* branch = nullptr;
  // Read from the links above once they are known; `after` never changes
  // once set, so neither does the form.
  mutable JoinedStep joined;
  // The run loop's block for the action: its kind's, or its joined step's
  // once that is read.
  mutable std::uint8_t block = 0;
  // For a Push that calls a function by a pool name: where the name look-up
  // cache last answered for the call (a hint the cache checks).
  mutable std::uint8_t lookup_slot = 0;
  // For a member read or store by name (GetMember, SetMember, or a Push
  // joined with a GetMember), the last two places in an object's member
  // table where the site found its name: objects a site reads alike (made
  // by one or two constructors) keep a name at one or two places, which
  // are tried first.
  mutable KeyPositions member_positions;
};

class CodeCache;

// The decoded actions of one code slice, by offset.
class DecodedCode {
public:
  explicit DecodedCode(const SwfSlice& code) : movie_(code.movie()), code_(code.data()) {}
  DecodedCode(const DecodedCode&) = delete;
  DecodedCode& operator=(const DecodedCode&) = delete;

  // The action at `position` (below the code's length), decoded on first
  // need; `previous` is the action run just before, whose link is used and
  // filled. Nothing when the cache is full and the action is not kept: the
  // caller then decodes it itself.
  const DecodedAction* action_at(CodeCache& cache, std::size_t position, const DecodedAction* previous);

  // Whether this is the code of the slice: same bytes of the same movie.
  bool is_code_of(const SwfSlice& code) const;

private:
  std::weak_ptr<const SwfMovie> movie_;
  std::span<const std::uint8_t> code_;
  // A deque: handlers hold references to actions while nested runs of the
  // same code decode more of it.
  std::deque<DecodedAction> actions_;
  std::unordered_map<std::uint32_t, const DecodedAction*> by_position_;
  const DecodedAction* first_ = nullptr;  // the action at position 0
  friend class CodeCache;
};

class CodeCache {
public:
  // What the decoded actions of all slices may take, roughly, in bytes.
  static constexpr std::size_t kMaxBytes = std::size_t{32} << 20;
  // Slices kept at once.
  static constexpr std::size_t kMaxSlices = 16384;

  CodeCache() = default;

  // The decoded code of a slice while a run uses it; an empty lease when the
  // cache is full (the run then decodes as it goes).
  class Lease {
    friend class CodeCache;

  public:
    Lease() = default;
    Lease(CodeCache* cache, DecodedCode* code) : cache_(cache), code_(code), counted_(cache != nullptr) {
      if (counted_) ++cache_->in_use_;
    }
    Lease(Lease&& other) noexcept : cache_(other.cache_), code_(other.code_), counted_(other.counted_) {
      other.cache_ = nullptr;
      other.code_ = nullptr;
      other.counted_ = false;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    // (Inline: a call's frame ends a nested lease on every call.)
    [[gnu::always_inline]] ~Lease() {
      if (counted_) --cache_->in_use_;
    }
    explicit operator bool() const { return code_ != nullptr; }
    // The bytes of the leased code (a lease that is not empty).
    std::span<const std::uint8_t> bytes() const { return code_->code_; }
    // The code's first action when it is decoded and readable, where a run
    // starts without a look-up (once per call of a function); else null.
    const DecodedAction* first_readable() const {
      const DecodedAction* first = code_->first_;
      return first != nullptr && !first->error ? first : nullptr;
    }
    // DecodedCode::action_at of the leased code.
    const DecodedAction* action_at(std::size_t position, const DecodedAction* previous) const {
      if (previous != nullptr) [[likely]] {
        if (position == previous->next) {
          if (previous->after != nullptr) [[likely]]
            return previous->after;
        } else if (previous->branch != nullptr && position == previous->branch_position) {
          return previous->branch;
        }
      }
      // A run's first action, once per call of a function.
      if (previous == nullptr && position == 0 && code_->first_ != nullptr) return code_->first_;
      return code_->action_at(*cache_, position, previous);
    }

  private:
    struct Nested {};
    // A lease held while an enclosing one is (nested_lease): not counted.
    Lease(CodeCache* cache, DecodedCode* code, Nested) : cache_(cache), code_(code) {}

    CodeCache* cache_ = nullptr;
    DecodedCode* code_ = nullptr;
    bool counted_ = false;
  };

  Lease lease(const SwfSlice& code);

  // Where a holder of a slice that outlives its runs (a function's body)
  // remembers its entry, so later runs skip the look-up.
  struct Slot {
    std::uint64_t generation = 0;
    DecodedCode* code = nullptr;
  };
  // lease(code), through and into the slot; the slot must always be used
  // with the same slice.
  [[gnu::always_inline]] Lease lease(const SwfSlice& code, Slot& slot) {
    if (slot.code != nullptr && slot.generation == generation_) [[likely]]
      return Lease(this, slot.code);
    Lease found = lease(code);
    slot = {generation_, found.code_};
    return found;
  }

  // lease(code, slot) for a run nested in a run that holds a lease of this
  // cache until the nested one ends: the cache is emptied only while no
  // lease is held, so the enclosing lease keeps every entry in place and
  // this one is not counted (a call's frame takes it on every call).
  [[gnu::always_inline]] Lease nested_lease(const SwfSlice& code, Slot& slot) {
    DecodedCode* found = slot.code != nullptr && slot.generation == generation_ ? slot.code : find(code, slot);
    return Lease(this, found, Lease::Nested{});
  }

  std::size_t bytes() const { return bytes_; }
  std::size_t slices() const { return entries_.size(); }

private:
  friend class DecodedCode;
  // Whether `more` bytes of decoded actions may be kept; counts them if so.
  bool reserve(std::size_t more);
  // Empties the cache when it is full and no run holds any of it.
  void make_room();
  // The entry lease(code, slot) leases, or null; not leased.
  DecodedCode* find(const SwfSlice& code, Slot& slot);

  struct Key {
    const std::uint8_t* data;
    std::size_t size;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.data) ^ (std::hash<std::size_t>()(k.size) * 0x9E3779B97F4A7C15ull);
    }
  };
  std::unordered_map<Key, std::unique_ptr<DecodedCode>, KeyHash> entries_;
  std::size_t bytes_ = 0;
  std::size_t in_use_ = 0;
  // Changes whenever an entry goes, so no slot outlives its entry.
  std::uint64_t generation_ = 1;
};

}  // namespace kestrune::avm1
