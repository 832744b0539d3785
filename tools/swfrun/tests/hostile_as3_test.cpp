// ActionScript 3 movies that ask for more than a player can give: each run
// ends with status 0 and the message of the limit that stopped it, within
// bounded memory, under a cap on the address space so that a run that goes
// wrong cannot take the machine's memory, and before a deadline that only
// ends a hung run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/testing/paths.hpp"
#include "tool_support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer maps terabytes of shadow memory: no cap can hold it,
// and its own memory triples what a run keeps resident.
constexpr std::uint64_t kAddressSpace = 0;
constexpr std::uint64_t kResidentScale = 3;
#else
// The cap on every run's address space.
constexpr std::uint64_t kAddressSpace = 4096 * kMiB;
constexpr std::uint64_t kResidentScale = 1;
#endif

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

fs::path movie(const std::string& name) { return fs::path(OSTREL_SWFRUN_HOSTILE_MOVIES) / (name + ".swf"); }

// The player's default memory budget, and the line that stops ActionScript 1
// and 2 (never logged for an ActionScript 3 movie).
constexpr std::uint64_t kBudget = 256 * kMiB;
const std::string kBudgetLine = "A script in this movie used more than 256 MiB and has been terminated.";
// What the player says of an ActionScript 3 movie whose script met the
// budget's refusal: its scripts are not halted, and the movie goes on.
const std::string kCaughtLine =
    "A script in this movie asked for more memory than its 256 MiB budget allows and was refused with Error #1000; "
    "the script caught the error, and the movie goes on.";
const std::string kUncaughtLine =
    "A script in this movie asked for more memory than its 256 MiB budget allows and was refused with Error #1000, "
    "which ended that script; the movie goes on.";
const std::string kStoppedLine = "A script in this movie used more than 256 MiB and was terminated; the movie goes on.";
const std::string kHeldLine = "This movie's objects hold more than its 256 MiB memory budget; its scripts go on.";

// Whether the player said that an ActionScript 3 movie met its budget, in
// whichever of its four ways.
bool has_budget_line(const std::string& out) {
  for (const std::string* line : {&kCaughtLine, &kUncaughtLine, &kStoppedLine, &kHeldLine})
    if (out.find(*line) != std::string::npos) return true;
  return false;
}

// What a run printed without the log's lines.
std::string without_log(const std::string& out) {
  std::string printed;
  for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = out.substr(at, end - at + 1);
    if (!line.starts_with("[")) printed += line;
  }
  return printed;
}

// Runs swfrun on the movie with the options under the address-space cap.
tool_support::LimitedRun run_hostile(const fs::path& swf, const std::string& options, double timeout_s = 120) {
  return tool_support::run_tool_limited(OSTREL_SWFRUN_PATH, options + " " + quoted(swf), kAddressSpace, timeout_s);
}

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// ----- a hand-written ABC file: a chain of classes, each extending the last -----

