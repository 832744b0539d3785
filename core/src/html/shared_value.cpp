#include "core/html/shared_value.hpp"

#include <algorithm>
#include <cmath>

namespace kestrune::html {

TabStops::TabStops(std::vector<double> stops) {
  if (stops.empty()) return;
  const bool has_nan = std::any_of(stops.begin(), stops.end(), [](double v) { return std::isnan(v); });
  stops_ = std::make_shared<const Data>(Data{std::move(stops), has_nan});
}

bool operator==(const TabStops& a, const TabStops& b) {
  // Shared storage without a NaN is equal to itself without a walk, which keeps
  // comparing the spans of one long list cheap.
  if (a.stops_ == b.stops_ && !(a.stops_ && a.stops_->has_nan)) return true;
  const auto x = a.view();
  const auto y = b.view();
  return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

}  // namespace kestrune::html
