// The clock-face movie built into the program, read back with the SWF reader:
// its header, the clock sprite with its script on alternate frames, the named
// children the script drives, the embedded font and the two date fields. The
// frame script is then run on a small model of the clock clip (the actions it
// uses, with the engine's conversion rules of SWF 7) to check what it does to
// the hands, the date fields and the visibility switches.
#include "morvath_windows/built_in_movie.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "swf/avm1/read.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"

namespace morvath::windows {
namespace {

// --- The movie's structure ------------------------------------------------------

struct Movie {
  swf::DecompressedSwf file;
  std::vector<swf::Tag> tags;  // views into file.data
};

// Parsed once, on first use, and shared by the tests. A failure is recorded there and the movie
// returned with no tags, so later lookups give null instead of crashing.
const Movie& movie() {
  static const std::unique_ptr<Movie> read = [] {
    auto out = std::make_unique<Movie>();
    auto file = swf::read::decompress_swf(built_in_movie());
    if (!file) {
      ADD_FAILURE() << "the built-in movie does not decompress: " << file.error().message();
      return out;
    }
    // The file moves to its final place before the reader is made, because the tags read below
    // point into its data.
    out->file = std::move(*file);
    swf::read::Reader reader(out->file.data, out->file.header.header.version);
    auto tags = swf::read::read_tag_list(reader);
    if (!tags) {
      ADD_FAILURE() << "the built-in movie's tags do not read: " << tags.error().message();
      return out;
    }
    out->tags = std::move(*tags);
    return out;
  }();
  return *read;
}

// Each frame of a timeline: the tags between two ShowFrames.
std::vector<std::vector<const swf::Tag*>> frames_of(const std::vector<swf::Tag>& tags) {
  // Starts with one open frame, and each ShowFrame opens another. The tags A, ShowFrame, B,
  // ShowFrame give {A}, {B} and an empty third, which is dropped at the end; tags after the last
  // ShowFrame would stay as a frame of their own.
  std::vector<std::vector<const swf::Tag*>> frames(1);
  for (const auto& tag : tags) {
    if (tag.is<swf::ShowFrame>()) {
      frames.emplace_back();
    } else {
      frames.back().push_back(&tag);
    }
  }
  if (frames.back().empty()) frames.pop_back();
  return frames;
}

// Finds the definition of type T with this id, depth first and in tag order, or null. A character
// of another type with the same id does not match.
template <class T>
const T* definition(const std::vector<swf::Tag>& tags, std::uint16_t id) {
  for (const auto& tag : tags) {
    const auto* def = tag.get_if<T>();
    if (def != nullptr && def->id == id) return def;
    // Characters may be defined inside the sprite that uses them, too.
    if (const auto* sprite = tag.get_if<swf::DefineSprite>()) {
      if (const auto* inner = definition<T>(sprite->tags, id)) return inner;
    }
  }
  return nullptr;
}

// Looks at this timeline only, not inside its sprites, and returns the first placement with the
// name. Callers pass the root tags or the clock's own tags to choose the level.
const swf::PlaceObject* placement_named(const std::vector<swf::Tag>& tags, std::string_view name) {
  for (const auto& tag : tags) {
    const auto* place = tag.get_if<swf::PlaceObject>();
    if (place != nullptr && place->name && place->name->view() == name) return place;
  }
  return nullptr;
}

// Goes from the instance name to the placement, and from its character id to the sprite. Null
// means that either step failed, so tests assert on it before using the tags.
const swf::DefineSprite* clock_sprite() {
  const auto* place = placement_named(movie().tags, "clock");
  if (place == nullptr) return nullptr;
  return definition<swf::DefineSprite>(movie().tags, place->action.character_id);
}

TEST(BuiltInMovie, IsAZlibSwf7Of550By400At50Fps) {
  auto bytes = built_in_movie();
  // Stops here if the data is too short, since the next line reads its first three bytes.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "CWS");
  const auto& header = movie().file.header.header;
  EXPECT_EQ(header.compression, swf::Compression::Zlib);
  EXPECT_EQ(header.version, 7);
  EXPECT_EQ(header.stage_size.x_min.value, 0);
  EXPECT_EQ(header.stage_size.y_min.value, 0);
  EXPECT_EQ(header.stage_size.x_max.to_pixels(), 550.0);
  EXPECT_EQ(header.stage_size.y_max.to_pixels(), 400.0);
  // The rate is compared in its raw form, in 256ths of a frame: 50 * 256 = 12800 is exactly 50
  // frames a second.
  EXPECT_EQ(header.frame_rate.raw, 50 * 256);
  EXPECT_TRUE(movie().file.header.background_color.has_value());
}

TEST(BuiltInMovie, ClockSpriteRunsItsScriptOnAlternateFrames) {
  const auto* clock = clock_sprite();
  ASSERT_NE(clock, nullptr) << "no sprite placed as \"clock\" on the root timeline";
  auto frames = frames_of(clock->tags);
  // The header's count must agree with the ShowFrames found, or the alternation checked below
  // would not be that of the timeline as declared.
  ASSERT_EQ(frames.size(), clock->num_frames);
  ASSERT_GE(frames.size(), 2u);
  // The timeline loops, so an even frame count keeps the rhythm across the loop.
  EXPECT_EQ(frames.size() % 2, 0u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    std::size_t scripts = 0;
    for (const auto* tag : frames[i]) scripts += tag->is<swf::DoAction>() ? 1 : 0;
    // The index counts from 0 and the message from 1, so the script belongs on frames 1, 3, 5 and
    // so on, exactly once each.
    EXPECT_EQ(scripts, i % 2 == 0 ? 1u : 0u) << "frame " << i + 1;
  }
}

TEST(BuiltInMovie, HandsAndGlassAreNamedClipsOfTheClock) {
  const auto* clock = clock_sprite();
  ASSERT_NE(clock, nullptr);
  for (std::string_view name : {"hour_hand", "minute_hand", "second_hand", "glass"}) {
    const auto* place = placement_named(clock->tags, name);
    ASSERT_NE(place, nullptr) << name;
    // Only clips have a script-visible _rotation and _visible.
    EXPECT_NE(definition<swf::DefineSprite>(movie().tags, place->action.character_id), nullptr) << name;
  }
  // The glass lies over the hands, the second hand over the other two.
  auto depth = [&](std::string_view name) { return placement_named(clock->tags, name)->depth; };
  // The lookups in depth are dereferenced unchecked; the assertions in the loop above have already
  // ended the test if a name is missing.
  EXPECT_LT(depth("hour_hand"), depth("minute_hand"));
  EXPECT_LT(depth("minute_hand"), depth("second_hand"));
  EXPECT_LT(depth("second_hand"), depth("glass"));
}

TEST(BuiltInMovie, DateFieldsUseAnEmbeddedFontWithExactlyTheGlyphsTheyShow) {
  const auto* clock = clock_sprite();
  ASSERT_NE(clock, nullptr);
  // The wanted codes are the ten digits and the letters of the twelve month names. A set folds
  // repeats, such as the A shared by JAN, MAR and MAY.
  std::set<std::uint16_t> needed;
  for (char c = '0'; c <= '9'; ++c) needed.insert(static_cast<std::uint8_t>(c));
  for (std::string_view month : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"}) {
    for (char c : month) needed.insert(static_cast<std::uint8_t>(c));
  }
  for (std::string_view name : {"day_txt", "month_txt"}) {
    const auto* place = placement_named(clock->tags, name);
    ASSERT_NE(place, nullptr) << name;
    const auto* field = definition<swf::EditText>(movie().tags, place->action.character_id);
    ASSERT_NE(field, nullptr) << name << " is not a text field";
    EXPECT_TRUE(field->flags & swf::EditTextFlag::HAS_FONT) << name;
    EXPECT_TRUE(field->flags & swf::EditTextFlag::USE_OUTLINES) << name;
    EXPECT_TRUE(field->flags & swf::EditTextFlag::READ_ONLY) << name;
    // The font is looked up by the id the field itself carries, so the glyphs checked are those
    // this field draws with.
    const auto* font = definition<swf::Font>(movie().tags, field->font_id);
    ASSERT_NE(font, nullptr) << name << " has no embedded font";
    std::set<std::uint16_t> codes;
    for (const auto& glyph : font->glyphs) {
      codes.insert(glyph.code);
      EXPECT_FALSE(glyph.shape_records.empty()) << "glyph " << glyph.code << " has no outline";
    }
    // Comparing whole sets fails on a glyph too many as well as on one too few.
    EXPECT_EQ(codes, needed) << name;
  }
}

// --- The frame script on a model of the clock clip ---------------------------------

struct Object;
using ObjectRef = std::shared_ptr<Object>;
using Value = std::variant<std::monostate, bool, double, std::string, ObjectRef>;  // monostate: undefined

// The local time a Date made by the script reads.
struct LocalTime {
  int month = 0;  // 0 = January
  int date = 1;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
};

// One type stands for every object the script can touch. Only some parts matter to each kind:
// members for clips, fields and arrays, rotation and visible for clips, and time for dates.
struct Object {
  enum class Kind { Plain, Clip, Array, Date, Math, DateClass } kind = Kind::Plain;
  std::map<std::string, Value> members;
  // Clips: the two display properties the script writes.
  double rotation = 0;
  bool visible = true;
  LocalTime time;  // dates
};

// Objects are shared by reference, so a copy of a Value holding one still refers to the same clip
// or array, as in the script.
ObjectRef make(Object::Kind kind) {
  auto object = std::make_shared<Object>();
  object->kind = kind;
  return object;
}

// A string is a number only if strtod consumes all of it: "12" gives 12, while "12x" and the empty
// string give NaN. Objects also give NaN, through the last line.
double to_number(const Value& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (const auto* n = std::get_if<double>(&v)) return *n;
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (s->empty()) return NAN;
    char* end = nullptr;
    double n = std::strtod(s->c_str(), &end);
    return *end == '\0' ? n : NAN;
  }
  return NAN;  // undefined reads as NaN from SWF 7
}

std::string to_string(const Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "undefined";
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* n = std::get_if<double>(&v)) {
    if (std::isnan(*n)) return "NaN";
    // Whole numbers print without a decimal point, so the day 15.0 becomes "15" and the array
    // index 11.0 becomes "11", the key under which InitArray stores that element. The limit keeps
    // the cast well within range.
    if (*n == std::floor(*n) && std::fabs(*n) < 1e15) return std::to_string(static_cast<long long>(*n));
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", *n);
    return text;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return "[object Object]";
}

// The text "false" is true here, as is "0", because only emptiness counts for strings. A script
// that hides something on "false" therefore has to compare the text.
bool as_bool(const Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return false;
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* n = std::get_if<double>(&v)) return *n != 0 && !std::isnan(*n);
  if (const auto* s = std::get_if<std::string>(&v)) return !s->empty();  // any non-empty string from SWF 7
  return true;
}