class AbcBytes {
public:
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u30(std::uint32_t v) {
    do {
      std::uint8_t b = v & 0x7F;
      v >>= 7;
      if (v) b |= 0x80;
      u8(b);
    } while (v);
  }
  void str(const std::string& s) {
    u30(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void append(const AbcBytes& other) { bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end()); }
  std::vector<std::uint8_t> bytes;
};

// Classes C0 ... C(n-1), C0 extending Object and each next one the one before;
// with `interfaces`, each C<i> also implements an interface I<i> of its own.
// The script defines them in order, then traces how many base classes the
// class description lists for the last one.
std::vector<std::uint8_t> class_chain_abc(std::uint32_t n, bool interfaces = false) {
  // Strings 1 to 8 as below, then "C<i>" at 9 + i and "I<i>" at 9 + n + i.
  const std::vector<std::string> fixed = {"",      "Object", "avm_reflect", "describeTypeJSON",
                                          "trace", "traits", "bases",       "length"};
  constexpr std::uint32_t kFirstClassName = 7;
  const std::uint32_t kinds = interfaces ? 2 : 1;  // classes, and interfaces
  const std::uint32_t first_interface_name = kFirstClassName + n;
  AbcBytes abc;
  abc.u16(16);
  abc.u16(46);
  abc.u30(0);  // ints
  abc.u30(0);  // uints
  abc.u30(0);  // doubles
  abc.u30(static_cast<std::uint32_t>(fixed.size() + kinds * n + 1));
  for (const std::string& s : fixed) abc.str(s);
  for (std::uint32_t i = 0; i < n; ++i) abc.str("C" + std::to_string(i));
  if (interfaces)
    for (std::uint32_t i = 0; i < n; ++i) abc.str("I" + std::to_string(i));
  // Namespaces: 1 public, 2 the reflection package's internal one.
  abc.u30(3);
  abc.u8(0x16);
  abc.u30(1);
  abc.u8(0x17);
  abc.u30(3);
  abc.u30(0);  // namespace sets
  // Multinames: 1 Object, 2 describeTypeJSON, 3 trace, 4 traits, 5 bases,
  // 6 length, then C<i> at 7 + i and I<i> at 7 + n + i.
  abc.u30(kFirstClassName + kinds * n);
  const auto qname = [&](std::uint32_t ns, std::uint32_t name) {
    abc.u8(0x07);
    abc.u30(ns);
    abc.u30(name);
  };
  qname(1, 2);
  qname(2, 4);
  for (std::uint32_t name : {5u, 6u, 7u, 8u}) qname(1, name);
  for (std::uint32_t i = 0; i < kinds * n; ++i) qname(1, 9 + i);

  // Methods: 2k the instance initialiser of class k, 2k + 1 its class
  // initialiser, then the script's. The interfaces I<i> come first, at
  // k = i, so that each is defined by the time a class naming it is loaded;
  // the classes C<i> follow at k = first_class + i.
  const std::uint32_t class_count = kinds * n;
  const std::uint32_t first_class = interfaces ? n : 0;
  const std::uint32_t script_method = 2 * class_count;
  abc.u30(script_method + 1);
  for (std::uint32_t m = 0; m < script_method + 1; ++m) {
    abc.u30(0);  // parameters
    abc.u30(0);  // any result
    abc.u30(0);  // no name
    abc.u8(0);   // no flags
  }
  abc.u30(0);  // metadata
  abc.u30(class_count);
  if (interfaces) {
    for (std::uint32_t i = 0; i < n; ++i) {
      abc.u30(first_interface_name + i);
      abc.u30(0);    // no superclass
      abc.u8(0x05);  // a sealed interface
      abc.u30(0);    // extending none
      abc.u30(2 * i);
      abc.u30(0);  // no traits
    }
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    abc.u30(kFirstClassName + i);
    abc.u30(i == 0 ? 1 : kFirstClassName + i - 1);
    abc.u8(0x01);  // sealed
    if (interfaces) {
      abc.u30(1);
      abc.u30(first_interface_name + i);
    } else {
      abc.u30(0);  // no interfaces
    }
    abc.u30(2 * (first_class + i));
    abc.u30(0);  // no traits
  }
  for (std::uint32_t k = 0; k < class_count; ++k) {
    abc.u30(2 * k + 1);
    abc.u30(0);
  }
  abc.u30(1);  // one script, defining every class and interface
  abc.u30(script_method);
  abc.u30(class_count);
  for (std::uint32_t k = 0; k < class_count; ++k) {
    // Class k's name: I<k> for an interface, C<k - first_class> for a class.
    abc.u30(k < first_class ? first_interface_name + k : kFirstClassName + k - first_class);
    abc.u8(4);  // class trait, in the next free slot
    abc.u30(0);
    abc.u30(k);
  }

  const auto body = [&](std::uint32_t method, std::uint32_t max_stack, std::uint32_t scopes, const AbcBytes& code) {
    abc.u30(method);
    abc.u30(max_stack);
    abc.u30(1);  // locals
    abc.u30(0);  // initial scope depth
    abc.u30(scopes);
    abc.u30(static_cast<std::uint32_t>(code.bytes.size()));
    abc.append(code);
    abc.u30(0);  // handlers
    abc.u30(0);  // traits
  };
  abc.u30(script_method + 1);
  AbcBytes construct;  // getlocal0, constructsuper 0, returnvoid
  construct.u8(0xD0);
  construct.u8(0x49);
  construct.u30(0);
  construct.u8(0x47);
  AbcBytes nothing;  // returnvoid
  nothing.u8(0x47);
  for (std::uint32_t k = 0; k < class_count; ++k) {
    body(2 * k, 1, 0, k < first_class ? nothing : construct);
    body(2 * k + 1, 0, 0, nothing);
  }
  AbcBytes script;
  script.u8(0xD0);  // getlocal0, pushscope
  script.u8(0x30);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (interfaces) {
      script.u8(0x65);  // getscopeobject 0
      script.u30(0);
      script.u8(0x20);  // pushnull: an interface has no base
      script.u8(0x58);  // newclass
      script.u30(i);
      script.u8(0x68);  // initproperty I<i>
      script.u30(first_interface_name + i);
    }
    script.u8(0x65);  // getscopeobject 0
    script.u30(0);
    script.u8(0x60);  // getlex the base class
    script.u30(i == 0 ? 1 : kFirstClassName + i - 1);
    script.u8(0x58);  // newclass
    script.u30(first_class + i);
    script.u8(0x68);  // initproperty C<i>
    script.u30(kFirstClassName + i);
  }
  script.u8(0x5D);  // findpropstrict trace
  script.u30(3);
  script.u8(0x5D);  // findpropstrict describeTypeJSON
  script.u30(2);
  script.u8(0x60);  // getlex the last class
  script.u30(kFirstClassName + n - 1);
  script.u8(0x25);  // pushshort: the instance side's bases, inside the traits
  script.u30(2 | 256 | 512);
  script.u8(0x46);  // callproperty describeTypeJSON, 2
  script.u30(2);
  script.u30(2);
  for (std::uint32_t name : {4u, 5u, 6u}) {
    script.u8(0x66);  // getproperty traits, bases, length
    script.u30(name);
  }
  script.u8(0x4F);  // callpropvoid trace, 1
  script.u30(3);
  script.u30(1);
  script.u8(0x47);
  body(script_method, 4, 2, script);
  return abc.bytes;
}

