#include "manager/batch/batch_report.h"

#include <iostream>

#include "platform/dos_errors.h"

int ReportFailure(const std::string& name, std::string_view reason) {
  std::cerr << "langfiler: " << name << ": " << reason << '\n';
  return kBatchFailed;
}

int ReportDosFailure(const std::string& name, int code) {
  return ReportFailure(name, dos::ErrorText(code));
}

int FinishOutput(int exitCode) {
  std::cout.flush();
  if (!std::cout) return ReportFailure("standard output", "write error");
  return exitCode;
}
