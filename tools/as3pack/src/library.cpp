/*
 * Turns a compiled ABC file into the library the engine loads, together with tables of its native
 * methods, class hooks and slots. pack_library first has the scripts put in order, then runs the
 * passes one after another on the same file: those that gather tables, then the one that marks
 * definition names with an API version, then the removal of the packer's own metadata. Problems
 * gather in one shared Errors list, and a library is returned only if that list stays empty.
 */
#include "as3pack/library.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "as3pack/cpp_names.hpp"
#include "as3pack/native_result_types.hpp"
#include "as3pack/pool.hpp"
#include "as3pack/tables.hpp"

namespace as3pack {
namespace {

using abc::Index;
using abc::NamespaceKind;
using abc::TraitKind;

// API-version names by index; the mark of index i is the code point U+E294 + i
// at the end of the namespace URI.
constexpr std::string_view API_VERSIONS[] = {
    "AllVersions", "AIR_1_0",  "FP_10_0",  "AIR_1_5",  "AIR_1_5_1", "FP_10_0_32", "AIR_1_5_2", "FP_10_1",    "AIR_2_0",
    "AIR_2_5",     "FP_10_2",  "AIR_2_6",  "SWF_12",   "AIR_2_7",   "SWF_13",     "AIR_3_0",   "SWF_14",     "AIR_3_1",
    "SWF_15",      "AIR_3_2",  "SWF_16",   "AIR_3_3",  "SWF_17",    "AIR_3_4",    "SWF_18",    "AIR_3_5",    "SWF_19",
    "AIR_3_6",     "SWF_20",   "AIR_3_7",  "SWF_21",   "AIR_3_8",   "SWF_22",     "AIR_3_9",   "SWF_23",     "AIR_4_0",
    "SWF_24",      "AIR_13_0", "SWF_25",   "AIR_14_0", "SWF_26",    "AIR_15_0",   "SWF_27",    "AIR_16_0",   "SWF_28",
    "AIR_17_0",    "SWF_29",   "AIR_18_0", "SWF_30",   "AIR_19_0",  "SWF_31",     "AIR_20_0",  "SWF_32",     "AIR_21_0",
    "SWF_33",      "AIR_22_0", "SWF_34",   "AIR_23_0", "SWF_35",    "AIR_24_0",   "SWF_36",    "AIR_25_0",   "SWF_37",
    "AIR_26_0",    "SWF_38",   "AIR_27_0", "SWF_39",   "AIR_28_0",  "SWF_40",     "AIR_29_0",  "VM_INTERNAL"};
// A name's position is the version number that Marker writes, so an insertion or removal shifts
// the marks of the names after it. The count check notices a changed length, but not two names
// that trade places.
static_assert(std::size(API_VERSIONS) == 71);
constexpr std::uint32_t FIRST_VERSION_MARK = 0xE294;

// Uses the three-byte UTF-8 form, which fits only code points from 0x800 to 0xFFFF; the version
// marks, 0xE294 to 0xE2DA, lie inside that range. For 0xE294 the bytes are EE 8A 94.
std::string utf8(std::uint32_t cp) {
  std::string out;
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
  return out;
}

// Top-level classes have a module of their own ("object::"); others sit in
// their package's namespace ("flash::display::movie_clip::").
std::string class_module(const QualifiedName& name) {
  return name.uri.empty() ? snake_case(name.local) : package_path(name.uri) + "::" + snake_case(name.local);
}

// Gathers messages instead of stopping at the first, so one run can report several problems. The
// passes often go on with a placeholder such as "?" for a missing name, which does no harm because
// a non-empty list makes pack_library fail.
struct Errors {
  std::vector<std::string> list;
  template <class... Args>
  void add(fmt::format_string<Args...> format, Args&&... args) {
    list.push_back(fmt::format(format, std::forward<Args>(args)...));
  }
};

// Gives the index of the first script that has a trait of this name, or nothing. A trait name the
// pool cannot resolve compares unequal and is passed over.
std::optional<std::size_t> script_defining(const abc::AbcFile& file, const Pool& pool, const QualifiedName& name) {
  for (std::size_t s = 0; s < file.scripts.size(); ++s) {
    for (const abc::Trait& t : file.scripts[s].traits) {
      if (pool.qname(t.name) == name) return s;
    }
  }
  return std::nullopt;
}

// Makes script 1 the top-level script and script 0 the one with everything else, then checks their
// definitions and the first two classes. It returns early unless there are exactly two scripts and
// one defines Object, because the later checks address both scripts by position.
void arrange_scripts(abc::AbcFile& file, Errors& errors) {
  Pool pool(file);
  if (file.scripts.size() != 2) {
    errors.add(
        "the library must compile to exactly two scripts (the top-level names and everything else), "
        "got {}: every class file must be included by one of the two aggregate files",
        file.scripts.size());
    return;
  }
  auto toplevel = script_defining(file, pool, QualifiedName{NamespaceKind::Package, "", "Object"});
  if (!toplevel) {
    errors.add("no script defines Object");
    return;
  }
  // Object identifies the top-level script. If the compiler put it first, the two change places,
  // and the checks below can take index 1 as top-level.
  if (*toplevel == 0) std::swap(file.scripts[0], file.scripts[1]);

  // The names are compared in both directions: those script 1 defines but should not, then those
  // it lacks. Script 0 is searched as well, so a top-level name that landed only there gives two
  // messages, one from each side.
  const auto& wanted = toplevel_definitions();
  std::set<std::string> wanted_set(wanted.begin(), wanted.end());
  std::set<std::string> defined;
  for (const abc::Trait& t : file.scripts[1].traits) {
    auto name = pool.qname(t.name);
    std::string text = name ? name->text() : "?";
    if (!wanted_set.contains(text))
      errors.add("the top-level script defines {}, which belongs in the other script", text);
    defined.insert(text);
  }
  for (const std::string& name : wanted) {
    if (!defined.contains(name)) errors.add("the top-level script does not define {}", name);
  }
  for (const abc::Trait& t : file.scripts[0].traits) {
    auto name = pool.qname(t.name);
    if (name && wanted_set.contains(name->text()))
      errors.add("{} must be defined by the top-level script", name->text());
  }

  // The order of classes matters because SlotLayout takes class 1 to be Class when it works out
  // where static slots begin. The index is tested first, so a library with fewer than two classes
  // is reported and not read out of range.
  auto class_named = [&](std::size_t index, std::string_view expected) {
    if (index >= file.instances.size()) {
      errors.add("the library has no class {} ({} must be class {})", index, expected, index);
      return;
    }
    auto name = pool.qname(file.instances[index].name);
    if (!name || name->text() != expected) {
      errors.add("class {} is {}, but must be {}: include {}.as first in the top-level aggregate", index,
                 name ? name->text() : "?", expected, expected);
    }
  };
  class_named(0, "Object");
  class_named(1, "Class");
}

// ---- natives ----

struct Collector {
  Collector(abc::AbcFile& f, Errors& e) : file(f), pool(f), errors(e) {}
  abc::AbcFile& file;
  Pool pool;
  Errors& errors;
  std::vector<NativeMethod> natives;
  // One flag per method index, set once a trait or an initialiser has accounted for a native
  // method. It catches a second trait naming the same method and lets run find natives that
  // nothing declared.
  std::vector<bool> seen;
  // Maps a C++ function to the natives it would serve, each with its display name and whether
  // [Native] gave the function explicitly. The map is sorted, so messages drawn from it come in a
  // stable order.
  std::map<std::string, std::vector<std::pair<std::string, bool>>> by_function;