// Undefined equals only undefined, and two strings compare as text. Objects are equal only if they
// are the same object, and an object never equals a plain value. What remains compares as numbers,
// so "1" equals 1 but NaN does not equal itself.
bool loosely_equal(const Value& a, const Value& b) {
  bool a_undefined = std::holds_alternative<std::monostate>(a);
  bool b_undefined = std::holds_alternative<std::monostate>(b);
  if (a_undefined || b_undefined) return a_undefined && b_undefined;
  if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b)) {
    return std::get<std::string>(a) == std::get<std::string>(b);
  }
  if (std::holds_alternative<ObjectRef>(a) || std::holds_alternative<ObjectRef>(b)) return a == b;
  return to_number(a) == to_number(b);
}

// The clock clip with its named children, its parent holding the movie's
// parameters, and the global names the script reaches.
struct ClockModel {
  ObjectRef parent = make(Object::Kind::Clip);
  ObjectRef clip = make(Object::Kind::Clip);
  std::map<std::string, ObjectRef> children;
  LocalTime now;

  ClockModel() {
    for (const char* name : {"hour_hand", "minute_hand", "second_hand", "glass"}) {
      children[name] = make(Object::Kind::Clip);
    }
    for (const char* name : {"day_txt", "month_txt"}) {
      // Text fields are of kind Plain, which makes set_property reject them; their text starts
      // empty so that text can read it before a script has run.
      children[name] = make(Object::Kind::Plain);
      children[name]->members["text"] = std::string();
    }
  }
  // Gives null for an unknown name, which get_variable and set_property test for; text and the
  // fixture's helpers pass only names made in the constructor.
  ObjectRef child(const std::string& name) const {
    auto it = children.find(name);
    return it == children.end() ? nullptr : it->second;
  }
  std::string text(const std::string& field) const { return to_string(child(field)->members.at("text")); }
};

