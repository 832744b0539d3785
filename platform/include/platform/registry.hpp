#pragma once
// The per-user settings store, shaped like the per-user registry hive: keys named
// by backslash-separated paths ("Software\Morvath\Ostrel") holding typed values.
// On Linux the hive is a folder under $XDG_CONFIG_HOME (default ~/.config); every
// key is one small text file there, rewritten atomically on each change.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace platform::registry {

// The registry's value type codes. Codes 12 and above name no registry type.
enum class ValueType : std::uint32_t {
  None = 0,
  Sz = 1,
  ExpandSz = 2,
  Binary = 3,
  Dword = 4,  // little-endian 32-bit number
  DwordBigEndian = 5,
  Link = 6,
  MultiSz = 7,
  ResourceList = 8,
  FullResourceDescriptor = 9,
  ResourceRequirementsList = 10,
  Qword = 11,
};
inline constexpr std::uint32_t kFirstInvalidType = 12;

// Failures fall in classes callers can act on. NotFound covers every "the thing
// is not there" answer (missing key, missing value, missing folder), which a
// delete treats as success.
enum class ErrorClass { NotFound, AccessDenied, InvalidData, Io };

struct Error {
  ErrorClass kind;
  int code;  // the system's error number (errno here)
  std::string message;

  std::string describe() const;  // "{message} (os error {code})"
};

// One value as stored: its type code and its bytes, uninterpreted.
struct RawValue {
  std::uint32_t type;
  std::vector<std::uint8_t> data;
};

enum class Access { Read, ReadWrite };

class Key {
public:
  // Opens an existing key. A missing key gives ErrorClass::NotFound.
  [[nodiscard]] static base::Result<Key, Error> open(std::string_view path, Access access);
  // Opens the key, creating it (and its parents) when missing.
  [[nodiscard]] static base::Result<Key, Error> create(std::string_view path);

  [[nodiscard]] base::Result<RawValue, Error> query(std::string_view name) const;
  [[nodiscard]] base::Result<void, Error> set(std::string_view name, std::uint32_t type,
                                              std::span<const std::uint8_t> data);
  [[nodiscard]] base::Result<void, Error> set_dword(std::string_view name, std::uint32_t value);
  // Stores the text as UTF-16 little-endian with a terminating NUL, as REG_SZ.
  [[nodiscard]] base::Result<void, Error> set_string(std::string_view name, std::string_view utf8);
  // Deleting a value that is not there gives ErrorClass::NotFound.
  [[nodiscard]] base::Result<void, Error> delete_value(std::string_view name);

  // The file that holds this key (for tests and diagnostics).
  const std::filesystem::path& file() const { return file_; }

  struct Entry {
    std::string name;
    RawValue value;
  };

private:
  Key(std::filesystem::path file, Access access, std::vector<Entry> entries)
      : file_(std::move(file)), access_(access), entries_(std::move(entries)) {}
  [[nodiscard]] base::Result<void, Error> reload();
  // Copies a file that held unreadable lines to "<file>.bad" before it is replaced.
  [[nodiscard]] base::Result<void, Error> keep_damaged_file();
  [[nodiscard]] base::Result<void, Error> write_out();
  Entry* find(std::string_view name);

  std::filesystem::path file_;
  Access access_;
  std::vector<Entry> entries_;
  bool damaged_ = false;
};

// The folder that plays the role of the current user's hive.
std::filesystem::path hive_root();
// The file that holds a key: "Software\Morvath\Ostrel" -> <hive>/Software/Morvath/Ostrel.reg.
// Empty for a path with an empty, "." or ".." segment.
std::filesystem::path key_file(std::string_view path);

// UTF-16 little-endian bytes of a UTF-8 text, with a terminating NUL.
std::vector<std::uint8_t> utf16le_with_nul(std::string_view utf8);

}  // namespace platform::registry