  // Records the native method behind one trait, or reports why it cannot. Slots and classes are
  // ignored, and a method that is not native is only checked for stray [Native] and [FastCall]
  // tags. An empty owner_text stands for a script-level function, whose display name has no owner
  // part.
  void member(const abc::Trait& t, const std::string& owner_text, const std::string& module, bool is_static) {
    if (t.kind != TraitKind::Method && t.kind != TraitKind::Getter && t.kind != TraitKind::Setter) return;
    std::uint32_t index = t.method.value;
    if (index >= file.methods.size()) {
      errors.add("{} names method {}, which does not exist", owner_text, index);
      return;
    }
    auto name = pool.single_name(t.name);
    std::string local = name ? name->local : "?";
    std::string accessor = t.kind == TraitKind::Getter ? "get " : t.kind == TraitKind::Setter ? "set " : "";
    // "flash.display::MovieClip/gotoAndPlay", "Math/static abs", "flash.utils::getTimer".
    std::string display = owner_text.empty() ? (name ? name->text() : local)
                                             : owner_text + "/" + (is_static ? "static " : "") + accessor + local;

    const abc::Method& method = file.methods[index];
    bool native = (method.flags & NATIVE_FLAG) != 0;
    auto native_meta = find_metadata(pool, t, META_NATIVE);
    bool fast = find_metadata(pool, t, META_FAST_CALL).has_value();
    if (!native) {
      if (native_meta) errors.add("{} has [Native] but is not declared native", display);
      if (fast) errors.add("{} has [FastCall] but is not declared native", display);
      return;
    }
    if (method.body) errors.add("{} is native but has a method body", display);
    if (seen[index]) {
      errors.add("native method {} ({}) is named by two traits", index, display);
      return;
    }
    // Set before the function name is checked, so that a method dropped for a bad [Native] value
    // is not reported a second time by run as undeclared.
    seen[index] = true;
    if (fast && method.params.size() > 2) {
      errors.add("{} is marked [FastCall] but declares {} parameters (at most 2)", display, method.params.size());
    }

    std::string function;
    bool explicit_name = false;
    if (native_meta) {
      auto value = pool.metadata_value(*native_meta, "");
      if (!value || !is_cpp_path(*value)) {
        errors.add("{}: [Native] needs a C++ function name, as in [Native(\"module::function\")]", display);
        return;
      }
      function = std::string(*value);
      explicit_name = true;
    } else {
      // The prefix keeps a getter and a setter of one name apart: the getter currentFrame of
      // flash.display::MovieClip gives flash::display::movie_clip::get_current_frame. Nothing in
      // the derived name tells static from instance, so a static and an instance method both
      // called reset clash, and run reports them unless [Native] names the function for one of
      // them.
      std::string prefix = t.kind == TraitKind::Getter ? "get_" : t.kind == TraitKind::Setter ? "set_" : "";
      function = module + "::" + prefix + snake_case(local);
    }
    by_function[function].emplace_back(display, explicit_name);
    natives.push_back(NativeMethod{index, function, display, fast});
  }