// Runs one DoAction body on the model. Every action the script uses is
// modelled; meeting any other fails the test.
class ScriptRun {
public:
  // The constant pool and the stack belong to one run, while the model is held by reference.
  // Variables the script sets on the clip therefore last from one run to the next, as they would
  // from frame to frame.
  ScriptRun(ClockModel& model, swf::Bytes code) : model_(model), code_(code) {}

  // Works in two passes: the whole body is first decoded into steps with their byte positions,
  // then a loop executes them by index. Branches are given in bytes, so the positions are needed
  // to turn a target into a step.
  void run() {
    struct Step {
      std::size_t start;
      std::size_t end;
      swf::avm1::types::Action action;
    };
    std::vector<Step> steps;
    swf::avm1::read::Reader reader(code_);
    while (!reader.empty()) {
      std::size_t start = reader.position();
      auto action = reader.read_action();
      ASSERT_TRUE(action.has_value()) << action.error().message();
      steps.push_back({start, reader.position(), std::move(*action)});
    }
    // Turns a byte position into a step index. A target just past the last byte is valid and means
    // the end; one that is not the start of an action records a failure and also ends the loop.
    auto index_at = [&](std::size_t offset) -> std::size_t {
      for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].start == offset) return i;
      }
      if (offset == code_.size()) return steps.size();
      ADD_FAILURE() << "branch into the middle of an action at " << offset;
      return steps.size();
    };
    std::size_t pc = 0;
    // The budget bounds a script that loops forever: after 10000 actions the loop stops with pc
    // still inside the steps, and the check after it fails.
    for (int budget = 10000; pc < steps.size() && budget > 0; --budget) {
      const auto& step = steps[pc];
      // Moved on before the action runs, so that If and Jump can simply overwrite it with their
      // target.
      ++pc;
      using K = swf::avm1::ActionKind;
      const auto& a = step.action;
      switch (a.kind) {
        case K::End: return;
        case K::ConstantPool: {
          pool_.clear();
          for (const auto& s : a.as<swf::avm1::types::ConstantPool>().strings) pool_.emplace_back(s.view());
          break;
        }
        case K::Push: push_values(a.as<swf::avm1::types::Push>()); break;
        case K::Pop: pop(); break;
        case K::PushDuplicate: {
          Value v = pop();
          push(v);
          push(v);
          break;
        }
        case K::GetVariable: push(get_variable(to_string(pop()))); break;
        // The value is on top of the stack with the name below it. Variables go to the clip's
        // members, where the next run finds them.
        case K::SetVariable: {
          Value v = pop();
          model_.clip->members[to_string(pop())] = v;
          break;
        }
        case K::GetMember: {
          std::string name = to_string(pop());
          Value object = pop();
          push(get_member(object, name));
          break;
        }
        // Pops in the reverse of the order pushed: value, then name, then object. Swapping any two
        // would use a value as a name or a name as an object.
        case K::SetMember: {
          Value v = pop();
          std::string name = to_string(pop());
          Value object = pop();
          set_member(object, name, v);
          break;
        }
        case K::SetProperty: {
          Value v = pop();
          double index = to_number(pop());
          set_property(to_string(pop()), index, v);
          break;
        }
        case K::NewObject: {
          std::string name = to_string(pop());
          auto args = pop_args();
          ASSERT_EQ(name, "Date") << "the script constructs only dates";
          ASSERT_TRUE(args.empty()) << "new Date() reads the current time";
          auto date = make(Object::Kind::Date);
          // The date takes a copy of the model's time, so its getters agree with one another and a
          // later run_at does not change it.
          date->time = model_.now;
          push(date);
          break;
        }
        case K::CallMethod: {
          std::string name = to_string(pop());
          Value object = pop();
          auto args = pop_args();
          push(call_method(object, name, args));
          break;
        }
        case K::InitArray: {
          auto elements = pop_args();
          auto array = make(Object::Kind::Array);
          // Elements are keyed by their index as text, so an ordinary GetMember reads them: with
          // twelve month names, index 11 looks up "11" and finds the last.
          for (std::size_t i = 0; i < elements.size(); ++i) array->members[std::to_string(i)] = elements[i];
          push(array);
          break;
        }
        case K::StringEquals: {
          std::string r = to_string(pop());
          std::string l = to_string(pop());
          push(l == r);
          break;
        }
        case K::Equals2: {
          Value r = pop();
          Value l = pop();
          push(loosely_equal(l, r));
          break;
        }
        case K::Not: push(!as_bool(pop())); break;
        case K::ToString: push(to_string(pop())); break;
        case K::ToNumber: push(to_number(pop())); break;
        // The right operand is popped first. One string is enough to join both as text, so "1" + 2
        // gives "12", while two numbers give their sum.
        case K::Add2: {
          Value r = pop();
          Value l = pop();
          if (std::holds_alternative<std::string>(l) || std::holds_alternative<std::string>(r)) {
            push(to_string(l) + to_string(r));
          } else {
            push(to_number(l) + to_number(r));
          }
          break;
        }
        case K::Subtract: arithmetic([](double l, double r) { return l - r; }); break;
        case K::Multiply: arithmetic([](double l, double r) { return l * r; }); break;
        case K::Divide: arithmetic([](double l, double r) { return l / r; }); break;
        case K::Modulo: arithmetic([](double l, double r) { return std::fmod(l, r); }); break;
        case K::If: {
          // Offsets count from the end of the branch action, not its start: a branch ending at
          // byte 15 with offset 4 goes to byte 19. When the condition is false, pc already points
          // at the next step.
          if (as_bool(pop())) pc = index_at(step.end + a.as<swf::avm1::types::If>().offset);
          break;
        }
        case K::Jump: pc = index_at(step.end + a.as<swf::avm1::types::Jump>().offset); break;
        default: FAIL() << "the model has no rule for action code " << int(a.code());
      }
    }
    EXPECT_EQ(pc, steps.size()) << "the script did not end";
    EXPECT_TRUE(stack_.empty()) << "the script leaves " << stack_.size() << " values on the stack";
  }

