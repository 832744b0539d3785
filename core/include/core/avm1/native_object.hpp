#pragma once
// NativeObject: the engine data a built-in constructor attaches to a script
// object, once. The kind byte is how other code names a kind; natives of a
// class check it on their receiver and answer neutrally on any other kind.
//
// Payload kinds whose data belongs to a class not built yet are added with
// that class: one variant struct and one line in the kind table each.
#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "common/avm_string.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/avm1/display_host.hpp"
#include "core/avm1/globals/bitmap_filter_records.hpp"
#include "core/avm1/globals/file_reference_record.hpp"
#include "core/avm1/movie_clip_reference.hpp"
#include "core/avm1/globals/sound_record.hpp"
#include "core/avm1/object.hpp"
#include "core/html/style_sheet.hpp"
#include "core/html/text_format.hpp"
#include "core/runtime/slot_map.hpp"
#include "core/streams/net_stream.hpp"
#include "wstr/buf.hpp"

namespace kestrune::avm1 {

class FunctionData;
struct XmlNodeRecord;
struct XmlDocumentRecord;
struct XmlSocketRecord;

// Kind bytes: the variant's position plus one, except Super (0); no kind is 2.
enum class NativeKind : std::uint8_t {
  Super = 0,
  None = 1,
  Boolean = 3,
  Number = 4,
  String = 5,
  Array = 6,
  Function = 7,
  MovieClip = 8,
  Button = 9,
  TextField = 10,
  Video = 11,
  Date = 12,
  BlurFilter = 13,
  BevelFilter = 14,
  GlowFilter = 15,
  DropShadowFilter = 16,
  ColorMatrixFilter = 17,
  DisplacementMapFilter = 18,
  ConvolutionFilter = 19,
  GradientBevelFilter = 20,
  GradientGlowFilter = 21,
  ColorTransform = 22,
  Transform = 23,
  TextFormat = 24,
  NetStream = 25,
  BitmapData = 26,
  XmlDocument = 27,
  XmlNode = 28,
  SharedObject = 29,
  XmlSocket = 30,
  FileReference = 31,
  NetConnection = 32,
  LocalConnection = 33,
  Sound = 34,
  StyleSheet = 35,
  TextSnapshot = 36,
};

namespace native {
struct None {
  static constexpr NativeKind kind = NativeKind::None;
  void trace(gc::Tracer&) const {}
};
// `super` inside a function: the activation's `this` and a prototype depth.
struct Super {
  static constexpr NativeKind kind = NativeKind::Super;
  Object this_object;
  std::uint8_t depth;
  void trace(gc::Tracer& tracer) const { tracer.trace(this_object); }
};
struct Boolean {
  static constexpr NativeKind kind = NativeKind::Boolean;
  bool value;
  void trace(gc::Tracer&) const {}
};
struct Number {
  static constexpr NativeKind kind = NativeKind::Number;
  double value;
  void trace(gc::Tracer&) const {}
};
struct String {
  static constexpr NativeKind kind = NativeKind::String;
  AvmString value;
  void trace(gc::Tracer& tracer) const { tracer.trace(value); }
};
struct Array {
  static constexpr NativeKind kind = NativeKind::Array;
  void trace(gc::Tracer&) const {}
};
struct Function {
  static constexpr NativeKind kind = NativeKind::Function;
  gc::Gc<FunctionData> function;
  void trace(gc::Tracer& tracer) const;
};
// The four display-object kinds: MovieClip, Avm1Button, EditText, Video.
template <NativeKind K>
struct Display {
  static constexpr NativeKind kind = K;
  DisplayHandle object;
  void trace(gc::Tracer& tracer) const { tracer.trace(object); }
};
using MovieClip = Display<NativeKind::MovieClip>;
using Button = Display<NativeKind::Button>;
using TextField = Display<NativeKind::TextField>;
using Video = Display<NativeKind::Video>;
// A date's time value in milliseconds since the epoch, NaN when invalid; the
// setters write into the shared cell.
struct Date {
  static constexpr NativeKind kind = NativeKind::Date;
  gc::GcCell<double> time;
  void trace(gc::Tracer& tracer) const { tracer.trace(time); }
};
// A TextFormat object's format record; every field optional.
struct TextFormatRecord {
  html::TextFormat format;
  void trace(gc::Tracer&) const {}
};
struct TextFormat {
  static constexpr NativeKind kind = NativeKind::TextFormat;
  gc::GcCell<TextFormatRecord> record;
  void trace(gc::Tracer& tracer) const { tracer.trace(record); }
};
// flash.geom.ColorTransform: the red, green, blue and alpha multipliers, then
// the four offsets; the setters write into the shared cell.
struct ColorTransform {
  static constexpr NativeKind kind = NativeKind::ColorTransform;
  gc::GcCell<std::array<double, 8>> values;
  void trace(gc::Tracer& tracer) const { tracer.trace(values); }
};
// flash.geom.Transform: the clip it views, resolved again at every access.
struct Transform {
  static constexpr NativeKind kind = NativeKind::Transform;
  std::optional<MovieClipReference> clip;
  void trace(gc::Tracer& tracer) const {
    if (clip) tracer.trace(clip->data());
  }
};
// A filter object's settings record (bitmap_filter_records.hpp); the gradient
// glow and gradient bevel kinds share one record type.
template <NativeKind K, class Record>
struct Filter {
  static constexpr NativeKind kind = K;
  using RecordType = Record;
  gc::GcCell<Record> record;
  void trace(gc::Tracer& tracer) const { tracer.trace(record); }
};
using BlurFilter = Filter<NativeKind::BlurFilter, avm1::BlurFilter>;
using BevelFilter = Filter<NativeKind::BevelFilter, avm1::BevelFilter>;
using GlowFilter = Filter<NativeKind::GlowFilter, avm1::GlowFilter>;
using DropShadowFilter = Filter<NativeKind::DropShadowFilter, avm1::DropShadowFilter>;
using ColorMatrixFilter = Filter<NativeKind::ColorMatrixFilter, avm1::ColorMatrixFilter>;
using ConvolutionFilter = Filter<NativeKind::ConvolutionFilter, avm1::ConvolutionFilter>;
using GradientBevelFilter = Filter<NativeKind::GradientBevelFilter, avm1::GradientFilter>;
using GradientGlowFilter = Filter<NativeKind::GradientGlowFilter, avm1::GradientFilter>;
using DisplacementMapFilter = Filter<NativeKind::DisplacementMapFilter, avm1::DisplacementMapFilter>;
// A TextSnapshot object's snapshot: an arena object that only the
// TextSnapshot class reads.
struct TextSnapshot {
  static constexpr NativeKind kind = NativeKind::TextSnapshot;
  gc::Gc<gc::Object> snapshot;
  void trace(gc::Tracer& tracer) const { tracer.trace(snapshot); }
};
// A Sound object's record; see sound_record.hpp.
struct Sound {
  static constexpr NativeKind kind = NativeKind::Sound;
  gc::GcCell<SoundRecord> record;
  void trace(gc::Tracer& tracer) const { tracer.trace(record); }
};
// A NetStream object's engine stream.
struct NetStream {
  static constexpr NativeKind kind = NativeKind::NetStream;
  NetStreamHandle stream;
  void trace(gc::Tracer& tracer) const { tracer.trace(stream); }
};
// A NetConnection object's handle into the player's connection table; none
// before connect and after close.
struct NetConnectionRecord {
  std::optional<SlotKey> handle;
  void trace(gc::Tracer&) const {}
};
struct NetConnection {
  static constexpr NativeKind kind = NativeKind::NetConnection;
  gc::GcCell<NetConnectionRecord> record;
  void trace(gc::Tracer& tracer) const { tracer.trace(record); }
};
// A LocalConnection object's full name in the player's registry; none until
// connect succeeds and after close.
struct LocalConnectionRecord {
  std::optional<wstr::WString> full_name;
  void trace(gc::Tracer&) const {}
};
struct LocalConnection {
  static constexpr NativeKind kind = NativeKind::LocalConnection;
  gc::GcCell<LocalConnectionRecord> record;
  void trace(gc::Tracer& tracer) const { tracer.trace(record); }
};
// A node of an XML tree (xml/xml_node.hpp): the object is that node's one
// script object.
struct XmlNode {
  static constexpr NativeKind kind = NativeKind::XmlNode;
  gc::GcCell<XmlNodeRecord> node;
  void trace(gc::Tracer& tracer) const;
};
// An XML object's document (xml/xml_document.hpp); its root node counts as
// the object's node.
struct XmlDocument {
  static constexpr NativeKind kind = NativeKind::XmlDocument;
  gc::GcCell<XmlDocumentRecord> document;
  void trace(gc::Tracer& tracer) const;
};
// An XMLSocket object's socket handle, read buffer and time-out
// (xml/xml_socket_record.hpp).
struct XmlSocket {
  static constexpr NativeKind kind = NativeKind::XmlSocket;
  gc::GcCell<XmlSocketRecord> socket;
  void trace(gc::Tracer& tracer) const;
};
// A TextField.StyleSheet object's engine style table, which the text fields
// it is given to read.
struct StyleSheet {
  static constexpr NativeKind kind = NativeKind::StyleSheet;
  html::StyleSheet sheet;
  void trace(gc::Tracer& tracer) const { sheet.trace(tracer); }
};
// A BitmapData object's pixel store, shared with every other holder of it
// (Bitmaps, fills, filters); disposing it empties it for all of them.
struct BitmapData {
  static constexpr NativeKind kind = NativeKind::BitmapData;
  BitmapDataWrapper data;
  void trace(gc::Tracer& tracer) const { data.trace(tracer); }
};
// A SharedObject's storage key, none until getLocal sets it.
struct SharedObjectRecord {
  std::optional<std::string> key;
  void trace(gc::Tracer&) const {}
};
struct SharedObject {
  static constexpr NativeKind kind = NativeKind::SharedObject;
  gc::GcCell<SharedObjectRecord> record;
  void trace(gc::Tracer& tracer) const { tracer.trace(record); }
};
// A FileReference object's copy of its chosen file
// (file_reference_record.hpp).
struct FileReference {
  static constexpr NativeKind kind = NativeKind::FileReference;
  gc::GcCell<FileReferenceRecord> record;
  void trace(gc::Tracer& tracer) const { tracer.trace(record); }
};
}  // namespace native

// The kinds whose payload is a display object.
constexpr bool is_display_kind(NativeKind kind) {
  return kind == NativeKind::MovieClip || kind == NativeKind::Button || kind == NativeKind::TextField ||
         kind == NativeKind::Video;
}

// The kind of each payload alternative, by its position in the variant.
template <class Variant, std::size_t... I>
constexpr std::array<NativeKind, sizeof...(I)> kinds_by_position(std::index_sequence<I...>) {
  return {std::variant_alternative_t<I, Variant>::kind...};
}

class NativeObject {
public:
  using Payload =
      std::variant<native::None, native::Super, native::Boolean, native::Number, native::String, native::Array,
                   native::Function, native::MovieClip, native::Button, native::TextField, native::Video, native::Date,
                   native::TextFormat, native::ColorTransform, native::Transform, native::BlurFilter,
                   native::BevelFilter, native::GlowFilter, native::DropShadowFilter, native::ColorMatrixFilter,
                   native::ConvolutionFilter, native::GradientBevelFilter, native::GradientGlowFilter,
                   native::DisplacementMapFilter,
                   native::TextSnapshot, native::Sound, native::XmlNode, native::XmlDocument,
                   native::XmlSocket, native::StyleSheet, native::BitmapData, native::NetStream,
                   native::SharedObject, native::NetConnection, native::LocalConnection,
                   native::FileReference>;

