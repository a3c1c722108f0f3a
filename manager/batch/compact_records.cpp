#include <algorithm>
#include <iostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "store/locked_rewrite.h"

int CompactRecords(const Invocation& invocation) {
  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  FileContents contents;
  if (int code = rewrite.Begin(name, false, contents)) return ReportDosFailure(name, code);
  const std::size_t removed = std::erase_if(
      contents.Records, [](const LanguageObject& object) { return object.IsBlank(); });
  if (removed > 0)
    if (int code = rewrite.Commit(contents)) return ReportDosFailure(name, code);
  std::cout << removed << " records removed\n";
  return FinishOutput(0);
}