private:
  void push(Value v) { stack_.push_back(std::move(v)); }
  // An empty stack records a failure and yields undefined, so the run can go on to report more
  // without reading past the stack.
  Value pop() {
    if (stack_.empty()) {
      ADD_FAILURE() << "stack underflow";
      return {};
    }
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
  }
  // A count, then that many values, the first popped being the first.
  std::vector<Value> pop_args() {
    // A count that is not a number reads as NaN, for which the loop condition is false, so no
    // values are popped.
    double count = to_number(pop());
    std::vector<Value> args;
    for (int i = 0; i < count; ++i) args.push_back(pop());
    return args;
  }
  // The right operand is on top: pushing 7 and then 2 before Subtract gives 5, not -5.
  template <class F>
  void arithmetic(F f) {
    double r = to_number(pop());
    double l = to_number(pop());
    push(f(l, r));
  }

  void push_values(const swf::avm1::types::Push& p) {
    // Values are pushed in the order listed, so the last one ends on top.
    for (const auto& value : p.values) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, swf::avm1::types::PushUndefined>) {
              push(Value{});
            } else if constexpr (std::is_same_v<T, bool>) {
              push(v);
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ||
                                 std::is_same_v<T, double>) {
              // The script has a single number type, so integers and floats become double here and
              // the rest of the model handles only that.
              push(static_cast<double>(v));
            } else if constexpr (std::is_same_v<T, swf::SwfStr>) {
              push(std::string(v.view()));
            } else if constexpr (std::is_same_v<T, swf::avm1::types::PushConstant>) {
              // The index is checked against the pool set by the last ConstantPool action. A
              // failed assertion leaves only this lambda, so nothing is pushed for that value.
              ASSERT_LT(v.index, pool_.size()) << "constant out of the pool";
              push(pool_[v.index]);
            } else {
              FAIL() << "the script pushes a value kind the model has no rule for";
            }
          },
          value);
    }
  }

  // Names are tried in a fixed order: the built-in ones, then variables set on the clip, then its
  // children. A script variable called "glass" would hide the clip of that name, and an unknown
  // name reads as undefined.
  Value get_variable(const std::string& name) {
    if (name == "_parent") return model_.parent;
    if (name == "Date") return make(Object::Kind::DateClass);
    if (name == "Math") return make(Object::Kind::Math);
    if (auto it = model_.clip->members.find(name); it != model_.clip->members.end()) return it->second;
    if (auto child = model_.child(name)) return child;
    return {};
  }

  // Reading a member that does not exist, or one of a value that is no object, gives undefined
  // without failing. A parameter missing on the parent reaches the script this way.
  Value get_member(const Value& object, const std::string& name) {
    const auto* ref = std::get_if<ObjectRef>(&object);
    if (ref == nullptr) return {};
    auto it = (*ref)->members.find(name);
    return it == (*ref)->members.end() ? Value{} : it->second;
  }

  void set_member(const Value& object, const std::string& name, const Value& v) {
    const auto* ref = std::get_if<ObjectRef>(&object);
    ASSERT_NE(ref, nullptr) << "a member set on a value that is not an object: " << name;
    // A text field's text setter stores the value's text.
    (*ref)->members[name] = name == "text" ? Value(to_string(v)) : v;
  }

  // SetProperty by index: 7 is _visible, 10 is _rotation; Undefined and NaN change nothing.
  void set_property(const std::string& target, double index, const Value& v) {
    // The target is a child's name as text, so a clip reference left on the stack, which to_string
    // turns into "[object Object]", would fail here.
    auto clip = model_.child(target);
    ASSERT_TRUE(clip && clip->kind == Object::Kind::Clip) << "SetProperty on \"" << target << "\", not a clip";
    if (std::holds_alternative<std::monostate>(v)) return;
    double n = to_number(v);
    if (std::isnan(n)) return;
    if (index == 7) {
      clip->visible = n != 0;
    } else if (index == 10) {
      // The remainder lies within a turn either way, and one correction brings it into -180 to
      // 180: 195 becomes -165 and -200 becomes 160.
      double r = std::fmod(n, 360);
      if (r < -180) r += 360;
      if (r > 180) r -= 360;
      clip->rotation = r;
    } else {
      FAIL() << "the script sets display property " << index;
    }
  }

  // Only Math.floor with one argument and the date getters with none are known. Other calls, or
  // these with a different number of arguments, fail the test and return undefined.
  Value call_method(const Value& object, const std::string& name, const std::vector<Value>& args) {
    const auto* ref = std::get_if<ObjectRef>(&object);
    if (ref == nullptr) {
      ADD_FAILURE() << "method " << name << " called on a value that is not an object";
      return {};
    }
    if ((*ref)->kind == Object::Kind::Math && name == "floor" && args.size() == 1) {
      return std::floor(to_number(args[0]));
    }
    if ((*ref)->kind == Object::Kind::Date && args.empty()) {
      const auto& t = (*ref)->time;
      if (name == "getMonth") return double(t.month);
      if (name == "getDate") return double(t.date);
      if (name == "getHours") return double(t.hours);
      if (name == "getMinutes") return double(t.minutes);
      if (name == "getSeconds") return double(t.seconds);
      if (name == "getMilliseconds") return double(t.milliseconds);
    }
    ADD_FAILURE() << "the model has no method " << name;
    return {};
  }

  ClockModel& model_;
  swf::Bytes code_;
  std::vector<std::string> pool_;
  std::vector<Value> stack_;
};

