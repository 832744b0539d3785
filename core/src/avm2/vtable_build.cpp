// Building a class's vtable from its traits over its superclass's table.
#include <unordered_set>

#include "core/avm2/context.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

namespace {

// Own slot positions are bounded so that one explicit id cannot make the
// loader fill millions of holes.
constexpr std::uint32_t kMaxOwnSlotPosition = 65536;

// Empty when the class has no instance initialiser, or when that method has no unit.
std::optional<gc::Gc<TranslationUnit>> unit_of(const Class& cls) {
  if (auto init = cls.instance_init()) return (*init)->translation_unit();
  return std::nullopt;
}

// The protected-namespace rule: the same record, or the same kind, URI and version.
bool same_protected(Namespace a, Namespace b) {
  return a == b || (a.kind() == b.kind() && AvmString::ptr_eq(a.uri(), b.uri()) && a.api_version() == b.api_version());
}

// Two absent units count as the same file, and an absent one differs from any present one. The
// `!a` test keeps the dereference away from empty values.
bool same_unit(const std::optional<gc::Gc<TranslationUnit>>& a, const std::optional<gc::Gc<TranslationUnit>>& b) {
  return a.has_value() == b.has_value() && (!a || a->get() == b->get());
}

}  // namespace

// fill does the main work and add_interface_aliases follows it for instance tables, because the
// aliases copy properties that fill has put in the trait table.
struct VTable::Builder {
  // The count stops at 2, which stands for "more than one", and the unit means something only
  // while the count is 1. Slots from files A, A and B give 1, 1 and then 2 with no unit.
  static void add_slot_file(SlotFiles& files, const std::optional<gc::Gc<TranslationUnit>>& unit) {
    if (files.count == 0) {
      files = SlotFiles{1, unit};
    } else if (files.count == 1 && !same_unit(files.unit, unit)) {
      files = SlotFiles{2, std::nullopt};
    }
  }

  // The slot files of the superclass's table: every ancestor's table that
  // holds slots, by file.
  static SlotFiles inherited_slot_files(const Class& cls) {
    const auto super = cls.super_class();
    if (!super || !(*super)->has_vtable()) return {};
    const VTable& table = *(*super)->instance_vtable();
    SlotFiles files = table.slot_files_;
    // A table made by hand keeps no record: its slots are its class's.
    if (files.count == 0 && table.slot_count() > 0) add_slot_file(files, unit_of(**super));
    return files;
  }

  // Whether an ancestor from another file already has slots: then explicit
  // slot ids of this class cannot be trusted to fit and every slot is appended.
  static bool slots_cross_files(const SlotFiles& files, const std::optional<gc::Gc<TranslationUnit>>& own) {
    return files.count > 1 || (files.count == 1 && !same_unit(files.unit, own));
  }

