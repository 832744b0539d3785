// One global environment: the global object, every built-in class with its
// prototype and constructor, the package objects and the namespace objects,
// made by walking the rows of global_table.hpp in order. Each call builds a
// complete set of new objects, so the two environments of a player share
// none.
#include <array>
#include <optional>

#include "base/fatal.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "global_table.hpp"

namespace kestrune::avm1 {

namespace {

using globals::Construction;
using globals::DeclarationTable;
using globals::GlobalRow;
using globals::kNoRow;
using globals::RowKind;

// Both names come from the same array, so kLinks and made_, which are sized by kRowCount, can be
// indexed with the position of a row in kRows.
constexpr std::span<const GlobalRow> kRows = globals::table::kRows;
constexpr std::size_t kRowCount = std::size(globals::table::kRows);
// The holder index of rows installed on the global object.
constexpr std::size_t kGlobalObject = kRowCount;

// The row of a path the builder needs by name; a path no row has does not
// compile.
consteval std::size_t row_of(std::string_view path) {
  const std::size_t at = globals::row_index(kRows, path);
  if (at == kNoRow) throw "no global row has this path";
  return at;
}

// What each row refers to, resolved once when this file compiles.
struct RowLinks {
  std::size_t holder = kGlobalObject;
  std::size_t super = kNoRow;  // none: Object.prototype
  std::size_t alias_of = kNoRow;
};
// Turns the path strings of each row into indexes, so building an environment needs no search by
// name. XML, for example, gets the index of the XMLNode row as its super, and keeps kGlobalObject
// as its holder because it names none.
consteval std::array<RowLinks, kRowCount> link_rows() {
  std::array<RowLinks, kRowCount> links{};
  for (std::size_t i = 0; i < kRowCount; ++i) {
    const GlobalRow& r = kRows[i];
    if (!r.holder.empty()) links[i].holder = globals::row_index(kRows, r.holder);
    if (!r.super.empty()) links[i].super = globals::row_index(kRows, r.super);
    if (r.kind == RowKind::Alias) links[i].alias_of = globals::row_index(kRows, r.alias_of);
  }
  return links;
}
constexpr std::array<RowLinks, kRowCount> kLinks = link_rows();

// Making an object a broadcaster takes the shared broadcaster functions and
// the array prototype (for `_listeners`), so each broadcaster row follows the
// one row that gives the functions, and Array.
consteval bool broadcasters_follow_what_they_take() {
  std::size_t givers = 0;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    // Counted before the next test, so givers covers the rows up to and including this one. The
    // final test for exactly one giver keeps a later row from replacing functions that earlier
    // broadcasters already took.
    if (kRows[i].gives_broadcaster_functions) ++givers;
    if (kRows[i].broadcaster && (givers == 0 || i < row_of("Array"))) return false;
  }
  return givers == 1;
}
static_assert(broadcasters_follow_what_they_take());
// make_roots builds these two by name and make_row skips their construction, so under another kind
// they would be built a second time.
static_assert(kRows[row_of("Object")].kind == RowKind::Root && kRows[row_of("Function")].kind == RowKind::Root);

// What a row made: its object (the constructor of a class) and, for a class,
// its prototype.
struct Made {
  // Both stay empty for a Members row, and prototype stays empty for a plain object such as Math;
  // reading them there would dereference an empty optional.
  std::optional<Object> object;
  std::optional<Object> prototype;
};

// Builds one environment and is then done. make_roots fills the first entries of made_, then
// make_row goes through the rows in order, each taking its holder, super or alias target from
// entries already filled.
class EnvironmentBuilder {
public:
  // The two root prototypes start bare, so that each exists before anything has to link to it.
  // broadcasters_ and array_proto_ hold Object.prototype only as a placeholder until the
  // AsBroadcaster and Array rows replace it; the static_assert on row order keeps a broadcaster
  // from being made earlier.
  explicit EnvironmentBuilder(StringContext& sc)
      : b_{sc, Object::bare(sc.mc), Object::bare(sc.mc), Value()},
        global_(Object::bare(sc.mc)),
        broadcasters_{b_.object_proto, b_.object_proto, b_.object_proto},
        array_proto_(b_.object_proto) {
    // Object.prototype has no __proto__; Function.prototype gets its own below.
    b_.constructor = Value(b_.object_proto);
  }

  Environment build() {
    make_roots();
    for (std::size_t i = 0; i < kRowCount; ++i) make_row(i);
    // system_prototypes reads made_ and broadcasters_ is copied here, so both must come after the
    // last row.
    return Environment{PropertyMap<Object>(), b_.sc.mc.make<Scope>(global_, std::nullopt, ScopeClass::Global),
                       system_prototypes(), broadcasters_};
  }

private:
  // A row may leave its table out; the null pointer then means there is nothing to define.
  void table(Object o, DeclarationTable t) const {
    if (t) property_decl::define_properties_on(b_, o, t());
  }

