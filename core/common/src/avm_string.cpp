#include "common/avm_string.hpp"

#include <cstring>

#include "common/string_interner.hpp"

namespace kestrune {

namespace {

// Capacity of a buffer made by concatenation: small strings double, large ones
// grow by a fixed step, bounding both reallocations and spare memory.
constexpr std::uint64_t kSmallConcatCapacity = 32;
constexpr std::uint64_t kLargeConcatStep = 0x100000;

std::uint32_t concat_capacity(std::uint64_t total) {
  std::uint64_t capacity;
  if (total < kSmallConcatCapacity) capacity = kSmallConcatCapacity;
  else if (total <= kLargeConcatStep) capacity = 2 * total;
  else capacity = total + kLargeConcatStep;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, wstr::WStr::MAX_LEN));
}

std::size_t unit_size(bool wide) { return wide ? 2 : 1; }

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

AvmStringRepr::~AvmStringRepr() {
  // Only owned strings with a buffer release anything; the units of static and
  // dependent strings belong to someone else.
  if (capacity() != 0) wstr::WString::free_buffer(const_cast<void*>(units_));
}

AvmString AvmString::make(gc::Mutation& mc, const void* units, const AvmStringRepr* owner, std::uint32_t len_word,
                          std::uint32_t capacity, std::uint32_t used) {
  return AvmString(mc.make<AvmStringRepr>(AvmStringRepr::Key{}, units, owner, len_word, capacity, used));
}

AvmString AvmString::from_wstring(gc::Mutation& mc, wstr::WString&& units) {
  const wstr::WString::RawParts parts = std::move(units).into_raw_parts();
  if (parts.data == nullptr) return make(mc, "", nullptr, parts.len_word, 0, 0);
  const std::uint32_t len = wstr::length_word::len(parts.len_word);
  mc.add_external_debt(
      gc::allocator_size(std::size_t{parts.capacity} * unit_size(wstr::length_word::is_wide(parts.len_word))));
  return make(mc, parts.data, nullptr, parts.len_word, parts.capacity, len);
}

AvmString AvmString::new_wstr(gc::Mutation& mc, wstr::WStr units) { return from_wstring(mc, units.to_owned()); }

AvmString AvmString::new_cow_wstr(gc::Mutation& mc, wstr::MaybeOwned units) {
  return from_wstring(mc, std::move(units).into_owned());
}

AvmString AvmString::new_utf8(gc::Mutation& mc, std::string_view text) {
  return from_wstring(mc, wstr::WString::from_utf8_parts(text));
}

AvmString AvmString::new_utf8_cow(gc::Mutation& mc, std::string&& text) {
  if (is_ascii(text)) return new_wstr(mc, wstr::WStr::from_latin1(text));
  return new_utf8(mc, text);
}

AvmString AvmString::new_utf8_bytes(gc::Mutation& mc, std::span<const std::uint8_t> bytes) {
  return from_wstring(mc, wstr::WString::from_utf8_bytes_parts(bytes));
}

AvmString AvmString::new_static(gc::Mutation& mc, std::string_view constant_bytes) {
  const std::uint32_t len = wstr::length_word::checked(constant_bytes.size());
  // A default string_view has no data pointer; units always point somewhere.
  const char* units = constant_bytes.data() ? constant_bytes.data() : "";
  return make(mc, units, nullptr, len, 0, 0);
}

AvmString AvmString::new_char(StringContext& context, std::uint16_t unit) {
  if (unit < CommonStrings::kAsciiCount) return context.common().ascii_char(static_cast<std::uint8_t>(unit));
  wstr::WString one = wstr::WString::with_capacity(1, unit >= 256);
  one.push_unit(unit);
  return from_wstring(context.mc, std::move(one));
}

AvmString AvmString::substring(StringContext& context, AvmString string, std::uint32_t start, std::uint32_t end) {
  const wstr::WStr units = string.as_wstr();
  if (start > end || end > units.len()) [[unlikely]]
    wstr::detail::out_of_bounds();
  if (start == end) return context.common().empty_string();
  if (end == start + 1) {
    const std::uint16_t unit = units.unit(start);
    if (unit < CommonStrings::kAsciiCount) return context.common().ascii_char(static_cast<std::uint8_t>(unit));
  }
  return new_dependent(context.mc, string, start, end);
}

