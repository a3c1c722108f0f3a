#include <iostream>
#include <iterator>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "platform/dos_errors.h"
#include "store/sort_object_file.h"

namespace {

// In SortOrder's numbering: 1 by Language, 2 by MenuPath, 3 by type.
constexpr const char* kSortKeys[] = {"language", "menu", "type"};

uint8_t SortOrderOf(const std::string& key) {
  for (std::size_t k = 0; k < std::size(kSortKeys); ++k)
    if (key == kSortKeys[k]) return static_cast<uint8_t>(k + 1);
  return 0;
}

}  // namespace

std::string CheckSortKey(const std::string& value) {
  return SortOrderOf(value) != 0 ? "" : "not a sort key: " + value + " (language, menu or type)";
}

// Unlike the menu's sorts, a file that cannot be opened is an error here.
int SortRecords(const Invocation& invocation) {
  const std::string& name = invocation.ObjectFileName;
  ObjectFile file(name);
  const SortResult result =
      SortObjectFile(file, SortOrderOf(invocation.Values.at(0)), [](int32_t) {});
  switch (result.outcome) {
    case SortResult::Outcome::Sorted:
      std::cout << result.count << " records sorted\n";
      return FinishOutput(0);
    case SortResult::Outcome::InUse:
      return ReportDosFailure(name, dos::kSharingViolation);
    case SortResult::Outcome::NotOpened:
      return ReportDosFailure(name, result.code);
    case SortResult::Outcome::Failed:
      break;
  }
  return ReportFailure(name,
                       std::string(result.step) + ": " + std::string(dos::ErrorText(result.code)));
}
