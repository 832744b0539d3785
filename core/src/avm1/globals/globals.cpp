// One global environment: the global object, every built-in class with its
// prototype and constructor, the package objects and the namespace objects.
// Each call builds a complete set of new objects, so the two environments of
// a player share none.
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/as_broadcaster.hpp"
#include "core/avm1/globals/as_native.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/globals/boolean.hpp"
#include "core/avm1/globals/camera.hpp"
#include "core/avm1/globals/capabilities.hpp"
#include "core/avm1/globals/color.hpp"
#include "core/avm1/globals/color_transform.hpp"
#include "core/avm1/globals/context_menu.hpp"
#include "core/avm1/globals/date.hpp"
#include "core/avm1/globals/declaration.hpp"
#include "core/avm1/globals/error.hpp"
#include "core/avm1/globals/function.hpp"
#include "core/avm1/globals/global_functions.hpp"
#include "core/avm1/globals/key.hpp"
#include "core/avm1/globals/math.hpp"
#include "core/avm1/globals/matrix.hpp"
#include "core/avm1/globals/movie_clip.hpp"
#include "core/avm1/globals/movie_clip_loader.hpp"
#include "core/avm1/globals/mouse.hpp"
#include "core/avm1/globals/number.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/globals/pending_classes.hpp"
#include "core/avm1/globals/point.hpp"
#include "core/avm1/globals/rectangle.hpp"
#include "core/avm1/globals/selection.hpp"
#include "core/avm1/globals/sound.hpp"
#include "core/avm1/globals/stage.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/globals/system.hpp"
#include "core/avm1/globals/text_field.hpp"
#include "core/avm1/globals/text_format.hpp"
#include "core/avm1/globals/text_snapshot.hpp"
#include "core/avm1/globals/transform.hpp"
#include "core/avm1/globals/unimplemented_classes.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"

#include "base/fatal.hpp"

namespace kestrune::avm1 {

namespace {

// The constructor of classes whose natives land later: `new` gives a plain
// object with the class prototype.
Result<Value> pending_construct(Activation&, Object this_object, std::span<const Value>) {
  return Value(this_object);
}
struct Build {
  GlobalsBuilder b;
  BroadcasterFunctions broadcasters;
  Object array_proto;