  // Returns false when the traits contradict each other or the inherited table. The table is then
  // left half filled, and from_traits gives up on it by returning nothing.
  static bool fill(Context& cx, VTable& v, gc::Gc<Class> defining,
                   std::optional<gc::Gc<ClassObjectData>> super_class_obj, std::optional<ScopeChain> scope,
                   const VTable* super) {
    // Copying the lists whole keeps every inherited id valid here: what the superclass has at
    // method 4 or slot 2 is at the same index in this table. Overrides change only the copy.
    if (super) {
      v.resolved_traits_ = super->resolved_traits_;
      v.slot_metadata_ = super->slot_metadata_;
      v.disp_metadata_ = super->disp_metadata_;
      v.method_table_ = super->method_table_;
      v.default_slots_ = super->default_slots_;
      v.slot_classes_ = super->slot_classes_;
    }
    // Taken before any own slot is added. It is the base from which explicit ids are checked and
    // own positions become slot indices.
    const auto inherited = static_cast<std::uint32_t>(v.default_slots_.size());
    v.protected_namespace_ = defining->protected_namespace();
    // Makes the superclass's protected members reachable under this class's own protected
    // namespace. This must come before the trait loop, so that an overriding protected trait finds
    // the inherited entry and takes over its id.
    if (v.protected_namespace_ && super && super->protected_namespace_) {
      const Namespace theirs = *super->protected_namespace_;
      std::vector<std::pair<AvmString, Property>> aliases;
      super->resolved_traits_.for_each([&](AvmString name, Namespace ns, const Property& p) {
        if (same_protected(ns, theirs)) aliases.emplace_back(name, p);
      });
      for (const auto& [name, p] : aliases) v.resolved_traits_.insert(name, *v.protected_namespace_, p);
    }
    const auto own_unit = unit_of(*defining);
    v.slot_files_ = inherited_slot_files(*defining);
    const bool append_all = slots_cross_files(v.slot_files_, own_unit);

    struct OwnSlot {
      Value value;
      PropertyClass type;
    };
    // Indexed from the first slot after the inherited ones. Explicit ids can come in any order, so
    // the slots are gathered here, with empty entries as holes, and appended after the loop.
    std::vector<std::optional<OwnSlot>> own;
    const auto entry_for = [&](gc::Gc<Method> m) { return ClassBoundMethod{m, scope, super_class_obj, defining}; };
    const auto append_method = [&](gc::Gc<Method> m) {
      v.method_table_.push_back(entry_for(m));
      return static_cast<std::uint32_t>(v.method_table_.size() - 1);
    };

    static const std::vector<Trait> kNoTraits;
    const std::vector<Trait>& traits = defining->traits() ? *defining->traits() : kNoTraits;
    for (const Trait& trait : traits) {
      const Multiname name = trait.name.to_multiname();
      // Can be an inherited property, a protected alias from above, or one that an earlier trait
      // of this class added. It points into the table, so it is not used after an insert.
      const Property* found = v.resolved_traits_.get_for_multiname(name);
      std::optional<std::uint32_t> slot_index, disp;
      switch (trait.kind) {
        case TraitKind::Method:
          if (found) {
            // The superclass checks cannot see two traits of one name in
            // this class (a slot and a method): the file is corrupt.
            if (found->kind != Property::Kind::Method) return false;
            disp = found->id;
            // Overriding in place is what makes dispatch work: a call through the superclass's id,
            // say 7, reaches this class's method in this table.
            v.method_table_[*disp] = entry_for(*trait.method);
          } else {
            disp = append_method(*trait.method);
            v.resolved_traits_.insert(trait.name.local_name(), trait.name.ns(), Property::method(*disp));
          }
          break;
        case TraitKind::Getter:
        case TraitKind::Setter: {
          const bool getter = trait.kind == TraitKind::Getter;
          Property p = Property::accessor(std::nullopt, std::nullopt);
          if (found) {
            if (found->kind != Property::Kind::Virtual) return false;
            // Starting from a copy keeps the other half. If the getter is 4 and the setter 5, a
            // class that overrides only the getter replaces entry 4 and still has setter 5. For a
            // new pair, the second trait finds the property made by the first and fills its empty
            // side.
            p = *found;
          }
          std::optional<std::uint32_t>& side = getter ? p.getter : p.setter;
          if (side) v.method_table_[*side] = entry_for(*trait.method);
          else side = append_method(*trait.method);
          disp = side;
          v.resolved_traits_.insert(trait.name.local_name(), trait.name.ns(), p);
          break;
        }
        case TraitKind::Slot:
        case TraitKind::Const:
        case TraitKind::Class: {
          OwnSlot record{trait.default_value, trait.type};
          // A class trait's slot starts as null and is typed by the class side, so the value put
          // in it later is the class object and not an instance. Like a Const trait, it becomes a
          // const slot below.
          if (trait.kind == TraitKind::Class) {
            const auto& cls = *trait.cls;
            if (!cls->c_class()) base::fatal("Trait should hold an i_class");
            record = OwnSlot{Value::null(), PropertyClass::of_class(*cls->c_class())};
          }
          std::uint32_t position;
          if (trait.id == 0 || append_all) {
            // Goes after the highest position used so far and does not fill earlier holes.
            position = static_cast<std::uint32_t>(own.size());
            own.emplace_back(std::move(record));
          } else {
            // Explicit ids start at 1 and count the inherited slots. With two inherited, id 3
            // gives position 0 and slot index 2, while id 2 would land on an inherited slot and is
            // refused. Testing first also keeps the unsigned subtraction from wrapping.
            if (trait.id <= inherited) return false;
            position = trait.id - inherited - 1;
            if (position >= kMaxOwnSlotPosition) return false;
            if (position < own.size()) {
              // A position may be a hole left by a higher id, which this trait then fills. If it
              // is already taken, two traits claim one slot and the build fails.
              if (own[position]) return false;
            } else {
              // With two inherited slots and a first id of 5, the position is 2 and `own` grows to
              // three entries, with 0 and 1 left as holes.
              own.resize(position + 1);
            }
            own[position] = std::move(record);
          }
          slot_index = inherited + position;
          const Property p = trait.kind == TraitKind::Slot ? Property::slot(*slot_index)
                                                           : Property::const_slot(*slot_index);
          v.resolved_traits_.insert(trait.name.local_name(), trait.name.ns(), p);
          break;
        }
      }
      // An override without metadata leaves the map alone, so the metadata inherited for that
      // method id stays in force.
      if (!trait.metadata.empty()) {
        if (slot_index) v.slot_metadata_[*slot_index] = trait.metadata;
        if (disp) v.disp_metadata_[*disp] = trait.metadata;
      }
    }
    // Holes become untyped undefined slots. Dropping them would shift the later slots away from
    // the indices already stored in the trait table.
    for (auto& slot : own) {
      v.default_slots_.push_back(slot ? slot->value : Value::undefined());
      v.slot_classes_.push_back(slot ? std::move(slot->type) : PropertyClass::any());
    }
    // Tests the whole table, so a class that only inherits slots still records its file. If its
    // superclass's slots come from another file, the count becomes 2 and its subclasses append
    // their slots.
    if (v.slot_count() > 0) add_slot_file(v.slot_files_, own_unit);
    // Moved only now because entry_for captures `scope` by reference and copies it into each entry
    // made in the loop.
    v.scope_ = std::move(scope);
    (void)cx;
    return true;
  }

