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

int ReportDosFailure(std::ostream& err, const std::string& name, dos::Error code) {
  return ReportFailure(err, name, dos::ErrorMessage(code));
}

int RewriteDone(const Invocation& invocation, std::ostream& out, std::ostream& err,
                const LockedRewrite& rewrite, const std::string& done) {
  const std::string& name = invocation.ObjectFileName;
  if (!invocation.Quiet && !(out << done << '\n' << std::flush))
    ReportFailure(err, name, done + "; standard output did not take this line");
  if (rewrite.FolderSyncError() == dos::kOk) return 0;
  ReportFailure(err, name, dos::FolderNotSyncedMessage(rewrite.FolderSyncError()));
  return kBatchDoneFolderUnsynced;
}

bool IsInPlace(dos::Error commitCode) {
  return commitCode == dos::kOk || commitCode == dos::kFolderNotSynced;
}

int ReportRewriteFailure(std::ostream& err, const LockedRewrite& rewrite, const std::string& name,
                         dos::Error code) {
  if (!rewrite.NewFileRefused() || !dos::IsFolderRefusal(code))
    return ReportDosFailure(err, name, code);
  err << "langfiler: " << dos::FolderRefusal(rewrite.Path(), code) << '\n';
  return kBatchFailed;
}

}  // namespace manager::batch