AvmString AvmString::new_dependent(gc::Mutation& mc, AvmString string, std::uint32_t start, std::uint32_t end) {
  const wstr::WStr part = string.as_wstr().slice(start, end);  // fatal when out of bounds
  const AvmStringRepr* owner = string.repr_->owner_ ? string.repr_->owner_ : string.repr_.get();
  return make(mc, part.data(), owner, part.len_word(), 0, 0);
}

std::optional<AvmString> AvmString::owner() const {
  if (repr_->owner_ == nullptr) return std::nullopt;
  return AvmString(gc::Gc<AvmStringRepr>::from_raw(repr_->owner_));
}

namespace {

// Where concat writes the right operand in place: the end of the left
// operand, when nothing has been appended to the buffer after it, the room
// is there and the right operand fits the buffer's width (a wide buffer
// takes a narrow operand too, widened as it is copied; otherwise every
// narrow append onto a wide text would copy it whole). Null otherwise.
std::byte* in_place_end(const AvmStringRepr& holder, wstr::WStr l, wstr::WStr r) {
  if (!l.is_wide() && r.is_wide()) return nullptr;
  const std::uint32_t capacity = holder.capacity();
  const std::uint32_t used = holder.used();
  const std::size_t size = unit_size(l.is_wide());
  const auto* buffer = static_cast<const std::byte*>(holder.as_wstr().data());
  const auto* left_end = static_cast<const std::byte*>(l.data()) + std::size_t{l.len()} * size;
  if (capacity == 0 || left_end != buffer + std::size_t{used} * size || capacity - used < r.len()) return nullptr;
  return const_cast<std::byte*>(left_end);
}

}  // namespace

std::uint64_t AvmString::concat_buffer_bytes(AvmString left, AvmString right) {
  const wstr::WStr l = left.as_wstr();
  const wstr::WStr r = right.as_wstr();
  if (l.is_empty() || r.is_empty()) return 0;
  const AvmString holder = left.owner().value_or(left);
  if (in_place_end(*holder.repr_, l, r)) return 0;
  return std::uint64_t{concat_capacity(std::uint64_t{l.len()} + r.len())} * unit_size(l.is_wide() || r.is_wide());
}

AvmString AvmString::concat(gc::Mutation& mc, AvmString left, AvmString right) {
  if (auto joined = concat_without_buffer(mc, left, right)) return *joined;
  const wstr::WStr l = left.as_wstr();
  const wstr::WStr r = right.as_wstr();
  const std::uint64_t total = std::uint64_t{l.len()} + r.len();
  wstr::length_word::checked(total);  // fatal above the largest length
  wstr::WString buffer = wstr::WString::with_capacity(concat_capacity(total), l.is_wide() || r.is_wide());
  buffer.push_str(l);
  buffer.push_str(r);
  return from_wstring(mc, std::move(buffer));
}

std::optional<AvmString> AvmString::concat_without_buffer(gc::Mutation& mc, AvmString left, AvmString right) {
  const wstr::WStr l = left.as_wstr();
  const wstr::WStr r = right.as_wstr();
  if (l.is_empty()) return right;
  if (r.is_empty()) return left;

  // The units before `used` are never touched, so every string already
  // sharing the buffer is unchanged.
  const gc::Gc<AvmStringRepr> holder = left.repr_->owner_ ? gc::Gc<AvmStringRepr>::from_raw(left.repr_->owner_)
                                                          : left.repr_;
  if (std::byte* end = in_place_end(*holder, l, r)) {
    AvmStringRepr& writable = gc::Gc<AvmStringRepr>::write(mc, holder);
    if (l.is_wide() == r.is_wide()) {
      std::memcpy(end, r.data(), std::size_t{r.len()} * unit_size(l.is_wide()));
    } else {
      auto* out = reinterpret_cast<std::uint16_t*>(end);
      const auto* in = static_cast<const std::uint8_t*>(r.data());
      for (std::uint32_t i = 0; i < r.len(); ++i) out[i] = in[i];
    }
    writable.used_ += r.len();
    const std::uint32_t len_word = (l.len() + r.len()) | (l.len_word() & wstr::length_word::WIDE_FLAG);
    return make(mc, l.data(), holder.get(), len_word, 0, 0);
  }
  return std::nullopt;
}

AvmString AvmString::detach(gc::Mutation& mc, AvmString string) {
  if (string.repr_->owner_ == nullptr) return string;
  return new_wstr(mc, string.as_wstr());
}

}  // namespace kestrune
