// mkdata DIR: lays out a data directory with the default data files, never overwriting one.
#include <cstdio>

#include "data_layout.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdata DIRECTORY\n");
    return 2;
  }
  return tools::LayOutDataDirectory(argv[1], true) ? 0 : 1;
}
