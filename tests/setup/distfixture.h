// A distribution made for a test: a few small files, compressed by the
// distribution builder into Z:\tmp\...\DIST with its "Setup.inf".
#pragma once
#include <string>
#include <vector>

#include "distribution.h"
#include "support/trees.h"

struct DistFixture {
  ScratchDir scratch;
  std::string originals;  // the files as they are before compression
  std::string dist;       // the distribution directory
  std::string inf;        // its "Setup.inf"
  DistributionSpec spec;

  // Makes the originals (text, repeating and random bytes, an empty file)
  // and, when asked, adds the older test DLL as a shared file.
  explicit DistFixture(bool withSystemFile = false);
  // Writes the distribution; false (with the reason as a test failure)
  // when the builder fails.
  bool Build();
  // Reads it as the Init page does.
  int Read();
};

// The path of one of the two test DLLs (version 1 or 2).
std::string SysFilePath(int version);

// Writes the checksum of "Setup.inf" anew after a test changed its values,
// computed from the file as it stands, so that only the change itself can
// make the file refused.
void ResealInf(const std::string& inf);