// Takes the first script on the clock's timeline; the tests run this one for every tick, so
// scripts on later frames are not executed here. An empty result means there is no clock or no
// script.
swf::Bytes clock_script() {
  const auto* clock = clock_sprite();
  if (clock == nullptr) return {};
  for (const auto& tag : clock->tags) {
    if (const auto* action = tag.get_if<swf::DoAction>()) return action->action_data;
  }
  return {};
}

// The test framework builds a new fixture for each test, so each starts with an untouched model.
// Several run_at calls inside one test share that model and act as successive ticks of the clock.
class ClockScript : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test can pass on an empty script
  // that changes nothing.
  void SetUp() override { ASSERT_FALSE(clock_script().empty()) << "the clock sprite has no script"; }
  void run_at(LocalTime now) {
    model_.now = now;
    ScriptRun(model_, clock_script()).run();
  }
  // Parameters are set on the parent as text, never as booleans, so the string "false" is what the
  // script has to recognize.
  void set_parameter(const std::string& name, const std::string& value) { model_.parent->members[name] = value; }
  double rotation(const std::string& hand) const { return model_.child(hand)->rotation; }
  bool visible(const std::string& clip) const { return model_.child(clip)->visible; }

  ClockModel model_;
};

// _rotation keeps angles in -180..180, so compare angles modulo a turn.
::testing::AssertionResult same_angle(double actual, double expected) {
  // The remainder is the signed distance to the nearest whole turn. A stored -165 against an
  // expected 195 differs by -360, which gives 0, and the small tolerance absorbs rounding in the
  // divisions.
  double difference = std::remainder(actual - expected, 360.0);
  if (std::fabs(difference) < 1e-9) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected << " degrees";
}

