// as3pack: turns the optimizer's output for the built-in class library into
// the packed library movie and the C++ tables that bind its natives.
//
//   as3pack <optimized.swf> <output folder>
//
// writes <output folder>/builtins.swf, include/as3_builtins/*.inc, slots.hpp,
// src/tables.cpp and src/library_movie.cpp. Any rule the library breaks is
// printed and the exit status is 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/file.hpp"
#include "swf/avm2/read.hpp"

#include "as3pack/abc_write.hpp"
#include "as3pack/library.hpp"
#include "as3pack/movie.hpp"
#include "as3pack/tables.hpp"

namespace {

bool write_file(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

int fail(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  if (!message.empty() && message.back() != '\n') std::fputc('\n', stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: as3pack <optimized.swf> <output folder>");
  // The optimizer's movie holds the class library's one ABC block: a few MiB.
  constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;
  auto read = base::read_file_bounded(argv[1], kMaxInputBytes);
  if (!read) return fail("as3pack: " + read.error().message);
  std::vector<std::uint8_t> input(read->begin(), read->end());

  auto abc_bytes = as3pack::extract_abc(input);
  if (!abc_bytes) return fail("as3pack: error: " + abc_bytes.error());
  auto abc = swf::avm2::read::read_abc(*abc_bytes);
  if (!abc) return fail("as3pack: error: the optimizer's ABC block does not read: " + abc.error().message());
  auto library = as3pack::pack_library(std::move(*abc));
  if (!library) return fail(library.error());

  std::vector<std::uint8_t> movie = as3pack::write_library_movie(as3pack::write_abc(library->abc));
  std::filesystem::path out_dir(argv[2]);
  if (!write_file(out_dir / "builtins.swf", movie.data(), movie.size())) {
    return fail("as3pack: cannot write " + (out_dir / "builtins.swf").string());
  }
  // The library's size, for comparing its surface with the API it stands for.
  std::printf("as3pack: the library holds %zu classes and %zu methods, %zu of them native\n",
              library->abc.instances.size(), library->abc.methods.size(), library->natives.size());
  for (const auto& [name, text] : as3pack::generate_tables(*library, movie)) {
    if (!write_file(out_dir / name, text.data(), text.size())) {
      return fail("as3pack: cannot write " + (out_dir / name).string());
    }
  }
  return 0;
}