// An uncompressed SWF 10 movie of one frame whose ABC block runs at once.
std::vector<std::uint8_t> as3_movie(const std::vector<std::uint8_t>& abc) {
  std::vector<std::uint8_t> body{0x00, 0x00, 24, 0x01, 0x00};  // empty stage rectangle, 24 fps, 1 frame
  const auto tag = [&](std::uint16_t code, const std::vector<std::uint8_t>& data) {
    const std::uint16_t header = static_cast<std::uint16_t>(code << 6 | 0x3F);
    body.push_back(static_cast<std::uint8_t>(header));
    body.push_back(static_cast<std::uint8_t>(header >> 8));
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
    body.insert(body.end(), data.begin(), data.end());
  };
  tag(69, {0x08, 0, 0, 0});  // FileAttributes: ActionScript 3
  std::vector<std::uint8_t> do_abc{0, 0, 0, 0, 'c', 'h', 'a', 'i', 'n', 0};
  do_abc.insert(do_abc.end(), abc.begin(), abc.end());
  tag(82, do_abc);
  tag(1, {});
  tag(0, {});
  std::vector<std::uint8_t> file{'F', 'W', 'S', 10};
  const std::size_t length = body.size() + 8;
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

struct TempFile {
  fs::path path;
  explicit TempFile(const std::vector<std::uint8_t>& bytes) {
    std::string pattern = (fs::temp_directory_path() / "ostrel_hostile_XXXXXX.swf").string();
    const int fd = ::mkstemps(pattern.data(), 4);
    ::close(fd);
    path = pattern;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { fs::remove(path); }
};

// Instrumented builds run several times slower: the chains are made
// shorter there, still far past any limit of the native stack.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint32_t kChainInBudget = 5000;
constexpr std::uint32_t kChainPastBudget = 30000;
#else
constexpr std::uint32_t kChainInBudget = 20000;
constexpr std::uint32_t kChainPastBudget = 100000;
#endif

// Each class of a chain links against its superclass's tables, not by a walk
// up the chain, so the chain loads in linear time; a chain whose classes
// pass the memory budget is stopped with the budget's line.
TEST(HostileAs3, TheDescriptionOfADeepClassChainListsEveryBase) {
  // A short chain first: the hand-written file itself is sound.
  const TempFile short_chain(as3_movie(class_chain_abc(3)));
  const auto small = run_hostile(short_chain.path, "--frames 1");
  EXPECT_EQ(small.status, 0);
  EXPECT_TRUE(small.out.starts_with("3\nuncaught errors: 0\n")) << small.out;

  constexpr double kLimit = 60;
  const TempFile chain(as3_movie(class_chain_abc(kChainInBudget)));
  const auto run = run_hostile(chain.path, "--frames 1 --script-limit 60", 2 * kLimit + 10);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with(std::to_string(kChainInBudget) + "\nuncaught errors: 0\n"))
      << run.out.substr(0, 2000);
  EXPECT_LT(run.peak_resident_bytes, kResidentScale * 456 * kMiB);

  const TempFile deep(as3_movie(class_chain_abc(kChainPastBudget)));
  const auto past = run_hostile(deep.path, "--frames 1 --script-limit 60", 2 * kLimit + 10);
  EXPECT_EQ(past.status, 0);
  // Stopped by the budget (its Error #1000 ends the loading of the classes,
  // or a count of what lives stops the script outright), or (a shorter
  // chain, or one whose description alone passes the budget) described in
  // full.
  EXPECT_TRUE(has_budget_line(past.out) ||
              without_log(past.out).starts_with(std::to_string(kChainPastBudget) + "\nuncaught errors: 0\n"))
      << past.out.substr(0, 2000);
  // The parsed ABC, the classes' tables and the domain's names count against
  // the budget as each class loads, and the file stops loading once they
  // pass it.
  EXPECT_LT(past.peak_resident_bytes, kResidentScale * (256 + 200) * kMiB);
}

// A chain whose every class implements an interface of its own: each class
// lists every interface above it, so the lists grow with the depth and their
// sum with its square. They are asked of the memory budget: a chain short of
// it links, and one past it ends with Error #1000 (its text built in full,
// though the budget is passed) and the player's line that says so, within the budget and
// 200 MiB.
TEST(HostileAs3, AChainOfClassesWithInterfacesOfTheirOwnStopsAtTheBudget) {
  const TempFile short_chain(as3_movie(class_chain_abc(3, true)));
  const auto small = run_hostile(short_chain.path, "--frames 1");
  EXPECT_EQ(small.status, 0);
  EXPECT_TRUE(small.out.starts_with("3\nuncaught errors: 0\n")) << small.out;

  constexpr std::uint32_t kInBudget = 2000;
  const TempFile chain(as3_movie(class_chain_abc(kInBudget, true)));
  const auto run = run_hostile(chain.path, "--frames 1 --script-limit 60", 130);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with(std::to_string(kInBudget) + "\nuncaught errors: 0\n")) << run.out.substr(0, 2000);

  const TempFile deep(as3_movie(class_chain_abc(20000, true)));
  const auto past = run_hostile(deep.path, "--frames 1 --script-limit 60", 130);
  EXPECT_EQ(past.status, 0);
  EXPECT_TRUE(has(past.out, "Error #1000: The system is out of memory.")) << past.out.substr(0, 2000);
  EXPECT_FALSE(has(past.out, "<failed to display AVM error>")) << past.out.substr(0, 2000);
  EXPECT_TRUE(has(past.out, kUncaughtLine)) << past.out.substr(0, 2000);
  EXPECT_LT(past.peak_resident_bytes, kResidentScale * (256 + 200) * kMiB);
}

