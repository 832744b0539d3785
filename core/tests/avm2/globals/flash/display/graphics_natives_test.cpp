// The Graphics natives called directly over a shape's drawing: argument
// checks in their order, and every native on a receiver that is no
// display object's Graphics, or with no arguments at all.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "../../../avm2_fixture.hpp"
#include "core/avm2/globals/graphics.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/display_object/graphic.hpp"

namespace kestrune::avm2::testing {
namespace {

namespace graphics = globals::flash::display::graphics;

using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);

// The order is part of the contract with the last test, whose table of expected errors is matched
// to this one by index. A native added here needs its entry there at the same position.
constexpr Native kNatives[] = {
    graphics::begin_fill,         graphics::begin_gradient_fill, graphics::begin_bitmap_fill,
    graphics::end_fill,           graphics::line_style,          graphics::line_gradient_style,
    graphics::line_bitmap_style,  graphics::clear,               graphics::copy_from,
    graphics::move_to,            graphics::line_to,             graphics::curve_to,
    graphics::cubic_curve_to,     graphics::draw_rect,           graphics::draw_round_rect,
    graphics::draw_round_rect_complex, graphics::draw_circle,    graphics::draw_ellipse,
    graphics::draw_path,          graphics::draw_triangles,      graphics::draw_graphics_data,
    graphics::read_graphics_data,
};

class GraphicsNativesTest : public Avm2Test {
protected:
  // Loads the library anew for each test, with the context's domain already pointing at the
  // builtins domain when loading starts. The helpers below take the Graphics class and the vector
  // element types from the state this leaves behind.
  void SetUp() override {
    run([](Context& cx, TestRoot& root) {
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
};

// Two views of one shape: the natives are called on graphics, and the drawing they change is read
// back through object.
struct Shape {
  DisplayObject object;
  Value graphics;
};

// The display object has to exist first, since the Graphics object is made for it. That tie is
// what lets a test call a native and then find the result with graphic::as_drawing.
Shape make_shape(Context& cx) {
  const DisplayObject object = graphic::empty(cx.mc, std::make_shared<const SwfMovie>(SwfMovie::empty(19)));
  return {object, Value(Object(StageObject::for_display_object(cx, cx.avm2.classes().graphics, object)))};
}

// Builds a typed vector whose element type is fixed by the storage before the values are pushed;
// the finished storage is then moved into the script object.
Value vector_of(Context& cx, gc::Gc<Class> type, std::vector<Value> values) {
  VectorStorage storage = VectorStorage::of_type(type);
  for (const Value& v : values) storage.push(v);
  return Value(Object(VectorObject::from_vector(cx, std::move(storage))));
}

// Coordinates go to the natives as Number vectors, commands and indices as int vectors.
Value numbers(Context& cx, std::vector<Value> values) { return vector_of(cx, cx.avm2.class_defs().number, values); }
Value ints(Context& cx, std::vector<Value> values) { return vector_of(cx, cx.avm2.class_defs().int_, values); }

// Success is mapped to 0, so a table can hold expected errors and expected successes in the same
// column.
std::int32_t error_of(const Result<Value>& result) { return result ? 0 : id_of(result.error()); }

TEST_F(GraphicsNativesTest, ArgumentChecksComeInTheirOrder) {
  run([](Context& cx, TestRoot&) {
    const Shape shape = make_shape(cx);
    const Value none = Value::null();
    struct Case {
      const char* what;
      Native native;
      std::vector<Value> args;
      std::int32_t error;
    };
    // Three points, (0,0), (10,0) and (0,10): valid vertices, so the triangle cases that use them
    // fail on a later argument.
    const Value tri = numbers(cx, {Value(0), Value(0), Value(10), Value(0), Value(0), Value(10)});
    // Where two arguments are wrong, the error number tells which is checked first: "LINEAR" with
    // null colors gives 2008 for the type, while "radial" gets past that check and gives 2007. The
    // names are case-sensitive, so "NonZero" and "POSITIVE" are refused, the first with 2008 and
    // the second with 2004.
    const Case cases[] = {
        {"gradient type before null colors", graphics::begin_gradient_fill,
         {Value(cx.intern("LINEAR")), none, none, none}, 2008},
        {"null colors", graphics::line_gradient_style, {Value(cx.intern("radial")), none, none, none}, 2007},
        {"null bitmap", graphics::begin_bitmap_fill, {none}, 2007},
        {"null source", graphics::copy_from, {none}, 2007},
        {"null commands", graphics::draw_path, {none, numbers(cx, {})}, 2007},
        {"null data", graphics::draw_path, {ints(cx, {}), none}, 2007},
        {"wrong winding", graphics::draw_path,
         {ints(cx, {Value(1)}), numbers(cx, {Value(0), Value(0)}), Value(cx.intern("NonZero"))}, 2008},
        {"odd data", graphics::draw_path, {ints(cx, {Value(1)}), numbers(cx, {Value(0)}), Value(cx.intern("evenOdd"))},
         2004},
        {"null vertices", graphics::draw_triangles, {none}, 2007},
        {"wrong culling", graphics::draw_triangles, {tri, none, none, Value(cx.intern("POSITIVE"))}, 2004},
        {"indices not in threes", graphics::draw_triangles,
         {tri, ints(cx, {Value(0), Value(1), Value(2), Value(0)}), none, Value(cx.intern("none"))}, 2004},
        {"null graphics data", graphics::draw_graphics_data, {none}, 2007},
    };
    // The cases share one shape, so the single command count afterwards vouches for the whole
    // table: a native that drew before it checked would show up there.
    for (const Case& c : cases) EXPECT_EQ(error_of(c.native(cx, shape.graphics, c.args)), c.error) << c.what;
    // None of them drew anything.
    const Drawing* drawing = graphic::as_drawing(cx.mc, shape.object);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->command_count(), 0u);
  });
}

TEST_F(GraphicsNativesTest, IndexedTrianglesStopAtAMissingPoint) {
  run([](Context& cx, TestRoot&) {
    const Shape shape = make_shape(cx);
    // An open fill is needed first, because the test counts the commands collected in
    // current_fill().
    const Value fill[] = {Value(0xFF)};
    ASSERT_TRUE(graphics::begin_fill(cx, shape.graphics, fill));
    // The indices name the triangles 0,1,2 and 0,-1,2. No point has index -1, so drawing ends
    // after the first triangle, yet the call still succeeds. A complete second triangle would add
    // another move and three lines, making 9 commands where 5 are expected.
    const Value args[] = {numbers(cx, {Value(0), Value(0), Value(10), Value(0), Value(0), Value(10)}),
                          ints(cx, {Value(0), Value(1), Value(2), Value(0), Value(-1), Value(2)}), Value::null(),
                          Value(cx.intern("none"))};
    ASSERT_TRUE(graphics::draw_triangles(cx, shape.graphics, args));
    const Drawing* drawing = graphic::as_drawing(cx.mc, shape.object);
    ASSERT_TRUE(drawing->current_fill());
    // The fill's opening move, then one triangle: a move and three lines.
    EXPECT_EQ(drawing->current_fill()->commands.size(), 5u);
  });
}

// With no arguments every value is undefined: the gradient, bitmap, source,
// path and graphics-data checks throw whatever the receiver; the rest do
// nothing without a drawing. drawTriangles checks only with a drawing.
TEST_F(GraphicsNativesTest, EveryNativeTakesAnyReceiverAndMissingArguments) {
  run([](Context& cx, TestRoot&) {
    const Shape shape = make_shape(cx);
    // An ordinary object of class Object, standing for a receiver that has no drawing behind it.
    const Value plain = Value(ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt));
    // In the order of kNatives.
    const std::int32_t expected[] = {0, 2008, 2007, 0, 0, 2008, 2007, 0, 2007, 0, 0,
                                     0, 0,    0,    0, 0, 0,    0,    2007, 0, 2007, 0};
    // This catches a native added without an expected error, but it compares lengths only; a
    // changed order in one table would still compile.
    static_assert(std::size(expected) == std::size(kNatives));
    // Undefined and the plain object have no drawing, the third receiver has one. The index i is
    // printed on failure and names the position in kNatives.
    for (const Value& receiver : {Value(), plain, shape.graphics}) {
      for (std::size_t i = 0; i < std::size(kNatives); ++i) {
        // draw_triangles is entry 19, where the table holds 0 for the receivers without a drawing.
        // On the shape's own Graphics it gets as far as checking the vertices and fails with 2007,
        // the one result that depends on the receiver.
        const bool triangles_with_drawing = kNatives[i] == graphics::draw_triangles && receiver.strict_equals(shape.graphics);
        EXPECT_EQ(error_of(kNatives[i](cx, receiver, {})), triangles_with_drawing ? 2007 : expected[i]) << i;
      }
    }
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
