// The modes that work on the object file without a screen. Each gives the exit code:
// 0 when it did its work, 1 after telling on err why not (the file is then
// unchanged). What they print goes to out.
#pragma once

#include <ostream>
#include <string>

#include "manager/batch/invocation.h"

namespace manager::batch {

int ListRecords(const Invocation& invocation, std::ostream& out, std::ostream& err);
int ExportRecords(const Invocation& invocation, std::ostream& out, std::ostream& err);
int ImportRecords(const Invocation& invocation, std::ostream& out, std::ostream& err);
int SortRecords(const Invocation& invocation, std::ostream& out, std::ostream& err);
int DeleteRecords(const Invocation& invocation, std::ostream& out, std::ostream& err);
int CompactRecords(const Invocation& invocation, std::ostream& out, std::ostream& err);
// 1 also when it found something to report.
int CheckRecords(const Invocation& invocation, std::ostream& out, std::ostream& err);

// The value checks of the modes that take values.
std::string CheckSortKey(const std::string& value);
std::string CheckPosition(const std::string& value);

}  // namespace manager::batch
