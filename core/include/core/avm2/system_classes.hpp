/*
 * Keeps two parallel tables of built-in classes, one of class objects and one of class
 * definitions, each generated from a macro list so that its members, its descriptive rows and its
 * numeric order share one source. Start-up builds a table with placeholders, and the registration
 * steps then replace entries through the mutable accessors, by index or by member. Engine code
 * reads members directly, or asks for an entry through the filled check when the step that sets it
 * may not have run yet. That check works by comparing handles with the object entry, so the object
 * entry has to be right from the beginning.
 */
#pragma once
// The built-in classes the engine needs by role: SystemClasses (class
// objects) and SystemClassDefs (class definitions). Start-up creates both
// with placeholders (Object everywhere but Class, null and void) and its
// registration steps fill the rest; after start-up they are only read. Each
// table is one list of rows: field, package URI, local name, and the step
// that fills it:
//   Early     the bootstrap of Object and Class
//   Function  the class initialiser of Function (_initFunctionClass)
//   Toplevel  register_toplevel_classes / register_toplevel_class_defs
//   Vector    the typed-Vector step at the end of the top-level step
//   Player    load_player_globals
//   Never     broadcast_receiver keeps Object: frame broadcasts reach every object
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/avm2/error_roles.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

// The fourth column of both lists names one of these, so a row's tag must be spelled exactly as an
// enumerator. Function tags a single row, the function entry of the class-object list, and Never
// tags only broadcast_receiver there; the definition list uses neither.
enum class RegistrationStep : std::uint8_t { Early, Function, Toplevel, Vector, Player, Never };

