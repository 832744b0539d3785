/*
 * Checks sizes against the collector's memory budget and turns a refusal into an error that
 * carries the budget.
 */
#include "core/avm1/memory_budget.hpp"

#include <limits>

namespace kestrune::avm1 {

Result<void> reserve_memory(Context& context, std::size_t bytes) {
  if (!context.mc.reserve(bytes)) return std::unexpected(Error::memory_budget(context.mc.budget()));
  return {};
}

Result<void> reserve_elements(Context& context, std::uint64_t count, std::size_t element_size) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::size_t>::max();
  // Dividing avoids an overflow in the product: with a 64-bit size_t, 2^61 elements of 16 bytes
  // would wrap to 0. Such a count asks for the largest size_t instead, and an element size of 0
  // skips the division.
  if (element_size != 0 && count > kMax / element_size) return reserve_memory(context, kMax);
  return reserve_memory(context, static_cast<std::size_t>(count) * element_size);
}

Result<void> check_string_fits(Context& context, std::uint64_t units) {
  // Two bytes a unit, as a wide string takes; the units are below 2^31.
  if (!context.mc.fits(static_cast<std::size_t>(units) * 2))
    return std::unexpected(Error::memory_budget(context.mc.budget()));
  return {};
}

Result<void> check_memory_budget(const Context& context) {
  if (context.mc.over_budget()) [[unlikely]]
    return std::unexpected(Error::memory_budget(context.mc.budget()));
  return {};
}

Error out_of_system_memory(Context& context) {
  context.mc.mark_over_budget();
  return Error::memory_budget(context.mc.budget());
}

}  // namespace kestrune::avm1
