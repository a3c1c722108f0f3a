#include <ostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "store/locked_rewrite.h"

using store::LanguageObject;
using store::LockedRewrite;

namespace manager::batch {

int CompactRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& name = invocation.ObjectFileName;
  LockedRewrite rewrite;
  if (dos::Error code = rewrite.Begin(name, false)) return ReportDosFailure(err, name, code);
  int64_t removed = 0;
  dos::Error code = rewrite.CopyOldRecords([&removed](int64_t, const LanguageObject& object) {
    removed += object.IsBlank() ? 1 : 0;
    return !object.IsBlank();
  });
  if (code == dos::kOk) code = rewrite.CopyOldPiece();
  // Nothing removed: the new file is dropped and the old one stays untouched.
  if (code == dos::kOk && removed > 0) code = rewrite.Commit();
  if (!IsInPlace(code)) return ReportRewriteFailure(err, rewrite, name, code);
  return RewriteDone(invocation, out, err, rewrite, Records(removed) + " removed");
}

}  // namespace manager::batch
