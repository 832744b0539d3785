// swfasm: assembles a .swfasm movie description into a SWF file.
//   swfasm [-o output.swf] input.swfasm
// Without -o the output is the input's name with the extension .swf. Exit
// status 0 on success, 1 when the source is wrong, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "base/file.hpp"

#include "swfasm/assemble.hpp"

int main(int argc, char** argv) {
  std::string input;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      input = arg;
    } else {
      fmt::print(stderr, "usage: swfasm [-o output.swf] input.swfasm\n");
      return 2;
    }
  }
  if (input.empty()) {
    fmt::print(stderr, "usage: swfasm [-o output.swf] input.swfasm\n");
    return 2;
  }
  // A movie's source text; far larger is not a source someone wrote.
  constexpr std::size_t kMaxSourceBytes = std::size_t{64} << 20;
  auto read = base::read_file_bounded(input, kMaxSourceBytes);
  if (!read) {
    fmt::print(stderr, "swfasm: {}\n", read.error().message);
    return 1;
  }
  const std::string& source = *read;
  std::filesystem::path path(input);
  auto bytes = swfasm::assemble_movie(source, path.parent_path());
  if (!bytes) {
    fmt::print(stderr, "{}:{}\n", input, bytes.error().substr(4));
    return 1;
  }
  if (output.empty()) output = path.replace_extension(".swf").string();
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  out.close();
  if (!out) {
    fmt::print(stderr, "swfasm: cannot write {}\n", output);
    std::filesystem::remove(output);
    return 1;
  }
  return 0;
}
