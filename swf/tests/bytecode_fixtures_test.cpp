// All the ActionScript bytecode in the real fixtures decodes fully:
// each DoAction, DoInitAction, clip action and button action down to the last
// action of every nested function, With and Try block; each DoAbc and DoAbc2
// (and each loose .abc file) into a whole AbcFile whose method bodies decode to
// their last instruction. The encrypted movies and the ABC extension files are
// bad input and must fail with a clear error instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "fixtures.hpp"
#include "swf/avm1/read.hpp"
#include "swf/avm2/read.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"

namespace swf {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::real_fixture_files;

struct Tally {
  // Top-level action blocks by where they came from.
  std::size_t do_actions = 0;
  std::size_t init_actions = 0;
  std::size_t clip_actions = 0;
  std::size_t button_actions = 0;
  std::size_t avm1_blocks = 0;
  std::size_t actions = 0;
  std::size_t abc_files = 0;
  std::size_t method_bodies = 0;
  std::size_t ops = 0;
  // The first bytecode failure of each file.
  std::map<std::string, std::string> failures;
};

// Reads every action of `code` and of the blocks nested in it, without
// recursion: nested blocks wait on a work list.
std::optional<std::string> walk_actions(Bytes code, Tally& tally) {
  std::vector<Bytes> blocks{code};
  ++tally.avm1_blocks;
  while (!blocks.empty()) {
    avm1::read::Reader reader(blocks.back());
    blocks.pop_back();
    while (!reader.empty()) {
      auto action = reader.read_action();
      if (!action) return action.error().message();
      ++tally.actions;
      using namespace avm1::types;
      if (const auto* f = std::get_if<DefineFunction>(&action->payload)) blocks.push_back(f->body);
      if (const auto* f = std::get_if<DefineFunction2>(&action->payload)) blocks.push_back(f->body);
      if (const auto* w = std::get_if<With>(&action->payload)) blocks.push_back(w->body);
      if (const auto* t = std::get_if<Try>(&action->payload)) {
        blocks.push_back(t->try_block);
        if (t->catch_block) blocks.push_back(t->catch_block->block);
        if (t->finally_block) blocks.push_back(*t->finally_block);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> walk_abc(Bytes data, Tally& tally) {
  auto file = avm2::read::read_abc(data);
  if (!file) return file.error().to_swf_error().message();
  ++tally.abc_files;
  for (const auto& body : file->method_bodies) {
    avm2::read::Reader reader{Bytes(body.code)};
    while (!reader.empty()) {
      auto op = reader.read_op();
      if (!op) {
        return fmt::format("method #{}: {}", body.method.value, op.error().to_swf_error().message());
      }
      ++tally.ops;
    }
    ++tally.method_bodies;
  }
  return std::nullopt;
}

// Walks the tags of a movie, sprites included, handing bytecode to the walkers.
void walk_movie(const std::string& name, Bytes file_bytes, Tally& tally) {
  auto swf = read::decompress_swf(file_bytes);
  if (!swf) {
    tally.failures.emplace(name, "container: " + swf.error().message());
    return;
  }
  read::Reader reader(Bytes(swf->data), swf->header.header.version);
  std::vector<Tag> top;
  while (!reader.empty()) {
    auto tag = read::read_tag(reader);
    if (!tag) {
      if (tag.error().kind() != ErrorKind::SwfParseError) break;  // a cut-short header ends the stream
      continue;                                                   // other tag bodies are not this walk's business
    }
    if (tag->is<End>()) break;
    top.push_back(*std::move(tag));
  }
  auto note = [&](std::optional<std::string> failure) {
    if (failure) tally.failures.emplace(name, *failure);
  };
  std::vector<const Tag*> pending;
  for (const Tag& t : top) pending.push_back(&t);
  while (!pending.empty()) {
    const Tag& tag = *pending.back();
    pending.pop_back();
    if (const auto* sprite = tag.get_if<DefineSprite>()) {
      for (const Tag& t : sprite->tags) pending.push_back(&t);
    } else if (const auto* a = tag.get_if<DoAction>()) {
      ++tally.do_actions;
      note(walk_actions(a->action_data, tally));
    } else if (const auto* a = tag.get_if<DoInitAction>()) {
      ++tally.init_actions;
      note(walk_actions(a->action_data, tally));
    } else if (const auto* p = tag.get_if<PlaceObject>()) {
      if (p->clip_actions) {
        for (const auto& record : p->clip_actions->records) {
          ++tally.clip_actions;
          note(walk_actions(record.action_data, tally));
        }
      }
    } else if (const auto* b = tag.get_if<DefineButton>()) {
      for (const auto& action : b->actions) {
        ++tally.button_actions;
        note(walk_actions(action.action_data, tally));
      }
    } else if (const auto* b = tag.get_if<DefineButton2>()) {
      for (const auto& action : b->actions) {
        ++tally.button_actions;
        note(walk_actions(action.action_data, tally));
      }
    } else if (const auto* abc = tag.get_if<DoAbc>()) {
      note(walk_abc(abc->data, tally));
    } else if (const auto* abc = tag.get_if<DoAbc2>()) {
      note(walk_abc(abc->data, tally));
    }
  }
}

TEST(BytecodeFixturesTest, EveryScriptDecodes) {
  const fs::path root = testing::real_fixtures_root();
  // The action reader warns about harmless oddities of real files; keep them quiet.
  base::log::Capture quiet("off");
  Tally tally;
  std::size_t files = 0;
  for (const fs::path& path : real_fixture_files({".swf", ".abc"})) {
    std::string ext = path.extension().string();
    ++files;
    std::string name = fs::relative(path, root).string();
    std::vector<std::uint8_t> bytes = read_file(path);
    if (ext == ".abc") {
      if (auto failure = walk_abc(Bytes(bytes), tally)) tally.failures.emplace(name, *failure);
    } else {
      walk_movie(name, Bytes(bytes), tally);
    }
  }
  std::printf(
      "%zu files: %zu DoAction, %zu DoInitAction, %zu clip actions, %zu button actions, %zu AVM1 blocks in all, "
      "%zu actions; %zu ABC files, %zu method bodies, %zu instructions\n",
      files, tally.do_actions, tally.init_actions, tally.clip_actions, tally.button_actions, tally.avm1_blocks,
      tally.actions, tally.abc_files, tally.method_bodies, tally.ops);

  // The bad input of the fixtures, and how each must fail.
  const std::map<std::string, std::string> expected_failures = {
      {"as3_harman/bin/harman.swf", "Error parsing ABC: Invalid namespace kind 0x9"},
      {"as3_harman/bin/harman_encrypted.swf", "container: Invalid data: Invalid SWF"},
      {"as3_loader/bin/inside_xored.swf", "container: Invalid data: Invalid SWF"},
      {"decimal/bin/decimal.abc", "Error parsing ABC: Invalid namespace kind 0x69"},
      {"float/bin/float.air_harman.swf", "Error parsing ABC: Unexpected end of bytecode"},
  };
  EXPECT_EQ(tally.failures, expected_failures);

  // The walk met every kind of source, so none of them passed by being skipped.
  EXPECT_GT(tally.do_actions, 0u);
  EXPECT_GT(tally.init_actions, 0u);
  EXPECT_GT(tally.clip_actions, 0u);
  EXPECT_GT(tally.button_actions, 0u);
  EXPECT_GT(tally.abc_files, 0u);
  EXPECT_GT(tally.ops, 0u);
}

}  // namespace
}  // namespace swf
