#pragma once
// The memory budget of one arena: the most its objects may hold, counting both
// the objects themselves (their allocator sizes) and the memory they own outside
// the arena (string units, element storage, pixels).
//
// Memory whose size a script or a movie chooses is asked for before it is
// allocated: `mc.reserve(n)` answers whether n more bytes fit. A refusal takes
// nothing; the caller turns it into the script's error or stops the scripts,
// and the budget stays exceeded (`over_budget()`) until the owner clears it,
// so a refusal swallowed on the way still reaches whoever polls the budget.
// Small arena objects are not asked for one by one: their bytes count as they
// are made, and a loop that makes millions of them is caught by polling
// `over_budget()`.
//
// Outside memory is counted twice over a collection's cycle: reserve() and
// add_external() add to the count as buffers are taken, and every collection
// replaces the count by what the surviving objects report from their trace
// (`tracer.count_external(bytes)`), so buffers freed with their owners stop
// counting. An owner whose trace does not report its buffer is counted only
// until the next collection.
#include <cstddef>
#include <limits>

namespace gc {

// The bytes the system allocator takes for a buffer of `bytes`: a size word in
// front, rounded up to 16, never below its 32-byte smallest block. Outside
// buffers are counted with this, so that many small ones (a short string's
// units, a small object's property table) count what they really take.
constexpr std::size_t allocator_size(std::size_t bytes) {
  if (bytes == 0) return 0;
  if (bytes > std::numeric_limits<std::size_t>::max() - 23) return bytes;
  const std::size_t block = (bytes + 8 + 15) & ~std::size_t{15};
  return block < 32 ? 32 : block;
}

class Budget {
public:
  static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

  std::size_t limit() const { return limit_; }
  void set_limit(std::size_t bytes) { limit_ = bytes; }

  // Bytes counted now: objects plus the outside memory they own.
  std::size_t used(std::size_t object_bytes) const { return saturating_add(object_bytes, external_); }
  std::size_t external_bytes() const { return external_; }

  // Whether `bytes` more fit on top of `object_bytes` and the outside memory;
  // if so they are counted, if not nothing is and the budget is exceeded.
  bool reserve(std::size_t object_bytes, std::size_t bytes) {
    if (!fits(object_bytes, bytes)) return false;
    external_ += bytes;
    return true;
  }
  // The same question for memory that counts itself once taken (through
  // add_external): nothing is counted, a refusal exceeds the budget.
  bool fits(std::size_t object_bytes, std::size_t bytes) {
    const std::size_t in_use = used(object_bytes);
    if (in_use > limit_ || bytes > limit_ - in_use) {
      refused_ = true;
      return false;
    }
    return true;
  }
  // What is left before the limit, asking nothing: for memory a movie
  // declares that is left out rather than refused (its absence stops no
  // script).
  std::size_t room(std::size_t object_bytes) const {
    const std::size_t in_use = used(object_bytes);
    return in_use >= limit_ ? 0 : limit_ - in_use;
  }
  // Outside memory that was taken without asking (its size was not the
  // script's choice); it counts all the same.
  void add_external(std::size_t bytes) { external_ = saturating_add(external_, bytes); }
  // A collection's new count of the survivors' outside memory.
  void recount_external(std::size_t bytes) { external_ = bytes; }
  // Memory reserved for a piece of work that has ended and freed it.
  void give_back(std::size_t bytes) { external_ -= bytes < external_ ? bytes : external_; }

  // Whether a request was refused, or the objects alone have passed the limit.
  bool exceeded(std::size_t object_bytes) const { return refused_ || used(object_bytes) > limit_; }
  // Forgets an earlier refusal (once the scripts that made it were stopped).
  void clear_refusal() { refused_ = false; }
  // Marks the budget exceeded without a request: memory ran out some other
  // way (the system allocator refused), and whoever polls stops the scripts.
  void refuse() { refused_ = true; }

  // Room of `bytes` lent on top of what is in use (the limit is never
  // lowered by it), for a small piece of work that must succeed while the
  // budget is passed (the text of the error that reports
  // it); repay() puts the limit back and keeps any refusal, old or new.
  struct Loan {
    std::size_t limit;
    bool refused;
  };
  Loan lend(std::size_t object_bytes, std::size_t bytes) {
    const Loan loan{limit_, refused_};
    const std::size_t room_top = saturating_add(used(object_bytes), bytes);
    if (room_top > limit_) limit_ = room_top;
    refused_ = false;
    return loan;
  }
  void repay(const Loan& loan) {
    limit_ = loan.limit;
    refused_ = refused_ || loan.refused;
  }

private:
  static std::size_t saturating_add(std::size_t a, std::size_t b) { return b > kUnlimited - a ? kUnlimited : a + b; }

  std::size_t limit_ = kUnlimited;
  std::size_t external_ = 0;
  bool refused_ = false;
};

}  // namespace gc
