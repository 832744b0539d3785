// The owned engine string buffer: growth, widening and the push operations.
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "base/fatal.hpp"
#include "wstr/buf.hpp"

namespace wstr {
namespace {

constexpr std::uint32_t MIN_NARROW_CAPACITY = 8;
constexpr std::uint32_t MIN_WIDE_CAPACITY = 4;

[[noreturn]] void allocation_failed(std::size_t bytes) {
  base::fatal(fmt::format("memory allocation of {} bytes failed", bytes));
}

void* reallocate(void* data, std::size_t bytes) {
  void* p = std::realloc(data, bytes);
  if (!p) allocation_failed(bytes);
  return p;
}

std::size_t unit_size(bool wide) { return wide ? 2 : 1; }

}  // namespace

WString WString::with_capacity(std::uint32_t capacity, bool wide) {
  WString s;
  // The width goes in before set_capacity, which reads it to size the units: a wide capacity of 10
  // takes 20 bytes.
  s.len_word_ = length_word::make(0, wide);
  if (capacity > WStr::MAX_LEN) detail::too_many_units(capacity);
  s.set_capacity(capacity);
  return s;
}

WString WString::from_raw_parts(RawParts parts) {
  WString s;
  // The string takes ownership, so the data must come from malloc or realloc and the capacity must
  // count units, not bytes. With capacity 0 the pointer is dropped without being freed.
  s.data_ = parts.capacity ? parts.data : nullptr;
  s.len_word_ = parts.len_word;
  s.capacity_ = parts.capacity;
  return s;
}

WString::RawParts WString::into_raw_parts() && {
  RawParts parts{data_, len_word_, capacity_};
  // Once the fields are cleared the destructor frees only null; releasing the buffer is now the
  // caller's job.
  data_ = nullptr;
  len_word_ = 0;
  capacity_ = 0;
  return parts;
}

void WString::free_buffer(void* data) { std::free(data); }

// Only the width flag is copied at first, so that set_capacity sizes the units correctly; the
// length follows once the units are in place. Spare capacity is not copied.
WString::WString(const WString& other) : len_word_(other.len_word_ & length_word::WIDE_FLAG) {
  const std::uint32_t n = other.len();
  set_capacity(n);
  if (n) std::memcpy(data_, other.data_, n * unit_size(other.is_wide()));
  len_word_ = other.len_word_;
}

WString& WString::operator=(const WString& other) {
  if (this != &other) *this = WString(other);
  return *this;
}

WString& WString::operator=(WString&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    len_word_ = std::exchange(other.len_word_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

WString::~WString() { std::free(data_); }

void WString::set_capacity(std::uint32_t capacity) {
  // Zero is handled apart because realloc with size 0 may return null, which reallocate would
  // treat as a fatal failure.
  if (capacity == 0) {
    std::free(data_);
    data_ = nullptr;
  } else {
    data_ = reallocate(data_, static_cast<std::size_t>(capacity) * unit_size(is_wide()));
  }
  capacity_ = capacity;
}

// Growth like a growable array: at least double, at least the room asked for,
// never below the least capacity and never above WStr::MAX_LEN.
void WString::grow_for(std::uint64_t additional) {
  // Summed in 64 bits, so a large request cannot wrap round and pass the limit test.
  const std::uint64_t needed = static_cast<std::uint64_t>(len()) + additional;
  if (needed <= capacity_) return;
  if (needed > WStr::MAX_LEN) detail::too_many_units(needed);
  // An empty narrow string that gets one byte takes capacity 8, and its ninth byte makes it 16.
  // Adding 100 units to a full 8 gives 108, since doubling falls short.
  std::uint64_t capacity = std::max<std::uint64_t>(2ull * capacity_, needed);
  capacity = std::max<std::uint64_t>(capacity, is_wide() ? MIN_WIDE_CAPACITY : MIN_NARROW_CAPACITY);
  // Doubling may overshoot the limit; the clamped value still covers the need, which was checked
  // above.
  capacity = std::min<std::uint64_t>(capacity, WStr::MAX_LEN);
  set_capacity(static_cast<std::uint32_t>(capacity));
}

void WString::reserve(std::uint32_t additional) { grow_for(additional); }

// A wide buffer exactly as long as the string; the pending append grows it.
void WString::widen() {
  if (is_wide()) return;
  const std::uint32_t n = len();
  void* wide = nullptr;
  if (n) {
    const std::size_t bytes = static_cast<std::size_t>(n) * 2;
    wide = std::malloc(bytes);
    if (!wide) allocation_failed(bytes);
    const std::uint8_t* src = narrow_ptr();
    std::uint16_t* dst = static_cast<std::uint16_t*>(wide);
    // Latin-1 values equal the first 256 UTF-16 units, so zero-extending each byte keeps the text.
    for (std::uint32_t i = 0; i < n; ++i) dst[i] = src[i];
  }
  // Freed only now, because the loop above reads from it. An empty string ends up with no buffer
  // and capacity 0.
  std::free(data_);
  data_ = wide;
  capacity_ = n;
  len_word_ = length_word::make(n, true);
}

void WString::push_byte(std::uint8_t byte) {
  grow_for(1);
  // Growing may move the buffer, so the write pointer is fetched only afterwards.
  const std::uint32_t n = len();
  if (is_wide()) wide_ptr()[n] = byte;
  else narrow_ptr()[n] = byte;
  set_len(n + 1);
}

void WString::push_unit(std::uint16_t unit) {
  if (unit < 256 && !is_wide()) {
    push_byte(static_cast<std::uint8_t>(unit));
    return;
  }
  // Does nothing when the buffer is already wide, as it is for a unit below 256 that gets here.
  widen();
  grow_for(1);
  const std::uint32_t n = len();
  wide_ptr()[n] = unit;
  set_len(n + 1);
}

void WString::push_char(char32_t c) {
  if (c < 256 && !is_wide()) {
    push_byte(static_cast<std::uint8_t>(c));
    return;
  }
  widen();
  // Surrogate values also take this path and are stored as single units, unchecked.
  if (c <= 0xFFFF) {
    push_unit(static_cast<std::uint16_t>(c));
    return;
  }
  // The pair formulas are applied unchanged to values above U+10FFFF, which the
  // lenient decoder can produce.
  grow_for(2);
  const std::uint32_t n = len();
  // For U+1F600, 0xF600 >> 10 is 0x3D, giving 0xD83D; the low ten bits are 0x200, giving 0xDE00.
  // The low half needs no subtraction, as 0x10000 has no bits there.
  wide_ptr()[n] = static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10));
  wide_ptr()[n + 1] = static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF));
  set_len(n + 2);
}

