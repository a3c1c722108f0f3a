#include "manager/batch/batch_report.h"

#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/folder_refusal.h"

int ReportFailure(std::ostream& err, const std::string& name, std::string_view reason) {
  err << "langfiler: " << Escaped(name) << ": " << Escaped(reason) << '\n';
  return kBatchFailed;
}

int ReportDosFailure(std::ostream& err, const std::string& name, int code) {
  return ReportFailure(err, name, dos::ErrorMessage(dos::AsError(code)));
}

int ReportRewriteFailure(std::ostream& err, const LockedRewrite& rewrite, const std::string& name,
                         int code) {
  const dos::Error error = dos::AsError(code);
  if (!rewrite.NewFileRefused() || !dos::IsFolderRefusal(error))
    return ReportDosFailure(err, name, code);
  err << "langfiler: " << dos::FolderRefusal(rewrite.Path(), error) << '\n';
  return kBatchFailed;
}
