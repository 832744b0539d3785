// Runs the built tool on hostile files made here and checks its status and
// what it says.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "base/testing/paths.hpp"

namespace {

namespace fs = std::filesystem;

// A status of -1 stands both for a pipe that could not be opened and for a child that did not exit
// normally, so it matches neither the 0 nor the 1 the tests expect.
struct ToolRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Pastes args into a shell command line, so one string may carry several arguments, as "--records
// " plus a path does. The pipe carries only standard output, hence the 2>&1 that folds the error
// messages in.
ToolRun run_swfdump(const std::string& args) {
  ToolRun run;
  std::string command = std::string(OSTREL_SWFDUMP_PATH) + " " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // The loop above has drained the pipe to its end, so the child cannot be stuck on a full pipe
  // while this waits for it.
  int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Owns a fresh directory for one test and deletes it with its contents at scope end, so it must
// outlive each run that reads a file from it.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs a mutable string and not the
    // path itself.
    std::string pattern = (fs::temp_directory_path() / "ostrel_swfdump_test_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::string file = (path / name).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the tool.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
};

// Low byte first, with bits above the sixteenth dropped: 0x1234 becomes 34 12.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_u16(out, v & 0xffff);
  put_u16(out, v >> 16);
}

// An uncompressed movie around `tags`: an empty stage, 24 fps, one frame.
std::vector<std::uint8_t> movie(const std::vector<std::uint8_t>& tags) {
  // A single zero byte is a complete rectangle whose fields are zero bits wide; the frame rate
  // follows as 8.8 fixed point, fraction byte first.
  std::vector<std::uint8_t> body = {0x00, 0x00, 24};
  put_u16(body, 1);
  body.insert(body.end(), tags.begin(), tags.end());
  std::vector<std::uint8_t> out = {'F', 'W', 'S', 10};
  // The length field counts the whole file, so the 8 header bytes (signature, version and this
  // field) are added to the body.
  put_u32(out, static_cast<std::uint32_t>(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// `depth` sprites each holding the next, the innermost empty.
std::vector<std::uint8_t> nested_sprites(int depth) {
  // Built from the inside out: tags is at each step a complete list with its own End, and each
  // pass wraps it in one more sprite. A level adds 12 bytes, so depth 3 gives 2 + 3 * 12 = 38.
  std::vector<std::uint8_t> tags = {0, 0};  // End
  for (int i = 0; i < depth; ++i) {
    std::vector<std::uint8_t> sprite;
    // The tag code sits above the low six bits; 0x3f in those bits says that a 32-bit length
    // follows. Here that is 0x09ff, written ff 09.
    put_u16(sprite, (39u << 6) | 0x3f);
    // The length covers the id, the frame count and the inner list with its End, but not the End
    // pushed below, which closes the list around this sprite. The innermost sprite has 2 + 4 = 6.
    put_u32(sprite, static_cast<std::uint32_t>(tags.size() + 4));
    // Ids stay distinct, from 1 for the innermost sprite up to depth for the outermost.
    put_u16(sprite, static_cast<std::uint32_t>(i + 1));
    put_u16(sprite, 1);
    sprite.insert(sprite.end(), tags.begin(), tags.end());
    sprite.push_back(0);  // End
    sprite.push_back(0);
    tags = std::move(sprite);
  }
  return tags;
}

// A zlib movie that claims 4 GB and inflates zeros past the reader's limit.
std::vector<std::uint8_t> decompression_bomb() {
  std::vector<std::uint8_t> out = {'C', 'W', 'S', 10};
  put_u32(out, 0xffffffffu);
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  std::vector<std::uint8_t> zeros(1 << 20, 0);
  std::vector<std::uint8_t> chunk(1 << 16);
  // 257 rounds of 1 MiB come to 269,484,032 bytes, one MiB over the 268,435,456 that the test
  // expects in the message.
  for (int mib = 0; mib < 257; ++mib) {
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(zeros.size());
    // Only the last round finishes the stream, so the data is one valid zlib stream and the size
    // alone is at issue.
    int flush = mib == 256 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled chunk may mean more output is pending, so deflate is called again until
    // it leaves room.
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      deflate(&z, flush);
      out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

TEST(Swfdump, ADirectoryIsRefusedByNameWithStatusOne) {
  TempDir dir;
  ToolRun run = run_swfdump(dir.path.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(dir.path.string() + ": is a directory"), std::string::npos) << run.output;
}

// The device never reports an end, so a tool that tried to read it whole would keep run_swfdump
// from returning.
TEST(Swfdump, AnEndlessDeviceIsRefusedWithStatusOne) {
  ToolRun run = run_swfdump("/dev/zero");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("/dev/zero: is a device"), std::string::npos) << run.output;
}

TEST(Swfdump, AMissingFileIsNamed) {
  ToolRun run = run_swfdump("/nonexistent/movie.swf");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("/nonexistent/movie.swf: No such file or directory"), std::string::npos) << run.output;
}

TEST(Swfdump, ADecompressionBombFails) {
  TempDir dir;
  std::string file = dir.write("bomb.swf", decompression_bomb());
  ToolRun run = run_swfdump(file);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(file + ": decompressed body exceeds 268435456 bytes"), std::string::npos) << run.output;
}

TEST(Swfdump, SpritesNestedTooDeeplyFailAndSayTheRepeatedPrefixOnce) {
  TempDir dir;
  std::string file = dir.write("nested.swf", movie(nested_sprites(80)));
  ToolRun run = run_swfdump("--records " + file);
  EXPECT_EQ(run.status, 1);
  auto error = run.output.find("DefineSprite nested too deeply");
  ASSERT_NE(error, std::string::npos) << run.output;
  // The line that reports it names the sprite tag once, not once per level.
  std::string line = run.output.substr(run.output.rfind('\n', error) + 1);
  // If the message is on the first line, rfind gives npos and adding 1 wraps to 0, so the line
  // still starts at the right place.
  line = line.substr(0, line.find('\n'));
  std::string prefix = line.substr(line.find("error: ") + 7);
  // Keeps the text up to and including the first ": ", so a line reading "X: X: message" would
  // contain the prefix doubled and fail the check below.
  prefix = prefix.substr(0, prefix.find(": ") + 2);
  EXPECT_EQ(line.find(prefix + prefix), std::string::npos) << line;
}

// Uses the same builders as the deep nesting test with 3 levels instead of 80, which shows that
// the failure there comes from depth and not from badly formed tags.
TEST(Swfdump, AWellFormedMovieListsWithStatusZero) {
  TempDir dir;
  std::string file = dir.write("ok.swf", movie(nested_sprites(3)));
  ToolRun run = run_swfdump("--records " + file);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("DefineSprite"), std::string::npos) << run.output;
}

}  // namespace