  // Sends the instance, static and script traits through member, then sweeps for what is left.
  // seen must be sized before the first call, and the sweep must follow the last one, because it
  // takes an unset flag to mean undeclared.
  void run() {
    seen.assign(file.methods.size(), false);
    for (std::size_t k = 0; k < file.instances.size() && k < file.classes.size(); ++k) {
      auto name = pool.single_name(file.instances[k].name);
      std::string owner = name ? name->text() : fmt::format("class#{}", k);
      std::string module = name ? class_module(*name) : owner;
      for (const abc::Trait& t : file.instances[k].traits) member(t, owner, module, false);
      for (const abc::Trait& t : file.classes[k].traits) member(t, owner, module, true);
      // Initialisers are named by the class itself and not by a trait, so they are tested here.
      // Setting the flag keeps the sweep below from reporting the same method again.
      for (auto init : {file.instances[k].init_method, file.classes[k].init_method}) {
        if (init.value < file.methods.size() && (file.methods[init.value].flags & NATIVE_FLAG) != 0) {
          errors.add("an initialiser of {} is native; natives must be methods or accessors", owner);
          seen[init.value] = true;
        }
      }
    }
    for (const abc::Script& script : file.scripts) {
      for (const abc::Trait& t : script.traits) {
        // A script-level function sits directly in its package's namespace, with no class part:
        // getTimer in flash.utils becomes flash::utils::get_timer, and trace, which has no
        // package, becomes toplevel::trace.
        auto name = pool.single_name(t.name);
        member(t, "", name ? package_path(name->uri) : "toplevel", false);
      }
    }
    for (std::size_t m = 0; m < file.methods.size(); ++m) {
      if ((file.methods[m].flags & NATIVE_FLAG) != 0 && !seen[m]) {
        errors.add("method {} is native but no class or script trait declares it", m);
      }
    }
    // Natives may share a function only if at least one of them asked for it with [Native]. A
    // clash between derived names alone is an error, since snake_case can map different names to
    // one: fooBar and foo_bar both give foo_bar.
    for (const auto& [function, users] : by_function) {
      if (users.size() < 2) continue;
      bool any_explicit = std::ranges::any_of(users, [](const auto& u) { return u.second; });
      if (!any_explicit) {
        std::string names;
        for (const auto& u : users) names += (names.empty() ? "" : ", ") + u.first;
        errors.add(
            "natives {} would all be served by {}; name the shared function with [Native(\"…\")] or give "
            "one of them another name",
            names, function);
      }
    }
    // The generated enumerations name each function by its flattened path.
    std::map<std::string, std::string> ids;
    for (const auto& [function, users] : by_function) {
      // emplace leaves an existing entry alone, so on a clash "at" still holds the earlier
      // function and the message can name both.
      auto [at, inserted] = ids.emplace(enum_id(function), function);
      if (!inserted) errors.add("the functions {} and {} flatten to the same name {}", at->second, function, at->first);
    }
    // Traits are visited class by class, so rows arrive in no particular method order. The
    // finished list ascends by method index and has no repeats, because seen refused them.
    std::ranges::sort(natives, {}, &NativeMethod::method_index);
  }
};

// Reads [NativeHooks] from the class traits in the scripts, where each item pairs a hook key with
// a C++ function path. A wrong item is reported and skipped, while the other items of the same
// class are still read.
std::vector<ClassHook> collect_hooks(const abc::AbcFile& file, Errors& errors) {
  Pool pool(file);
  std::vector<ClassHook> hooks;
  for (const abc::Script& script : file.scripts) {
    for (const abc::Trait& t : script.traits) {
      auto meta = find_metadata(pool, t, META_HOOKS);
      if (!meta) continue;
      auto name = pool.single_name(t.name);
      std::string text = name ? name->text() : "?";
      if (t.kind != TraitKind::Class) {
        errors.add("[NativeHooks] on {}, which is not a class", text);
        continue;
      }
      for (const abc::MetadataItem& item : file.metadata[meta->value].items) {
        std::string_view key = pool.string(item.key);
        std::string_view value = pool.string(item.value);
        // The position found in HOOK_KEYS is cast to HookKind below, so the array and the
        // enumeration must keep the same order.
        auto found = std::ranges::find(HOOK_KEYS, key);
        if (found == std::end(HOOK_KEYS)) {
          errors.add("{}: unknown hook {} in [NativeHooks] (instance_allocator, call_handler, custom_constructor)",
                     text, key);
          continue;
        }
        if (!is_cpp_path(value)) {
          errors.add("{}: hook {} needs a C++ function name, got \"{}\"", text, key, value);
          continue;
        }
        hooks.push_back(ClassHook{t.class_index.value, static_cast<HookKind>(found - std::begin(HOOK_KEYS)),
                                  std::string(value), text});
      }
    }
  }
  // Sorting by class and kind puts repeats of one hook side by side, which the comparison of
  // neighbours below depends on.
  std::ranges::sort(hooks, [](const ClassHook& a, const ClassHook& b) {
    return std::tie(a.class_index, a.kind) < std::tie(b.class_index, b.kind);
  });
  for (std::size_t i = 1; i < hooks.size(); ++i) {
    if (hooks[i].class_index == hooks[i - 1].class_index && hooks[i].kind == hooks[i - 1].kind) {
      errors.add("{} names the hook {} twice", hooks[i].class_name, HOOK_KEYS[static_cast<int>(hooks[i].kind)]);
    }
  }
  return hooks;
}

// ---- slots ----

struct SlotLayout {
  SlotLayout(const abc::AbcFile& f, Errors& e) : file(f), pool(f), errors(e) {}
  const abc::AbcFile& file;
  Pool pool;
  Errors& errors;
  // Slot count of each class's instances, inherited slots included, and empty until worked out.
  // instance_count uses it both to remember results and to notice a class it is already working
  // on.
  std::vector<std::optional<std::uint32_t>> instance_counts;
  // Holds private slots of instances and of class objects, while public_slots takes only instance
  // slots in package namespaces.
  std::vector<PrivateSlot> slots;
  std::vector<PrivateSlot> public_slots;

