#include <iostream>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"

namespace {

constexpr const char* kSortKeys[] = {"language", "menu", "type"};

}  // namespace

std::string CheckSortKey(const std::string& value) {
  for (const char* key : kSortKeys)
    if (value == key) return "";
  return "not a sort key: " + value + " (language, menu or type)";
}

int SortRecords(const Invocation& invocation) {
  return ReportFailure(invocation.ObjectFileName, "sorting comes with the lock");
}