// new Array(n) keeps the length it is given, with no elements behind it:
// 2^32 is a Number length as the constructor's rule says.
TEST(HostileAs3, ArraysOfHugeLengthKeepTheLengthOnly) {
  const auto run = run_hostile(movie("HugeArray"), "--frames 3");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "length 4294967296\nlength 4294967295\nlast last 4294967295\nnegative 1005\nuncaught errors: 0\n");
  EXPECT_LT(run.peak_resident_bytes, kResidentScale * 256 * kMiB);
}

// A million levels of JSON text are refused by the reader as any text past
// its 127 levels (SyntaxError #1132); arrays nested 200,000 deep, and
// objects 100,000 deep, are written until the call depth limit stops the
// writer with a catchable stack overflow (#1023), not the native stack's end.
TEST(HostileAs3, DeepJsonIsRefusedOnReadingAndStoppedOnWriting) {
  const auto run = run_hostile(movie("DeepJson"), "--frames 3 --script-limit 60");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "text 2097152\nparse 1132\nstringify 1023\nstringify 1023\nuncaught errors: 0\n");
  EXPECT_LT(run.peak_resident_bytes, kResidentScale * 1024 * kMiB);
}

// Text of arrays nested 200,000 deep (and vectors 50,000):
// each level's conversion is a call, so the call depth limit ends it.
TEST(HostileAs3, TheTextOfDeeplyNestedArraysStopsAtTheCallDepthLimit) {
  const auto run = run_hostile(movie("DeepNesting"), "--frames 2 --script-limit 60");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "string 1023\njoin 1023\nvector 1023\nshallow 291\nuncaught errors: 0\n");
  EXPECT_LT(run.peak_resident_bytes, kResidentScale * 1024 * kMiB);
}