  // Object and Function each link to the other, so they are made together
  // before the rows that need them.
  void make_roots() {
    StringContext& sc = b_.sc;
    const CommonStrings& common = sc.common();
    const Object object_proto = b_.object_proto;
    const Object function_proto = b_.function_proto;
    const GlobalRow& object_row = kRows[row_of("Object")];
    const GlobalRow& function_row = kRows[row_of("Function")];

    const Object object_ctor = function_object::constructor(sc, Executable(object_row.call), object_row.construct,
                                                            Value(function_proto), object_proto, Value(object_proto),
                                                            object_row.links_first);
    table(object_proto, object_row.prototype);
    table(object_ctor, object_row.statics);

    const Object function_ctor = function_object::constructor(sc, Executable(function_row.call), function_row.construct,
                                                              Value(function_proto), function_proto,
                                                              Value(object_proto), function_row.links_first);
    table(function_proto, function_row.prototype);
    table(function_ctor, function_row.statics);
    // The tables of both roots were installed while b_.constructor was still Object.prototype.
    // From here on, what is built through b_ gets the Function constructor, so moving this line up
    // would change the members of the roots.
    b_.constructor = Value(function_ctor);
    // Neither root constructor could be given this property when it was created, because the
    // Function constructor did not exist yet.
    object_ctor.define_value(sc.mc, common.str_constructor(), Value(function_ctor), DE_DD);
    function_ctor.define_value(sc.mc, common.str_constructor(), Value(function_ctor), DE_DD);
    function_proto.define_value(sc.mc, common.str_dunder_proto(), Value(object_proto), DE_DD);

    // Recorded here so that the Root rows find their objects when the walk reaches them and only
    // the names are left to bind.
    made_[row_of("Object")] = Made{object_ctor, object_proto};
    made_[row_of("Function")] = Made{function_ctor, function_proto};
  }

  // Makes what the row describes, records it in made_, then binds its name on the holder. A
  // Members row returns early, since it has no object of its own to bind.
  void make_row(std::size_t i) {
    const GlobalRow& row = kRows[i];
    switch (row.kind) {
      case RowKind::Members: table(global_, row.statics); return;
      case RowKind::Root: break;
      case RowKind::Object: {
        const Object o = Object::make(b_.sc, Value(b_.object_proto));
        // An object receives the broadcaster members before its own, while a class prototype below
        // receives them after its own. Swapping either pair changes the member order.
        if (row.broadcaster) make_broadcaster(o);
        table(o, row.statics);
        made_[i].object = o;
        break;
      }
      case RowKind::Class: {
        const ClassPair pair = make_class(row, kLinks[i].super);
        // The filter rows share one construction and take their prototype table from row.filter;
        // row.prototype is not read for them.
        table(pair.prototype,
              row.construction == Construction::Filter ? row.filter->prototype_declarations : row.prototype);
        if (row.broadcaster) make_broadcaster(pair.prototype);
        if (row.gives_broadcaster_functions) take_broadcaster_functions(pair.constructor, row.statics);
        else table(pair.constructor, row.statics);
        made_[i] = Made{pair.constructor, pair.prototype};
        break;
      }
      // Copies the references, so both names lead to the same object: textRenderer is
      // flash.text.TextRenderer itself. The target must come earlier, or this entry would stay
      // empty.
      case RowKind::Alias: made_[i] = made_[kLinks[i].alias_of]; break;
    }
    if (i == row_of("Array")) array_proto_ = *made_[i].prototype;
    const std::size_t holder = kLinks[i].holder;
    // The holder's entry is dereferenced without a test, which relies on its row standing earlier
    // in the table.
    const Object into = holder == kGlobalObject ? global_ : *made_[holder].object;
    property_decl::define_declaration(b_, into, decl::value(row.name, Value(*made_[i].object), row.attributes));
  }

  ClassPair make_class(const GlobalRow& row, std::size_t super_row) const {
    // For XML this is the prototype made by the XMLNode row; a row without a super inherits from
    // Object.prototype.
    const Object super = super_row == kNoRow ? b_.object_proto : *made_[super_row].prototype;
    // A null function pointer means the class has no separate behaviour when called without new,
    // which is passed on as nullopt.
    const std::optional<NativeFunction> call = row.call ? std::optional(row.call) : std::nullopt;
    switch (row.construction) {
      case Construction::Plain: return class_maker::new_class(b_, super, row.links_first);
      case Construction::Function: return class_maker::new_function_class(b_, row.construct, super, row.links_first);
      case Construction::Native: return class_maker::new_native_class(b_, row.construct, call, super, row.links_first);
      case Construction::Filter:
        return class_maker::new_native_class(b_, row.filter->construct, std::nullopt, super, row.links_first);
    }
    // Reached only if row.construction holds none of the four values above; stopping here keeps
    // the function from ending without a result.
    base::fatal("unknown class construction");
  }

