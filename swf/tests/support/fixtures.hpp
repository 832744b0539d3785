#pragma once
// The shared real-world fixtures: whole files and the movies under real/.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace swf::testing {

// The file's bytes; a missing file fails the current test and gives none.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

// The fixtures' real/ folder.
std::filesystem::path real_fixtures_root();

// Every file below real/ with one of these extensions (".swf"), sorted, so
// failures list in the same order on every machine.
std::vector<std::filesystem::path> real_fixture_files(std::initializer_list<std::string_view> extensions);

}  // namespace swf::testing
