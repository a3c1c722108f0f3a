// The full screen's sort order found in memory: the same Shell sort (store/shell_sort.h)
// with the same comparisons, so every record, equal keys included, ends up exactly
// where the record-by-record sort of the file would put it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "store/language_object.h"

namespace store {

// The positions of the records in sorted order: the first is the position of the
// record that goes first. SortOrder as the full screen's sort takes it (1 to 3).
std::vector<uint32_t> ShellSortOrder(std::span<const LanguageObject> records, uint8_t sortOrder);

}  // namespace store
