#include <iostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/open_records.h"

int CompactRecords(const Invocation& invocation) {
  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  if (int exitCode = BeginRewrite(name, false, rewrite)) return exitCode;
  int64_t removed = 0;
  int code = rewrite.CopyOldRecords([&removed](int64_t, const LanguageObject& object) {
    const bool blank = object.IsBlank();
    removed += blank ? 1 : 0;
    return !blank;
  });
  if (code == 0) code = rewrite.CopyOldPiece();
  // Nothing removed: the new file is dropped and the old one stays untouched.
  if (code == 0 && removed > 0) code = rewrite.Commit();
  if (code != 0) return ReportDosFailure(name, code);
  std::cout << removed << " records removed\n";
  return FinishOutput(0);
}