// clang-format off
#define OSTREL_SYSTEM_CLASSES(X) \
  X(object, "", "Object", Early) \
  X(function, "", "Function", Function) \
  X(class_, "", "Class", Early) \
  X(string, "", "String", Toplevel) \
  X(boolean, "", "Boolean", Toplevel) \
  X(number, "", "Number", Toplevel) \
  X(int_, "", "int", Toplevel) \
  X(uint, "", "uint", Toplevel) \
  X(namespace_, "", "Namespace", Toplevel) \
  X(array, "", "Array", Toplevel) \
  X(movie_clip, "flash.display", "MovieClip", Player) \
  X(frame_label, "flash.display", "FrameLabel", Player) \
  X(scene, "flash.display", "Scene", Player) \
  X(application_domain, "flash.system", "ApplicationDomain", Player) \
  X(event, "flash.events", "Event", Player) \
  X(full_screen_event, "flash.events", "FullScreenEvent", Player) \
  X(video, "flash.media", "Video", Player) \
  X(xml, "", "XML", Toplevel) \
  X(xml_list, "", "XMLList", Toplevel) \
  X(broadcast_receiver, "", "Object", Never) \
  X(shape, "flash.display", "Shape", Player) \
  X(text_field, "flash.text", "TextField", Player) \
  X(text_format, "flash.text", "TextFormat", Player) \
  X(graphics, "flash.display", "Graphics", Player) \
  X(loader, "flash.display", "Loader", Player) \
  X(loader_info, "flash.display", "LoaderInfo", Player) \
  X(byte_array, "flash.utils", "ByteArray", Player) \
  X(stage, "flash.display", "Stage", Player) \
  X(sprite, "flash.display", "Sprite", Player) \
  X(simple_button, "flash.display", "SimpleButton", Player) \
  X(regexp, "", "RegExp", Player) \
  X(generic_vector, "__AS3__.vec", "Vector", Toplevel) \
  X(object_vector, "__AS3__.vec", "Vector$object", Vector) \
  X(sound_transform, "flash.media", "SoundTransform", Player) \
  X(sound_channel, "flash.media", "SoundChannel", Player) \
  X(bitmap, "flash.display", "Bitmap", Player) \
  X(bitmap_data, "flash.display", "BitmapData", Player) \
  X(date, "", "Date", Player) \
  X(qname, "", "QName", Toplevel) \
  X(mouse_event, "flash.events", "MouseEvent", Player) \
  X(progress_event, "flash.events", "ProgressEvent", Player) \
  X(http_status_event, "flash.events", "HTTPStatusEvent", Player) \
  X(text_event, "flash.events", "TextEvent", Player) \
  X(error_event, "flash.events", "ErrorEvent", Player) \
  X(io_error_event, "flash.events", "IOErrorEvent", Player) \
  X(security_error_event, "flash.events", "SecurityErrorEvent", Player) \
  X(transform, "flash.geom", "Transform", Player) \
  X(color_transform, "flash.geom", "ColorTransform", Player) \
  X(matrix, "flash.geom", "Matrix", Player) \
  X(matrix3d, "flash.geom", "Matrix3D", Player) \
  X(perspective_projection, "flash.geom", "PerspectiveProjection", Player) \
  X(illegal_operation_error, "flash.errors", "IllegalOperationError", Player) \
  X(event_dispatcher, "flash.events", "EventDispatcher", Player) \
  X(rectangle, "flash.geom", "Rectangle", Player) \
  X(keyboard_event, "flash.events", "KeyboardEvent", Player) \
  X(point, "flash.geom", "Point", Player) \
  X(eval_error, "", "EvalError", Toplevel) \
  X(range_error, "", "RangeError", Toplevel) \
  X(reference_error, "", "ReferenceError", Toplevel) \
  X(argument_error, "", "ArgumentError", Toplevel) \
  X(syntax_error, "", "SyntaxError", Toplevel) \
  X(type_error, "", "TypeError", Toplevel) \
  X(verify_error, "", "VerifyError", Toplevel) \
  X(definition_error, "", "DefinitionError", Toplevel) \
  X(uninitialized_error, "", "UninitializedError", Toplevel) \
  X(io_error, "flash.errors", "IOError", Player) \
  X(eof_error, "flash.errors", "EOFError", Player) \
  X(uri_error, "", "URIError", Toplevel) \
  X(security_error, "", "SecurityError", Toplevel) \
  X(error, "", "Error", Toplevel) \
  X(uncaught_error_events, "flash.events", "UncaughtErrorEvents", Player) \
  X(static_text, "flash.text", "StaticText", Player) \
  X(text_line_metrics, "flash.text", "TextLineMetrics", Player) \
  X(stage3d, "flash.display", "Stage3D", Player) \
  X(context3d, "flash.display3D", "Context3D", Player) \
  X(index_buffer3d, "flash.display3D", "IndexBuffer3D", Player) \
  X(vertex_buffer3d, "flash.display3D", "VertexBuffer3D", Player) \
  X(program3d, "flash.display3D", "Program3D", Player) \
  X(url_variables, "flash.net", "URLVariables", Player) \
  X(bevel_filter, "flash.filters", "BevelFilter", Player) \
  X(bitmap_filter, "flash.filters", "BitmapFilter", Player) \
  X(blur_filter, "flash.filters", "BlurFilter", Player) \
  X(color_matrix_filter, "flash.filters", "ColorMatrixFilter", Player) \
  X(convolution_filter, "flash.filters", "ConvolutionFilter", Player) \
  X(displacement_map_filter, "flash.filters", "DisplacementMapFilter", Player) \
  X(drop_shadow_filter, "flash.filters", "DropShadowFilter", Player) \
  X(glow_filter, "flash.filters", "GlowFilter", Player) \
  X(gradient_bevel_filter, "flash.filters", "GradientBevelFilter", Player) \
  X(gradient_glow_filter, "flash.filters", "GradientGlowFilter", Player) \
  X(texture, "flash.display3D.textures", "Texture", Player) \
  X(cube_texture, "flash.display3D.textures", "CubeTexture", Player) \
  X(rectangle_texture, "flash.display3D.textures", "RectangleTexture", Player) \
  X(morph_shape, "flash.display", "MorphShape", Player) \
  X(shader_input, "flash.display", "ShaderInput", Player) \
  X(shader_parameter, "flash.display", "ShaderParameter", Player) \
  X(shader, "flash.display", "Shader", Player) \
  X(net_status_event, "flash.events", "NetStatusEvent", Player) \
  X(shader_filter, "flash.filters", "ShaderFilter", Player) \
  X(status_event, "flash.events", "StatusEvent", Player) \
  X(async_error_event, "flash.events", "AsyncErrorEvent", Player) \
  X(context_menu_event, "flash.events", "ContextMenuEvent", Player) \
  X(file_reference, "flash.net", "FileReference", Player) \
  X(file_filter, "flash.net", "FileFilter", Player) \
  X(font, "flash.text", "Font", Player) \
  X(text_line, "flash.text.engine", "TextLine", Player) \
  X(sample_data_event, "flash.events", "SampleDataEvent", Player) \
  X(avm1_movie, "flash.display", "AVM1Movie", Player) \
  X(focus_event, "flash.events", "FocusEvent", Player) \
  X(dictionary, "flash.utils", "Dictionary", Player) \
  X(id3_info, "flash.media", "ID3Info", Player) \
  X(text_run, "flash.text", "TextRun", Player) \
  X(shared_object, "flash.net", "SharedObject", Player) \
  X(worker, "flash.system", "Worker", Player) \
  X(worker_domain, "flash.system", "WorkerDomain", Player) \
  X(message_channel, "flash.system", "MessageChannel", Player) \
  X(security_domain, "flash.system", "SecurityDomain", Player)