  Object plain() const { return Object::make(b.sc, Value(b.object_proto)); }
  void make_broadcaster(Object o) const {
    as_broadcaster::initialize_internal(b.sc, broadcasters, o, array_proto);
  }
  ClassPair cls(bool links_first, std::optional<Object> super = {}) const {
    return class_maker::new_class(b, super.value_or(b.object_proto), links_first);
  }
  ClassPair function_cls(bool links_first, std::optional<Object> super = {}) const {
    return class_maker::new_function_class(b, globals::empty_native, super.value_or(b.object_proto), links_first);
  }
  ClassPair native_cls(bool links_first, std::optional<Object> super = {}) const {
    return class_maker::new_native_class(b, pending_construct, std::nullopt, super.value_or(b.object_proto),
                                         links_first);
  }
  void table(Object o, std::span<const Declaration> d) const { property_decl::define_properties_on(b, o, d); }
};

}  // namespace

Environment build_globals(StringContext& sc) {
  namespace pending = globals::pending;
  const Attribute attrs = DE_DD;
  const CommonStrings& common = sc.common();

  // Object.prototype has no __proto__; Function.prototype gets its own below.
  const Object object_proto = Object::bare(sc.mc);
  const Object function_proto = Object::bare(sc.mc);
  Build w{GlobalsBuilder{sc, object_proto, function_proto, Value(object_proto)},
          BroadcasterFunctions{object_proto, object_proto, object_proto}, object_proto};

  const Object object_ctor = function_object::constructor(sc, Executable(globals::object::call),
                                                          globals::object::construct, Value(function_proto),
                                                          object_proto, Value(object_proto), false);
  w.table(object_proto, globals::object::prototype_declarations());
  w.table(object_ctor, globals::object::constructor_declarations());

  const Object function_ctor = function_object::constructor(sc, Executable(globals::function::call_native),
                                                            globals::function::construct, Value(function_proto),
                                                            function_proto, Value(object_proto), false);
  w.table(function_proto, globals::function::prototype_declarations());
  w.b.constructor = Value(function_ctor);
  object_ctor.define_value(sc.mc, common.str_constructor(), Value(function_ctor), attrs);
  function_ctor.define_value(sc.mc, common.str_constructor(), Value(function_ctor), attrs);
  function_proto.define_value(sc.mc, common.str_dunder_proto(), Value(object_proto), attrs);

  const ClassPair broadcaster = w.cls(true);
  {
    const auto d = globals::as_broadcaster::constructor_declarations();
    property_decl::define_declaration(w.b, broadcaster.constructor, d[0]);
    Object fns[3] = {object_proto, object_proto, object_proto};
    for (std::size_t i = 0; i < 3; ++i) {
      const Value f = property_decl::define_declaration(w.b, broadcaster.constructor, d[i + 1]);
      if (!f.is_object()) base::fatal("expected object for broadcaster function");
      fns[i] = f.as_object_unchecked();
    }
    w.broadcasters = BroadcasterFunctions{fns[2], fns[0], fns[1]};
  }

  Object packages[8] = {w.plain(), w.plain(), w.plain(), w.plain(), w.plain(), w.plain(), w.plain(), w.plain()};
  const auto [flash, flash_external, flash_geom, flash_filters, flash_display, flash_net, flash_text,
              flash_automation] = packages;

  const ClassPair button = w.cls(false);
  w.table(button.prototype, pending::button_prototype());
  const ClassPair movie_clip = w.cls(true);
  w.table(movie_clip.prototype, globals::movie_clip::prototype_declarations());
  const ClassPair sound =
      class_maker::new_native_class(w.b, globals::sound::construct, std::nullopt, object_proto, false);
  w.table(sound.prototype, globals::sound::prototype_declarations());
  const ClassPair style_sheet = w.native_cls(false);
  w.table(style_sheet.prototype, pending::style_sheet_prototype());
  const ClassPair text_field = w.cls(false);
  w.table(text_field.prototype, globals::text_field::prototype_declarations());
  const ClassPair text_format =
      class_maker::new_native_class(w.b, globals::text_format::construct, std::nullopt, object_proto, false);
  w.table(text_format.prototype, globals::text_format::prototype_declarations());
  const ClassPair array = class_maker::new_native_class(w.b, globals::array::construct, globals::array::call,
                                                        object_proto, false);
  w.table(array.prototype, globals::array::prototype_declarations());
  w.table(array.constructor, globals::array::constructor_declarations());
  w.array_proto = array.prototype;
  const ClassPair color = class_maker::new_function_class(w.b, globals::color::construct, object_proto, true);
  w.table(color.prototype, globals::color::prototype_declarations());
  const ClassPair error = class_maker::new_function_class(w.b, globals::error::construct, object_proto, true);
  w.table(error.prototype, globals::error::prototype_declarations());
  const ClassPair xml_node = w.function_cls(false);
  w.table(xml_node.prototype, pending::xml_node_prototype());
  const ClassPair string = class_maker::new_native_class(w.b, globals::string::construct, globals::string::call,
                                                         object_proto, false);
  w.table(string.prototype, globals::string::prototype_declarations());
  w.table(string.constructor, globals::string::constructor_declarations());
  const ClassPair number = class_maker::new_native_class(w.b, globals::number::construct, globals::number::call,
                                                         object_proto, false);
  w.table(number.prototype, globals::number::prototype_declarations());
  w.table(number.constructor, globals::number::constructor_declarations());
  const ClassPair boolean = class_maker::new_native_class(w.b, globals::boolean::construct, globals::boolean::call,
                                                          object_proto, false);
  w.table(boolean.prototype, globals::boolean::prototype_declarations());
  const ClassPair load_vars = w.cls(false);
  w.table(load_vars.prototype, pending::load_vars_prototype());
  const ClassPair local_connection = w.native_cls(false);
  w.table(local_connection.prototype, pending::local_connection_prototype());
  const ClassPair matrix = class_maker::new_function_class(w.b, globals::matrix::construct, object_proto, true);
  w.table(matrix.prototype, globals::matrix::prototype_declarations());
  const ClassPair point = class_maker::new_function_class(w.b, globals::point::construct, object_proto, true);
  w.table(point.prototype, globals::point::prototype_declarations());
  w.table(point.constructor, globals::point::constructor_declarations());
  const ClassPair rectangle = class_maker::new_function_class(w.b, globals::rectangle::construct, object_proto, true);
  w.table(rectangle.prototype, globals::rectangle::prototype_declarations());
  const ClassPair color_transform = class_maker::new_native_class(w.b, globals::color_transform::construct,
                                                                  std::nullopt, object_proto, false);
  w.table(color_transform.prototype, globals::color_transform::prototype_declarations());
  const ClassPair external_interface = w.cls(true);
  w.table(external_interface.constructor, pending::external_interface_constructor());
  const ClassPair movie_clip_loader =
      class_maker::new_function_class(w.b, globals::movie_clip_loader::construct, object_proto, false);
  w.table(movie_clip_loader.prototype, globals::movie_clip_loader::prototype_declarations());
  w.make_broadcaster(movie_clip_loader.prototype);
  const ClassPair video = w.cls(false);
  w.table(video.prototype, pending::video_prototype());
  const ClassPair net_stream = w.function_cls(false);
  w.table(net_stream.prototype, pending::net_stream_prototype());
  const ClassPair net_connection = w.function_cls(false);
  w.table(net_connection.prototype, pending::net_connection_prototype());
  const ClassPair xml_socket = w.function_cls(true);
  w.table(xml_socket.prototype, pending::xml_socket_prototype());
  const ClassPair context_menu =
      class_maker::new_function_class(w.b, globals::context_menu::construct, object_proto, true);
  w.table(context_menu.prototype, globals::context_menu::prototype_declarations());
  const ClassPair context_menu_item =
      class_maker::new_function_class(w.b, globals::context_menu::construct_item, object_proto, true);
  w.table(context_menu_item.prototype, globals::context_menu::item_prototype_declarations());
  const ClassPair xml = w.native_cls(false, xml_node.prototype);
  w.table(xml.prototype, pending::xml_prototype());
  const ClassPair date = class_maker::new_native_class(w.b, globals::date::construct, globals::date::call,
                                                       object_proto, false);
  w.table(date.prototype, globals::date::prototype_declarations());
  w.table(date.constructor, globals::date::constructor_declarations());
  const ClassPair transform = class_maker::new_native_class(w.b, globals::transform::construct, std::nullopt,
                                                            object_proto, false);
  w.table(transform.prototype, globals::transform::prototype_declarations());
  const ClassPair bitmap_filter = w.cls(false);
  w.table(bitmap_filter.prototype, globals::bitmap_filter::prototype_declarations());
  const auto filter_cls = [&](const globals::bitmap_filter::FilterClass& c) {
    const ClassPair pair =
        class_maker::new_native_class(w.b, c.construct, std::nullopt, bitmap_filter.prototype, false);
    w.table(pair.prototype, c.prototype_declarations());
    return pair;
  };
  const ClassPair blur = filter_cls(globals::bitmap_filter::blur_filter);
  const ClassPair bevel = filter_cls(globals::bitmap_filter::bevel_filter);
  const ClassPair glow = filter_cls(globals::bitmap_filter::glow_filter);
  const ClassPair drop_shadow = filter_cls(globals::bitmap_filter::drop_shadow_filter);
  const ClassPair color_matrix = filter_cls(globals::bitmap_filter::color_matrix_filter);
  const ClassPair displacement_map = w.native_cls(false, bitmap_filter.prototype);
  w.table(displacement_map.prototype, pending::displacement_map_filter_prototype());
  const ClassPair convolution = filter_cls(globals::bitmap_filter::convolution_filter);
  const ClassPair gradient_bevel = filter_cls(globals::bitmap_filter::gradient_bevel_filter);
  const ClassPair gradient_glow = filter_cls(globals::bitmap_filter::gradient_glow_filter);
  const ClassPair bitmap_data = w.native_cls(false);
  w.table(bitmap_data.prototype, pending::bitmap_data_prototype());
  w.table(bitmap_data.constructor, pending::bitmap_data_constructor());
  const ClassPair file_reference = w.function_cls(true);
  w.table(file_reference.prototype, pending::file_reference_prototype());
  w.make_broadcaster(file_reference.prototype);
  const ClassPair file_reference_list = w.cls(true);
  w.table(file_reference_list.prototype, pending::file_reference_list_prototype());
  w.make_broadcaster(file_reference_list.prototype);
  const ClassPair shared_object = w.function_cls(true);
  w.table(shared_object.prototype, pending::shared_object_prototype());
  w.table(shared_object.constructor, pending::shared_object_constructor());
  const Object selection = w.plain();
  w.make_broadcaster(selection);
  w.table(selection, globals::selection::declarations());
  const ClassPair camera = w.cls(true);
  w.table(camera.prototype, globals::camera::prototype_declarations());
  w.table(camera.constructor, globals::camera::constructor_declarations());
  const ClassPair microphone = w.cls(true);
  w.table(microphone.prototype, globals::unimplemented::microphone_prototype_declarations());
  w.table(microphone.constructor, globals::unimplemented::microphone_constructor_declarations());
  const ClassPair print_job = w.cls(false);
  w.table(print_job.prototype, globals::unimplemented::print_job_prototype_declarations());
  const ClassPair text_snapshot =
      class_maker::new_function_class(w.b, globals::text_snapshot::construct, object_proto, false);
  w.table(text_snapshot.prototype, globals::text_snapshot::prototype_declarations());

  const Object system = w.plain();
  w.table(system, globals::system::system_declarations());
  const Object system_security = w.plain();
  w.table(system_security, globals::system::security_declarations());
  const Object system_capabilities = w.plain();
  w.table(system_capabilities, globals::capabilities::declarations());
  const Object system_ime = w.plain();
  w.make_broadcaster(system_ime);
  w.table(system_ime, globals::system::ime_declarations());
  const ClassPair system_product =
      class_maker::new_function_class(w.b, globals::system::product_construct, object_proto, false);
  w.table(system_product.prototype, globals::system::product_prototype_declarations());
  const Object math = w.plain();
  w.table(math, globals::math::declarations());
  const Object sound_codec = w.plain();
  const Object mouse = w.plain();
  w.make_broadcaster(mouse);
  w.table(mouse, globals::mouse::declarations());
  const Object key = w.plain();
  w.make_broadcaster(key);
  w.table(key, globals::key::declarations());
  const Object stage = w.plain();
  w.make_broadcaster(stage);
  w.table(stage, globals::stage::declarations());
  const Object accessibility = w.plain();
  w.table(accessibility, globals::unimplemented::accessibility_declarations());

  const ClassPair text_renderer = w.function_cls(false);
  const ClassPair stage_capture = class_maker::new_native_class(w.b, globals::unimplemented::stage_capture_construct,
                                                                std::nullopt, object_proto, false);
  w.table(stage_capture.prototype, globals::unimplemented::stage_capture_prototype_declarations());
  const ClassPair action_generator = w.cls(true);
  w.table(action_generator.prototype, globals::unimplemented::action_generator_prototype_declarations());
  const ClassPair configuration = w.cls(true);
  w.table(configuration.prototype, globals::unimplemented::configuration_prototype_declarations());
  const ClassPair as_setup_error = w.cls(true);
  const ClassPair asset_cache = w.cls(true);
  w.table(asset_cache.constructor, globals::unimplemented::asset_cache_constructor_declarations());
  const ClassPair remote_lso_usage = w.cls(true);
  w.table(remote_lso_usage.constructor, globals::unimplemented::remote_lso_usage_constructor_declarations());

  using globals::global_function;
  const Declaration global_table[] = {
      decl::method("ASnative", globals::as_native::as_native, DE),
      decl::value("Object", Value(object_ctor), DE),
      decl::value("Function", Value(function_ctor), DE | VERSION_6),
      decl::property("NaN", globals::get_nan, nullptr, DE),
      decl::property("Infinity", globals::get_infinity, nullptr, DE),
      decl::value("MovieClip", Value(movie_clip.constructor), DE),
      decl::value("XMLSocket", Value(xml_socket.constructor), DE),
      decl::value("AsBroadcaster", Value(broadcaster.constructor), DE),
      decl::value("Color", Value(color.constructor), DE),
      decl::value("NetConnection", Value(net_connection.constructor), DE),
      decl::value("NetStream", Value(net_stream.constructor), DE),
      decl::value("Camera", Value(camera.constructor), DE),
      decl::value("Microphone", Value(microphone.constructor), DE),
      decl::value("SharedObject", Value(shared_object.constructor), DE),
      decl::value("ContextMenuItem", Value(context_menu_item.constructor), DE),
      decl::value("ContextMenu", Value(context_menu.constructor), DE),
      decl::value("Error", Value(error.constructor), DE),
      decl::value("AsSetupError", Value(as_setup_error.constructor), DE),
      decl::value("AssetCache", Value(asset_cache.constructor), DE),
      decl::value("RemoteLSOUsage", Value(remote_lso_usage.constructor), DE),
      decl::method("ASSetPropFlags", globals::object::as_set_prop_flags, DE),
      decl::indexed_method("ASSetNative", globals::as_native::set_native, 0, DE),
      decl::indexed_method("ASSetNativeAccessor", globals::as_native::set_native, 1, DE),
      decl::indexed_method("escape", global_function, 0, DE),
      decl::indexed_method("unescape", global_function, 1, DE),
      decl::indexed_method("parseInt", global_function, 2, DE),
      decl::indexed_method("parseFloat", global_function, 3, DE),
      decl::value("trace", Value::null(), DE),
      decl::method("updateAfterEvent", globals::update_after_event, DE),
      decl::method("isNaN", globals::is_nan, DE),
      decl::method("isFinite", globals::is_finite, DE),
      decl::method("setInterval", globals::set_interval, DE),
      decl::method("clearTimeout", globals::clear_interval, DE),
      decl::method("clearInterval", globals::clear_interval, DE),
      decl::method("setTimeout", globals::set_timeout, DE),
      decl::value("o", Value::null()),
      decl::value("Number", Value(number.constructor), DE),
      decl::value("Boolean", Value(boolean.constructor), DE),
      decl::value("Date", Value(date.constructor), DE),
      decl::value("String", Value(string.constructor), DE),
      decl::value("Array", Value(array.constructor), DE),
      decl::value("Math", Value(math), DE),
      decl::value("Sound", Value(sound.constructor), DE),
      decl::value("XMLNode", Value(xml_node.constructor), DE),
      decl::value("XML", Value(xml.constructor), DE),
      decl::value("LoadVars", Value(load_vars.constructor), DE),
      decl::value("Selection", Value(selection), DE),
      decl::value("Mouse", Value(mouse), DE),
      decl::value("Key", Value(key), DE),
      decl::value("Button", Value(button.constructor), DE),
      decl::value("TextField", Value(text_field.constructor), DE),
      decl::value("TextFormat", Value(text_format.constructor), DE),
      decl::value("Stage", Value(stage), DE),
      decl::value("Video", Value(video.constructor), DE),
      decl::value("Accessibility", Value(accessibility), DE),
      decl::value("SoundCodec", Value(sound_codec), DE),
      decl::value("System", Value(system), DE),
      decl::value("flash", Value(flash), DE | VERSION_8),
      decl::value("textRenderer", Value(text_renderer.constructor)),
      decl::value("LocalConnection", Value(local_connection.constructor), DE),
      decl::value("MovieClipLoader", Value(movie_clip_loader.constructor), DE),
      decl::value("PrintJob", Value(print_job.constructor), DE),
      decl::value("TextSnapshot", Value(text_snapshot.constructor), DE),
  };
  static_assert(std::size(global_table) == 63);
  const Object global = Object::bare(sc.mc);
  w.table(global, global_table);

  const Declaration flash_members[] = {
      decl::value("text", Value(flash_text)),         decl::value("display", Value(flash_display)),
      decl::value("filters", Value(flash_filters)),   decl::value("geom", Value(flash_geom)),
      decl::value("net", Value(flash_net)),           decl::value("external", Value(flash_external)),
      decl::value("automation", Value(flash_automation)),
  };
  w.table(flash, flash_members);
  const Declaration automation_members[] = {
      decl::value("StageCapture", Value(stage_capture.constructor)),
      decl::value("ActionGenerator", Value(action_generator.constructor)),
      decl::value("Configuration", Value(configuration.constructor)),
  };
  w.table(flash_automation, automation_members);
  const Declaration display_members[] = {decl::value("BitmapData", Value(bitmap_data.constructor))};
  w.table(flash_display, display_members);
  const Declaration external_members[] = {decl::value("ExternalInterface", Value(external_interface.constructor))};
  w.table(flash_external, external_members);
  const Declaration filters_members[] = {
      decl::value("BitmapFilter", Value(bitmap_filter.constructor)),
      decl::value("DropShadowFilter", Value(drop_shadow.constructor)),
      decl::value("BlurFilter", Value(blur.constructor)),
      decl::value("GlowFilter", Value(glow.constructor)),
      decl::value("BevelFilter", Value(bevel.constructor)),
      decl::value("GradientGlowFilter", Value(gradient_glow.constructor)),
      decl::value("GradientBevelFilter", Value(gradient_bevel.constructor)),
      decl::value("ConvolutionFilter", Value(convolution.constructor)),
      decl::value("ColorMatrixFilter", Value(color_matrix.constructor)),
      decl::value("DisplacementMapFilter", Value(displacement_map.constructor)),
  };
  w.table(flash_filters, filters_members);
  const Declaration geom_members[] = {
      decl::value("Rectangle", Value(rectangle.constructor)),
      decl::value("Point", Value(point.constructor)),
      decl::value("Matrix", Value(matrix.constructor)),
      decl::value("ColorTransform", Value(color_transform.constructor)),
      decl::value("Transform", Value(transform.constructor)),
  };
  w.table(flash_geom, geom_members);
  const Declaration net_members[] = {
      decl::value("FileReference", Value(file_reference.constructor)),
      decl::value("FileReferenceList", Value(file_reference_list.constructor)),
  };
  w.table(flash_net, net_members);
  const Declaration text_members[] = {decl::value("TextRenderer", Value(text_renderer.constructor))};
  w.table(flash_text, text_members);
  const Declaration system_members[] = {
      decl::value("capabilities", Value(system_capabilities)),
      decl::value("Product", Value(system_product.constructor)),
      decl::value("security", Value(system_security)),
      decl::value("IME", Value(system_ime)),
  };
  w.table(system, system_members);
  const Declaration text_field_members[] = {
      decl::value("StyleSheet", Value(style_sheet.constructor), DE | VERSION_7),
  };
  w.table(text_field.constructor, text_field_members);

  return Environment{PropertyMap<Object>(), sc.mc.make<Scope>(global, std::nullopt, ScopeClass::Global),
                     SystemPrototypes{
                         .button = button.prototype,
                         .object = object_proto,
                         .object_constructor = object_ctor,
                         .function = function_proto,
                         .movie_clip = movie_clip.prototype,
                         .text_field = text_field.prototype,
                         .text_format = text_format.prototype,
                         .array = array.prototype,
                         .array_constructor = array.constructor,
                         .xml_node_constructor = xml_node.constructor,
                         .xml_constructor = xml.constructor,
                         .matrix_constructor = matrix.constructor,
                         .point_constructor = point.constructor,
                         .rectangle = rectangle.prototype,
                         .rectangle_constructor = rectangle.constructor,
                         .transform_constructor = transform.constructor,
                         .shared_object_constructor = shared_object.constructor,
                         .color_transform_constructor = color_transform.constructor,
                         .context_menu_constructor = context_menu.constructor,
                         .context_menu_item_constructor = context_menu_item.constructor,
                         .date_constructor = date.constructor,
                         .bitmap_data = bitmap_data.prototype,
                         .file_reference = file_reference.prototype,
                         .video = video.prototype,
                         .blur_filter = blur.prototype,
                         .bevel_filter = bevel.prototype,
                         .glow_filter = glow.prototype,
                         .drop_shadow_filter = drop_shadow.prototype,
                         .color_matrix_filter = color_matrix.prototype,
                         .displacement_map_filter = displacement_map.prototype,
                         .convolution_filter = convolution.prototype,
                         .gradient_bevel_filter = gradient_bevel.prototype,
                         .gradient_glow_filter = gradient_glow.prototype,
                         .boolean = boolean.prototype,
                         .number = number.prototype,
                         .string = string.prototype,
                     },
                     w.broadcasters};
}

}  // namespace kestrune::avm1