  // A superclass is given by name, so it has to be searched for. This works only while definition
  // names are unmarked: Marker changes the instance names but not super_name, and the two would no
  // longer match.
  std::optional<std::size_t> class_named(const QualifiedName& name) const {
    for (std::size_t k = 0; k < file.instances.size(); ++k) {
      if (pool.qname(file.instances[k].name) == name) return k;
    }
    return std::nullopt;
  }

  // Places the slot traits after `inherited` slots as the engine's vtable
  // build does; gives the slot count and records the private slots.
  std::uint32_t lay_out(std::size_t k, const std::vector<abc::Trait>& traits, std::uint32_t inherited, bool is_static) {
    // Positions taken among the class's own slots, counted from zero after the inherited ones. Its
    // length is also the next position for a slot without an id.
    std::vector<bool> used;
    auto name = pool.qname(file.instances[k].name);
    std::string owner = name ? name->text() : "?";
    for (const abc::Trait& t : traits) {
      if (t.kind != TraitKind::Slot && t.kind != TraitKind::Const && t.kind != TraitKind::Class) continue;
      std::size_t own;
      // Ids count from one and positions from zero: with 3 inherited slots, id 5 is own position 1
      // and final index 4, while id 3 is refused as inherited. Id 0 takes the next position past
      // the end, so it does not fill a gap left by earlier ids.
      if (t.id == 0) {
        own = used.size();
      } else if (t.id <= inherited) {
        errors.add("{}: slot id {} collides with an inherited slot", owner, t.id);
        continue;
      } else if (t.id - inherited > traits.size()) {
        // Ids beyond the trait count would only leave holes.
        errors.add("{}: slot id {} is beyond its {} traits", owner, t.id, traits.size());
        continue;
      } else {
        // Cannot wrap below zero, since ids up to the inherited count were refused above. The
        // limit on the trait count also keeps the resize that follows small.
        own = t.id - inherited - 1;
      }
      if (own >= used.size()) used.resize(own + 1, false);
      if (used[own]) {
        errors.add("{}: two slots at slot id {}", owner, t.id);
        continue;
      }
      used[own] = true;
      auto slot_name = pool.qname(t.name);
      if (slot_name && slot_name->is_private() && name) {
        // The static_ prefix keeps a static and an instance slot of the same name apart, which
        // would otherwise give the same constant. The index stored with it counts the inherited
        // slots too.
        std::string constant = class_module(*name) + "::" + (is_static ? "static_" : "") + snake_case(slot_name->local);
        slots.push_back(PrivateSlot{static_cast<std::uint32_t>(k), owner, slot_name->local, is_static,
                                    static_cast<std::uint32_t>(inherited + own), constant});
      } else if (slot_name && slot_name->kind == abc::NamespaceKind::Package && !is_static && name) {
        public_slots.push_back(PrivateSlot{static_cast<std::uint32_t>(k), owner, slot_name->local, false,
                                           static_cast<std::uint32_t>(inherited + own),
                                           class_module(*name) + "::" + snake_case(slot_name->local)});
      }
    }
    // Gaps count as well: with nothing inherited, slots at ids 1 and 3 beside one method give 3,
    // and a subclass starts after that.
    return inherited + static_cast<std::uint32_t>(used.size());
  }