// Order matters: a row's place here is its index and its member position, and it is independent of
// the class-object list. For example class_ is entry 1 here but entry 2 there, so an index from
// one table must not be used on the other. null and void_ exist only as definitions, as do the
// int, uint and double vectors. Each row but the last needs its trailing backslash, and a //
// comment between rows would swallow the rows continued after it.
#define OSTREL_SYSTEM_CLASS_DEFS(X) \
  X(object, "", "Object", Early) \
  X(class_, "", "Class", Early) \
  X(function, "", "Function", Toplevel) \
  X(null, "", "null", Early) \
  X(void_, "", "void", Early) \
  X(array, "", "Array", Toplevel) \
  X(boolean, "", "Boolean", Toplevel) \
  X(int_, "", "int", Toplevel) \
  X(generic_vector, "__AS3__.vec", "Vector", Toplevel) \
  X(namespace_, "", "Namespace", Toplevel) \
  X(number, "", "Number", Toplevel) \
  X(string, "", "String", Toplevel) \
  X(uint, "", "uint", Toplevel) \
  X(xml, "", "XML", Toplevel) \
  X(xml_list, "", "XMLList", Toplevel) \
  X(number_vector, "__AS3__.vec", "Vector$double", Vector) \
  X(int_vector, "__AS3__.vec", "Vector$int", Vector) \
  X(uint_vector, "__AS3__.vec", "Vector$uint", Vector) \
  X(object_vector, "__AS3__.vec", "Vector$object", Vector) \
  X(bitmap, "flash.display", "Bitmap", Player) \
  X(bitmap_data, "flash.display", "BitmapData", Player) \
  X(i_graphics_data, "flash.display", "IGraphicsData", Player) \
  X(graphics_bitmap_fill, "flash.display", "GraphicsBitmapFill", Player) \
  X(graphics_end_fill, "flash.display", "GraphicsEndFill", Player) \
  X(graphics_gradient_fill, "flash.display", "GraphicsGradientFill", Player) \
  X(graphics_path, "flash.display", "GraphicsPath", Player) \
  X(graphics_triangle_path, "flash.display", "GraphicsTrianglePath", Player) \
  X(graphics_solid_fill, "flash.display", "GraphicsSolidFill", Player) \
  X(graphics_shader_fill, "flash.display", "GraphicsShaderFill", Player) \
  X(graphics_stroke, "flash.display", "GraphicsStroke", Player) \
  X(cube_texture, "flash.display3D.textures", "CubeTexture", Player) \
  X(rectangle_texture, "flash.display3D.textures", "RectangleTexture", Player) \
  X(display_object, "flash.display", "DisplayObject", Player) \
  X(sprite, "flash.display", "Sprite", Player) \
  X(url_request_header, "flash.net", "URLRequestHeader", Player) \
  X(content_element, "flash.text.engine", "ContentElement", Player) \
  X(context_menu_item, "flash.ui", "ContextMenuItem", Player) \
  X(file_filter, "flash.net", "FileFilter", Player)
// clang-format on

