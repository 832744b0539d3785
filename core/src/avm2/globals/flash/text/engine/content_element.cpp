// flash.text.engine::ContentElement and its kinds: the tree a TextBlock
// makes lines from. Each library class gives its element its kind once
// through `init`; a script subclass of ContentElement itself keeps none and
// is refused by groups and blocks.
#include "core/avm2/globals/text_engine.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/text_engine_objects.hpp"
#include "core/avm2/vector_object.hpp"
#include "content_tree.hpp"
#include "engine_support.hpp"

namespace kestrune::avm2 {

// Marks the garbage-collected references of an element: its format, its event mirror, then what
// its kind stores, the string of a Text or the children of a Group. Another field or kind that
// comes to hold such a reference has to be traced here too, or the collector could free an object
// still in use.
void ContentElementObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  tracer.trace(element_format);
  tracer.trace(event_mirror);
  const auto data = data_.borrow();
  if (const auto* text = std::get_if<content::Text>(&*data)) tracer.trace(text->text);
  if (const auto* group = std::get_if<content::Group>(&*data)) tracer.trace(group->children);
}

// The new element has no kind yet. That arrives with the `init` native of its library class, which
// goes through `become`.
Result<Object> ContentElementObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ContentElementObject(ScriptObject::instance_record<ContentElementObjectData>(cx.mc, class_object)));
}

}  // namespace kestrune::avm2

namespace kestrune::avm2::globals::flash::text::engine {

using text_engine::arg;

namespace {

constexpr std::string_view kClass = "flash.text.engine.ContentElement";

// None when the receiver is not a content element. The natives below then answer null or
// undefined, or change nothing, instead of raising an error.
std::optional<ContentElementObject> self(const Value& receiver) { return ContentElementObject::from(receiver); }

// Replaces the whole data, so a second call on the same element would drop its text or children.
// It goes through `data_mut`, as later changes of text and children do, while the event mirror and
// the rotation use plain `write`; `content_tree::newest_revision` promises to notice only text,
// format and children.
void become(Context& cx, const Value& receiver, content::Data data) {
  if (const auto e = self(receiver)) *e->data_mut(cx.mc) = std::move(data);
}

// Zero for an element that is not a group, so a bounds check against this count refuses every
// index there. The borrow ends on return, which leaves the caller free to open the data for
// writing.
std::size_t child_count(ContentElementObject group) {
  const auto data = group->data().borrow();
  const auto* g = std::get_if<content::Group>(&*data);
  return g ? g->children.size() : 0;
}

}  // namespace

namespace content_element {

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return ContentElementObject::allocator(cx, class_object);
}

// A group's text is joined anew on each read and nothing is cached, so the cost grows with the
// tree, and the read can fail when the joined text would be too long.
Result<Value> get_text(Context& cx, Value receiver, std::span<const Value>) {
  const auto e = self(receiver);
  if (!e) return Value::null();
  return content_tree::joined_text(cx, *e);
}

// Gives the same answer as `text`, after reporting the stub.
Result<Value> get_raw_text(Context& cx, Value receiver, std::span<const Value> args) {
  text_engine::stub_getter(cx, kClass, "rawText");
  return get_text(cx, receiver, args);
}

Result<Value> get_element_format(Context&, Value receiver, std::span<const Value>) {
  const auto e = self(receiver);
  return e && (*e)->element_format ? Value(*(*e)->element_format) : Value::null();
}
// A value that is not an object clears the format without an error, and the getter then answers
// null.
Result<Value> set_element_format(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = arg(args, 0);
  if (const auto e = self(receiver))
    e->set_element_format(cx.mc, value.is_object() ? std::optional<Object>(value.as_object()) : std::nullopt);
  return Value();
}

Result<Value> get_event_mirror(Context& cx, Value receiver, std::span<const Value>) {
  text_engine::stub_getter(cx, kClass, "eventMirror");
  const auto e = self(receiver);
  return e && (*e)->event_mirror ? *(*e)->event_mirror : Value::null();
}
// Null and undefined are both stored as "no mirror", so an undefined that was set reads back as
// null.
Result<Value> set_event_mirror(Context& cx, Value receiver, std::span<const Value> args) {
  text_engine::stub_setter(cx, kClass, "eventMirror");
  const Value value = arg(args, 0);
  if (const auto e = self(receiver))
    e->write(cx.mc).event_mirror = value.is_null_or_undefined() ? std::nullopt : std::optional<Value>(value);
  return Value();
}

Result<Value> get_text_rotation(Context& cx, Value receiver, std::span<const Value>) {
  text_engine::stub_getter(cx, kClass, "textRotation");
  const auto e = self(receiver);
  if (!e) return Value();
  return text_engine::name_value(cx, text_engine::Enumeration::TextRotation, (*e)->text_rotation);
}
// The four rotations; "auto" belongs to formats only.
Result<Value> set_text_rotation(Context& cx, Value receiver, std::span<const Value> args) {
  text_engine::stub_setter(cx, kClass, "textRotation");
  // The name is checked before the receiver is looked at, so a bad name fails even where there is
  // nothing to store into, and a failed call leaves the old rotation. What is kept is a position
  // in the TextRotation enumeration, which the getter turns back into a name.
  const std::uint8_t rotation = OSTREL_TRY(text_engine::rotation_arg(cx, arg(args, 0), "textRotation"));
  if (const auto e = self(receiver)) e->write(cx.mc).text_rotation = rotation;
  return Value();
}

Result<Value> get_text_block(Context& cx, Value, std::span<const Value>) {
  text_engine::stub_getter(cx, kClass, "textBlock");
  return Value::null();
}
// Null even for an element that sits in a group: children carry no link to their parents, only the
// `ever_child` mark.
Result<Value> get_group_element(Context& cx, Value, std::span<const Value>) {
  text_engine::stub_getter(cx, kClass, "groupElement");
  return Value::null();
}
// The fixed answer -1 goes with the null `textBlock` above.
Result<Value> get_text_block_begin_index(Context& cx, Value, std::span<const Value>) {
  text_engine::stub_getter(cx, kClass, "textBlockBeginIndex");
  return Value(-1);
}

}  // namespace content_element

