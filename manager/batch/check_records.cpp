#include <iostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "store/file_contents.h"

namespace {

// One line a finding: the position, then what is wrong.
int CheckRecord(std::size_t position, const LanguageObject& object) {
  int findings = 0;
  for (TextField field : kTextFields) {
    const std::size_t length = object.StoredLength(field);
    if (length <= kTextCapacity) continue;
    std::cout << position << '\t' << NameOf(field) << ": length " << length
              << (length > RoomAfter(field) ? " runs past the record" : " passes 80") << '\n';
    ++findings;
  }
  for (FlagField flag : kFlagFields) {
    if (!object.IsOddFlagByte(flag)) continue;
    std::cout << position << '\t' << NameOf(flag) << ": flag byte "
              << int(object.Bytes[OffsetOf(flag)]) << ", neither 0 nor 1\n";
    ++findings;
  }
  return findings;
}

}  // namespace

int CheckRecords(const Invocation& invocation) {
  FileContents contents;
  if (int code = LoadCurrentContents(invocation.ObjectFileName, contents))
    return ReportDosFailure(invocation.ObjectFileName, code);
  int findings = 0;
  for (std::size_t position = 0; position < contents.Records.size(); ++position)
    findings += CheckRecord(position, contents.Records[position]);
  if (!contents.TrailingPiece.empty()) {
    std::cout << contents.Records.size() << "\ttrailing piece of " << contents.TrailingPiece.size()
              << " bytes\n";
    ++findings;
  }
  return FinishOutput(findings == 0 ? 0 : kBatchFailed);
}
