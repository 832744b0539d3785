/*
 * Exercises the bounded read against real files, each test in its own temporary folder. A
 * successful read is checked on its content or size, while refusals go through one shared helper
 * that wants both the error kind and the path in the message.
 */
#include "base/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCap = 1 << 20;

// A fresh folder for one test, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and each folder gets
    // a unique name.
    std::string pattern = (fs::temp_directory_path() / "ostrel_file_test_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

void expect_refused(const std::string& path, base::FileError::Kind kind) {
  auto read = base::read_file_bounded(path, kCap);
  // A failed ASSERT leaves only this helper, which is enough to keep error() from being called on
  // a result that holds a value.
  ASSERT_FALSE(read.has_value()) << path;
  EXPECT_EQ(read.error().kind, kind) << read.error().message;
  EXPECT_NE(read.error().message.find(path), std::string::npos) << read.error().message;
}

TEST(ReadFileBounded, ReadsANormalFileWhole) {
  TempDir dir;
  std::string path = (dir.path / "face.svg").string();
  std::string text(5000, 'x');
  text += "\r\nend";
  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // read. Binary mode keeps the \r\n as written.
  std::ofstream(path, std::ios::binary) << text;
  auto read = base::read_file_bounded(path, kCap);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read, text);
}

TEST(ReadFileBounded, AFileOfExactlyTheCapIsReadAndOneByteMoreIsRefused) {
  TempDir dir;
  std::string at_cap = (dir.path / "at_cap").string();
  std::string over = (dir.path / "over").string();
  std::ofstream(at_cap, std::ios::binary) << std::string(kCap, 'a');
  std::ofstream(over, std::ios::binary) << std::string(kCap + 1, 'a');
  auto read = base::read_file_bounded(at_cap, kCap);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->size(), kCap);
  expect_refused(over, base::FileError::Kind::TooLarge);
}

TEST(ReadFileBounded, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  std::string fifo = (dir.path / "fifo").string();
  // Nothing ever writes to this fifo, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  expect_refused(dir.path.string(), base::FileError::Kind::NotRegular);
  expect_refused(fifo, base::FileError::Kind::NotRegular);
  expect_refused("/dev/zero", base::FileError::Kind::NotRegular);
}

TEST(ReadFileBounded, RefusesALinkToAnEndlessDevice) {
  TempDir dir;
  std::string link = (dir.path / "face.svg").string();
  fs::create_symlink("/dev/zero", link);
  expect_refused(link, base::FileError::Kind::NotRegular);
}

TEST(ReadFileBounded, RefusesAHugeSparseFileWithoutReadingIt) {
  TempDir dir;
  std::string path = (dir.path / "huge.swf").string();
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Extends the file to 3 GiB without writing data; off_t keeps the shift from overflowing an int.
  ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
  ::close(fd);
  expect_refused(path, base::FileError::Kind::TooLarge);
}

TEST(ReadFileBounded, AMissingFileNamesThePath) {
  TempDir dir;
  expect_refused((dir.path / "missing.svg").string(), base::FileError::Kind::Open);
}

}  // namespace
