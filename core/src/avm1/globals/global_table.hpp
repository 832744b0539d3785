/*
 * Lists, as constant data, what the global environment contains: functions and values that sit
 * directly on the global object, and one row for each class, package or other named object. A row
 * holds pointers to declaration tables and native functions, not the finished objects, so the list
 * can be checked and its paths resolved while compiling. globals.cpp turns the paths into row
 * indexes, then walks the rows and calls each table function as it reaches the row. The rows
 * therefore carry both the content and the build order, and a row may refer only to objects that
 * exist when its turn comes.
 */
#pragma once
// The global environment, one row per entry (global_rows.hpp gives the row's
// fields). The environment is made in the rows' order, which scripts see in
// two ways: it is the order of each holder's members (the global object's,
// a package's, System's), and the last function declared with a prototype
// (Camera.get) keeps Function.prototype.constructor. Members of another row
// follow that row; a class follows the class it extends. Adding a class is
// adding its row where its holder lists it.
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/as_broadcaster.hpp"
#include "core/avm1/globals/as_native.hpp"
#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/globals/boolean.hpp"
#include "core/avm1/globals/button.hpp"
#include "core/avm1/globals/camera.hpp"
#include "core/avm1/globals/capabilities.hpp"
#include "core/avm1/globals/color.hpp"
#include "core/avm1/globals/color_transform.hpp"
#include "core/avm1/globals/context_menu.hpp"
#include "core/avm1/globals/date.hpp"
#include "core/avm1/globals/error.hpp"
#include "core/avm1/globals/function.hpp"
#include "core/avm1/globals/global_functions.hpp"
#include "core/avm1/globals/key.hpp"
#include "core/avm1/globals/load_vars.hpp"
#include "core/avm1/globals/math.hpp"
#include "core/avm1/globals/matrix.hpp"
#include "core/avm1/globals/mouse.hpp"
#include "core/avm1/globals/movie_clip.hpp"
#include "core/avm1/globals/movie_clip_loader.hpp"
#include "core/avm1/globals/number.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/globals/point.hpp"
#include "core/avm1/globals/rectangle.hpp"
#include "core/avm1/globals/selection.hpp"
#include "core/avm1/globals/shared_object.hpp"
#include "core/avm1/globals/sound.hpp"
#include "core/avm1/globals/stage.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/globals/style_sheet.hpp"
#include "core/avm1/globals/system.hpp"
#include "core/avm1/globals/text_field.hpp"
#include "core/avm1/globals/text_format.hpp"
#include "core/avm1/globals/text_snapshot.hpp"
#include "core/avm1/globals/transform.hpp"
#include "core/avm1/globals/unimplemented_classes.hpp"
#include "core/avm1/globals/video.hpp"
#include "core/avm1/globals/xml.hpp"
#include "core/avm1/globals/xml_node.hpp"
#include "core/avm1/globals/xml_socket.hpp"
#include "core/avm1/globals/local_connection.hpp"
#include "core/avm1/globals/net_connection.hpp"
#include "core/avm1/globals/net_stream.hpp"
#include "core/avm1/globals/external_interface.hpp"
#include "core/avm1/globals/file_reference.hpp"
#include "core/avm1/globals/global_rows.hpp"

