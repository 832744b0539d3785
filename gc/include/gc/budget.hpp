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
// Garbage is not use. Collections run only between mutations, so a long
// script's dropped objects count until it ends; the budget therefore judges
// what was last found alive (`live`: the count at the last collection or
// live census, with the memory reserved since and the working memory of
// pieces of work under way). A request is refused, and the budget
// exceeded, when that count and the request pass the limit; everything
// counted, garbage included, has a bound of its own of four times the
// limit, past which the budget is exceeded as well. The owner (the heap)
// takes a new live count when the count has grown stale (`stale()`: a
// sixteenth of the limit made since the last), before it answers no, so
// what is alive passes the limit by at most that much before it is seen.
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
  // How many times the limit everything counted, garbage included, may take.
  static constexpr std::size_t kGarbageFactor = 4;

  std::size_t limit() const { return limit_; }
  void set_limit(std::size_t bytes) { limit_ = bytes; }
  // The bound of everything counted, collected or not.
  std::size_t hard_limit() const { return limit_ > kUnlimited / kGarbageFactor ? kUnlimited : limit_ * kGarbageFactor; }

  // Bytes counted now: objects plus the outside memory they own.
  std::size_t used(std::size_t object_bytes) const { return saturating_add(object_bytes, external_); }
  std::size_t external_bytes() const { return external_; }
  // What was last found alive, with what was reserved since and the
  // working memory of work under way.
  std::size_t live() const { return saturating_add(saturating_add(live_, reserved_since_), working_); }
  std::size_t working_bytes() const { return working_; }

  // Whether `bytes` more fit on top of `object_bytes` and the outside memory;
  // if so they are counted, if not nothing is and the budget is exceeded.
  bool reserve(std::size_t object_bytes, std::size_t bytes);
  // The same question for memory that counts itself once taken (through
  // add_external): nothing is counted, a refusal exceeds the budget.
  bool fits(std::size_t object_bytes, std::size_t bytes);
  bool fits_quietly(std::size_t object_bytes, std::size_t bytes) const;
  // Working memory of a piece of work under way: reserved, and alive until
  // the work gives it back.
  bool reserve_working(std::size_t object_bytes, std::size_t bytes);
  void give_back_working(std::size_t bytes);
  // What is left before the limit, asking nothing: for memory a movie
  // declares that is left out rather than refused (its absence stops no
  // script). Judged by what may be alive (`live_estimate`), so that a long
  // script's garbage does not leave such memory out.
  std::size_t room(std::size_t object_bytes) const;
  // What may be alive now: what the last count found alive, with the
  // working memory under way and everything counted since (which may all
  // still live), never more than is counted in all.
  std::size_t live_estimate(std::size_t object_bytes) const;
  // Outside memory that was taken without asking (its size was not the
  // script's choice); it counts all the same.
  void add_external(std::size_t bytes) { external_ = saturating_add(external_, bytes); }
  // A collection's new count of the survivors' outside memory.
  void recount_external(std::size_t bytes) { external_ = bytes; }
  // Memory reserved for a piece of work that has ended and freed it.
  void give_back(std::size_t bytes);

  // A new count of what is alive (a collection's, or a census's during a
  // mutation), taken when `object_bytes` were in use.
  void count_live(std::size_t alive, std::size_t object_bytes);
  // Whether a new live count could change an answer: what is counted has
  // passed the limit (with `bytes` more asked for), and a sixteenth of the
  // limit has been made since the last count was taken.
  bool stale(std::size_t object_bytes, std::size_t bytes) const;

  // Whether a request was refused, what was last found alive has passed the
  // limit, or everything counted has passed the bound of garbage.
  bool exceeded(std::size_t object_bytes) const;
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
  Loan lend(std::size_t object_bytes, std::size_t bytes);
  void repay(const Loan& loan);

private:
  static std::size_t saturating_add(std::size_t a, std::size_t b) { return b > kUnlimited - a ? kUnlimited : a + b; }
  // Whether `bytes` more on top of `in_use` stay within `bound`.
  static bool within(std::size_t in_use, std::size_t bytes, std::size_t bound) {
    return in_use <= bound && bytes <= bound - in_use;
  }

  std::size_t limit_ = kUnlimited;
  std::size_t external_ = 0;
  std::size_t live_ = 0;        // found alive by the last count
  std::size_t counted_at_ = 0;  // what was counted then
  std::size_t dead_at_count_ = 0;  // of that, what the count found dead
  std::size_t reserved_since_ = 0;  // reserved since then
  std::size_t working_ = 0;     // working memory of work under way
  bool refused_ = false;
};

}  // namespace gc
