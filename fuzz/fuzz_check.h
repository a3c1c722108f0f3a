// What the fuzz targets share: a check that stops the run, and the folder they write in.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "testing/temp_folder.h"

// A broken promise of the code under test is a finding: report it and abort.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// One folder per process, made the current directory, so every file the code under
// test touches lies in it; removed when the process ends.
inline const TempFolder& ScratchFolder() {
  static TempFolder folder;
  return folder;
}
