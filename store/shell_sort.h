// The one Shell sort of both sorts, the full screen's on the file and --sort's in
// memory: halving gaps, and for each step a comparison of the records at j and
// j + gap, then their exchange when the first is greater. The same steps in the same
// order, so both leave every record, equal keys included, in the same place.
#pragma once

#include <cstdint>

namespace store {

// Over positions 0 to n - 1. greater(j, k, isGreater) compares the records at j and k;
// exchange(j, k) swaps them. Each gives 0, or a code that ends the sort: that code, or
// 0 once sorted.
template <typename Greater, typename Exchange>
int ShellSort(int64_t n, Greater&& greater, Exchange&& exchange) {
  for (int64_t gap = n / 2; gap > 0; gap /= 2)
    for (int64_t i = gap; i < n; ++i)
      for (int64_t j = i - gap; j >= 0; j -= gap) {
        bool isGreater = false;
        if (const int code = greater(j, j + gap, isGreater)) return code;
        if (!isGreater) break;
        if (const int code = exchange(j, j + gap)) return code;
      }
  return 0;
}

}  // namespace store
