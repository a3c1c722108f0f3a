/*
 * Formats batch failures in one place: a DOS code becomes message text first, then takes the same
 * path through ReportFailure.
 */
#include "manager/batch/batch_report.h"

#include "platform/dos_errors.h"
#include "platform/escaped_text.h"

int ReportFailure(std::ostream& err, const std::string& name, std::string_view reason) {
  err << "langfiler: " << Escaped(name) << ": " << Escaped(reason) << '\n';
  return kBatchFailed;
}

int ReportDosFailure(std::ostream& err, const std::string& name, int code) {
  return ReportFailure(err, name, dos::ErrorMessage(dos::AsError(code)));
}