TEST_F(ClockScript, TurnsTheHandsAndFillsTheDate) {
  // The expected angles come to 2.7 * 30 = 81, 42.45 * 6 = 254.7 and 27.6 * 6 = 165.6 degrees. An
  // hour of 14 also shows that the dial wraps after 12.
  run_at({.month = 11, .date = 15, .hours = 14, .minutes = 42, .seconds = 27, .milliseconds = 650});
  EXPECT_TRUE(same_angle(rotation("hour_hand"), (2 + 42.0 / 60) * 30));
  EXPECT_TRUE(same_angle(rotation("minute_hand"), (42 + 27.0 / 60) * 6));
  // The second hand beats five times a second: 650 ms is the fourth beat.
  EXPECT_TRUE(same_angle(rotation("second_hand"), (27 + 0.6) * 6));
  EXPECT_EQ(model_.text("day_txt"), "15");
  EXPECT_EQ(model_.text("month_txt"), "DEC");
  // Without parameters the movie shows both.
  EXPECT_TRUE(visible("second_hand"));
  EXPECT_TRUE(visible("glass"));
}

TEST_F(ClockScript, HandsAtTheTurnOfTheDay) {
  struct Case {
    LocalTime now;
    double hour, minute, second;
  };
  // Noon must look like midnight, and 199 ms still belongs to the first beat, so the second hand
  // stays at 0. At 999 ms it stands on the fifth beat, 0.8 of a second. In the last case 6.5 * 30
  // = 195, 30.25 * 6 = 181.5 and 15.4 * 6 = 92.4.
  const Case cases[] = {
      {{.month = 0, .date = 1, .hours = 0, .minutes = 0, .seconds = 0, .milliseconds = 0}, 0, 0, 0},
      {{.month = 5, .date = 30, .hours = 12, .minutes = 0, .seconds = 0, .milliseconds = 199}, 0, 0, 0},
      {{.month = 5, .date = 30, .hours = 23, .minutes = 59, .seconds = 59, .milliseconds = 999},
       (11 + 59.0 / 60) * 30,
       (59 + 59.0 / 60) * 6,
       (59 + 0.8) * 6},
      {{.month = 2, .date = 9, .hours = 6, .minutes = 30, .seconds = 15, .milliseconds = 400}, 195, 181.5, 92.4},
  };
  for (const auto& c : cases) {
    run_at(c.now);
    EXPECT_TRUE(same_angle(rotation("hour_hand"), c.hour)) << c.now.hours << ":" << c.now.minutes;
    EXPECT_TRUE(same_angle(rotation("minute_hand"), c.minute)) << c.now.hours << ":" << c.now.minutes;
    EXPECT_TRUE(same_angle(rotation("second_hand"), c.second)) << c.now.hours << ":" << c.now.minutes;
  }
}

