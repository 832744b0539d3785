/*
 * Joins the text of a graph of content elements, tells whether one element lies below another and
 * finds the newest revision in a tree. Collecting text takes three passes: a bottom-up summary of
 * every element, a descent along the path to the first stop to learn the exact length, and a last
 * walk that copies the strings. The first two keep the third from building a string that is too
 * long or entering subtrees that add nothing. The other walks need no summary and simply visit
 * each element once.
 */
#include "content_tree.hpp"

#include "core/avm2/error_messages.hpp"

#include <atomic>
#include <unordered_map>
#include <unordered_set>

namespace kestrune::avm2::content_tree {

namespace {

// Identity is the object's address, so an element shared by several parents has one key. The
// lookups through `c.ptr().get()` below rely on the same address.
const void* key(ContentElementObject e) { return e.ptr.get(); }

// The children of a group, or none for the other kinds.
std::vector<Object> children_of(ContentElementObject e) {
  // Returns a copy, so no borrow of the group stays open while a caller walks on.
  const auto data = e->data().borrow();
  if (const auto* group = std::get_if<content::Group>(&*data)) return group->children;
  return {};
}

struct Summary {
  std::uint64_t length = 0;    // saturated at the cap below
  bool has_stop = false;       // holds a text element with text and no format
};
// One past the longest string is enough to mean "too long". Without the cap, groups that each hold
// the level below twice would double the length per level and overflow 64 bits after at most 64
// levels.
constexpr std::uint64_t kCap = std::uint64_t{wstr::WStr::MAX_LEN} + 1;

// Every element's summary, children before parents, each element once.
std::unordered_map<const void*, Summary> summarize(ContentElementObject root) {
  std::unordered_map<const void*, Summary> done;
  struct Frame {
    ContentElementObject element;
    std::vector<Object> children;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  // Elements on the stack but not finished; `done` has the finished ones.
  std::unordered_set<const void*> open;
  stack.push_back({root, children_of(root)});
  open.insert(key(root));
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.children.size()) {
      const auto child = ContentElementObject::from(top.children[top.next++]);
      // A child already open is a cycle the group checks keep out; skip it.
      if (!child || done.contains(key(*child)) || open.contains(key(*child))) continue;
      open.insert(key(*child));
      // The push may move the frames and leave `top` dangling, hence the `continue` straight after
      // it.
      stack.push_back({*child, children_of(*child)});
      continue;
    }
    Summary summary;
    {
      const auto data = top.element->data().borrow();
      if (const auto* text = std::get_if<content::Text>(&*data)) {
        if (text->text) {
          summary.length = text->text->len();
          // An empty string without a format counts as a stop as well, although its length is 0.
          summary.has_stop = !top.element->element_format;
        }
      }
    }
    // Adds a child once per occurrence: a group that lists the same 5-character text twice has
    // length 10.
    for (const Object& c : top.children) {
      const auto found = done.find(c.ptr().get());
      if (found == done.end()) continue;
      summary.length = std::min(kCap, summary.length + found->second.length);
      summary.has_stop = summary.has_stop || found->second.has_stop;
    }
    open.erase(key(top.element));
    done.emplace(key(top.element), summary);
    stack.pop_back();
  }
  return done;
}

Error too_long(Context& cx) { return error::make_error(cx, ErrorId::OutOfMemory); }

}  // namespace