  // Works out the superclass's total before the class's own, so classes may stand in any order in
  // the file. A superclass total of 3 and 2 own slots give 5.
  std::uint32_t instance_count(std::size_t k, int depth = 0) {
    // Returning the stored count does more than save time: lay_out appends to the slot lists, so
    // laying out a class twice would record its slots twice.
    if (instance_counts[k]) return *instance_counts[k];
    instance_counts[k] = 0;  // breaks inheritance cycles
    std::uint32_t inherited = 0;
    const abc::Instance& instance = file.instances[k];
    // Name index 0 means there is no superclass, as for Object. Interfaces start from zero as
    // well, whatever superclass they name.
    if (instance.super_name.value != 0 && !instance.is_interface) {
      auto super = pool.single_name(instance.super_name);
      auto super_index = super ? class_named(*super) : std::nullopt;
      if (!super_index) {
        errors.add("the superclass {} of class {} is not in the library", super ? super->text() : "?", k);
      } else if (depth < 256) {
        inherited = instance_count(*super_index, depth + 1);
      }
    }
    std::uint32_t total = lay_out(k, instance.traits, inherited, false);
    instance_counts[k] = total;
    return total;
  }

  void run() {
    instance_counts.assign(file.instances.size(), std::nullopt);
    // Instance layouts must be finished before the static ones, because the slots of a class
    // object begin after the total for class 1, which arrange_scripts has checked to be Class.
    for (std::size_t k = 0; k < file.instances.size(); ++k) instance_count(k);
    // Class objects are instances of Class: their own slots follow Class's.
    std::uint32_t class_slots = file.instances.size() > 1 ? instance_count(1) : 0;
    for (std::size_t k = 0; k < file.classes.size() && k < file.instances.size(); ++k) {
      lay_out(k, file.classes[k].traits, class_slots, true);
    }
    // Groups the rows by class, with instance slots ahead of static ones and slot indexes rising
    // within each group.
    std::ranges::sort(slots, [](const PrivateSlot& a, const PrivateSlot& b) {
      return std::tie(a.class_index, a.is_static, a.slot_index) < std::tie(b.class_index, b.is_static, b.slot_index);
    });
    for (std::size_t i = 1; i < slots.size(); ++i) {
      if (slots[i].constant == slots[i - 1].constant) {
        errors.add("{}: the private slots {} give the same constant name", slots[i].class_name, slots[i].name);
      }
    }
    // Public slots are tested against the private constants and against each other, since both
    // kinds use the class's module. A private fooBar and a public foo_bar would both end in
    // foo_bar.
    std::set<std::string> constants;
    for (const PrivateSlot& s : slots) constants.insert(s.constant);
    for (const PrivateSlot& s : public_slots) {
      if (!constants.insert(s.constant).second) {
        errors.add("{}: the slot {} gives a constant name already taken", s.class_name, s.name);
      }
    }
  }
};

// ---- API-version marks ----

class Marker {
public:
  Marker(abc::AbcFile& file, Errors& errors) : file_(file), errors_(errors) {}

