#pragma once
// The two script kinds over the node tree: an XML object wraps one node; an
// XMLList object is an ordered list of nodes that remembers the object and
// name it was read with, so that a write through an empty list can make the
// node it stands for.
//
// Borrows: a list's entries and target name sit behind borrow flags that are
// never held across a call into script (a change listener, a conversion, a
// constructor): every operation copies what it needs first.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/e4x/node.hpp"
#include "core/avm2/e4x/parse.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"
#include "core/runtime/borrow_cell.hpp"

namespace kestrune::avm2 {

class Avm2;

class XmlObjectData final : public ObjectBase {
public:
  XmlObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, e4x::E4XNode node)
      : ObjectBase(cls, vtable, proto), node_(node) {}
  void trace(gc::Tracer& tracer) const override;
  e4x::E4XNode node() const { return node_; }
  // The constructor's body gives the object just allocated its node.
  static void set_node(gc::Mutation& mc, gc::Gc<XmlObjectData> object, e4x::E4XNode node) {
    gc::Gc<XmlObjectData>::write(mc, object).node_ = node;
  }

private:
  e4x::E4XNode node_;
};

// One list entry: a bare node, or the XML object made for it once a script
// needed one (kept, so the same position gives the same object).
struct E4XOrXml {
  e4x::E4XNode node;
  std::optional<gc::Gc<XmlObjectData>> object;

  explicit E4XOrXml(e4x::E4XNode n) : node(n) {}
  explicit E4XOrXml(gc::Gc<XmlObjectData> o) : node(o->node()), object(o) {}
  void trace(gc::Tracer& tracer) const {
    node.trace(tracer);
    tracer.trace(object);
  }
};

class XmlListObjectData final : public ObjectBase {
public:
  XmlListObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                    std::vector<E4XOrXml> children, std::optional<avm2::Object> target_object,
                    std::optional<Multiname> target_property)
      : ObjectBase(cls, vtable, proto),
        children_(std::move(children)),
        target_object_(target_object),
        target_property_(std::move(target_property)) {}
  void trace(gc::Tracer& tracer) const override;

  const BorrowCell<std::vector<E4XOrXml>>& children() const { return children_; }
  // An XML or XMLList object (kind 8 or 9).
  std::optional<avm2::Object> target_object() const { return target_object_; }
  const BorrowCell<std::optional<Multiname>>& target_property_cell() const { return target_property_; }
  bool target_dirty() const { return target_dirty_; }

private:
  friend class XmlListObject;
  BorrowCell<std::vector<E4XOrXml>> children_;
  std::optional<avm2::Object> target_object_;
  BorrowCell<std::optional<Multiname>> target_property_;
  bool target_dirty_ = false;
};

class XmlListObject;

class XmlObject : public TypedObject<ObjectKind::XmlObject, XmlObjectData, XmlObject> {
public:
  using TypedObject::TypedObject;
  // A new XML object of the XML class over `node`.
  static XmlObject make(Context& cx, e4x::E4XNode node);
  // `new XML()` before its constructor runs: an empty text node.
  static Result<avm2::Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  e4x::E4XNode node() const { return ptr->node(); }

  // The attributes (attribute name) or children matching the name, in a
  // list read from this object with that name.
  XmlListObject children_matching(Context& cx, const Multiname& name) const;
  // XML.child: an index gives that child alone (no target).
  XmlListObject child_by_name_or_index(Context& cx, const Multiname& name) const;
  // A list of some of this node's children, read from this object under no name.
  XmlListObject list_of_children(Context& cx, const std::vector<e4x::E4XNode>& nodes) const;
  // XML.elements: the matching element children.
  XmlListObject elements_matching(Context& cx, const Multiname& name) const;
  // The descendants operator (..name).
  XmlListObject descendants(Context& cx, const Multiname& name) const;