bool WString::owns(const void* p) const {
  const auto* begin = static_cast<const std::uint8_t*>(data_);
  const auto* q = static_cast<const std::uint8_t*>(p);
  // The standard functors order unrelated pointers consistently, which the built-in operators do
  // not promise. The range spans the whole capacity, not just the length.
  return data_ && std::less_equal<>()(begin, q) &&
         std::less<>()(q, begin + static_cast<std::size_t>(capacity_) * unit_size(is_wide()));
}

void WString::push_str(WStr s) {
  // A view of this very buffer would dangle once the buffer grows.
  if (owns(s.data())) {
    // The copy has its own buffer, so the nested call goes straight to the append. This must
    // precede widen(), which also frees the old buffer.
    const WString copy = s.to_owned();
    push_str(copy);
    return;
  }
  // Storage decides here, not content: a wide argument widens the buffer even if its units would
  // all fit in bytes, or if it is empty.
  if (s.is_wide()) widen();
  const std::uint32_t add = s.len();
  if (add == 0) return;
  grow_for(add);
  const std::uint32_t n = len();
  // A buffer still narrow here means the argument is narrow too, so bytes can be copied directly.
  if (!is_wide()) {
    std::memcpy(narrow_ptr() + n, s.narrow().data(), add);
  } else if (s.is_wide()) {
    std::memcpy(wide_ptr() + n, s.wide().data(), static_cast<std::size_t>(add) * 2);
  } else {
    const std::uint8_t* src = s.narrow().data();
    std::uint16_t* dst = wide_ptr() + n;
    for (std::uint32_t i = 0; i < add; ++i) dst[i] = src[i];
  }
  set_len(n + add);
}

WString WStr::to_owned() const {
  const std::uint32_t n = len();
  WString s = WString::with_capacity(n, is_wide());
  // Skipped for an empty string, where the pointers may be null and memcpy must not be given them.
  if (n) std::memcpy(s.data_, data_, static_cast<std::size_t>(n) * (is_wide() ? 2 : 1));
  s.set_len(n);
  return s;
}

}  // namespace wstr
