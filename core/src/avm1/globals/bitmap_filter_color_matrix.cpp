// ColorMatrixFilter: 20 floats, the 4 x 5 matrix row by row, identity when
// new. Index 1 of the native reads `matrix` as a new array, index 2 fills the
// matrix from a list (a script error leaves it as it was).
#include "bitmap_filter_kinds.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

namespace {

using M = avm1::ColorMatrixFilter;

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  M record;
  OSTREL_TRY(read_number_array(activation, args::at(args, 0), record.matrix));
  self.set_native(activation.mc(),
                  NativeObject(native::ColorMatrixFilter{gc::GcCell<M>::make(activation.mc(), record)}));
  return Value(self);
}

Value get_matrix(Activation& activation, const M& record) {
  std::vector<Value> values(record.matrix.begin(), record.matrix.end());
  return Value(array_object::from_values(activation.strings(), activation.prototypes().array, values));
}

Result<void> set_matrix(Activation& activation, gc::GcCell<M> cell, Value value) {
  std::array<float, 20> matrix = cell.borrow()->matrix;
  OSTREL_TRY(read_number_array(activation, value, matrix));
  cell.borrow_mut(activation.mc())->matrix = matrix;
  return {};
}

constexpr std::array<Property<M>, 1> kTable = {{{"matrix", get_matrix, set_matrix}}};

Result<Value> native(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index) {
  if (index == 0) return construct(activation, self, args);
  return dispatch_property<M>(activation, self, args, index, kTable);
}

std::span<const Declaration> declarations() {
  static const auto t = declarations_of(kTable, native);
  return t;
}

}  // namespace

const FilterClass color_matrix_filter{native, construct, declarations};

}  // namespace kestrune::avm1::globals::bitmap_filter