TEST_F(ClockScript, MonthNamesFollowTheMonthNumber) {
  const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int month = 0; month < 12; ++month) {
    // The date is one more than the zero-based month, so month 0 must show "JAN" and "1"; a script
    // that mixed up the two getters would fail.
    run_at({.month = month, .date = month + 1});
    EXPECT_EQ(model_.text("month_txt"), names[month]);
    EXPECT_EQ(model_.text("day_txt"), std::to_string(month + 1));
  }
}

// The day number stays at 15 while the month changes, so a script that refreshed the fields only
// on a new day number would still show JAN.
TEST_F(ClockScript, DateFieldsFollowAMonthChangeOnTheSameDayNumber) {
  run_at({.month = 0, .date = 15, .hours = 9});
  run_at({.month = 1, .date = 15, .hours = 9});
  EXPECT_EQ(model_.text("month_txt"), "FEB");
  EXPECT_EQ(model_.text("day_txt"), "15");
}

TEST_F(ClockScript, OnlyTheTextFalseHidesTheSecondHandOrTheGlass) {
  struct Case {
    std::optional<std::string> value;
    bool shown;
  };
  // The optional separates an absent parameter, which reads as undefined, from one that is present
  // but empty. Both leave the clips shown, and so does "0".
  const Case cases[] = {{"false", false}, {"true", true}, {std::nullopt, true}, {"", true}, {"0", true}};
  for (const auto& c : cases) {
    // A new model for each case, so that clips hidden by the "false" case do not stay hidden in
    // the next one.
    model_ = ClockModel{};
    if (c.value) {
      set_parameter("seconds_visible", *c.value);
      set_parameter("glass_visible", *c.value);
    }
    run_at({.hours = 10, .minutes = 10});
    EXPECT_EQ(visible("second_hand"), c.shown) << c.value.value_or("(absent)");
    EXPECT_EQ(visible("glass"), c.shown) << c.value.value_or("(absent)");
    EXPECT_TRUE(visible("hour_hand"));
  }
}

