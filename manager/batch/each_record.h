// What --list and --check read through: every record of the invocation's object file,
// as a reader that holds no lock sees it.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "manager/batch/invocation.h"
#include "store/language_object.h"

namespace manager::batch {

// Hands each record, from the first, to each with its position; then, when piece is
// given, the bytes after the last whole record. 0, or kBatchFailed once the failure is
// told on err.
int ReadEachRecord(const Invocation& invocation, std::ostream& err,
                   const std::function<void(int64_t, const store::LanguageObject&)>& each,
                   std::string* piece = nullptr);

}  // namespace manager::batch