namespace kestrune::avm1::globals::table {

// The global object's own functions and values, in three runs between
// classes.
inline std::span<const Declaration> native_access() {
  // The table is static because the function returns a span, which does not own its elements; an
  // ordinary local array would be gone by the time the builder read it. It is filled on the first
  // call and reused by each later environment, so it must hold nothing that belongs to one
  // environment. The same holds for the other two tables below.
  static const Declaration t[] = {decl::method("ASnative", as_native::as_native, DE)};
  return t;
}
// Named by the members row that stands between Function and MovieClip in kRows, so these two
// properties reach the global object after Function and before the first ordinary class. Moving
// them into global_functions would put them behind AssetCache and RemoteLSOUsage and change the
// member order that scripts see.
inline std::span<const Declaration> number_constants() {
  // Both entries are properties with a getter and no setter, where a plain value would have been
  // fixed when the environment was built. The getters look at the SWF version of the activation
  // that reads them: below 5 they return Value(), from 5 on the number. One table thus serves
  // movies of different versions.
  static const Declaration t[] = {
      decl::property("NaN", get_nan, nullptr, DE),
      decl::property("Infinity", get_infinity, nullptr, DE),
  };
  return t;
}
// Named by the members row between RemoteLSOUsage and Number. The builder calls it once per
// environment and defines the entries on the global object in the order written here, so a new
// function belongs at the place where scripts should meet it, not simply at the end.
inline std::span<const Declaration> global_functions() {
  // An indexed_method entry shares one native function with others and tells them apart by its
  // number, which must match the switch in that function: parseInt is 2 because case 2 of
  // global_function calls parse_int. ASSetNative and ASSetNativeAccessor share set_native in the
  // same way, with 0 and 1. clearTimeout and clearInterval are two names for clear_interval, so
  // either one removes a timer made by setTimeout or setInterval. trace is declared here as a null
  // value, not as a function, although global_function has a case for tracing.
  static const Declaration t[] = {
      decl::method("ASSetPropFlags", object::as_set_prop_flags, DE),
      decl::indexed_method("ASSetNative", as_native::set_native, 0, DE),
      decl::indexed_method("ASSetNativeAccessor", as_native::set_native, 1, DE),
      decl::indexed_method("escape", global_function, 0, DE),
      decl::indexed_method("unescape", global_function, 1, DE),
      decl::indexed_method("parseInt", global_function, 2, DE),
      decl::indexed_method("parseFloat", global_function, 3, DE),
      decl::value("trace", Value::null(), DE),
      decl::method("updateAfterEvent", update_after_event, DE),
      decl::method("isNaN", is_nan, DE),
      decl::method("isFinite", is_finite, DE),
      decl::method("setInterval", set_interval, DE),
      decl::method("clearTimeout", clear_interval, DE),
      decl::method("clearInterval", clear_interval, DE),
      decl::method("setTimeout", set_timeout, DE),
      decl::value("o", Value::null()),
  };
  // The span takes its length from the array, so an entry can be added or removed without a count
  // to keep in step.
  return t;
}

using namespace row;
namespace bf = bitmap_filter;
namespace un = unimplemented;

// A row's path is its holder's path, a dot and its name: "text" in "flash" is "flash.text", the
// holder TextRenderer names. The builder reads finished objects of earlier rows, so a holder must
// stand before its members, XMLNode before XML, BitmapFilter before the filters, and TextRenderer
// before the textRenderer alias. Rows marked as_broadcaster must follow both AsBroadcaster and
// Array. Object and Function are made ahead of the walk; their rows only fix where the names
// appear. Renaming a row also means changing the in, extends and alias strings here and the row_of
// paths in globals.cpp.
inline constexpr GlobalRow kRows[] = {
    members(native_access),
    root("Object", object::call, object::construct, DE)
        .with_prototype(object::prototype_declarations)
        .with_statics(object::constructor_declarations),
    root("Function", function::call_native, function::construct, DE | VERSION_6)
        .with_prototype(function::prototype_declarations),
    members(number_constants),
    plain_class("MovieClip", DE).linking_first().with_prototype(movie_clip::prototype_declarations),
    native_class("XMLSocket", xml_socket::construct, nullptr, DE)
        .linking_first()
        .with_prototype(xml_socket::prototype_declarations),
    plain_class("AsBroadcaster", DE)
        .linking_first()
        .with_statics(as_broadcaster::constructor_declarations)
        .giving_broadcaster_functions(),
    function_class("Color", color::construct, DE).linking_first().with_prototype(color::prototype_declarations),
    function_class("NetConnection", net_connection::construct, DE).with_prototype(net_connection::prototype_declarations),
    function_class("NetStream", net_stream::construct, DE).with_prototype(net_stream::prototype_declarations),
    plain_class("Camera", DE)
        .linking_first()
        .with_prototype(camera::prototype_declarations)
        .with_statics(camera::constructor_declarations),
    plain_class("Microphone", DE)
        .linking_first()
        .with_prototype(un::microphone_prototype_declarations)
        .with_statics(un::microphone_constructor_declarations),
    function_class("SharedObject", shared_object::construct, DE)
        .linking_first()
        .with_prototype(shared_object::prototype_declarations)
        .with_statics(shared_object::constructor_declarations),
    function_class("ContextMenuItem", context_menu::construct_item, DE)
        .linking_first()
        .with_prototype(context_menu::item_prototype_declarations),
    function_class("ContextMenu", context_menu::construct, DE)
        .linking_first()
        .with_prototype(context_menu::prototype_declarations),
    function_class("Error", error::construct, DE).linking_first().with_prototype(error::prototype_declarations),
    plain_class("AsSetupError", DE).linking_first(),
    plain_class("AssetCache", DE).linking_first().with_statics(un::asset_cache_constructor_declarations),
    plain_class("RemoteLSOUsage", DE).linking_first().with_statics(un::remote_lso_usage_constructor_declarations),
    members(global_functions),
    native_class("Number", number::construct, number::call, DE)
        .with_prototype(number::prototype_declarations)
        .with_statics(number::constructor_declarations),
    native_class("Boolean", boolean::construct, boolean::call, DE).with_prototype(boolean::prototype_declarations),
    native_class("Date", date::construct, date::call, DE)
        .with_prototype(date::prototype_declarations)
        .with_statics(date::constructor_declarations),
    native_class("String", string::construct, string::call, DE)
        .with_prototype(string::prototype_declarations)
        .with_statics(string::constructor_declarations),
    native_class("Array", array::construct, array::call, DE)
        .with_prototype(array::prototype_declarations)
        .with_statics(array::constructor_declarations),
    plain_object("Math", DE, math::declarations),
    native_class("Sound", sound::construct, nullptr, DE).with_prototype(sound::prototype_declarations),
    native_class("XMLNode", xml_node_class::construct, nullptr, DE).with_prototype(xml_node_class::prototype_declarations),
    native_class("XML", xml_class::construct, nullptr, DE).extends("XMLNode").with_prototype(xml_class::prototype_declarations),
    plain_class("LoadVars", DE).with_prototype(load_vars::prototype_declarations),
    plain_object("Selection", DE, selection::declarations).as_broadcaster(),
    plain_object("Mouse", DE, mouse::declarations).as_broadcaster(),
    plain_object("Key", DE, key::declarations).as_broadcaster(),
    plain_class("Button", DE).with_prototype(button::prototype_declarations),
    plain_class("TextField", DE).with_prototype(text_field::prototype_declarations),
    native_class("StyleSheet", style_sheet::construct, nullptr, DE | VERSION_7)
        .in("TextField")
        .with_prototype(style_sheet::prototype_declarations),
    native_class("TextFormat", text_format::construct, nullptr, DE).with_prototype(text_format::prototype_declarations),
    plain_object("Stage", DE, stage::declarations).as_broadcaster(),
    plain_class("Video", DE).with_prototype(video::prototype_declarations),
    plain_object("Accessibility", DE, un::accessibility_declarations),
    plain_object("SoundCodec", DE, sound::codec_declarations),
    plain_object("System", DE, system::system_declarations),
    plain_object("capabilities", Attribute::None, capabilities::declarations).in("System"),
    function_class("Product", system::product_construct)
        .in("System")
        .with_prototype(system::product_prototype_declarations),
    plain_object("security", Attribute::None, system::security_declarations).in("System"),
    plain_object("IME", Attribute::None, system::ime_declarations).in("System").as_broadcaster(),
    plain_object("flash", DE | VERSION_8),
    plain_object("text").in("flash"),
    plain_object("display").in("flash"),
    plain_object("filters").in("flash"),
    plain_object("geom").in("flash"),
    plain_object("net").in("flash"),
    plain_object("external").in("flash"),
    plain_object("automation").in("flash"),
    function_class("TextRenderer", empty_native).in("flash.text"),
    native_class("BitmapData", bitmap_data::construct)
        .in("flash.display")
        .with_prototype(bitmap_data::prototype_declarations)
        .with_statics(bitmap_data::constructor_declarations),
    plain_class("BitmapFilter").in("flash.filters").with_prototype(bf::prototype_declarations),
    filter_class("DropShadowFilter", bf::drop_shadow_filter).in("flash.filters").extends("flash.filters.BitmapFilter"),
    filter_class("BlurFilter", bf::blur_filter).in("flash.filters").extends("flash.filters.BitmapFilter"),
    filter_class("GlowFilter", bf::glow_filter).in("flash.filters").extends("flash.filters.BitmapFilter"),
    filter_class("BevelFilter", bf::bevel_filter).in("flash.filters").extends("flash.filters.BitmapFilter"),
    filter_class("GradientGlowFilter", bf::gradient_glow_filter)
        .in("flash.filters")
        .extends("flash.filters.BitmapFilter"),
    filter_class("GradientBevelFilter", bf::gradient_bevel_filter)
        .in("flash.filters")
        .extends("flash.filters.BitmapFilter"),
    filter_class("ConvolutionFilter", bf::convolution_filter).in("flash.filters").extends("flash.filters.BitmapFilter"),
    filter_class("ColorMatrixFilter", bf::color_matrix_filter)
        .in("flash.filters")
        .extends("flash.filters.BitmapFilter"),
    filter_class("DisplacementMapFilter", bf::displacement_map_filter)
        .in("flash.filters")
        .extends("flash.filters.BitmapFilter"),
    function_class("Rectangle", rectangle::construct)
        .in("flash.geom")
        .linking_first()
        .with_prototype(rectangle::prototype_declarations),
    function_class("Point", point::construct)
        .in("flash.geom")
        .linking_first()
        .with_prototype(point::prototype_declarations)
        .with_statics(point::constructor_declarations),
    function_class("Matrix", matrix::construct)
        .in("flash.geom")
        .linking_first()
        .with_prototype(matrix::prototype_declarations),
    native_class("ColorTransform", color_transform::construct)
        .in("flash.geom")
        .with_prototype(color_transform::prototype_declarations),
    native_class("Transform", transform::construct).in("flash.geom").with_prototype(transform::prototype_declarations),
    function_class("FileReference", file_reference::construct)
        .in("flash.net")
        .linking_first()
        .with_prototype(file_reference::prototype_declarations)
        .as_broadcaster(),
    plain_class("FileReferenceList")
        .in("flash.net")
        .linking_first()
        .with_prototype(file_reference::list_prototype_declarations)
        .as_broadcaster(),
    plain_class("ExternalInterface")
        .in("flash.external")
        .linking_first()
        .with_statics(external_interface::constructor_declarations),
    native_class("StageCapture", un::stage_capture_construct)
        .in("flash.automation")
        .with_prototype(un::stage_capture_prototype_declarations),
    plain_class("ActionGenerator")
        .in("flash.automation")
        .linking_first()
        .with_prototype(un::action_generator_prototype_declarations),
    plain_class("Configuration")
        .in("flash.automation")
        .linking_first()
        .with_prototype(un::configuration_prototype_declarations),
    alias("textRenderer", "flash.text.TextRenderer"),
    native_class("LocalConnection", local_connection::construct, nullptr, DE)
        .with_prototype(local_connection::prototype_declarations),
    function_class("MovieClipLoader", movie_clip_loader::construct, DE)
        .with_prototype(movie_clip_loader::prototype_declarations)
        .as_broadcaster(),
    plain_class("PrintJob", DE).with_prototype(un::print_job_prototype_declarations),
    function_class("TextSnapshot", text_snapshot::construct, DE).with_prototype(text_snapshot::prototype_declarations),
};
// GCC cannot compare function addresses in a constant expression while it
// instruments null checks (the sanitizer build), so the table is checked in
// the other builds only.
#if !defined(__SANITIZE_ADDRESS__)
static_assert(rows_are_well_formed(kRows));
#endif

}  // namespace kestrune::avm1::globals::table