// Patterns that backtrack without end on 65,536 letters: each search ends
// at the engine's match or depth limit with a catchable error, or sooner
// when the engine sees that no match is possible.
TEST(HostileAs3, CatastrophicBacktrackingEndsAtTheEnginesLimits) {
  const auto run = run_hostile(movie("Backtracking"), "--frames 3 --script-limit 60");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "(a+)+b false\n(a|aa)+$ 1099\n^(a*)*$ true\n(a|a?)+b false\n((a+)*)+c false\nreplace 65536\n"
            "uncaught errors: 0\n");
  EXPECT_LT(run.peak_resident_bytes, kResidentScale * 256 * kMiB);
}

// Sizes a script chooses are asked of the memory budget before they are
// taken: a vector's length past it is refused with Error #1000 and changes
// nothing; growth one element at a time, objects by the hundred million, a
// doubled string, the text of a billion holes and the arguments of LocalConnection
// sends queued in one frame stop at the budget. Each run
// ends with the line that says whether the script caught the error (or, for
// the join, the time limit's) and stays within the budget and 200 MiB.
TEST(HostileAs3, SizesAScriptChoosesStopAtTheMemoryBudget) {
  const struct {
    const char* movie;
    const char* traces;  // what the run traces before the stop, in order
    bool caught;         // whether the script caught the #1000 it was given
    // The join walks a billion holes: on a slow build or a loaded machine it
    // may meet the time limit before the budget, an end as good, after which
    // nothing is traced.
    bool time_limit_may_end_it = false;
  } cases[] = {
      {"VectorHuge", "new 1000\nlength 1000\nstill 0\n", true},
      {"VectorGrow", "", false},
      {"ObjectsPushed", "", false},
      // The strings it doubled no longer count once dropped: the last one
      // refused is the 256 MiB one, beside the live 128 MiB.
      {"StringDoubling", "doubling 1000 134217728\n", true},
      {"HugeJoin", "join 1000\n", true, true},
      {"LocalConnectionFlood", "flood 1000 true\n", true},
      // A comparison that sorts the million elements again: the sorts'
      // copies are on the budget, level after level.
      {"NestedSort", "filled\n", false},
  };
  const std::string time_limit_line = "A script in this movie has taken too long to execute and has been terminated.";
  for (const auto& c : cases) {
    const auto run = run_hostile(movie(c.movie), "--frames 2 --script-limit 60");
    EXPECT_EQ(run.status, 0) << c.movie;
    const std::string& line = c.caught ? kCaughtLine : kUncaughtLine;
    const bool timed_out = c.time_limit_may_end_it && !has(run.out, line) && has(run.out, time_limit_line);
    EXPECT_TRUE(has(run.out, line) || timed_out) << c.movie << ": " << run.out;
    // ActionScript 3 is not halted: nothing says that it was.
    EXPECT_FALSE(has(run.out, kBudgetLine)) << c.movie << ": " << run.out;
    EXPECT_FALSE(has(run.out, "No more actions will be executed")) << c.movie << ": " << run.out;
    std::string traced;
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = run.out.substr(at, end - at + 1);
      if (!line.starts_with("[") && !line.starts_with("\t") && !line.starts_with("uncaught")) traced += line;
    }
    EXPECT_EQ(traced, timed_out ? "" : c.traces) << c.movie;
    EXPECT_LT(run.peak_resident_bytes, kResidentScale * (kBudget + 200 * kMiB)) << c.movie;
  }
}