Result<Collected> collect(Context& cx, ContentElementObject root, bool stop_without_format) {
  const auto summaries = summarize(root);
  const auto summary = [&](const Object& o) -> const Summary* {
    const auto found = summaries.find(o.ptr().get());
    return found == summaries.end() ? nullptr : &found->second;
  };
  const auto stops = [&](const Summary& s) { return stop_without_format && s.has_stop; };

  // The length the walk will join: whole subtrees up to the one holding the
  // first stop, then down into it.
  std::uint64_t length = 0;
  // Take a root with "abc" (formatted) and a group of "de" (no format) and "fgh". The root adds 3
  // and descends into the group, where "de" is the stop and adds 2; "fgh" is left out and the
  // length is 5.
  for (ContentElementObject e = root;;) {
    const Summary& s = summaries.at(key(e));
    if (!stops(s)) {
      length = std::min(kCap, length + s.length);
      break;
    }
    std::optional<ContentElementObject> holder;
    {
      const auto data = e->data().borrow();
      if (const auto* text = std::get_if<content::Text>(&*data)) {
        length = std::min(kCap, length + (text->text ? text->text->len() : 0));
        break;
      }
    }
    for (const Object& c : children_of(e)) {
      const Summary* cs = summary(c);
      if (!cs) continue;
      if (stops(*cs)) {
        holder = ContentElementObject::from(c);
        break;
      }
      length = std::min(kCap, length + cs->length);
    }
    if (!holder) break;
    e = *holder;
  }
  // Also what makes the narrowing cast in `reserve` below lossless.
  if (length > wstr::WStr::MAX_LEN) return std::unexpected(too_long(cx));

  Collected out;
  out.text.reserve(static_cast<std::uint32_t>(length));
  // A stop with empty text must still be visited, because it ends the walk.
  const auto matters = [&](const Summary& s) { return s.length > 0 || stops(s); };
  if (!matters(summaries.at(key(root)))) return out;
  // Depth first through the subtrees that add text (or hold the stop).
  std::vector<ContentElementObject> stack{root};
  while (!stack.empty()) {
    const ContentElementObject e = stack.back();
    stack.pop_back();
    const std::vector<Object> children = children_of(e);
    // Pushed in reverse so that the first child is popped first. There is no `seen` set here: a
    // shared element has to add its text at every place it occurs.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const Summary* cs = summary(*it);
      if (cs && matters(*cs)) stack.push_back(*ContentElementObject::from(*it));
    }
    const auto data = e->data().borrow();
    const auto* text = std::get_if<content::Text>(&*data);
    if (!text || !text->text) continue;
    out.text.push_str(text->text->as_wstr());
    if (!out.first_with_text && !text->text->as_wstr().is_empty()) out.first_with_text = e;
    // Must match the `has_stop` rule in `summarize`, or the measured length would not fit the text
    // joined.
    if (stop_without_format && !e->element_format) {
      out.stopped = true;
      return out;
    }
  }
  return out;
}

Result<Value> joined_text(Context& cx, ContentElementObject root) {
  {
    const auto data = root->data().borrow();
    if (const auto* text = std::get_if<content::Text>(&*data))
      return text->text ? Value(*text->text) : Value::null();
    if (std::holds_alternative<content::Graphic>(*data)) return Value(cx.common().empty_string());
    // An element without a kind has null text, unlike a graphic.
    if (!std::holds_alternative<content::Group>(*data)) return Value::null();
  }
  const Collected all = OSTREL_TRY(collect(cx, root, false));
  return Value(AvmString::new_wstr(cx.mc, all.text.as_wstr()));
}

bool holds(ContentElementObject element, ContentElementObject group) {
  std::vector<ContentElementObject> stack{element};
  // `seen` makes each element expand once, so heavy sharing does not multiply the work.
  std::unordered_set<const void*> seen{key(element)};
  while (!stack.empty()) {
    const ContentElementObject e = stack.back();
    stack.pop_back();
    if (key(e) == key(group)) return true;
    for (const Object& c : children_of(e))
      if (const auto child = ContentElementObject::from(c); child && seen.insert(key(*child)).second)
        stack.push_back(*child);
  }
  return false;
}

std::uint64_t newest_revision(ContentElementObject root) {
  std::uint64_t newest = 0;
  std::vector<ContentElementObject> stack{root};
  std::unordered_set<const void*> seen{key(root)};
  while (!stack.empty()) {
    const ContentElementObject e = stack.back();
    stack.pop_back();
    newest = std::max(newest, e->revision);
    for (const Object& c : children_of(e))
      if (const auto child = ContentElementObject::from(c); child && seen.insert(key(*child)).second)
        stack.push_back(*child);
  }
  return newest;
}

}  // namespace kestrune::avm2::content_tree

namespace kestrune::avm2::content {

// The first number is 1, so the 0 that `newest_revision` starts from is below every number given
// out. The counter is shared by the whole process and atomic, so no two calls get the same number.
std::uint64_t next_revision() {
  static std::atomic<std::uint64_t> counter = 0;
  return ++counter;
}

}  // namespace kestrune::avm2::content
