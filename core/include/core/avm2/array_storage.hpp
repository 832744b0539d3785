#pragma once
// The elements of an AS3 Array: dense (a vector of optional values, an empty
// entry being a hole, with the count of present entries) or sparse (an
// ordered index map with its own length). A storage starts dense and turns
// sparse by itself when holes outnumber elements or it grows too long; it is
// dense again only once emptied. Lengths are 64-bit counts capped at 2^53,
// so no index arithmetic wraps; callers check the cap before growing.
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

namespace array_layout {
struct Dense {
  std::vector<std::optional<Value>> slots;
  std::uint64_t occupied = 0;
};
struct Sparse {
  std::map<std::uint64_t, Value> entries;
  std::uint64_t length = 0;
};
}  // namespace array_layout

class ArrayStorage {
public:
  // The longest array: the largest length a Number holds exactly.
  static constexpr std::uint64_t kMaxLength = std::uint64_t{1} << 53;
  // A dense storage longer than this turns sparse, however full it is.
  static constexpr std::uint64_t kDenseLengthLimit = std::uint64_t{1} << 28;
  // Dense entries are 24 bytes: a dense vector never grows past this many
  // slots, the storage turns sparse first, so one set_length cannot claim
  // gigabytes.
  static constexpr std::uint64_t kMaxDenseSlots = std::uint64_t{1} << 27;
  // What one element takes at most, as the memory budget counts it: a node
  // of the sparse map (a dense slot is smaller).
  static constexpr std::uint64_t kSparseEntryBytes = 64;
  // The most present elements one storage may hold (about 800 MB of dense
  // slots); natives raise Error #1000 rather than grow past it.
  static constexpr std::uint64_t kMaxElements = std::uint64_t{1} << 25;

  ArrayStorage() = default;
  // A dense storage with every value present.
  explicit ArrayStorage(std::vector<Value> values);
  ArrayStorage(std::initializer_list<Value> values) : ArrayStorage(std::vector<Value>(values)) {}
  template <std::input_iterator It>
  ArrayStorage(It first, It last) : ArrayStorage(std::vector<Value>(first, last)) {}

  bool is_dense() const { return std::holds_alternative<Dense>(data_); }
  std::uint64_t length() const;
  // The present elements.
  std::uint64_t element_count() const;
  // Whether `extra` more present elements stay within kMaxElements.
  bool can_grow(std::uint64_t extra) const { return extra <= kMaxElements - std::min(element_count(), kMaxElements); }
  // What `added` new present elements, the length becoming `length`, add to
  // the storage's memory as the memory budget counts it: `kept` for as long
  // as they stay (the dense slots' growth, which doubles them when full, or
  // the sparse nodes), `peak` the most taken at once while it grows (new
  // dense slots beside the old ones).
  struct Growth {
    std::uint64_t kept = 0;
    std::uint64_t peak = 0;
  };
  Growth growth(std::uint64_t length, std::uint64_t added) const;

  // The present element at `index`, none for a hole or past the end.
  std::optional<Value> get(std::uint64_t index) const {
    if (const Dense* d = std::get_if<Dense>(&data_)) {
      if (index < d->slots.size()) return d->slots[index];
      return std::nullopt;
    }
    return get_sparse(index);
  }
  // The smallest present index at or after `from`.
  std::optional<std::uint64_t> next_present(std::uint64_t from) const;
  // The greatest present index below `before`.
  std::optional<std::uint64_t> prev_present(std::uint64_t before) const;
  // One past the last present index (0 when none is present).
  std::uint64_t end_of_present() const;

  // `index` < kMaxLength.
  void set(std::uint64_t index, Value value);
  // Makes a hole; the length stays.
  void remove(std::uint64_t index);
  // Removes the last present element (trailing holes move down one place)
  // and shortens the array by one; undefined when nothing is present.
  Value pop();
  // Appends at index length; the layout rule is not tested. length < kMaxLength.
  void push(Value value);
  void push_hole();
  // `count` holes: one at a time while dense, in one step once sparse.
  void push_holes(std::uint64_t count);
  // `length` <= kMaxLength.
  void set_length(std::uint64_t length);
  std::optional<Value> shift();
  // A negative index counts from the end in 32 bits and stops at 0.
  std::optional<Value> remove_at(std::int32_t index);
  void unshift(Value value);
  // Every slot of `source`, holes as holes; the length grows by the source's.
  void append_storage(const ArrayStorage& source);
  // Removes min(count, length - start) elements at `start` (<= length) and
  // inserts `items` there; answers the removed elements.
  ArrayStorage splice(std::uint64_t start, std::uint64_t count, std::span<const Value> items);

  void trace(gc::Tracer& tracer) const;

private:
  using Dense = array_layout::Dense;
  using Sparse = array_layout::Sparse;

  std::optional<Value> get_sparse(std::uint64_t index) const;
  static bool wants_sparse(std::uint64_t length, std::uint64_t occupied);
  // The layout rule, on a dense storage.
  void apply_layout_rule();
  void make_sparse(std::uint64_t length);
  void dense_if_empty();

  std::variant<Dense, Sparse> data_;
};

// The first `count` elements as numbers: Number and int as they are, holes
// 0; any other value is ArgumentError #2004.
Result<std::vector<double>> read_number_elements(Context& cx, const ArrayStorage& storage, std::uint64_t count);

}  // namespace kestrune::avm2
