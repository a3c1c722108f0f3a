/*
 * Goes through the records once and writes a line for each bad text length, odd flag byte and
 * trailing piece. CheckRecord reports and counts for one record; CheckRecords adds up the counts
 * and makes the exit code of them.
 */
#include <ostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/each_record.h"
#include "platform/number_text.h"

using store::FlagField;
using store::kFlagFields;
using store::kTextCapacity;
using store::kTextFields;
using store::LanguageObject;
using store::NameOf;
using store::OffsetOf;
using store::RoomAfter;
using store::TextField;

namespace manager::batch {

namespace {

// One line a finding: the position, then what is wrong.
int64_t CheckRecord(std::ostream& out, int64_t position, const LanguageObject& object) {
  int64_t findings = 0;
  for (TextField field : kTextFields) {
    const std::size_t length = object.StoredLength(field);
    // A length of exactly kTextCapacity is sound. One of 81 is said to pass 80 while RoomAfter
    // gives 81 or more, else to run past the record.
    if (length <= kTextCapacity) continue;
    out << position << '\t' << NameOf(field) << ": length " << length
        << (length > RoomAfter(field) ? " runs past the record" : " passes 80") << '\n';
    ++findings;
  }
  for (FlagField flag : kFlagFields) {
    if (!object.IsOddFlagByte(flag)) continue;
    out << position << '\t' << NameOf(flag) << ": flag byte " << int(object.Bytes[OffsetOf(flag)])
        << ", neither 0 nor 1\n";
    ++findings;
  }
  return findings;
}

}  // namespace

int CheckRecords(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  int64_t records = 0;
  int64_t findings = 0;
  std::string piece;
  if (int failed = ReadEachRecord(
          invocation, err,
          [&](int64_t position, const LanguageObject& object) {
            findings += CheckRecord(out, position, object);
            // Positions count from 0, so after position 4 this is 5. It stays 0 when no record is
            // read, and the piece's line then begins with 0.
            records = position + 1;
          },
          &piece))
    return failed;
  if (!piece.empty()) {
    out << records << "\ttrailing piece of " << Bytes(static_cast<int64_t>(piece.size())) << '\n';
    ++findings;
  }
  // The findings went to out, but a script can tell from the exit code alone that there were some.
  return findings == 0 ? 0 : kBatchFailed;
}

}  // namespace manager::batch
