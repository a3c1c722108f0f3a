// The modes that work on the object file without a screen. Each gives the exit code:
// 0 when it did its work, 1 after telling on standard error why not (the file is
// then unchanged).
#pragma once

#include <string>

#include "manager/batch/invocation.h"

int ListRecords(const Invocation& invocation);
int ExportRecords(const Invocation& invocation);
int ImportRecords(const Invocation& invocation);
int SortRecords(const Invocation& invocation);
int DeleteRecords(const Invocation& invocation);
int CompactRecords(const Invocation& invocation);
// 1 also when it found something to report.
int CheckRecords(const Invocation& invocation);

// The value checks of the modes that take values.
std::string CheckSortKey(const std::string& value);
std::string CheckPosition(const std::string& value);