// A script that catches the budget's Error #1000 goes on, and so does the
// movie: its frame handler runs on every frame after the refusal, and the
// log says so rather than that the scripts were terminated.
TEST(HostileAs3, ACaughtOutOfMemoryErrorLetsTheMovieGoOn) {
  const auto run = run_hostile(movie("CaughtOutOfMemory"), "--frames 4");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(without_log(run.out), "caught 1000\nframe 1\nframe 2\nframe 3\nuncaught errors: 0\n") << run.out;
  EXPECT_TRUE(has(run.out, kCaughtLine)) << run.out;
  EXPECT_FALSE(has(run.out, "has been terminated")) << run.out;
  EXPECT_FALSE(has(run.out, "No more actions will be executed")) << run.out;
}

// Garbage is not use: a million objects made and dropped in one long
// constructor, more than the budget together, run to its end, the garbage
// held to its own bound of four budgets until the next collection (the
// same objects kept in an array stop at the budget: ObjectsPushed above).
TEST(HostileAs3, GarbageMadeByOneLongScriptDoesNotStopIt) {
  constexpr double kLimit = 60;
  const auto run = run_hostile(movie("GarbageObjects"), "--frames 2 --script-limit 60", 2 * kLimit);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "made 1000000 item 999999\nuncaught errors: 0\n");
  EXPECT_LT(run.peak_resident_bytes, kResidentScale * (4 * kBudget + 200 * kMiB));
}

// The bound of garbage still holds within one script: ten million small
// objects made and dropped in one function pass four budgets before a
// collection can run, and the function is stopped there with the budget's
// line, within that bound and twice the script time limit.
TEST(HostileAs3, GarbageOfOneScriptPastFourBudgetsStopsIt) {
  constexpr double kLimit = 60;
  const auto run = run_hostile(movie("GarbageObjectsLong"), "--frames 2 --script-limit 60", 2 * kLimit);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(has_budget_line(run.out)) << run.out.substr(0, 2000);
  EXPECT_FALSE(has(run.out, "made ")) << run.out.substr(0, 2000);
  EXPECT_LT(run.peak_resident_bytes, kResidentScale * (4 * kBudget + 200 * kMiB));
}

// What a movie's objects hold outside the arena counts against the budget:
// an array's slots as they grow (ten million pushed pass it), each closure's
// copy of its scopes (a million-deep prototype chain made through fresh
// functions, garbage past four budgets in one constructor) and the drawings
// of shapes (twenty thousand drawn shapes added each frame). Each run ends
// with the budget's line within its bound.
TEST(HostileAs3, WhatObjectsHoldOutsideTheArenaCountsAgainstTheBudget) {
  const struct {
    const char* movie;
    std::uint64_t bound;
  } cases[] = {
      {"LongArray", kBudget + 200 * kMiB},
      {"DeepPrototypes", 4 * kBudget + 200 * kMiB},
      {"ShapesPerFrame", kBudget + 200 * kMiB},
  };
  for (const auto& c : cases) {
    const auto run = run_hostile(movie(c.movie), "--frames 100 --script-limit 60", 130);
    EXPECT_EQ(run.status, 0) << c.movie;
    EXPECT_TRUE(has_budget_line(run.out)) << c.movie << ": " << run.out.substr(0, 2000);
    EXPECT_LT(run.peak_resident_bytes, kResidentScale * c.bound) << c.movie;
  }
}

