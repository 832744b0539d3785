#pragma once
// The script objects of flash.text.engine that carry engine records: the
// character formats (ElementFormat, FontDescription), tab stops, the content
// tree (ContentElement and its kinds) and TextBlock, the line factory.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/avm2/text_engine_names.hpp"
#include "core/display_object/handles.hpp"
#include "core/runtime/borrow_cell.hpp"

namespace kestrune::avm2 {

// An object whose engine record is one plain value behind a borrow flag,
// read whole and changed in place.
template <class Record>
class RecordObjectData final : public ObjectBase {
public:
  RecordObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, Record record)
      : ObjectBase(cls, vtable, proto), record_(std::move(record)) {}
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    record_.borrow()->trace(tracer);
  }
  const BorrowCell<Record>& record() const { return record_; }

private:
  BorrowCell<Record> record_;
};

template <ObjectKind K, class Record, class Self>
class RecordObject : public TypedObject<K, RecordObjectData<Record>, Self> {
public:
  using TypedObject<K, RecordObjectData<Record>, Self>::TypedObject;
  Record get() const { return *(*this)->record().borrow(); }
  typename BorrowCell<Record>::RefMut write(gc::Mutation& mc) const {
    return (*this)->record().borrow_mut(mc, this->ptr);
  }
};

// ----- ElementFormat -----

struct ElementFormatRecord {
  std::uint8_t alignment_baseline = static_cast<std::uint8_t>(text_engine::TextBaseline::UseDominantBaseline);
  double alpha = 1;
  double baseline_shift = 0;
  std::uint8_t break_opportunity = 2;  // auto
  // Red, green, blue, alpha.
  std::array<std::uint8_t, 4> color{0, 0, 0, 255};
  std::uint8_t digit_case = 0;
  std::uint8_t digit_width = 0;
  std::uint8_t dominant_baseline = static_cast<std::uint8_t>(text_engine::TextBaseline::Roman);
  std::optional<Object> font_description{};
  double font_size = 12;
  std::uint8_t kerning = 2;  // on
  std::uint8_t ligature_level = 0;
  AvmString locale;
  std::uint8_t text_rotation = text_engine::text_rotation::kAuto;
  double tracking_left = 0;
  double tracking_right = 0;
  std::uint8_t typographic_case = static_cast<std::uint8_t>(text_engine::TypographicCase::Default);
  bool locked = false;

  void trace(gc::Tracer& tracer) const {
    if (font_description) tracer.trace(*font_description);
    tracer.trace(locale);
  }
};

using ElementFormatObjectData = RecordObjectData<ElementFormatRecord>;
class ElementFormatObject
    : public RecordObject<ObjectKind::ElementFormatObject, ElementFormatRecord, ElementFormatObject> {
public:
  using RecordObject::RecordObject;
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
};

// ----- FontDescription -----

struct FontDescriptionRecord {
  AvmString font_name;
  std::uint8_t font_weight = 0;
  std::uint8_t font_posture = 0;
  std::uint8_t font_lookup = 0;
  std::uint8_t rendering_mode = 1;  // cff
  std::uint8_t cff_hinting = 1;     // horizontalStem
  bool locked = false;

  void trace(gc::Tracer& tracer) const { tracer.trace(font_name); }
};

using FontDescriptionObjectData = RecordObjectData<FontDescriptionRecord>;
class FontDescriptionObject
    : public RecordObject<ObjectKind::FontDescriptionObject, FontDescriptionRecord, FontDescriptionObject> {
public:
  using RecordObject::RecordObject;
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
};

// ----- TabStop -----

struct TabStopRecord {
  std::uint8_t alignment = 3;  // start
  double position = 0;
  AvmString decimal_alignment_token;

  void trace(gc::Tracer& tracer) const { tracer.trace(decimal_alignment_token); }
};