  // Lets a call through an interface's non-public name reach the class's public member of the same
  // local name. Names with no such member get no alias.
  static void add_interface_aliases(Context& cx, VTable& v, const Class& defining) {
    if (!defining.all_interfaces()) return;
    const Namespace newest_public = cx.avm2.namespaces.public_all();
    for (const auto& iface : *defining.all_interfaces()) {
      if (!iface->traits()) continue;
      for (const Trait& trait : *iface->traits()) {
        if (trait.name.ns().is_public()) continue;
        const Multiname public_name = Multiname::qualified(newest_public, trait.name.local_name());
        if (const Property* p = v.resolved_traits_.get_for_multiname(public_name)) {
          // Copied first because `p` points into the table that the insert changes.
          const Property copy = *p;
          v.resolved_traits_.insert(trait.name.local_name(), trait.name.ns(), copy);
        }
      }
    }
  }
};

std::optional<gc::Gc<VTable>> VTable::from_traits(Context& cx, gc::Gc<Class> defining,
                                                  std::optional<gc::Gc<ClassObjectData>> super_class_obj,
                                                  std::optional<ScopeChain> scope, const VTable* super_vtable) {
  auto vtable = cx.mc.make<VTable>();
  VTable& v = gc::Gc<VTable>::write(cx.mc, vtable);
  if (!Builder::fill(cx, v, defining, super_class_obj, std::move(scope), super_vtable)) return std::nullopt;
  v.traits_changed();
  // Copied tables count against the memory budget at once: a movie of
  // many classes takes its memory here, before any of its scripts run.
  cx.mc.add_external_debt(v.external_bytes());
  return vtable;
}

std::optional<gc::Gc<VTable>> VTable::from_instance_traits(Context& cx, gc::Gc<Class> defining,
                                                           std::optional<gc::Gc<ClassObjectData>> super_class_obj,
                                                           std::optional<ScopeChain> scope,
                                                           const VTable* super_vtable) {
  auto vtable = from_traits(cx, defining, super_class_obj, std::move(scope), super_vtable);
  if (vtable) {
    VTable& v = gc::Gc<VTable>::write(cx.mc, *vtable);
    Builder::add_interface_aliases(cx, v, *defining);
    // from_traits has already signalled its own changes. The aliases alter the trait table again,
    // so a second call is needed.
    v.traits_changed();
  }
  return vtable;
}

}  // namespace kestrune::avm2
