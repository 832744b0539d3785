#include "base/log.hpp"

#include <cstdio>

int main(int argc, char** argv) {
  base::log::init_from_env();
  std::fputs("Ostrel: no clock face can be played yet.\n", stdout);
  return 0;
}
