#include <iterator>
#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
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
  return SortOrderOf(value) != 0
             ? ""
             : "--sort needs one of language, menu, type, not '" + Escaped(value) + "'";
}

// Unlike the menu's sorts, a file that cannot be opened is an error here.
int SortRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& name = invocation.ObjectFileName;
  ObjectFile file(name);
  const SortResult result =
      SortObjectFile(file, SortOrderOf(invocation.Values.at(0)), [](int32_t) {});
  switch (result.outcome) {
    case SortResult::Outcome::Sorted:
      if (!invocation.Quiet) out << result.count << " records sorted\n";
      return 0;
    case SortResult::Outcome::InUse:
      return ReportDosFailure(err, name, dos::kSharingViolation);
    case SortResult::Outcome::NotOpened:
      return ReportDosFailure(err, name, result.code);
    case SortResult::Outcome::Failed:
      break;
  }
  return ReportFailure(err, name, std::string(result.step) + ": " + dos::ErrorMessage(result.code));
}
