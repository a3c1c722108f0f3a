// Tamzorin: builds a Brivanta menu set from the menu source files in this folder.
#include <cstdio>

#include "menuset/builder_run.h"

int main() {
  return menuset::RunBuilder(stdin);
}
