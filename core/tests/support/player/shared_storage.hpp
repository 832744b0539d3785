#pragma once
// Storage for tests of stored data across players: the values live in a map
// that outlives the players using it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime/backend/storage.hpp"

namespace kestrune::test {

class SharedStorage final : public StorageBackend {
public:
  explicit SharedStorage(std::shared_ptr<std::map<std::string, std::vector<std::uint8_t>>> values)
      : values_(std::move(values)) {}
  BackendTypeId type_id() const override { return backend_type_id<SharedStorage>(); }
  std::optional<std::vector<std::uint8_t>> get(const std::string& name) const override {
    auto it = values_->find(name);
    return it == values_->end() ? std::nullopt : std::optional(it->second);
  }
  bool put(const std::string& name, const std::vector<std::uint8_t>& value) override {
    (*values_)[name] = value;
    return true;
  }
  void remove_key(const std::string& name) override { values_->erase(name); }

private:
  std::shared_ptr<std::map<std::string, std::vector<std::uint8_t>>> values_;
};

}  // namespace kestrune::test
