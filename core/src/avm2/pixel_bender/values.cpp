#include "core/avm2/pixel_bender/values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/avm2/array_storage.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/object.hpp"
#include "render/pixel_bender/shader.hpp"

namespace kestrune::avm2::pixel_bender {

namespace {

using render::PixelBenderElementKind;
using render::PixelBenderType;
using render::PixelBenderTypeOpcode;

constexpr double kTwoTo32 = 4294967296.0;
// The smallest magnitude that rounds to infinity as a single: the largest
// single plus half its last place.
constexpr double kSingleOverflow = 0x1.ffffffp127;

Value array_of(Context& cx, std::vector<Value> elements) {
  return ArrayObject::from_storage(cx, ArrayStorage(std::move(elements)));
}

Error invalid_parameter(Context& cx) { return error::make_error(cx, ErrorId::InvalidParameter); }

std::int16_t clamped_short(double d) {
  if (std::isnan(d)) return 0;
  return static_cast<std::int16_t>(std::trunc(std::clamp(d, -32768.0, 32767.0)));
}

// The elements a numeric type reads: present numbers as they are, holes and
// indices past the end 0, every read of a null value 0.
class ElementReader {
public:
  explicit ElementReader(const ArrayStorage* storage) : storage_(storage) {}
  Result<double> at(Context& cx, std::uint64_t index) const {
    if (!storage_) return 0.0;
    const std::optional<Value> element = storage_->get(index);
    if (!element) return 0.0;
    if (element->is_number()) return element->as_number();
    if (element->is_integer()) return static_cast<double>(element->as_integer());
    return std::unexpected(invalid_parameter(cx));
  }

private:
  const ArrayStorage* storage_;
};

// Element 0 through ToString; a failed conversion gives the empty string.
// The element is taken out first: its conversion may run script code that
// changes the array.
std::string text_of_first(Context& cx, const std::optional<ArrayObject>& array) {
  if (!array) return {};
  std::optional<Value> first;
  {
    const auto storage = (*array)->storage().borrow();
    if (storage->length() == 0) return {};
    first = storage->get(0).value_or(Value(0));
  }
  const auto text = first->coerce_to_string(cx);
  if (!text) return {};
  return std::string(text->as_wstr().to_utf8_lossy().view());
}

}  // namespace

float nearest_single(double d) {
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  const double magnitude = std::fabs(d);
  const float sign = d < 0 ? -1.0f : 1.0f;
  if (magnitude >= kSingleOverflow) return sign * std::numeric_limits<float>::infinity();
  if (magnitude > std::numeric_limits<float>::max()) return sign * std::numeric_limits<float>::max();
  return static_cast<float>(d);
}

Value float_component_to_avm2(float x) {
  const double d = x;
  const double whole = std::trunc(d);
  // NaN and the infinities fail the test; every finite single is below
  // 2^128, where fmod is exact, so no cast meets a value out of its range.
  if (d - whole == 0.0) {
    double reduced = std::fmod(whole, kTwoTo32);
    if (reduced < 0) reduced += kTwoTo32;
    return Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(reduced)));
  }
  return Value(d);
}

Result<Value> value_to_avm2(Context& cx, const PixelBenderType& value, bool scalar_int) {
  const render::PixelBenderTypeInfo& info = render::pixel_bender_type_info(value.kind);
  switch (info.element) {
    case PixelBenderElementKind::String: return Value(AvmString::new_utf8(cx.mc, value.text));
    case PixelBenderElementKind::Float: {
      std::vector<Value> elements;
      elements.reserve(value.floats.size());
      for (const float x : value.floats) elements.push_back(float_component_to_avm2(x));
      return array_of(cx, std::move(elements));
    }
    case PixelBenderElementKind::Int: {
      if (value.kind == PixelBenderTypeOpcode::TInt && scalar_int && !value.ints.empty())
        return Value(std::int32_t{value.ints.front()});
      std::vector<Value> elements;
      elements.reserve(value.ints.size());
      for (const std::int16_t i : value.ints) elements.push_back(Value(std::int32_t{i}));
      return array_of(cx, std::move(elements));
    }
  }
  return Value();
}

Result<PixelBenderType> avm2_to_value(Context& cx, const Value& value, PixelBenderTypeOpcode type) {
  std::optional<ArrayObject> array;
  if (!value.is_null()) {
    array = ArrayObject::from(value);
    // The parameter objects keep their values as Arrays; anything else
    // reaching here is refused as the bad parameter it is.
    if (!array) return std::unexpected(invalid_parameter(cx));
  }
  const render::PixelBenderTypeInfo& info = render::pixel_bender_type_info(type);
  PixelBenderType out;
  out.kind = type;
  if (info.element == PixelBenderElementKind::String) {
    out.text = text_of_first(cx, array);
    return out;
  }
  // Numeric reads run no script code, so the storage stays borrowed throughout.
  const auto read = [&](const ArrayStorage* elements) -> Result<void> {
    const ElementReader reader(elements);
    for (std::uint32_t i = 0; i < info.count; ++i) {
      const double number = OSTREL_TRY(reader.at(cx, i));
      if (info.element == PixelBenderElementKind::Float) out.floats.push_back(nearest_single(number));
      else out.ints.push_back(clamped_short(number));
    }
    return {};
  };
  if (array) {
    const auto storage = (*array)->storage().borrow();
    OSTREL_TRY(read(&*storage));
  } else {
    OSTREL_TRY(read(nullptr));
  }
  return out;
}

}  // namespace kestrune::avm2::pixel_bender
