// Opening the object file for a batch mode, with the refusals told on standard error.
#pragma once

#include <ostream>
#include <string>

#include "store/locked_rewrite.h"
#include "store/record_reader.h"

// 0 once open; otherwise the exit code after the line that says why: the open's
// error, or a file too large for the record positions.
int OpenRecords(std::ostream& err, const std::string& name, RecordReader& reader);
// The same for a rewrite's Begin.
int BeginRewrite(std::ostream& err, const std::string& name, bool mayCreate,
                 LockedRewrite& rewrite);
