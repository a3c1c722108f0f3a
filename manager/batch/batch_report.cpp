/*
 * Turns the outcome of a batch mode into one line on the error stream and an exit code. Failures
 * go through ReportFailure, except a folder's refusal, which ReportRewriteFailure writes itself. A
 * mode that rewrites the file first asks IsInPlace about its commit code, and goes on to
 * RewriteEnding only when the change stands.
 */
#include "manager/batch/batch_report.h"

#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/folder_refusal.h"
#include "store/locked_rewrite.h"

using store::LockedRewrite;

namespace manager::batch {

int ReportFailure(std::ostream& err, const std::string& name, std::string_view reason) {
  err << "langfiler: " << Escaped(name) << ": " << EscapedWhole(reason) << '\n';
  return kBatchFailed;
}

int ReportDosFailure(std::ostream& err, const std::string& name, int code) {
  return ReportFailure(err, name, dos::ErrorMessage(dos::AsError(code)));
}

int RewriteEnding(std::ostream& err, const std::string& name, const LockedRewrite& rewrite) {
  if (rewrite.FolderSyncError() == dos::kOk) return 0;
  // The kBatchFailed that this gives is dropped: the change is in place, so the run ends with 6,
  // not 1.
  ReportFailure(err, name,
                std::string(dos::ErrorText(dos::kFolderNotSynced)) + ": " +
                    dos::ErrorMessage(rewrite.FolderSyncError()));
  return kBatchDoneFolderUnsynced;
}

bool IsInPlace(int commitCode) {
  return commitCode == dos::kOk || commitCode == dos::kFolderNotSynced;
}

int ReportRewriteFailure(std::ostream& err, const LockedRewrite& rewrite, const std::string& name,
                         int code) {
  const dos::Error error = dos::AsError(code);
  if (!rewrite.NewFileRefused() || !dos::IsFolderRefusal(error))
    return ReportDosFailure(err, name, code);
  err << "langfiler: " << dos::FolderRefusal(rewrite.Path(), error) << '\n';
  return kBatchFailed;
}

}  // namespace manager::batch