// A document constructor and a frame script that never return are ended by
// the time limit; the run goes on to its last frame.
TEST(HostileAs3, EndlessConstructorsAndFrameScriptsEndAtTheTimeLimit) {
  for (const char* name : {"ConstructorLoop", "FrameScriptLoop"}) {
    const auto run = run_hostile(movie(name), "--frames 3 --script-limit 1", 30);
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_TRUE(has(run.out, "A script in this movie has taken too long to execute and has been terminated."))
        << name << ": " << run.out;
    EXPECT_TRUE(has(run.out, "uncaught errors: 1\n")) << name << ": " << run.out;
    EXPECT_LT(run.peak_resident_bytes, kResidentScale * 256 * kMiB) << name;
  }
}

// The script that defines a chain of classes as the compiler writes it runs
// code that grows with the square of the chain's length (22 MB for 3,000
// classes). Its verification asks the budget for its tables and its analysis
// stays near-linear: under the default budget it stops at once with the
// budget's line, under a budget that holds it the time limit ends the run.
// A chain deeper than the scopes the analysis resolves still runs as written.
TEST(HostileAs3, TheScriptOfALongClassChainStopsAtTheBudgetOrTheTimeLimit) {
  const auto short_chain = run_hostile(movie("ClassChain50"), "--frames 1");
  EXPECT_EQ(short_chain.status, 0);
  EXPECT_EQ(short_chain.out, "true\nuncaught errors: 0\n");

  const auto in_default = run_hostile(movie("ClassChain3000"), "--frames 2 --script-limit 5", 60);
  EXPECT_EQ(in_default.status, 0);
  EXPECT_TRUE(has(in_default.out, "A script in this movie used more than 256 MiB and has been terminated."))
      << in_default.out.substr(0, 2000);
  EXPECT_FALSE(has(in_default.out, "true\n")) << in_default.out.substr(0, 2000);
  EXPECT_LT(in_default.peak_resident_bytes, kResidentScale * (256 + 200) * kMiB);

  // 3 GiB hold the method's tables; the run cannot finish the script, and
  // which limit it meets first, the time or the larger budget, depends on
  // the machine's speed: either ends it cleanly.
  constexpr double kLimit = 5;
  const auto in_large =
      run_hostile(movie("ClassChain3000"), "--frames 2 --memory-budget 3072 --script-limit 5", 20 * kLimit);
  EXPECT_EQ(in_large.status, 0);
  EXPECT_TRUE(has(in_large.out, "A script in this movie has taken too long to execute and has been terminated.") ||
              has(in_large.out, "A script in this movie used more than 3072 MiB and has been terminated."))
      << in_large.out.substr(0, 2000);
  EXPECT_FALSE(has(in_large.out, "true\n")) << in_large.out.substr(0, 2000);
  EXPECT_LT(in_large.peak_resident_bytes, kResidentScale * (3072 + 200) * kMiB);
}

// Movies that load themselves into a Loader of their own, from their bytes
// or their file: the ninth level of loaded content is refused (loadBytes
// with an error no script catches, load with "ioError"), and the run ends.
TEST(HostileAs3, MoviesThatLoadThemselvesStopAtTheNestingLimit) {
  for (const char* name : {"SelfLoadBytes", "SelfLoadUrl"}) {
    const auto run = run_hostile(movie(name), "--frames 40", 60);
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_FALSE(run.timed_out) << name;
    for (int level = 0; level <= 8; ++level)
      EXPECT_TRUE(has(run.out, "level " + std::to_string(level) + "\n")) << name << run.out;
    EXPECT_FALSE(has(run.out, "level 9")) << name << run.out;
    EXPECT_LT(run.peak_resident_bytes, kResidentScale * 256 * kMiB) << name;
  }
  const auto bytes = run_hostile(movie("SelfLoadBytes"), "--frames 40", 60);
  EXPECT_TRUE(has(bytes.out, "Error in Loader.loadBytes: loaded content nests deeper than 8 levels")) << bytes.out;
  const auto url = run_hostile(movie("SelfLoadUrl"), "--frames 40", 60);
  EXPECT_TRUE(has(url.out, "refused below level 8: Movie loader error")) << url.out;
}

}  // namespace