namespace text_element {

// A new text element holds no string at all, which differs from an empty one: its text reads as
// null until `set_text` stores something.
Result<Value> init(Context& cx, Value receiver, std::span<const Value>) {
  become(cx, receiver, content::Text{});
  return Value();
}

// Null and undefined take the string away; they do not become the text "null".
Result<Value> set_text(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = arg(args, 0);
  std::optional<AvmString> text;
  // Coercion can run a script's own toString, which may read this very element, so it has to
  // finish before `data_mut` opens the data below.
  if (!value.is_null_or_undefined()) text = OSTREL_TRY(value.coerce_to_string(cx));
  if (const auto e = self(receiver)) {
    auto data = e->data_mut(cx.mc);
    if (auto* t = std::get_if<content::Text>(&*data)) t->text = text;
  }
  return Value();
}

}  // namespace text_element

namespace graphic_element {

// A graphic has no characters: its own text reads as the empty string, and it adds nothing to the
// text of a group around it.
Result<Value> init(Context& cx, Value receiver, std::span<const Value>) {
  become(cx, receiver, content::Graphic{});
  return Value();
}

}  // namespace graphic_element

namespace group_element {

namespace {

// Children [begin, end) replaced by the elements of `replacement` (none: no
// elements). Each new element must have a kind and must not hold the group,
// whether directly or anywhere below it; anything else is refused whole.
Result<Value> replace_elements(Context& cx, ContentElementObject group, std::size_t begin, std::size_t end,
                               std::optional<VectorObject> replacement) {
  // Both ends may equal the count, which is how elements are appended. With 3 children, (3, 3)
  // inserts after the last one and (1, 4) is out of bounds.
  const std::size_t count = child_count(group);
  if (begin > count || end > count || begin > end) return std::unexpected(text_natives::out_of_bounds(cx));
  std::vector<Object> added;
  if (replacement) {
    // The values are copied out so that the borrow of the vector's storage ends here, before the
    // elements are examined.
    const std::vector<Value> elements = [&] {
      const auto storage = replacement->storage_ref();
      return std::vector<Value>(storage->elements().begin(), storage->elements().end());
    }();
    for (const Value& v : elements) {
      // The direct comparison with the group is needed because the walk with `holds` is skipped
      // while the group has never been a child: nothing can hold it then, and building a tree from
      // the leaves up stays cheap. An element listed twice, or one that is already a child, is
      // accepted.
      const auto element = ContentElementObject::from(v);
      if (!element || !element->has_kind() || element->ptr == group.ptr ||
          (group->ever_child && content_tree::holds(*element, group)))
        return std::unexpected(text_engine::invalid_parameter(cx));
      added.push_back(*element);
    }
  }
  // Runs only after every new element has passed, so a refused call marks none. The mark is not
  // taken back when an element is removed later; a stale one costs an extra walk but changes no
  // answer.
  for (const Object& element : added) ContentElementObject::from(element)->write(cx.mc).ever_child = true;
  VectorStorage removed = VectorStorage::of_type(cx.avm2.class_defs().content_element);
  {
    // `std::get` throws on any other kind, so `group` must really be a Group; both callers make
    // sure of it with `group_of`. The block closes the write access before the result vector is
    // made.
    auto data = group.data_mut(cx.mc);
    auto& children = std::get<content::Group>(*data).children;
    // The old children are saved before the erase, and the new ones go in where the gap was. For
    // children [a, b, c], range (1, 2) and replacement [x, y], `removed` is [b] and the children
    // become [a, x, y, c].
    for (std::size_t i = begin; i < end; ++i) removed.push(Value(children[i]));
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(begin),
                   children.begin() + static_cast<std::ptrdiff_t>(end));
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(begin), added.begin(), added.end());
  }
  return Value(VectorObject::from_vector(cx, std::move(removed)));
}

// None both for a receiver that is no content element and for an element of another kind, or of no
// kind.
std::optional<ContentElementObject> group_of(const Value& receiver) {
  const auto e = self(receiver);
  if (!e || !std::holds_alternative<content::Group>(*(*e)->data().borrow())) return std::nullopt;
  return e;
}

}  // namespace

