/*
 * Makes the AS3 objects of display objects other than movie clips. For the kinds in a fixed table,
 * construct_avm2_object picks the class, makes the object, runs its constructor where the table
 * asks for it and attaches the result, all in one call. Buttons take two calls in a fixed order:
 * allocation attaches the object, and construction later runs the initialiser on it. Errors thrown
 * by constructors are reported as uncaught and do not reach the caller.
 */
#include "core/avm2/display/display_objects.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/uncaught.hpp"
#include "core/display_object/frame_phases.hpp"

namespace kestrune::avm2 {

namespace {

// How each kind without a timeline gets its AS3 object.
struct KindObject {
  DisplayObjectKind kind;
  // A member pointer, so the table can be a compile-time constant although the class objects exist
  // only at run time.
  avm2::ClassObject avm2::SystemClasses::*system_class;
  // When false, the object is attached as allocated, a class bound to the symbol is not looked up,
  // and the failure text may be null.
  bool runs_constructor;
  // The context of the uncaught-error report when the constructor throws.
  const char* failure;
};

constexpr KindObject kKindObjects[] = {
    {DisplayObjectKind::Graphic, &avm2::SystemClasses::shape, true, "Error running AVM2 construction for shape"},
    {DisplayObjectKind::Text, &avm2::SystemClasses::static_text, false, nullptr},
    {DisplayObjectKind::MorphShape, &avm2::SystemClasses::morph_shape, false, nullptr},
    {DisplayObjectKind::Video, &avm2::SystemClasses::video, false, nullptr},
    {DisplayObjectKind::EditText, &avm2::SystemClasses::text_field, true,
     "Error running AVM2 construction for dynamic text"},
};

const KindObject* kind_object(DisplayObjectKind kind) {
  for (const KindObject& entry : kKindObjects)
    if (entry.kind == kind) return &entry;
  // A kind outside the table gets null, on which construct_avm2_object does nothing.
  return nullptr;
}

// The class a shape's or button's symbol is bound to, if any.
std::optional<avm2::ClassObject> bound_class(const avm2::Avm2& avm2, DisplayObject object) {
  const auto& movie = object.get().movie;
  // Id 0 counts as having no symbol, so such an object keeps the system class.
  if (object.get().character_id == 0) return std::nullopt;
  for (const avm2::CharacterClass& entry : avm2.movie_links.character_classes) {
    // Ids repeat between movies, so the movie has to match as well. The entry holds it weakly, and
    // an expired one locks to null.
    if (entry.id != object.get().character_id || entry.movie.lock() != movie) continue;
    return avm2::ClassObject(entry.class_object.cast<avm2::ClassObjectData>());
  }
  return std::nullopt;
}

}  // namespace

void construct_avm2_object(DisplayContext& ctx, DisplayObject object) {
  const KindObject* entry = kind_object(object.kind);
  if (!entry || !ctx.avm2 || object.get().has_avm2_object || !display_object::is_avm2_movie(object)) return;
  avm2::Avm2& avm2 = ctx.avm2->avm2();
  // The context first: making it loads a library the player deferred.
  avm2::Context cx = ctx.avm2->context(avm2::movie_domain(avm2, object.get().movie));
  if (!avm2.system_classes) return;
  avm2::ClassObject cls = avm2.classes().*(entry->system_class);
  if (entry->runs_constructor)
    if (const auto bound = bound_class(avm2, object)) cls = *bound;
  const avm2::StageObject made = avm2::StageObject::for_display_object(cx, cls, object);
  if (!entry->runs_constructor) {
    // Kinds without a constructor are attached at once; the others are attached here only after
    // the constructor has returned without an error.
    display_object::set_avm2_object(ctx, object, avm2::Object(made));
  } else if (auto ran = avm2::ClassObject::call_init(cx, cls, avm2::Value(avm2::Object(made)), {}); ran) {
    display_object::set_avm2_object(ctx, object, avm2::Object(made));
  } else {
    // The object stays drawn without a script object.
    avm2::uncaught_error(cx, ran.error(), entry->failure);
  }
  // Reached after a failed constructor too, so completion is signalled whether or not the object
  // was attached.
  display_object::on_construction_complete(ctx, object);
}

namespace {
// Shared by allocation and construction, so that the initialiser matches the class the button's
// object was made from.
avm2::ClassObject button_class(const avm2::Avm2& avm2, DisplayObject button) {
  return bound_class(avm2, button).value_or(avm2.classes().simple_button);
}
}  // namespace

void allocate_button_object(DisplayContext& ctx, DisplayObject button) {
  if (!ctx.avm2 || button.get().has_avm2_object) return;
  avm2::Avm2& avm2 = ctx.avm2->avm2();
  avm2::Context cx = ctx.avm2->context(avm2::movie_domain(avm2, button.get().movie));
  if (!avm2.system_classes) return;
  const avm2::StageObject made = avm2::StageObject::for_display_object(cx, button_class(avm2, button), button);
  display_object::set_avm2_object(ctx, button, avm2::Object(made));
}

// Does nothing for a button without an object. Nothing here records that the constructor has run,
// so a second call would run it again on the same object.
void construct_button_object(DisplayContext& ctx, DisplayObject button) {
  const auto object = avm2::Object::from_handle(button.get().avm2_object);
  if (!ctx.avm2 || !object) return;
  avm2::Avm2& avm2 = ctx.avm2->avm2();
  avm2::Context cx = ctx.avm2->context(avm2::movie_domain(avm2, button.get().movie));
  if (!avm2.system_classes) return;
  if (auto ran = avm2::ClassObject::call_init(cx, button_class(avm2, button), avm2::Value(*object), {}); !ran)
    avm2::uncaught_error(cx, ran.error(), "Error running AVM2 construction for button");
}

}  // namespace kestrune::avm2
