#include <algorithm>
#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "store/locked_rewrite.h"

int CompactRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  FileContents contents;
  if (int code = rewrite.Begin(name, false, contents)) return ReportDosFailure(err, name, code);
  const std::size_t removed = std::erase_if(
      contents.Records, [](const LanguageObject& object) { return object.IsBlank(); });
  if (removed > 0)
    if (int code = rewrite.Commit(contents)) return ReportDosFailure(err, name, code);
  if (!invocation.Quiet) out << removed << " records removed\n";
  return 0;
}