  void make_broadcaster(Object o) const { as_broadcaster::initialize_internal(b_.sc, broadcasters_, o, array_proto_); }

  // The table holds `initialize`, then addListener, removeListener and
  // broadcastMessage: the functions every broadcaster shares.
  void take_broadcaster_functions(Object constructor, DeclarationTable t) {
    const std::span<const Declaration> d = t ? t() : std::span<const Declaration>();
    // Index 3 must exist, because the loop fills fns from entries 1 to 3 and the last line
    // dereferences all three.
    if (d.size() < 4) base::fatal("the broadcaster table lacks its three functions");
    std::optional<Object> fns[3];
    for (std::size_t i = 0; i < d.size(); ++i) {
      const Value f = property_decl::define_declaration(b_, constructor, d[i]);
      // Each entry is defined on the constructor, but only 1 to 3 are kept, moved down by one:
      // addListener goes to fns[0], removeListener to fns[1] and broadcastMessage to fns[2].
      if (i == 0 || i > 3) continue;
      if (!f.is_object()) base::fatal("expected object for broadcaster function");
      fns[i - 1] = f.as_object_unchecked();
    }
    // BroadcasterFunctions takes broadcastMessage first, hence the order 2, 0, 1.
    broadcasters_ = BroadcasterFunctions{*fns[2], *fns[0], *fns[1]};
  }

  // The prototypes and constructors the engine reaches without a lookup.
  SystemPrototypes system_prototypes() const {
    // proto may be used only for rows that make a prototype, such as classes and the roots; a
    // plain object row would leave nothing to dereference.
    const auto proto = [&](std::size_t i) { return *made_[i].prototype; };
    const auto ctor = [&](std::size_t i) { return *made_[i].object; };
    return SystemPrototypes{
        .button = proto(row_of("Button")),
        .object = proto(row_of("Object")),
        .object_constructor = ctor(row_of("Object")),
        .function = proto(row_of("Function")),
        .movie_clip = proto(row_of("MovieClip")),
        .text_field = proto(row_of("TextField")),
        .text_format = proto(row_of("TextFormat")),
        .array = proto(row_of("Array")),
        .array_constructor = ctor(row_of("Array")),
        .xml_node_constructor = ctor(row_of("XMLNode")),
        .xml_constructor = ctor(row_of("XML")),
        .matrix_constructor = ctor(row_of("flash.geom.Matrix")),
        .point_constructor = ctor(row_of("flash.geom.Point")),
        .rectangle = proto(row_of("flash.geom.Rectangle")),
        .rectangle_constructor = ctor(row_of("flash.geom.Rectangle")),
        .transform_constructor = ctor(row_of("flash.geom.Transform")),
        .shared_object_constructor = ctor(row_of("SharedObject")),
        .color_transform_constructor = ctor(row_of("flash.geom.ColorTransform")),
        .context_menu_constructor = ctor(row_of("ContextMenu")),
        .context_menu_item_constructor = ctor(row_of("ContextMenuItem")),
        .date_constructor = ctor(row_of("Date")),
        .bitmap_data = proto(row_of("flash.display.BitmapData")),
        .file_reference = proto(row_of("flash.net.FileReference")),
        .video = proto(row_of("Video")),
        .blur_filter = proto(row_of("flash.filters.BlurFilter")),
        .bevel_filter = proto(row_of("flash.filters.BevelFilter")),
        .glow_filter = proto(row_of("flash.filters.GlowFilter")),
        .drop_shadow_filter = proto(row_of("flash.filters.DropShadowFilter")),
        .color_matrix_filter = proto(row_of("flash.filters.ColorMatrixFilter")),
        .displacement_map_filter = proto(row_of("flash.filters.DisplacementMapFilter")),
        .convolution_filter = proto(row_of("flash.filters.ConvolutionFilter")),
        .gradient_bevel_filter = proto(row_of("flash.filters.GradientBevelFilter")),
        .gradient_glow_filter = proto(row_of("flash.filters.GradientGlowFilter")),
        .boolean = proto(row_of("Boolean")),
        .number = proto(row_of("Number")),
        .string = proto(row_of("String")),
    };
  }

  // Must stay the first member: the others are initialised from b_.object_proto, and members are
  // initialised in the order of their declaration.
  GlobalsBuilder b_;
  Object global_;
  BroadcasterFunctions broadcasters_;
  Object array_proto_;
  // Indexed like kRows. An entry is filled when its row is reached, except the two roots, which
  // are filled before the walk.
  std::array<Made, kRowCount> made_{};
};

}  // namespace

// A fresh builder serves each call, since a second build on the same one would define the root
// tables again on prototypes already in use.
Environment build_globals(StringContext& sc) { return EnvironmentBuilder(sc).build(); }

}  // namespace kestrune::avm1
