/*
 * Sets the allocator up first, then passes on the arguments with a function that builds the
 * built-in content only when called.
 */
#include <string>
#include <vector>

#include "base/allocator.hpp"
#include "morvath/content.hpp"
#include "morvath_windows/built_in_movie.hpp"
#include "morvath_windows/shell.hpp"

int main(int argc, char** argv) {
  base::retain_freed_memory();
  std::vector<std::string> arguments(argv, argv + argc);
  return morvath::windows::main(arguments,
                                [] { return morvath::Content::from_bytes(morvath::windows::built_in_movie()); });
}