  // Marks the definition names held by scripts, instances and classes. Scripts go first because
  // they fill class_versions, which the instance loop reads. It must run once per file: a second
  // run would append another mark to names that already carry one.
  void run() {
    Pool pool(file_);
    // A class's version is given on its class trait in the script.
    std::map<std::uint32_t, int> class_versions;
    for (abc::Script& script : file_.scripts) {
      for (abc::Trait& t : script.traits) {
        int version = version_of(pool, t);
        if (t.kind == TraitKind::Class) class_versions[t.class_index.value] = version;
        mark(pool, t.name, version);
      }
    }
    for (std::size_t k = 0; k < file_.instances.size(); ++k) {
      // A class without a class trait in any script is given version 0.
      auto found = class_versions.find(static_cast<std::uint32_t>(k));
      mark(pool, file_.instances[k].name, found == class_versions.end() ? 0 : found->second);
      for (abc::Trait& t : file_.instances[k].traits) mark(pool, t.name, version_of(pool, t));
    }
    for (abc::Class& c : file_.classes) {
      for (abc::Trait& t : c.traits) mark(pool, t.name, version_of(pool, t));
    }
  }

private:
  int version_of(const Pool& pool, const abc::Trait& t) {
    auto meta = find_metadata(pool, t, META_API);
    // A definition without a version tag counts as version 0, AllVersions, and its name still gets
    // a mark.
    if (!meta) return 0;
    auto value = pool.metadata_value(*meta, "");
    // A tag without a value is treated like an unknown version. The 0 returned then only lets the
    // pass continue, as the recorded error already makes the packing fail.
    int index = value ? api_version_index(*value) : -1;
    if (index < 0) {
      auto name = pool.single_name(t.name);
      errors_.add("{}: unknown API version \"{}\"", name ? name->text() : "?", value.value_or(""));
      return 0;
    }
    return index;
  }