using TabStopObjectData = RecordObjectData<TabStopRecord>;
class TabStopObject : public RecordObject<ObjectKind::TabStopObject, TabStopRecord, TabStopObject> {
public:
  using RecordObject::RecordObject;
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
};

// ----- content elements -----

class ContentElementObject;

namespace content {
struct NoKind {};  // a script subclass of ContentElement itself
struct Text {
  std::optional<AvmString> text;
};
struct Group {
  std::vector<Object> children;  // content elements, in order
};
struct Graphic {};
using Data = std::variant<NoKind, Text, Group, Graphic>;
// A fresh revision number, above every one given before.
std::uint64_t next_revision();
}  // namespace content

class ContentElementObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  void trace(gc::Tracer& tracer) const override;
  const BorrowCell<content::Data>& data() const { return data_; }

  std::optional<avm2::Object> element_format;
  std::uint8_t text_rotation = text_engine::text_rotation::kRotate0;
  std::optional<Value> event_mirror;
  // A fresh number at every change of this element's text, format or
  // children: a block's cache is stale once its tree's newest revision moved.
  std::uint64_t revision = 0;
  // Whether a group ever took this element as a child: a subtree can hold
  // only such an element, so a group never taken needs no cycle search.
  bool ever_child = false;

private:
  BorrowCell<content::Data> data_;
};

class ContentElementObject
    : public TypedObject<ObjectKind::ContentElementObject, ContentElementObjectData, ContentElementObject> {
public:
  using TypedObject::TypedObject;
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  ContentElementObjectData& write(gc::Mutation& mc) const { return gc::Gc<ContentElementObjectData>::write(mc, ptr); }
  // Text, Group or Graphic: what a block or a group accepts.
  bool has_kind() const { return !std::holds_alternative<content::NoKind>(*(*this)->data().borrow()); }
  BorrowCell<content::Data>::RefMut data_mut(gc::Mutation& mc) const {
    write(mc).revision = content::next_revision();
    return (*this)->data().borrow_mut(mc, ptr);
  }
  void set_element_format(gc::Mutation& mc, std::optional<avm2::Object> format) const {
    auto& data = write(mc);
    data.element_format = format;
    data.revision = content::next_revision();
  }
};

// ----- TextBlock -----

// The block's whole text, kept until the tree changes (its newest revision
// moves). A line takes the format of the block's first non-empty run; the
// format object is kept, not its values, so later changes to it still show.
struct CollectedContent {
  wstr::WString text;
  std::optional<avm2::Object> first_format;
  bool failed = false;  // a text element with text and no ElementFormat
  std::uint64_t revision = 0;
};

struct TextBlockRecord {
  bool apply_non_linear_font_scaling = false;
  std::optional<Object> baseline_font_description;
  double baseline_font_size = 12;
  std::uint8_t baseline_zero = static_cast<std::uint8_t>(text_engine::TextBaseline::Roman);
  std::int32_t bidi_level = 0;
  std::uint8_t line_rotation = text_engine::text_rotation::kRotate0;
  std::optional<Object> tab_stops;  // a Vector, copied in and out
  std::optional<Value> text_justifier;
  std::optional<Object> content;
  std::optional<std::uint8_t> text_line_creation_result;
  std::optional<DisplayObject> first_line;
  std::optional<CollectedContent> collected;
};

class TextBlockObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  void trace(gc::Tracer& tracer) const override;
  const BorrowCell<TextBlockRecord>& record() const { return record_; }

private:
  BorrowCell<TextBlockRecord> record_;
};

class TextBlockObject : public TypedObject<ObjectKind::TextBlockObject, TextBlockObjectData, TextBlockObject> {
public:
  using TypedObject::TypedObject;
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  BorrowCell<TextBlockRecord>::Ref get() const { return (*this)->record().borrow(); }
  BorrowCell<TextBlockRecord>::RefMut write(gc::Mutation& mc) const { return (*this)->record().borrow_mut(mc, ptr); }
};

}  // namespace kestrune::avm2