  NativeObject() = default;
  template <class P>
  requires std::is_constructible_v<Payload, P> NativeObject(P payload) : payload_(std::move(payload)) {}

  // Read on every property access: a table by the variant's position rather
  // than a visit through the variant's jump table.
  NativeKind kind() const {
    static constexpr auto kinds = kinds_by_position<Payload>(std::make_index_sequence<std::variant_size_v<Payload>>{});
    return kinds[payload_.index()];
  }
  bool is(NativeKind kind) const { return this->kind() == kind; }
  template <class P>
  const P* get() const {
    return std::get_if<P>(&payload_);
  }
  const Payload& payload() const { return payload_; }
  // The display object of the four display kinds.
  // (In the header: every scope walk and clip test asks it. Always inlined:
  // returned from a call, the optional is built through the stack, a byte
  // stored and read back as a word, which stalls the load.)
  [[gnu::always_inline]] std::optional<DisplayHandle> display_object() const {
    if (const DisplayHandle* object = display_object_in()) return *object;
    return std::nullopt;
  }
  // The same as a pointer into the payload, for the hottest readers: no
  // optional to build.
  const DisplayHandle* display_object_in() const {
    if (auto* p = get<native::MovieClip>()) return &p->object;
    if (auto* p = get<native::Button>()) return &p->object;
    if (auto* p = get<native::TextField>()) return &p->object;
    if (auto* p = get<native::Video>()) return &p->object;
    return nullptr;
  }
  std::optional<gc::Gc<FunctionData>> function() const {
    if (auto* f = get<native::Function>()) return f->function;
    return std::nullopt;
  }

  void trace(gc::Tracer& tracer) const {
    std::visit([&](const auto& p) { p.trace(tracer); }, payload_);
  }

private:
  Payload payload_;
};

}  // namespace kestrune::avm1