  // Points a definition's name at a copy whose package namespace carries the
  // mark, so that references through the unmarked namespace are unchanged.
  void mark(const Pool& pool, Index<abc::Multiname>& name, int version) {
    const abc::Multiname* m = pool.multiname(name);
    // Only plain qualified names in a package namespace are marked; names of other kinds, and
    // those in private or other namespaces, keep their index.
    if (m == nullptr || m->kind != abc::MultinameKind::QName) return;
    const abc::Namespace* ns = pool.ns(m->namespace_index);
    if (ns == nullptr || ns->kind != NamespaceKind::Package) return;
    // The version is part of the key because two definitions may share one name entry and still
    // differ in version, in which case each needs its own copy. The same name and version reuse
    // the copy made before.
    auto key = std::make_tuple(name.value, version);
    if (auto found = done_.find(key); found != done_.end()) {
      name = found->second;
      return;
    }
    // The text and the copy are both taken before the pools grow, since push_back may move the
    // stored multinames and leave m pointing at released memory. For version 1 the new URI ends in
    // U+E295.
    std::string uri = std::string(pool.string(ns->name)) +
                      utf8(FIRST_VERSION_MARK + static_cast<std::uint32_t>(version));
    abc::Multiname copy = *m;
    copy.namespace_index = intern_namespace(file_, abc::Namespace{NamespaceKind::Package, intern_string(file_, uri)});
    file_.constant_pool.multinames.push_back(copy);
    // ABC pool indexes start at 1, with entry 0 implied and not stored, so the index of the newest
    // entry equals the size: after 10 stored entries the copy is number 11.
    Index<abc::Multiname> result(static_cast<std::uint32_t>(file_.constant_pool.multinames.size()));
    done_[key] = result;
    name = result;
  }

