/*
 * Removes the blank records by copying the others to a new file, which takes the old one's place
 * at Commit. The steps run in a fixed order, each only while the code is still 0, and that one
 * code then decides how the run is reported.
 */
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
  if (int code = rewrite.Begin(name, false)) return ReportDosFailure(err, name, code);
  int64_t removed = 0;
  int code = rewrite.CopyOldRecords([&removed](int64_t, const LanguageObject& object) {
    removed += object.IsBlank() ? 1 : 0;
    return !object.IsBlank();
  });
  if (code == 0) code = rewrite.CopyOldPiece();
  // Nothing removed: the new file is dropped and the old one stays untouched.
  if (code == 0 && removed > 0) code = rewrite.Commit();
  // When nothing was removed the code is still 0, so the run passes here and reports a count of 0.
  if (!IsInPlace(code)) return ReportRewriteFailure(err, rewrite, name, code);
  if (!invocation.Quiet) out << Records(removed) << " removed\n";
  return RewriteEnding(err, name, rewrite);
}

}  // namespace manager::batch
