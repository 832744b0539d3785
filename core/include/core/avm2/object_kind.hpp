#pragma once
// The 50 kinds of AVM2 object, in tag order. One line per kind: its tag and
// its name. The kind tag of an object handle and of a Value's object variant
// is this number; the TObject dispatch switch is generated from this table.
#include <cstdint>
#include <string_view>

// clang-format off
#define OSTREL_AVM2_OBJECT_KINDS(X) \
  X(0, ScriptObject) \
  X(1, FunctionObject) \
  X(2, NamespaceObject) \
  X(3, ArrayObject) \
  X(4, StageObject) \
  X(5, DomainObject) \
  X(6, EventObject) \
  X(7, DispatchObject) \
  X(8, XmlObject) \
  X(9, XmlListObject) \
  X(10, RegExpObject) \
  X(11, ByteArrayObject) \
  X(12, LoaderInfoObject) \
  X(13, ClassObject) \
  X(14, VectorObject) \
  X(15, SoundObject) \
  X(16, SoundChannelObject) \
  X(17, BitmapDataObject) \
  X(18, DateObject) \
  X(19, DictionaryObject) \
  X(20, QNameObject) \
  X(21, TextFormatObject) \
  X(22, ProxyObject) \
  X(23, ErrorObject) \
  X(24, Stage3DObject) \
  X(25, Context3DObject) \
  X(26, IndexBuffer3DObject) \
  X(27, VertexBuffer3DObject) \
  X(28, TextureObject) \
  X(29, Program3DObject) \
  X(30, NetStreamObject) \
  X(31, NetConnectionObject) \
  X(32, ResponderObject) \
  X(33, ShaderDataObject) \
  X(34, SocketObject) \
  X(35, FileReferenceObject) \
  X(36, ContentElementObject) \
  X(37, ElementFormatObject) \
  X(38, FontDescriptionObject) \
  X(39, TabStopObject) \
  X(40, TextBlockObject) \
  X(41, FontObject) \
  X(42, LocalConnectionObject) \
  X(43, SharedObjectObject) \
  X(44, SoundTransformObject) \
  X(45, StyleSheetObject) \
  X(46, WorkerObject) \
  X(47, WorkerDomainObject) \
  X(48, MessageChannelObject) \
  X(49, SecurityDomainObject)
// clang-format on

namespace kestrune::avm2 {

enum class ObjectKind : std::uint8_t {
#define OSTREL_AVM2_KIND_ENUM(tag, name) name = tag,
  OSTREL_AVM2_OBJECT_KINDS(OSTREL_AVM2_KIND_ENUM)
#undef OSTREL_AVM2_KIND_ENUM
};

inline constexpr std::uint8_t kObjectKindCount = 50;

namespace detail {
constexpr bool kinds_in_tag_order() {
  std::uint8_t expected = 0;
  bool ok = true;
#define OSTREL_AVM2_KIND_CHECK(tag, name) ok = ok && (tag == expected++);
  OSTREL_AVM2_OBJECT_KINDS(OSTREL_AVM2_KIND_CHECK)
#undef OSTREL_AVM2_KIND_CHECK
  return ok && expected == kObjectKindCount;
}
}  // namespace detail
static_assert(detail::kinds_in_tag_order(), "object kinds must be listed 0..49 without gaps");

std::string_view object_kind_name(ObjectKind kind);

}  // namespace kestrune::avm2
