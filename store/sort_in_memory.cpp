#include "store/sort_in_memory.h"

#include <algorithm>
#include <string_view>

#include "store/sort_key.h"

namespace {

// A record's key, looked at where it lies, and where the record came from.
struct Keyed {
  std::string_view Key;
  uint32_t Position;
};

}  // namespace

std::vector<uint32_t> ShellSortOrder(std::span<const LanguageObject> records, uint8_t sortOrder) {
  std::vector<Keyed> keyed(records.size());
  for (std::size_t p = 0; p < records.size(); ++p)
    keyed[p] = {SortKeyView(records[p], sortOrder), static_cast<uint32_t>(p)};
  // The in-place sort's loops, counted from 0 instead of 1.
  const auto n = static_cast<int64_t>(keyed.size());
  for (int64_t gap = n / 2; gap > 0; gap /= 2)
    for (int64_t i = gap; i < n; ++i)
      for (int64_t j = i - gap; j >= 0 && KeyGreater(keyed[j].Key, keyed[j + gap].Key); j -= gap)
        std::swap(keyed[j], keyed[j + gap]);
  std::vector<uint32_t> order(keyed.size());
  std::transform(keyed.begin(), keyed.end(), order.begin(),
                 [](const Keyed& k) { return k.Position; });
  return order;
}