Result<Value> init(Context& cx, Value receiver, std::span<const Value>) {
  become(cx, receiver, content::Group{});
  return Value();
}

Result<Value> get_element_count(Context&, Value receiver, std::span<const Value>) {
  const auto group = group_of(receiver);
  return Value(static_cast<std::int32_t>(group ? child_count(*group) : 0));
}

Result<Value> get_element_at(Context& cx, Value receiver, std::span<const Value> args) {
  const std::int32_t index = OSTREL_TRY(arg(args, 0).coerce_to_i32(cx));
  const auto group = group_of(receiver);
  // A receiver that is not a group is treated like an empty one. With 2 children, 0 and 1 pass,
  // while -1 and 2 are out of bounds.
  if (!group || index < 0 || static_cast<std::size_t>(index) >= child_count(*group))
    return std::unexpected(text_natives::out_of_bounds(cx));
  const auto data = (*group)->data().borrow();
  return Value(std::get<content::Group>(*data).children[static_cast<std::size_t>(index)]);
}

// Swaps the full range of children in one step. An argument that is not a vector counts as no
// elements and so empties the group.
Result<Value> set_elements(Context& cx, Value receiver, std::span<const Value> args) {
  const auto group = group_of(receiver);
  if (!group) return Value();
  // The vector of removed children is dropped here, but a refusal is passed on and leaves the
  // group as it was.
  OSTREL_TRY(replace_elements(cx, *group, 0, child_count(*group), VectorObject::from(arg(args, 0))));
  return Value();
}

Result<Value> replace_elements(Context& cx, Value receiver, std::span<const Value> args) {
  const std::int32_t begin = OSTREL_TRY(arg(args, 0).coerce_to_i32(cx));
  const std::int32_t end = OSTREL_TRY(arg(args, 1).coerce_to_i32(cx));
  // Negative values have to be caught before the casts to `std::size_t` below, which would turn
  // them into huge positions.
  if (begin < 0 || end < 0) return std::unexpected(text_natives::out_of_bounds(cx));
  const auto replacement = VectorObject::from(arg(args, 2));
  // With nothing to remove and no vector to insert, the answer is null before the upper bound is
  // checked. In a group of 3, (9, 9) without a vector gives null, but with one, even an empty one,
  // it is out of bounds.
  if (begin == end && !replacement) return Value::null();
  const auto group = group_of(receiver);
  if (!group) return Value::null();
  return replace_elements(cx, *group, static_cast<std::size_t>(begin), static_cast<std::size_t>(end), replacement);
}

}  // namespace group_element

namespace tab_stop {

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return TabStopObject::allocator(cx, class_object);
}

Result<Value> get_alignment(Context& cx, Value receiver, std::span<const Value>) {
  const auto t = TabStopObject::from(receiver);
  if (!t) return Value();
  return text_engine::name_value(cx, text_engine::Enumeration::TabAlignment, t->get().alignment);
}
// As with the rotation, the name is checked first and stored as a position in its enumeration.
Result<Value> set_alignment(Context& cx, Value receiver, std::span<const Value> args) {
  const std::uint8_t alignment =
      OSTREL_TRY(text_engine::position_arg(cx, arg(args, 0), text_engine::Enumeration::TabAlignment, "alignment"));
  if (const auto t = TabStopObject::from(receiver)) t->write(cx.mc)->alignment = alignment;
  return Value();
}

Result<Value> get_position(Context&, Value receiver, std::span<const Value>) {
  const auto t = TabStopObject::from(receiver);
  return t ? Value(t->get().position) : Value();
}
Result<Value> set_position(Context& cx, Value receiver, std::span<const Value> args) {
  const double position = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
  // Refuses anything below zero, negative infinity included. NaN does not compare as less, so it
  // is stored as given.
  if (position < 0) return std::unexpected(text_engine::invalid_parameter(cx));
  if (const auto t = TabStopObject::from(receiver)) t->write(cx.mc)->position = position;
  return Value();
}

Result<Value> get_decimal_alignment_token(Context&, Value receiver, std::span<const Value>) {
  const auto t = TabStopObject::from(receiver);
  return t ? Value(t->get().decimal_alignment_token) : Value();
}
Result<Value> set_decimal_alignment_token(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString token = OSTREL_TRY(text_engine::non_null_string(cx, arg(args, 0), "decimalAlignmentToken"));
  if (const auto t = TabStopObject::from(receiver)) t->write(cx.mc)->decimal_alignment_token = token;
  return Value();
}

}  // namespace tab_stop

}  // namespace kestrune::avm2::globals::flash::text::engine

namespace kestrune::avm2 {

// The token gets its empty string from the context, so a script can read it before setting it; the
// other fields keep the record's defaults.
Result<Object> TabStopObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(TabStopObject(ScriptObject::instance_record<TabStopObjectData>(
      cx.mc, class_object, TabStopRecord{.decimal_alignment_token = cx.common().empty_string()})));
}

}  // namespace kestrune::avm2
