// The Linux form of the per-user registry: one text file per key.
//
// File layout: a first line "ostrel-registry 1", then one line per value:
//   <type code> <data as lower-case hex, or "-" when empty> <name, percent-escaped>
// Lines that do not read are skipped with a warning, so a damaged file loses only
// what is damaged; before such a file is rewritten it is kept beside itself as
// "<key>.reg.bad". Lines may end in LF or CR LF.
// Every change rewrites the whole file through a temporary file and a rename, so a
// reader never sees half a file.
#include "platform/registry.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "base/file.hpp"
#include "base/log.hpp"

namespace platform::registry {
namespace {

constexpr std::string_view kRegistryFileStoreLog = "platform::registry";

constexpr std::string_view kHeader = "ostrel-registry 1";
// A key holds a handful of small values; anything bigger is not ours.
constexpr std::uintmax_t kMaxKeyFileBytes = 1 << 20;

// Sorts the errno into the class callers test, such as the NotFound that reload() treats as an
// empty key; a code not listed here stays Io. The code itself is kept for describe().
Error error_from_errno(int code, std::string_view what) {
  ErrorClass kind = ErrorClass::Io;
  if (code == ENOENT || code == ENOTDIR) kind = ErrorClass::NotFound;
  if (code == EACCES || code == EPERM || code == EROFS) kind = ErrorClass::AccessDenied;
  return Error{kind, code, fmt::format("{}: {}", what, std::strerror(code))};
}

Error error_from_ec(const std::error_code& ec, std::string_view what) { return error_from_errno(ec.value(), what); }

bool names_equal(std::string_view a, std::string_view b) {
  // Value names compare without regard to ASCII case, as the registry's do.
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Keeps a name on one line of the file: control bytes, line ends among them, become "%" and two
// hex digits, and "%" itself is escaped so that unescape_name can reverse it. "a%" followed by a
// line feed becomes "a%25%0a". Spaces stay as they are, since the name is the last field of its
// line.
std::string escape_name(std::string_view name) {
  std::string out;
  // The unsigned type matters: as a signed char, a byte of 0x80 or more would be negative and pass
  // the test for control bytes, and UTF-8 names would be escaped.
  for (unsigned char c : name) {
    if (c == '%' || c < 0x20 || c == 0x7f) {
      out += fmt::format("%{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> unescape_name(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be present: "%4" has size 2, so at i = 0 the test 2 >= 2 rejects it, while
    // "%41" passes and gives "A".
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex_digit(text[i + 1]);
    int lo = hex_digit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Reads pairs of hex digits in either case. An odd length or a foreign character rejects the whole
// field, so a value is never returned in part; "-" and an empty field both give no bytes.
std::optional<std::vector<std::uint8_t>> unhex(std::string_view text) {
  std::vector<std::uint8_t> out;
  if (text == "-") return out;
  if (text.size() % 2 != 0) return std::nullopt;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = hex_digit(text[i]);
    int lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

struct ParsedLine {
  std::string name;
  RawValue value;
};

// Splits at the first two spaces only, so the name may hold spaces of its own. "4 2a000000 Line
// Width" gives type 4, the bytes 2a 00 00 00 and the name "Line Width". Nothing after the second
// space means an empty name, which is accepted.
std::optional<ParsedLine> parse_line(std::string_view line) {
  auto first = line.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  auto second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::string_view type_text = line.substr(0, first);
  // Ten digits are enough for the largest 32-bit number and cannot overflow the 64-bit sum, so the
  // range can be checked once after the loop.
  if (type_text.empty() || type_text.size() > 10) return std::nullopt;
  std::uint64_t type = 0;
  for (char c : type_text) {
    if (c < '0' || c > '9') return std::nullopt;
    type = type * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (type > 0xffff'ffffu) return std::nullopt;
  auto data = unhex(line.substr(first + 1, second - first - 1));
  auto name = unescape_name(line.substr(second + 1));
  if (!data || !name) return std::nullopt;
  return ParsedLine{std::move(*name), RawValue{static_cast<std::uint32_t>(type), std::move(*data)}};
}

}  // namespace

std::string Error::describe() const { return fmt::format("{} (os error {})", message, code); }

// The root is not cached: the environment is read on each call. With neither variable usable, the
// result is relative to the working directory.
std::filesystem::path hive_root() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The base-directory rules ignore a relative XDG_CONFIG_HOME.
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".config";
  return std::filesystem::path(".config");
}

// Turns a key path with backslashes into a file below hive_root: "A\B\C" becomes A/B/C.reg. An
// empty result means an invalid path, and callers must test for it.
std::filesystem::path key_file(std::string_view path) {
  std::filesystem::path file = hive_root();
  std::size_t start = 0;
  std::vector<std::string_view> segments;
  while (true) {
    auto end = path.find('\\', start);
    std::string_view segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // A leading, trailing or doubled backslash makes an empty segment and is refused. Refusing
    // "..", "." and "/" keeps a key path from naming a file outside the root.
    if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string_view::npos) return {};
    segments.push_back(segment);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Only the last segment gets the suffix, so key "A" (A.reg) and its subkeys (directory A) can
  // exist side by side.
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) file /= std::string(segments[i]);
  file /= std::string(segments.back()) + ".reg";
  return file;
}

// Converts UTF-8 to little-endian UTF-16 bytes with a closing zero unit, the form set_string
// stores. "Hi" becomes 48 00 69 00 00 00.
std::vector<std::uint8_t> utf16le_with_nul(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  auto push = [&out](std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xff));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // The replacement character stands unless a branch below matches. A stray continuation byte or
    // a sequence cut off by the end of the text thus gives U+FFFD and moves on by one byte, so the
    // loop always advances.
    std::uint32_t cp = 0xfffd;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xe0) == 0xc0 && i + 1 < utf8.size()) {
      cp = ((c & 0x1fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3fu);
      len = 2;
    } else if ((c & 0xf0) == 0xe0 && i + 2 < utf8.size()) {
      cp = ((c & 0x0fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3fu);
      len = 3;
    } else if ((c & 0xf8) == 0xf0 && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3fu) << 12) |
           ((static_cast<unsigned char>(utf8[i + 2]) & 0x3fu) << 6) | (static_cast<unsigned char>(utf8[i + 3]) & 0x3fu);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000 && cp <= 0x10ffff) {
      // Code points above 0xffff need a surrogate pair. U+1F600 leaves 0xf600, whose upper bits
      // give 0xd83d and whose lower ten bits give 0xde00.
      cp -= 0x10000;
      push(0xd800 + (cp >> 10));
      push(0xdc00 + (cp & 0x3ff));
    } else {
      // Four-byte forms can encode up to 0x1fffff, and what lies beyond Unicode's last code point
      // is replaced.
      push(cp > 0x10ffff ? 0xfffd : cp);
    }
  }
  push(0);
  return out;
}

namespace {

struct KeyFile {
  std::vector<ParsedLine> entries;
  // Some line did not read: the file is kept aside before it is rewritten.
  bool damaged = false;
};

// Reads a whole key file into entries with distinct names. Only a failure to read the file is an
// error; a bad line is dropped and sets damaged, which later makes write_out keep a copy.
base::Result<KeyFile, Error> read_key_file(const std::filesystem::path& file) {
  auto read = base::read_file_bounded(file.string(), kMaxKeyFileBytes);
  if (!read) {
    const base::FileError& failure = read.error();
    switch (failure.kind) {
      case base::FileError::Kind::NotRegular:
        return std::unexpected(
            Error{ErrorClass::InvalidData, EINVAL, fmt::format("{} is not a key file", file.string())});
      case base::FileError::Kind::TooLarge:
        return std::unexpected(
            Error{ErrorClass::InvalidData, EFBIG,
                  fmt::format("{} is too large for a key (more than {} bytes)", file.string(), kMaxKeyFileBytes)});
      case base::FileError::Kind::Open:
        return std::unexpected(error_from_errno(failure.os_error, fmt::format("cannot open {}", file.string())));
      case base::FileError::Kind::Read:
        return std::unexpected(error_from_errno(failure.os_error, fmt::format("cannot read {}", file.string())));
    }
  }
  std::string_view text = *read;
  KeyFile key;
  std::size_t number = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    // Without a line feed, end is npos and substr takes the rest, so a last line without an ending
    // is still read.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    // A file edited on another system may end its lines with CR LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The header is skipped only as the first line and only when it matches exactly. Any other
    // first line is parsed as a value, and marks the file damaged if it does not read as one.
    if (number == 1 && line == kHeader) continue;
    if (line.empty()) continue;
    auto parsed = parse_line(line);
    if (!parsed) {
      base::log::warn(kRegistryFileStoreLog, "{} line {} cannot be read; it is skipped", file.string(), number);
      key.damaged = true;
      continue;
    }
    // A later line for the same name wins, as the last write would have.
    std::erase_if(key.entries, [&](const ParsedLine& e) { return names_equal(e.name, parsed->name); });
    // The earlier entry was erased, so a repeated name takes the place of its last line in the
    // order.
    key.entries.push_back(std::move(*parsed));
  }
  return key;
}

// Moves the names and values out, leaving the entries of the file hollow; its damaged flag is
// untouched and may still be read afterwards.
std::vector<Key::Entry> entries_of(KeyFile& file) {
  std::vector<Key::Entry> entries;
  for (auto& line : file.entries) entries.push_back(Key::Entry{std::move(line.name), std::move(line.value)});
  return entries;
}

}  // namespace

// Loads the values into memory, where query() finds them. A key without a file fails with
// NotFound; nothing is created here.
base::Result<Key, Error> Key::open(std::string_view path, Access access) {
  auto file = key_file(path);
  if (file.empty())
    return std::unexpected(Error{ErrorClass::InvalidData, EINVAL, fmt::format("invalid key path {}", path)});
  auto read = read_key_file(file);
  if (!read) return std::unexpected(read.error());
  // The path is moved into the key here, so the read above has to come first.
  Key key(std::move(file), access, entries_of(*read));
  key.damaged_ = read->damaged;
  return key;
}

// Opens the key for writing and makes its file and parent directories when needed. Existing values
// are kept, because a file already there goes through open().
base::Result<Key, Error> Key::create(std::string_view path) {
  auto file = key_file(path);
  if (file.empty())
    return std::unexpected(Error{ErrorClass::InvalidData, EINVAL, fmt::format("invalid key path {}", path)});
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected(error_from_ec(ec, fmt::format("cannot create {}", file.parent_path().string())));
  if (!std::filesystem::exists(file, ec)) {
    // A new key is written at once, as a file with only the header, so that a later open() finds
    // it.
    Key key(file, Access::ReadWrite, {});
    if (auto written = key.write_out(); !written) return std::unexpected(written.error());
    return key;
  }
  return open(path, Access::ReadWrite);
}

// Replaces the values in memory with those in the file. On an error other than NotFound the old
// values and the damaged flag stay as they were.
base::Result<void, Error> Key::reload() {
  auto read = read_key_file(file_);
  if (!read) {
    // A key file removed behind our back is an empty key that the next write recreates.
    if (read.error().kind == ErrorClass::NotFound) {
      entries_.clear();
      damaged_ = false;
      return {};
    }
    return std::unexpected(read.error());
  }
  entries_ = entries_of(*read);
  damaged_ = read->damaged;
  return {};
}

// The pointer goes into entries_ and is valid only until that vector changes.
Key::Entry* Key::find(std::string_view name) {
  for (auto& entry : entries_) {
    if (names_equal(entry.name, name)) return &entry;
  }
  return nullptr;
}

// Answers from memory without reading the file, so changes by another process show only after a
// reload().
base::Result<RawValue, Error> Key::query(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (names_equal(entry.name, name)) return entry.value;
  }
  return std::unexpected(Error{ErrorClass::NotFound, ENOENT, fmt::format("value {} not found", name)});
}

// Must run before the file is replaced, since the unreadable lines exist only there and not in
// entries_. A failed copy stops the write. Only one copy is kept: a later damaged file overwrites
// it.
base::Result<void, Error> Key::keep_damaged_file() {
  if (!damaged_) return {};
  std::filesystem::path kept = file_;
  kept += ".bad";
  std::error_code ec;
  std::filesystem::copy_file(file_, kept, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected(error_from_ec(ec, fmt::format("cannot keep {} as {}", file_.string(), kept.string())));
  base::log::warn(kRegistryFileStoreLog, "{} held lines that cannot be read; it is kept as {}", file_.string(),
                  kept.string());
  // Cleared only after the copy succeeded, so a failed attempt is made again by the next write.
  damaged_ = false;
  return {};
}

// Writes the values in memory to a temporary file, then renames it over the key file. Until the
// rename the old file stays in place, so a failure before it loses no stored value.
base::Result<void, Error> Key::write_out() {
  if (auto kept = keep_damaged_file(); !kept) return kept;
  std::string text(kHeader);
  text += '\n';
  for (const auto& entry : entries_) {
    std::string hex;
    for (auto byte : entry.value.data) hex += fmt::format("{:02x}", byte);
    // The "-" keeps the data field from being empty. A type 4 value "Size" with the bytes 2a 00 00
    // 00 is written as "4 2a000000 Size".
    text += fmt::format("{} {} {}\n", entry.value.type, hex.empty() ? "-" : hex, escape_name(entry.name));
  }
  std::filesystem::path temp = file_;
  // The temporary file lies in the same directory because rename cannot cross file systems; the
  // process id keeps two processes from writing to the same one.
  temp += fmt::format(".tmp{}", ::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(error_from_errno(errno, fmt::format("cannot create {}", temp.string())));
  std::size_t done = 0;
  // write may take only part of the text, so the loop goes on from done; a call interrupted by a
  // signal is repeated.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close and unlink may change errno.
      int code = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return std::unexpected(error_from_errno(code, fmt::format("cannot write {}", temp.string())));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    return std::unexpected(error_from_errno(code, fmt::format("cannot write {}", temp.string())));
  }
  // The rename comes after fsync, so the key's name does not move to contents that are not yet on
  // the disk.
  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    return std::unexpected(error_from_errno(code, fmt::format("cannot replace {}", file_.string())));
  }
  return {};
}

// Adds or replaces one value and rewrites the file. The key must be open for ReadWrite.
base::Result<void, Error> Key::set(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) {
  if (access_ != Access::ReadWrite) {
    return std::unexpected(Error{ErrorClass::AccessDenied, EACCES, "key opened for reading only"});
  }
  // Reading the file again first keeps the values another process has written since this key was
  // loaded; without it the rewrite would drop them.
  if (auto loaded = reload(); !loaded) return loaded;
  RawValue value{type, std::vector<std::uint8_t>(data.begin(), data.end())};
  // A replaced value keeps its position and the spelling of its stored name, even if the caller's
  // differs in case.
  if (auto* entry = find(name)) {
    entry->value = std::move(value);
  } else {
    entries_.push_back(Entry{std::string(name), std::move(value)});
  }
  return write_out();
}

// Stores the number as four bytes, lowest first, whatever the byte order of the machine:
// 0x12345678 becomes 78 56 34 12.
base::Result<void, Error> Key::set_dword(std::string_view name, std::uint32_t value) {
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return set(name, static_cast<std::uint32_t>(ValueType::Dword), bytes);
}

base::Result<void, Error> Key::set_string(std::string_view name, std::string_view utf8) {
  return set(name, static_cast<std::uint32_t>(ValueType::Sz), utf16le_with_nul(utf8));
}

// Like set(), works on freshly read values. A name that is not there gives NotFound, and the file
// is left unwritten.
base::Result<void, Error> Key::delete_value(std::string_view name) {
  if (access_ != Access::ReadWrite) {
    return std::unexpected(Error{ErrorClass::AccessDenied, EACCES, "key opened for reading only"});
  }
  if (auto loaded = reload(); !loaded) return loaded;
  auto before = entries_.size();
  std::erase_if(entries_, [&](const Entry& e) { return names_equal(e.name, name); });
  if (entries_.size() == before) {
    return std::unexpected(Error{ErrorClass::NotFound, ENOENT, fmt::format("value {} not found", name)});
  }
  return write_out();
}

}  // namespace platform::registry