// One row of a table, for the registration steps and for tests.
struct SystemClassRow {
  // The C++ member name, unique within a table because each row declares a member. It can differ
  // from the script name where that is a keyword, as int_ does for int.
  std::string_view field;
  std::string_view package;
  // Not a unique key: in the class-object table both object and broadcast_receiver carry Object,
  // so use the field to tell rows apart. Typed vectors are named by their storage type, so
  // number_vector is Vector$double.
  std::string_view name;
  // Belongs to the row, not to the class: function is filled in the Function step as a class
  // object but in the Toplevel step as a definition.
  RegistrationStep step;
};

// Holds class objects, the runtime values of the classes, as plain named members. Adding a row to
// the list adds the member; nothing has to be declared here by hand.
struct SystemClasses {
// Only the field column is used; the other three are dropped here and serve the rows.
#define OSTREL_FIELD(field, package, name, step) ClassObject field;
  OSTREL_SYSTEM_CLASSES(OSTREL_FIELD)
#undef OSTREL_FIELD

  // Every entry Object, but class_ Class.
  static SystemClasses with_placeholders(ClassObject object, ClassObject class_class);
  // Needs no table instance. Row i describes the entry at(i) returns, so a step can walk both
  // together: row 2 is class_, and at(2) is the Class entry.
  static std::span<const SystemClassRow> rows();
  // Entry i in row order.
  ClassObject& at(std::size_t i);
  // Shares the lookup of the mutable overload by casting const away, so that overload must only
  // select an entry and never change one.
  const ClassObject& at(std::size_t i) const { return const_cast<SystemClasses*>(this)->at(i); }
  // The entry of an error class the runtime raises.
  ClassObject& error_class(ErrorClassRole role);
  // Same arrangement as the const at: one mapping from role to entry serves both overloads, and it
  // must stay free of writes.
  const ClassObject& error_class(ErrorClassRole role) const {
    return const_cast<SystemClasses*>(this)->error_class(role);
  }
  // The entry, or none while it still holds the placeholder (during start-up,
  // or in a runtime without the library).
  std::optional<ClassObject> filled(ClassObject SystemClasses::*entry) const {
    // An entry counts as unfilled when it is the same handle as object. Before the Player step
    // movie_clip still equals object and gives none; class_ differs from the start and is returned
    // at once. The object entry is exempt because Object is its real value. broadcast_receiver
    // keeps Object for good, so this gives none for it even after start-up; read that member
    // directly.
    if (entry != &SystemClasses::object && (this->*entry).ptr == object.ptr) return std::nullopt;
    // Returned by value, so assigning to the result does not change the table.
    return this->*entry;
  }
  // The table is a plain struct of collected handles, so its holder has to pass its tracer on here
  // for the entries to be visited.
  void trace(gc::Tracer& tracer) const;
};

// The counterpart for class definitions, with handles to Class in place of class objects. It is a
// separate type, so a member pointer of one table cannot be passed to the filled check of the
// other.
struct SystemClassDefs {
// Reuses the macro name with another body, which the preprocessor accepts only because the first
// use was undefined.
#define OSTREL_FIELD(field, package, name, step) gc::Gc<Class> field;
  OSTREL_SYSTEM_CLASS_DEFS(OSTREL_FIELD)
#undef OSTREL_FIELD

  // Every entry Object, but class_ Class (null and void_ follow when the
  // bootstrap has made them).
  static SystemClassDefs with_placeholders(gc::Gc<Class> object, gc::Gc<Class> class_class);
  // Describes this table's own list, in its own order: row 3 is null and row 4 is void_.
  static std::span<const SystemClassRow> rows();
  // Gives a reference so that a registration step can replace the placeholder in place.
  gc::Gc<Class>& at(std::size_t i);
  const gc::Gc<Class>& at(std::size_t i) const { return const_cast<SystemClassDefs*>(this)->at(i); }
  // The entry, or none while it still holds the placeholder.
  std::optional<gc::Gc<Class>> filled(gc::Gc<Class> SystemClassDefs::*entry) const {
    // Compares addresses, since the entries are bare handles here. null and void_ start as Object
    // too, so they give none until the bootstrap sets them, while class_ passes from the start.
    if (entry != &SystemClassDefs::object && (this->*entry).get() == object.get()) return std::nullopt;
    return this->*entry;
  }
  // Has to cover this table separately from the class objects, as neither struct refers to the
  // other.
  void trace(gc::Tracer& tracer) const;
};

}  // namespace kestrune::avm2
