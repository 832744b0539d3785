// ConvolutionFilter: the matrix follows its declared size by growing with
// zeros (never shrinking), and a matrix given without a divisor sums into it.
#include <algorithm>

#include "base/log.hpp"
#include "bitmap_filter_kinds.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

namespace convolution {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::bitmap_filter";

using C = avm1::ConvolutionFilter;

// A script's `length` may say anything up to 2^31 - 1; no filter record
// holds more than 255 x 255 entries, so longer lists are cut here rather
// than allocated and read element by element.
constexpr std::int32_t kMaxMatrixLength = filter_numbers::kMaxConvolutionEntries;

void grow(C& record) {
  const std::size_t n = std::size_t{record.matrix_x} * record.matrix_y;
  if (record.matrix.size() < n) record.matrix.resize(n, 0.0f);
}

template <std::uint8_t C::*M>
Result<void> set_size(Activation& activation, gc::GcCell<C> cell, Value value) {
  const double n = OSTREL_TRY(value.to_number(activation));
  auto record = cell.borrow_mut(activation.mc());
  (*record).*M = static_cast<std::uint8_t>(quality_value(n));
  grow(*record);
  return {};
}

Value get_matrix(Activation& activation, const C& record) {
  std::vector<Value> values(record.matrix.begin(), record.matrix.end());
  return Value(array_object::from_values(activation.strings(), activation.prototypes().array, values));
}

// The list becomes `length` zeros, then takes the elements in order; a
// throwing element leaves the values read so far.
Result<void> set_matrix(Activation& activation, gc::GcCell<C> cell, Value value) {
  const Object list = OSTREL_TRY(value.coerce_to_object(activation));
  std::int32_t length = std::max(OSTREL_TRY(avm1::length(activation, list)), 0);
  if (length > kMaxMatrixLength) {
    base::log::warn(kLogTarget, "ConvolutionFilter matrix of {} entries cut to {}", length, kMaxMatrixLength);
    length = kMaxMatrixLength;
  }
  cell.borrow_mut(activation.mc())->matrix.assign(static_cast<std::size_t>(length), 0.0f);
  for (std::int32_t i = 0; i < length; ++i) {
    const double n = OSTREL_TRY(avm1::get_element(activation, list, i).to_number(activation));
    // The element's valueOf may have replaced the list meanwhile.
    auto record = cell.borrow_mut(activation.mc());
    if (static_cast<std::size_t>(i) < record->matrix.size())
      record->matrix[static_cast<std::size_t>(i)] = static_cast<float>(n);
  }
  grow(*cell.borrow_mut(activation.mc()));
  return {};
}

template <float C::*M>
Result<void> set_float(Activation& activation, gc::GcCell<C> cell, Value value) {
  const double n = OSTREL_TRY(value.to_number(activation));
  (*cell.borrow_mut(activation.mc())).*M = static_cast<float>(n);
  return {};
}
template <float C::*M>
Value get_float(Activation&, const C& record) {
  return Value(static_cast<double>(record.*M));
}

Value get_size_x(Activation&, const C& r) { return Value(static_cast<double>(r.matrix_x)); }
Value get_size_y(Activation&, const C& r) { return Value(static_cast<double>(r.matrix_y)); }

constexpr std::array<Property<C>, 9> kTable = {{
    {"matrixX", get_size_x, set_size<&C::matrix_x>},
    {"matrixY", get_size_y, set_size<&C::matrix_y>},
    {"matrix", get_matrix, set_matrix},
    {"divisor", get_float<&C::divisor>, set_float<&C::divisor>},
    {"bias", get_float<&C::bias>, set_float<&C::bias>},
    member<&C::preserve_alpha, kind::Bool>("preserveAlpha"),
    member<&C::clamp, kind::Bool>("clamp"),
    member<&C::color, kind::Color>("color"),
    member<&C::color, kind::Alpha>("alpha"),
}};
enum Slot : std::size_t { MatrixX, MatrixY, Matrix, Divisor, Bias, PreserveAlpha, Clamp, Colour, Alpha };

// Arguments: matrixX, matrixY, matrix, divisor, bias, preserveAlpha, clamp, color, alpha.
Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  const auto cell = gc::GcCell<C>::make(activation.mc());
  for (std::size_t i = 0; i < args.size() && i <= Matrix; ++i) OSTREL_TRY(kTable[i].set(activation, cell, args[i]));
  if (args.size() >= 4) {
    OSTREL_TRY(kTable[Divisor].set(activation, cell, args[3]));
  } else if (!args.empty()) {
    // Summed in order in floats from -0, as the engine would have divided.
    auto record = cell.borrow_mut(activation.mc());
    float sum = -0.0f;
    for (const float v : record->matrix) sum += v;
    record->divisor = sum;
  }
  for (std::size_t i = Bias; i < args.size() && i <= Clamp; ++i) OSTREL_TRY(kTable[i].set(activation, cell, args[i]));
  if (args.size() >= 8) {
    OSTREL_TRY(kTable[Colour].set(activation, cell, args[7]));
    cell.borrow_mut(activation.mc())->color.a = 255;
  }
  if (args.size() >= 9) OSTREL_TRY(kTable[Alpha].set(activation, cell, args[8]));
  self.set_native(activation.mc(), NativeObject(native::ConvolutionFilter{cell}));
  return Value(self);
}

Result<Value> native(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index) {
  if (index == 0) return construct(activation, self, args);
  return dispatch_property<C>(activation, self, args, index, kTable);
}

std::span<const Declaration> declarations() {
  static const auto t = declarations_of(kTable, native);
  return t;
}

}  // namespace convolution

const FilterClass convolution_filter{convolution::native, convolution::construct, convolution::declarations};

}  // namespace kestrune::avm1::globals::bitmap_filter
