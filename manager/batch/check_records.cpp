#include <iostream>
#include <string>

#include "manager/batch/batch_modes.h"
#include "manager/batch/batch_report.h"
#include "manager/batch/record_fields.h"
#include "store/file_contents.h"

namespace {

// One line a finding: the position, then what is wrong.
int CheckRecord(std::size_t position, const LanguageObject& object) {
  int findings = 0;
  for (const NamedText& text : kNamedTexts) {
    const std::size_t length = StoredLength(object, text.Field);
    if (length <= kTextCapacity) continue;
    std::cout << position << '\t' << text.Name << ": length " << length
              << (length > RoomAfter(text.Field) ? " runs past the record" : " passes 80") << '\n';
    ++findings;
  }
  for (const NamedFlag& flag : kNamedFlags) {
    if (!IsOddFlagByte(object, flag.Flag)) continue;
    std::cout << position << '\t' << flag.Name << ": flag byte "
              << int(object.Bytes[OffsetOf(flag.Flag)]) << ", neither 0 nor 1\n";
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
