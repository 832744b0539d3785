#pragma once
// Immutable values shared between formats and spans. The HTML reader copies the
// running format for every element and every span, so a font name, a link or a
// list of ten thousand tab stops must not be copied each time: copies of a
// SharedText or TabStops share one buffer, which is never changed after it is
// made.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "wstr/wstr.hpp"

namespace kestrune::html {

class SharedText {
public:
  SharedText() = default;  // the empty text
  explicit SharedText(wstr::WStr text) : SharedText(text.to_owned()) {}
  explicit SharedText(wstr::WString text)
      : text_(text.is_empty() ? nullptr : std::make_shared<const wstr::WString>(std::move(text))) {}

  wstr::WStr view() const { return text_ ? text_->as_wstr() : wstr::WStr(); }
  operator wstr::WStr() const { return view(); }
  bool is_empty() const { return text_ == nullptr; }

  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.text_ == b.text_ || a.view() == b.view();
  }

private:
  std::shared_ptr<const wstr::WString> text_;
};

class TabStops {
public:
  TabStops() = default;  // no tab stops
  explicit TabStops(std::vector<double> stops);

  std::span<const double> view() const {
    return stops_ ? std::span<const double>(stops_->values) : std::span<const double>();
  }
  bool is_empty() const { return view().empty(); }

  // Element by element as numbers, so a list holding a NaN equals nothing,
  // not even itself.
  friend bool operator==(const TabStops& a, const TabStops& b);

private:
  struct Data {
    std::vector<double> values;
    bool has_nan = false;
  };
  std::shared_ptr<const Data> stops_;
};

}  // namespace kestrune::html
