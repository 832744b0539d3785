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
  avm2::ClassObject avm2::SystemClasses::*system_class;
  bool runs_constructor;
  // The context of the uncaught-error report when the constructor throws.
  const char* failure;
};

constexpr KindObject kKindObjects[] = {
    {DisplayObjectKind::Graphic, &avm2::SystemClasses::shape, true, "Error running AVM2 construction for shape"},
    {DisplayObjectKind::Text, &avm2::SystemClasses::static_text, false, nullptr},
    {DisplayObjectKind::MorphShape, &avm2::SystemClasses::morph_shape, false, nullptr},
    {DisplayObjectKind::EditText, &avm2::SystemClasses::text_field, true,
     "Error running AVM2 construction for dynamic text"},
};

const KindObject* kind_object(DisplayObjectKind kind) {
  for (const KindObject& entry : kKindObjects)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

// The class a shape's symbol is bound to, if any.
std::optional<avm2::ClassObject> bound_class(const avm2::Avm2& avm2, DisplayObject object) {
  const auto& movie = object.get().movie;
  for (const avm2::CharacterClass& entry : avm2.movie_links.character_classes) {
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
    display_object::set_avm2_object(ctx, object, avm2::Object(made));
  } else if (auto ran = avm2::ClassObject::call_init(cx, cls, avm2::Value(avm2::Object(made)), {}); ran) {
    display_object::set_avm2_object(ctx, object, avm2::Object(made));
  } else {
    // The object stays drawn without a script object.
    avm2::uncaught_error(cx, ran.error(), entry->failure);
  }
  display_object::on_construction_complete(ctx, object);
}

void catchup_display_object_to_frame(DisplayContext& ctx, DisplayObject object) {
  if (!display_object::is_avm2_movie(object)) return;
  const bool entering = ctx.avm2 && ctx.avm2->phase() == LifecyclePhase::Enter;
  display_object::enter_frame(ctx, object);
  if (!entering) display_object::construct_frame(ctx, object);
}

}  // namespace kestrune::avm2
