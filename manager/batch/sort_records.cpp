#include <iterator>
#include <new>
#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "store/locked_rewrite.h"
#include "store/sort_in_memory.h"

using store::LanguageObject;
using store::LockedRewrite;
using store::ShellSortOrder;

namespace manager::batch {

namespace {

// In SortOrder's numbering: 1 by Language, 2 by MenuPath, 3 by type.
constexpr const char* kSortKeys[] = {"language", "menu", "type"};

uint8_t SortOrderOf(const std::string& key) {
  for (std::size_t k = 0; k < std::size(kSortKeys); ++k)
    if (key == kSortKeys[k]) return static_cast<uint8_t>(k + 1);
  return 0;
}

// The records read once, ordered in memory and written as a new file: the order of
// the full screen's sort, without its traffic or its journal.
int WriteSorted(LockedRewrite& rewrite, uint8_t sortOrder) {
  std::vector<LanguageObject> records;
  if (int code = rewrite.Old().ReadAll(records)) return code;
  for (uint32_t position : ShellSortOrder(records, sortOrder))
    if (int code = rewrite.Write(records[position])) return code;
  if (int code = rewrite.CopyOldPiece()) return code;
  return rewrite.Commit();
}

}  // namespace

std::string CheckSortKey(const std::string& value) {
  return cli::Refusal(SortOrderOf(value) != 0, "--sort needs one of language, menu, type", value);
}

// Unlike the menu's sorts, a file that cannot be opened is an error here.
int SortRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  if (int code = rewrite.Begin(name, false)) return ReportDosFailure(err, name, code);
  try {
    if (int code = WriteSorted(rewrite, SortOrderOf(invocation.Values.at(0))); !IsInPlace(code))
      return ReportRewriteFailure(err, rewrite, name, code);
  } catch (const std::bad_alloc&) {
    return ReportFailure(err, name, "not enough memory to sort " + Records(rewrite.Old().Count()));
  }
  if (!invocation.Quiet) out << Records(rewrite.Old().Count()) << " sorted\n";
  return RewriteEnding(err, name, rewrite);
}

}  // namespace manager::batch