  // The object operations of the kind.
  Result<Value> get_property_local(Context& cx, const Multiname& name) const;
  Result<void> set_property_local(Context& cx, const Multiname& name, Value value) const;
  Result<bool> delete_property_local(Context& cx, const Multiname& name) const;
  bool has_own_property(Context& cx, const Multiname& name) const;
  Result<bool> has_property(Context& cx, const Multiname& name) const;
  Result<Value> call_property_local(Context& cx, const Multiname& name, std::span<const Value> args) const;
};

class XmlListObject : public TypedObject<ObjectKind::XmlListObject, XmlListObjectData, XmlListObject> {
public:
  using TypedObject::TypedObject;
  // A new list of the XMLList class; `target_dirty` is set when it has entries.
  static XmlListObject new_with_children(Context& cx, std::vector<E4XOrXml> children,
                                         std::optional<avm2::Object> target_object,
                                         std::optional<Multiname> target_property);
  static Result<avm2::Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  // A list of nodes gathered from the items of `target`: no target
  // property, and no target to recompute.
  static XmlListObject gathered(Context& cx, const std::vector<e4x::E4XNode>& nodes, avm2::Object target);

  std::size_t length() const { return ptr->children().borrow()->size(); }
  // The entry's node; none past the end.
  std::optional<e4x::E4XNode> node_at(std::size_t index) const;
  // The nodes of the entries, in order.
  std::vector<e4x::E4XNode> nodes() const;
  // A shallow copy of the entries.
  std::vector<E4XOrXml> clone_children() const;
  // The entry as an XML object, made and stored back when bare; none past the end.
  std::optional<XmlObject> xml_object_child(Context& cx, std::size_t index) const;
  std::optional<Multiname> target_property() const { return *ptr->target_property_cell().borrow(); }
  void set_children(Context& cx, std::vector<E4XOrXml> children) const;

  // [[Append]]: an XML object as one entry; an XMLList's entries and target.
  void append(Context& cx, Value value) const;
  void reevaluate_target_object(Context& cx) const;
  // [[ResolveValue]]: the XML or XMLList object a write through this list
  // lands in, made when missing; none when there is nowhere to make it.
  Result<std::optional<avm2::Object>> resolve_value(Context& cx) const;
  // The items' XML texts, one line each.
  Result<AvmString> to_xml_string(Context& cx) const;
  // Empty: true; one item: the item's rule; more: no item is an element.
  bool has_simple_content() const;
  // The E4X ToString: the string values of items with simple content
  // joined, else the XML text.
  Result<AvmString> to_string(Context& cx) const;
  // [[DeepCopy]].
  XmlListObject deep_copy(Context& cx) const;
  // [[Equals]] (the == operator).
  Result<bool> equals_value(Context& cx, const Value& other) const;
  XmlListObject descendants(Context& cx, const Multiname& name) const;

  Result<Value> get_property_local(Context& cx, const Multiname& name) const;
  Result<void> set_property_local(Context& cx, const Multiname& name, Value value) const;
  Result<bool> delete_property_local(Context& cx, const Multiname& name) const;
  bool has_own_property(Context& cx, const Multiname& name) const;
  Result<Value> call_property_local(Context& cx, const Multiname& name, std::span<const Value> args) const;

private:
  void set_target(Context& cx, std::optional<avm2::Object> object, std::optional<Multiname> property,
                  bool dirty) const;
};

namespace e4x {

// The player's XML settings as the parser takes them.
ParseSettings parse_settings(const Avm2& avm2);
// The default XML namespace of the running bytecode call, which names the
// object operations read in take.
std::optional<AvmString> default_xml_namespace(Context& cx);
// The node of an XML object, or of an XMLList object's only item.
std::optional<E4XNode> single_node(const Value& v);
// The E4X equality of `==` when either side is an XML or XMLList object;
// none when neither is.
std::optional<Result<bool>> xml_loose_equals(Context& cx, const Value& x, const Value& y);

}  // namespace e4x

}  // namespace kestrune::avm2
