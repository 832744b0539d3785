#pragma once
// The script objects of flash.text that carry engine data: a TextFormat owns
// one format record, a StyleSheet shares an engine style table with the text
// fields it is attached to, a Font holds the engine font it stands for.
#include <optional>

#include "core/avm2/object.hpp"
#include "core/font/font.hpp"
#include "core/html/style_sheet.hpp"
#include "core/html/text_format.hpp"

namespace kestrune::avm2 {

class TextFormatObjectData final : public ObjectBase {
public:
  TextFormatObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                       html::TextFormat format)
      : ObjectBase(cls, vtable, proto), format(std::move(format)) {}
  void trace(gc::Tracer& tracer) const override { ObjectBase::trace(tracer); }
  // Changed only through the object's write barrier (TextFormatObject::format_mut).
  html::TextFormat format;
};

class TextFormatObject : public TypedObject<ObjectKind::TextFormatObject, TextFormatObjectData, TextFormatObject> {
public:
  using TypedObject::TypedObject;
  // A new flash.text::TextFormat holding a copy of the format, made without
  // running the class's constructor.
  static TextFormatObject from_text_format(Context& cx, html::TextFormat format);
  // `new TextFormat()`: every field unset but display, which is block.
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  const html::TextFormat& format() const { return ptr->format; }
  html::TextFormat& format_mut(gc::Mutation& mc) const { return gc::Gc<TextFormatObjectData>::write(mc, ptr).format; }
};

class StyleSheetObjectData final : public ObjectBase {
public:
  StyleSheetObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                       html::StyleSheet style_sheet)
      : ObjectBase(cls, vtable, proto), style_sheet(style_sheet) {}
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    style_sheet.trace(tracer);
  }
  const html::StyleSheet style_sheet;
};

class StyleSheetObject : public TypedObject<ObjectKind::StyleSheetObject, StyleSheetObjectData, StyleSheetObject> {
public:
  using TypedObject::TypedObject;
  // A new, empty engine style table.
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
};

class FontObjectData final : public ObjectBase {
public:
  FontObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                 std::optional<font::Font> font)
      : ObjectBase(cls, vtable, proto), font(font) {}
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    if (font) font->trace(tracer);
  }
  const std::optional<font::Font> font;
};

class FontObject : public TypedObject<ObjectKind::FontObject, FontObjectData, FontObject> {
public:
  using TypedObject::TypedObject;
  // A new flash.text::Font around an engine font.
  static FontObject from_font(Context& cx, font::Font font);
  // The font of the font symbol the class (or a superclass) is linked to,
  // none otherwise.
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
};

}  // namespace kestrune::avm2
