/*
 * Sorts small pairs of key and index in place of the records, which are only read and stay where
 * they are, then keeps just the indices as the result.
 */
#include "store/sort_in_memory.h"

#include <algorithm>
#include <string_view>

#include "store/shell_sort.h"
#include "store/sort_key.h"

namespace store {

namespace {

// A record's key, looked at where it lies, and where the record came from.
struct Keyed {
  // Borrowed text, so the records must outlive the sort.
  std::string_view Key;
  uint32_t Position;
};

}  // namespace

std::vector<uint32_t> ShellSortOrder(std::span<const LanguageObject> records, uint8_t sortOrder) {
  std::vector<Keyed> keyed(records.size());
  for (std::size_t p = 0; p < records.size(); ++p)
    keyed[p] = {SortKeyView(records[p], sortOrder), static_cast<uint32_t>(p)};
  // Both steps return 0, so the sort cannot end early and its result needs no check.
  ShellSort(
      static_cast<int64_t>(keyed.size()),
      [&keyed](int64_t j, int64_t k, bool& greater) {
        greater = KeyGreater(keyed[j].Key, keyed[k].Key);
        return 0;
      },
      [&keyed](int64_t j, int64_t k) {
        std::swap(keyed[j], keyed[k]);
        return 0;
      });
  std::vector<uint32_t> order(keyed.size());
  std::transform(keyed.begin(), keyed.end(), order.begin(),
                 [](const Keyed& k) { return k.Position; });
  return order;
}

}  // namespace store
