// Real movies' classes bound to binary data: made by script, each starts
// with the bytes of its DefineBinaryData tag, read here from the file with
// the SWF reader; and a decryption loop of index reads and writes over one
// of them gives the movie it hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/file.hpp"
#include "base/testing/paths.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/reflection.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "real_movie_run.hpp"
#include "swf/asset_tags.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"

namespace kestrune::avm2 {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string fixture(const std::string& path) { return std::string(OSTREL_FIXTURES_DIR) + "/real/" + path; }

Bytes file_bytes(const std::string& path) {
  auto bytes = base::read_file_bounded(path, 64u << 20);
  if (!bytes) return {};
  return Bytes(bytes->begin(), bytes->end());
}

// The classes SymbolClass binds to binary data, with the data: the oracle.
std::map<std::string, Bytes> bound_binary_data(const std::string& path) {
  const Bytes file = file_bytes(path);
  auto swf = swf::read::decompress_swf(swf::Bytes(file.data(), file.size()));
  if (!swf) return {};
  std::map<std::uint16_t, Bytes> data;
  std::vector<std::pair<std::uint16_t, std::string>> classes;
  swf::read::Reader reader(swf::Bytes(swf->data.data(), swf->data.size()), swf->header.header.version);
  while (!reader.empty()) {
    auto tag = swf::read::read_tag(reader);
    if (!tag) break;
    if (tag->is<swf::End>()) break;
    if (const auto* binary = tag->get_if<swf::DefineBinaryData>())
      data[binary->id] = Bytes(binary->data.begin(), binary->data.end());
    if (const auto* symbols = tag->get_if<swf::SymbolClass>())
      for (const auto& entry : symbols->classes) classes.emplace_back(entry.id, std::string(entry.name.view()));
  }
  std::map<std::string, Bytes> out;
  for (const auto& [id, name] : classes)
    if (data.contains(id)) out[name] = data[id];
  return out;
}

using kestrune::testing::in_real_movie;

// `new C()` of a class of the movie, by its qualified name.
std::optional<ByteArrayObject> construct(Context& cx, const std::string& name) {
  const Value arg(AvmString::new_utf8(cx.mc, name));
  auto cls = globals::flash::utils::get_definition_by_name(cx, Value(), std::span(&arg, 1));
  if (!cls) return std::nullopt;
  auto made = cls->construct({}, cx);
  if (!made || !made->object()) return std::nullopt;
  return ByteArrayObject::from(*made->object());
}

Bytes bytes_of(ByteArrayObject array) { return array->storage().borrow()->bytes; }

TEST(ByteArrayRealTest, EmbeddedClassesStartWithTheirBinaryData) {
  for (const char* path : {"as3_embed/bin/as3_embed_classes.flex.swf", "debug_inner/outer.swf",
                           "as3_loader/bin/as3_loader.swf"}) {
    const auto oracle = bound_binary_data(fixture(path));
    ASSERT_FALSE(oracle.empty()) << path;
    in_real_movie(path, [&](Context& cx) {
      for (const auto& [name, data] : oracle) {
        const auto array = construct(cx, name);
        ASSERT_TRUE(array) << path << " " << name;
        EXPECT_EQ(bytes_of(*array), data) << path << " " << name;
        EXPECT_EQ((*array)->storage().borrow()->position, 0u);
      }
    });
  }
  // outer.swf's two classes hold a movie and a PNG image.
  const auto outer = bound_binary_data(fixture("debug_inner/outer.swf"));
  std::vector<std::string> kinds;
  for (const auto& [name, data] : outer) {
    ASSERT_GE(data.size(), 8u) << name;
    const std::string head(data.begin(), data.begin() + 4);
    if (head == "\x89PNG") kinds.push_back("png");
    else if (head.substr(1, 2) == "WS") kinds.push_back("swf");
    else kinds.push_back(name);
  }
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"png", "swf"}));
}

// The movie's own loop: decrypted[i] = encrypted[i] ^ 65, over public names.
TEST(ByteArrayRealTest, TheDecryptionLoopOfIndexReadsAndWritesGivesTheHiddenMovie) {
  const Bytes inside = file_bytes(fixture("as3_loader/bin/inside.swf"));
  ASSERT_FALSE(inside.empty());
  in_real_movie("as3_loader/bin/as3_loader.swf", [&](Context& cx) {
    const auto encrypted = construct(cx, "EncryptedByteArray");
    ASSERT_TRUE(encrypted);
    const Value decrypted = Value(Object(cx.avm2.classes().byte_array)).construct({}, cx).value();
    const Value source = Value(Object(*encrypted));
    const std::uint32_t length = (*encrypted)->storage().borrow()->length();
    for (std::uint32_t i = 0; i < length; ++i) {
      const Multiname name = cx.public_name(AvmString::new_utf8(cx.mc, std::to_string(i)));
      const std::int32_t byte = source.get_property(name, cx).value().as_integer();
      ASSERT_TRUE(decrypted.set_property(name, Value(byte ^ 65), cx));
    }
    EXPECT_EQ(bytes_of(ByteArrayObject::from(*decrypted.object()).value()), inside);
  });
}

}  // namespace
}  // namespace kestrune::avm2
