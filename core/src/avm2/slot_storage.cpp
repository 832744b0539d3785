#include "core/avm2/slot_storage.hpp"

#include <algorithm>
#include <memory>

#include "base/fatal.hpp"

namespace kestrune::avm2 {

namespace {
std::uint32_t slot_count(const std::vector<Value>& defaults) {
  if (defaults.size() > UINT32_MAX) base::fatal("Too many slots");
  return static_cast<std::uint32_t>(defaults.size());
}
}  // namespace

SlotStorage::SlotStorage(const std::vector<Value>& defaults)
    : owned_(defaults.empty() ? nullptr : std::make_unique<Value[]>(defaults.size())),
      values_(owned_.get()),
      count_(slot_count(defaults)) {
  std::copy(defaults.begin(), defaults.end(), values_);
}

SlotStorage::SlotStorage(gc::Tail tail, const std::vector<Value>& defaults)
    : values_(static_cast<Value*>(tail.memory)), count_(slot_count(defaults)) {
  if (tail.bytes < tail_bytes(defaults.size())) base::fatal("Slot tail too small");
  std::uninitialized_copy(defaults.begin(), defaults.end(), values_);
}

}  // namespace kestrune::avm2
