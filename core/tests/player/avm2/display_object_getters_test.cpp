// Every DisplayObject and Transform getter on every display object of the real
// ActionScript 3 movies after their first frame: none fails, and reading
// changes nothing on the display list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/display_object.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/display_object/display_object.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "real_as3_movies.hpp"

namespace kestrune {
namespace {

namespace natives = avm2::globals::flash::display::display_object_natives;
using Getter = avm2::Result<avm2::Value> (*)(avm2::Context&, avm2::Value, std::span<const avm2::Value>);

// Entries share the Getter signature, so one loop can call them with a script object and an empty
// argument list. A getter is tested only once it stands in this table.
constexpr Getter kGetters[] = {
    natives::get_x,
    natives::get_y,
    natives::get_width,
    natives::get_height,
    natives::get_scale_x,
    natives::get_scale_y,
    natives::get_rotation,
    natives::get_rotation_z,
    natives::get_rotation_x,
    natives::get_rotation_y,
    natives::get_z,
    natives::get_scale_z,
    natives::get_alpha,
    natives::get_visible,
    natives::get_name,
    natives::get_mask,
    natives::get_parent,
    natives::get_root,
    natives::get_stage,
    natives::get_cache_as_bitmap,
    natives::get_opaque_background,
    natives::get_scroll_rect,
    natives::get_transform,
    natives::get_scale9grid,
    natives::get_meta_data,
    natives::get_mouse_x,
    natives::get_mouse_y,
};

// The Transform's getters, on the Transform each object hands out.
constexpr Getter kTransformGetters[] = {
    avm2::globals::flash::geom::transform::get_matrix,
    avm2::globals::flash::geom::transform::get_color_transform,
    avm2::globals::flash::geom::transform::get_concatenated_matrix,
    avm2::globals::flash::geom::transform::get_pixel_bounds,
    avm2::globals::flash::geom::transform::get_matrix3d,
    avm2::globals::flash::geom::transform::get_perspective_projection,
};

// What a getter could disturb: each object's place, name, transform and
// flags, less the flag that says the scale and rotation were worked out from
// the matrix (reading them does that).
std::string described(const std::vector<DisplayObject>& list) {
  // Each object gives one line, in list order, so a moved, added or missing object changes the
  // text as much as a changed field does.
  std::string out;
  for (const DisplayObject object : list) {
    const auto& base = object.get().base;
    // Of the matrix the line holds a, tx and ty, and of the colour transform the alpha multiplier.
    // An object without a name is written as "-", so the null name is not read.
    out += std::to_string(static_cast<int>(object.kind)) + " " + std::to_string(base.depth) + " " +
           (base.name ? std::string(base.name->as_wstr().to_utf8_lossy().view()) : "-") + " " +
           std::to_string(base.matrix.a) + " " + std::to_string(base.matrix.tx.value) + " " +
           std::to_string(base.matrix.ty.value) + " " + std::to_string(base.color_transform.a_multiply.raw) + " " +
           std::to_string(base.flags & ~display_flags::scale_rotation_cached) + "\n";
  }
  return out;
}

TEST(DisplayObjectGettersTest, EveryGetterReadsEveryObjectOfTheRealMoviesWithoutChangingThem) {
  const int movies = testing::for_each_real_as3_movie(
      [](const std::string& relative, avm2::Context& cx, const std::vector<DisplayObject>& list) {
        // Taken before the first getter runs, since the getters work on the live objects and not
        // on copies.
        const std::string before = described(list);
        int read = 0;
        for (const DisplayObject object : list) {
          // An object without an AS3 object has nothing a getter could be called on, so it is
          // passed over and not counted in read.
          const auto script_object = avm2::Object::from_handle(object.get().avm2_object);
          if (!script_object) continue;
          for (const Getter getter : kGetters) {
            const auto value = getter(cx, avm2::Value(*script_object), {});
            // The streamed text is evaluated only when the expectation fails, so error() is not
            // asked of a result that holds a value.
            EXPECT_TRUE(value.has_value()) << relative << ": " << value.error().debug();
          }
          const auto transform = natives::get_transform(cx, avm2::Value(*script_object), {});
          // The loop below dereferences the Transform, so a failure here has to leave the lambda
          // instead of going on as EXPECT_TRUE would.
          ASSERT_TRUE(transform.has_value() && transform->is_object()) << relative;
          for (const Getter getter : kTransformGetters) {
            const auto value = getter(cx, *transform, {});
            EXPECT_TRUE(value.has_value()) << relative << ": " << value.error().debug();
          }
          ++read;
        }
        EXPECT_GT(read, 0) << relative << ": the stage at least has its script object";
        // The list is gathered again from its first object, so a getter that attached or detached
        // an object shows too, not just one that changed a field.
        EXPECT_EQ(described(testing::display_list(list.front())), before) << relative;
      });
  // With no movie found the lambda would not run and its expectations would pass unseen.
  EXPECT_GT(movies, 0) << "the real fixtures hold ActionScript 3 movies";
}

}  // namespace
}  // namespace kestrune
