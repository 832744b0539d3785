/*
 * Stores named byte strings behind an interface, with one implementation that keeps them in a hash
 * map. Reads answer an optional, so a missing name is distinct from a stored empty value. The
 * concrete type can be told apart through its type id.
 */
#pragma once
// The storage backend: where shared objects keep their bytes between runs.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/runtime/backend/type_id.hpp"

namespace kestrune {

class StorageBackend {
public:
  virtual ~StorageBackend() = default;
  virtual BackendTypeId type_id() const = 0;
  virtual std::optional<std::vector<std::uint8_t>> get(const std::string& name) const = 0;
  virtual bool put(const std::string& name, const std::vector<std::uint8_t>& value) = 0;
  // This default fetches the whole value just to count its bytes, so a backend with a cheaper way
  // should override it. A value of no bytes gives 0, a missing name nullopt.
  virtual std::optional<std::size_t> size(const std::string& name) const {
    auto value = get(name);
    return value ? std::optional(value->size()) : std::nullopt;
  }
  virtual void remove_key(const std::string& name) = 0;
};

// Keeps shared objects for the run only; nothing reaches the disk.
class MemoryStorageBackend : public StorageBackend {
public:
  BackendTypeId type_id() const override { return backend_type_id<MemoryStorageBackend>(); }
  std::optional<std::vector<std::uint8_t>> get(const std::string& name) const override;
  bool put(const std::string& name, const std::vector<std::uint8_t>& value) override;
  std::optional<std::size_t> size(const std::string& name) const override;
  // Removing a name that isn't stored does nothing.
  void remove_key(const std::string& name) override { values_.erase(name); }

private:
  std::unordered_map<std::string, std::vector<std::uint8_t>> values_;
};

}  // namespace kestrune
