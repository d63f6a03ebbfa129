// Builds the distribution directory of the finished program:
//   distbuilder OUTPUT-DIR FILE... [--sys FILE...]
// Every FILE is compressed into OUTPUT-DIR under its compressed name, and
// "Setup.inf" describes them; files after --sys are shared system files.
#include <cstdio>
#include <cstring>
#include <string>

#include "distribution.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: distbuilder OUTPUT-DIR FILE... [--sys FILE...]\n");
    return 2;
  }
  DistributionSpec spec;
  spec.OutputDir = argv[1];
  bool system = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sys") == 0) {
      system = true;
      continue;
    }
    spec.Files.push_back({argv[i], system});
  }
  std::string error;
  if (!WriteDistribution(spec, &error)) {
    std::fprintf(stderr, "distbuilder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