  abc::AbcFile& file_;
  Errors& errors_;
  std::map<std::tuple<std::uint32_t, int>, Index<abc::Multiname>> done_;
};

// ---- metadata removal ----

void strip_packer_metadata(abc::AbcFile& file) {
  Pool pool(file);
  // Maps an old metadata index to the new one, and is empty for a removed entry. If entries 0 and
  // 2 of four belong to the packer, 1 becomes 0 and 3 becomes 1, and a trait listing 0 and 3 ends
  // up with just 1.
  std::vector<std::optional<std::uint32_t>> remap(file.metadata.size());
  std::vector<abc::Metadata> kept;
  for (std::size_t i = 0; i < file.metadata.size(); ++i) {
    std::string_view name = pool.string(file.metadata[i].name);
    if (name == META_NATIVE || name == META_FAST_CALL || name == META_HOOKS || name == META_API) continue;
    remap[i] = static_cast<std::uint32_t>(kept.size());
    kept.push_back(file.metadata[i]);
  }
  auto fix = [&](std::vector<abc::Trait>& traits) {
    for (abc::Trait& t : traits) {
      std::vector<Index<abc::Metadata>> list;
      for (auto m : t.metadata) {
        // An index past the end of the table is dropped like that of a removed entry, so the new
        // list refers only to entries that were kept.
        if (m.value < remap.size() && remap[m.value]) list.emplace_back(*remap[m.value]);
      }
      t.metadata = std::move(list);
    }
  };
  // Trait lists in method bodies need the new numbers as much as the other three kinds, or their
  // indexes would point at wrong entries once the shorter table replaces the old one.
  for (auto& s : file.scripts) fix(s.traits);
  for (auto& i : file.instances) fix(i.traits);
  for (auto& c : file.classes) fix(c.traits);
  for (auto& b : file.method_bodies) fix(b.traits);
  file.metadata = std::move(kept);
}

}  // namespace

// Names the top-level script must define, no more and no fewer. arrange_scripts compares them with
// QualifiedName::text, so an entry is the bare name for the empty package and uri::name otherwise.
// Their order affects only the order of messages. The list is built on the first call and lives
// until the program ends, so the returned reference stays valid.
const std::vector<std::string>& toplevel_definitions() {
  static const std::vector<std::string> names = {"NaN",
                                                 "Infinity",
                                                 "undefined",
                                                 "encodeURI",
                                                 "encodeURIComponent",
                                                 "decodeURI",
                                                 "decodeURIComponent",
                                                 "escape",
                                                 "unescape",
                                                 "isXMLName",
                                                 "isFinite",
                                                 "isNaN",
                                                 "parseFloat",
                                                 "parseInt",
                                                 "trace",
                                                 "Object",
                                                 "Class",
                                                 "Function",
                                                 "Error",
                                                 "Array",
                                                 "Boolean",
                                                 "int",
                                                 "Number",
                                                 "String",
                                                 "uint",
                                                 "__AS3__.vec::Vector",
                                                 "__AS3__.vec::Vector$double",
                                                 "__AS3__.vec::Vector$int",
                                                 "__AS3__.vec::Vector$object",
                                                 "__AS3__.vec::Vector$uint",
                                                 "ArgumentError",
                                                 "DefinitionError",
                                                 "EvalError",
                                                 "TypeError",
                                                 "RangeError",
                                                 "ReferenceError",
                                                 "SecurityError",
                                                 "SyntaxError",
                                                 "UninitializedError",
                                                 "URIError",
                                                 "VerifyError",
                                                 "JSON",
                                                 "Namespace",
                                                 "QName",
                                                 "XML",
                                                 "XMLList"};
  return names;
}

// The search is exact and case-sensitive, and the position found is added to the first mark:
// FP_10_0 is 2, so its mark is U+E296. An unknown name gives -1, which version_of reports.
int api_version_index(std::string_view name) {
  for (std::size_t i = 0; i < std::size(API_VERSIONS); ++i) {
    if (API_VERSIONS[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// Takes the file by value because the passes change it in place; on success it is moved into the
// result.
base::Result<PackedLibrary, std::string> pack_library(abc::AbcFile abc) {
  Errors errors;
  // Recorded and not returned at once, so that faults in the arrangement of the scripts are
  // reported along with it. Either kind of error skips the passes below.
  if (abc.major_version != 46 || abc.minor_version != 16) {
    errors.add("the compiler wrote ABC {}.{}; the engine loads 46.16", abc.major_version, abc.minor_version);
  }
  arrange_scripts(abc, errors);
  PackedLibrary out;
  // The passes rely on the script and class order just checked. Inside the block they carry on
  // after one another's errors, so a single run reports them together.
  if (errors.list.empty()) {
    for (std::string& e : mend_native_result_types(abc)) errors.list.push_back(std::move(e));
    Collector natives(abc, errors);
    natives.run();
    out.natives = std::move(natives.natives);
    out.hooks = collect_hooks(abc, errors);
    SlotLayout slots(abc, errors);
    slots.run();
    out.slots = std::move(slots.slots);
    out.public_slots = std::move(slots.public_slots);
    // Must follow the table passes, which match and print unmarked names, and come before the
    // removal, which takes away the tags that give the versions.
    Marker(abc, errors).run();
    strip_packer_metadata(abc);
  }
  // Any error discards the whole result, tables included, and the messages go back as one text
  // with a line for each.
  if (!errors.list.empty()) {
    std::string message;
    for (const std::string& e : errors.list) message += "as3pack: error: " + e + "\n";
    return std::unexpected(message);
  }
  out.abc = std::move(abc);
  return out;
}

}  // namespace as3pack
