// The whole built-in environment as scripts can reach it, compared with a
// golden listing: every object reachable from the global object, each own
// property in its order with its attribute bits and its value, an object
// named by the first path that reaches it. A change of member order, flags,
// prototype links or sharing shows as a changed line.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "calls.hpp"
#include "core/avm1/globals/declaration.hpp"
#include "core/avm1/script_object.hpp"
#include "base/testing/paths.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

class ShapeWriter {
public:
  explicit ShapeWriter(Activation& act) : act_(act) {}

  std::string write(Object global) {
    assign_names(global);
    name_of(global, "_global");
    while (!pending_.empty()) {
      const auto [object, path] = pending_.front();
      pending_.pop_front();
      out_ << path << "\n";
      auto data = object.cell().borrow();
      for (const auto& entry : data->properties.entries()) {
        const std::string key = text(entry.key);
        const Property& p = entry.value;
        char bits[8];
        std::snprintf(bits, sizeof bits, "%04x", static_cast<unsigned>(p.attributes));
        out_ << "  " << key << " [" << bits << "] ";
        if (p.getter || p.setter) {
          out_ << "get " << (p.getter ? name_of(*p.getter, path + "." + key + ".<get>") : "-") << " set "
               << (p.setter ? name_of(*p.setter, path + "." + key + ".<set>") : "-");
        } else {
          out_ << describe(p.value, path + "." + key);
        }
        out_ << "\n";
      }
    }
    return out_.str();
  }

private:
  std::string describe(Value v, const std::string& path) {
    if (v.is_object()) return name_of(v.as_object_unchecked(), path);
    if (v.is_string()) return "'" + text(v.as_string_unchecked()) + "'";
    return v.is_undefined() ? "undefined" : text_of(act_, v);
  }

  // Names objects by the first path that reaches them, breadth first, not
  // through __proto__: Function.prototype is named so, not after the first
  // function that inherits it.
  void assign_names(Object global) {
    std::deque<std::pair<Object, std::string>> queue{{global, "_global"}};
    names_.try_emplace(global.identity(), "_global");
    while (!queue.empty()) {
      const auto [object, path] = queue.front();
      queue.pop_front();
      auto data = object.cell().borrow();
      for (const auto& entry : data->properties.entries()) {
        const std::string key = text(entry.key);
        if (key == "__proto__") continue;
        const Property& p = entry.value;
        const auto reach = [&](std::optional<Object> o, const std::string& at) {
          if (o && names_.try_emplace(o->identity(), at).second) queue.emplace_back(*o, at);
        };
        reach(p.getter, path + "." + key + ".<get>");
        reach(p.setter, path + "." + key + ".<set>");
        if (!p.getter && !p.setter && p.value.is_object()) reach(p.value.as_object_unchecked(), path + "." + key);
      }
    }
  }

  // The object's name. An object whose one member is its __proto__ (most
  // functions) is shown in place: "@path ^proto".
  std::string name_of(Object object, const std::string& path) {
    const auto it = names_.try_emplace(object.identity(), path).first;
    if (!shown_.insert(object.identity()).second) return "@" + it->second;
    const std::string& name = it->second;
    std::optional<Value> only_proto;
    {
      auto data = object.cell().borrow();
      const auto& entries = data->properties.entries();
      if (entries.size() == 1 && text(entries.begin()->key) == "__proto__" &&
          entries.begin()->value.attributes == DE_DD && !entries.begin()->value.getter)
        only_proto = entries.begin()->value.value;
    }
    if (!only_proto) {
      pending_.emplace_back(object, name);
      return "@" + name;
    }
    return "@" + name + " ^" + describe(*only_proto, name + ".__proto__");
  }

  Activation& act_;
  std::ostringstream out_;
  std::unordered_map<const void*, std::string> names_;
  std::unordered_set<const void*> shown_;
  std::deque<std::pair<Object, std::string>> pending_;
};

TEST(GlobalEnvironment, EveryReachableMemberKeepsItsOrderFlagsAndLinks) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 10);
    const std::string shape = ShapeWriter(act).write(act.environment().global());
    const auto golden = std::filesystem::path(OSTREL_TEST_FOLDER) / "globals" / "golden" / "environment.txt";
    if (const char* update = std::getenv("OSTREL_UPDATE_GOLDENS"); update && std::string(update) == "1") {
      std::ofstream(golden, std::ios::binary) << shape;
      return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "no golden " << golden;
    std::stringstream expected_text;
    expected_text << in.rdbuf();
    // The first line that differs, rather than two listings of a thousand lines.
    std::istringstream got(shape), expected(expected_text.str());
    std::string got_line, expected_line;
    for (int line = 1;; ++line) {
      const bool more_got = static_cast<bool>(std::getline(got, got_line));
      const bool more_expected = static_cast<bool>(std::getline(expected, expected_line));
      if (!more_got && !more_expected) break;
      if (more_got != more_expected || got_line != expected_line) {
        ADD_FAILURE() << "line " << line << " of " << golden << "\n  expected: " << expected_line
                      << "\n  got:      " << got_line << "\n(OSTREL_UPDATE_GOLDENS=1 rewrites it)";
        break;
      }
    }
  });
}

}  // namespace
}  // namespace kestrune::avm1
