/*
 * Copies default slot values into a newly allocated array; without defaults nothing is allocated
 * and values_ stays null.
 */
#include "core/avm2/slot_storage.hpp"

#include <algorithm>

namespace kestrune::avm2 {

SlotStorage::SlotStorage(const std::vector<Value>& defaults)
    : values_(nullptr), count_(checked_count(defaults)), owned_(!defaults.empty()) {
  if (owned_) values_ = new Value[defaults.size()];
  std::copy(defaults.begin(), defaults.end(), values_);
}

}  // namespace kestrune::avm2