// The two switches get opposite values, which would expose a script that read one parameter for
// both clips.
TEST_F(ClockScript, SettingsAreHonouredSeparately) {
  set_parameter("seconds_visible", "false");
  set_parameter("glass_visible", "true");
  run_at({.hours = 10});
  EXPECT_FALSE(visible("second_hand"));
  EXPECT_TRUE(visible("glass"));
}

// The first run has to come before the freeze, because its time is the one that must stay on show:
// 8:20:05 puts the second hand at 5 * 6 = 30 degrees. The runs share one model, so whatever the
// script remembers is kept between them.
TEST_F(ClockScript, FreezeTimeHoldsTheLastTimeShown) {
  run_at({.month = 3, .date = 2, .hours = 8, .minutes = 20, .seconds = 5});
  set_parameter("freeze_time", "true");
  run_at({.month = 4, .date = 9, .hours = 11, .minutes = 45, .seconds = 50});
  EXPECT_TRUE(same_angle(rotation("hour_hand"), (8 + 20.0 / 60) * 30));
  EXPECT_TRUE(same_angle(rotation("minute_hand"), (20 + 5.0 / 60) * 6));
  EXPECT_TRUE(same_angle(rotation("second_hand"), 30));
  EXPECT_EQ(model_.text("day_txt"), "2");
  EXPECT_EQ(model_.text("month_txt"), "APR");
  // The visibility switches still apply while frozen.
  set_parameter("seconds_visible", "false");
  // The parameter freeze_time is still "true" on the parent, so this run differs from the one
  // before in the switch and the time passed in.
  run_at({.month = 4, .date = 9, .hours = 11, .minutes = 46});
  EXPECT_FALSE(visible("second_hand"));
  // "false" lets the clock run again.
  set_parameter("freeze_time", "false");
  // The same time that was ignored while frozen now has to appear, with the minute hand at 45 +
  // 50/60 minutes and the month moved on from APR to MAY.
  run_at({.month = 4, .date = 9, .hours = 11, .minutes = 45, .seconds = 50});
  EXPECT_TRUE(same_angle(rotation("minute_hand"), (45 + 50.0 / 60) * 6));
  EXPECT_EQ(model_.text("month_txt"), "MAY");
}

// With the freeze set before any run, the first run must still take the time once, or the hands
// would have nothing to show. The second run's 5:30 is then ignored, and 3:00 keeps the hour hand
// at 3 * 30 = 90 degrees.
TEST_F(ClockScript, FrozenFromTheStartShowsTheStartTime) {
  set_parameter("freeze_time", "true");
  run_at({.month = 6, .date = 4, .hours = 3, .minutes = 0});
  run_at({.month = 6, .date = 4, .hours = 5, .minutes = 30});
  EXPECT_TRUE(same_angle(rotation("hour_hand"), 90));
  EXPECT_TRUE(same_angle(rotation("minute_hand"), 0));
  EXPECT_EQ(model_.text("month_txt"), "JUL");
  EXPECT_EQ(model_.text("day_txt"), "4");
}

}  // namespace
}  // namespace morvath::windows
