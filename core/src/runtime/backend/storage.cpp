/*
 * Keeps values by name in memory. Lookups hand out copies, and an unknown name gives no value
 * rather than an empty one. Storing replaces an earlier value and always reports success.
 */
#include "core/runtime/backend/storage.hpp"

namespace kestrune {

std::optional<std::vector<std::uint8_t>> MemoryStorageBackend::get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemoryStorageBackend::put(const std::string& name, const std::vector<std::uint8_t>& value) {
  values_.insert_or_assign(name, value);
  return true;
}

std::optional<std::size_t> MemoryStorageBackend::size(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::nullopt : std::optional(it->second.size());
}

}  // namespace kestrune
