#include "core/avm2/slot_storage.hpp"

#include <algorithm>

namespace kestrune::avm2 {

SlotStorage::SlotStorage(const std::vector<Value>& defaults)
    : owned_(defaults.empty() ? nullptr : std::make_unique<Value[]>(defaults.size())),
      values_(owned_.get()),
      count_(checked_count(defaults)) {
  std::copy(defaults.begin(), defaults.end(), values_);
}

}  // namespace kestrune::avm2
