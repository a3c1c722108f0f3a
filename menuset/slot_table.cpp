/*
 * Describes used slots for people and scripts, one tab-separated row each. WriteSlotRow joins the
 * slot's numbers with BodySource, which looks at the files in the current folder and at the stored
 * body, and SlotStatus, which judges the slot from values already read.
 */
#include "menuset/slot_table.h"

#include <algorithm>
#include <vector>

#include "menuset/import_entry.h"
#include "menuset/menu_set_files.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/escaped_text.h"

namespace menuset {

namespace {

// The size is compared first, so a body of another length is ruled out without being read. A body
// that cannot be read counts as not the default.
bool IsDefaultPrompt(dos::File& data, const UsedSlot& used) {
  if (!used.Sound() || used.Slot.BodySize != static_cast<int32_t>(kDefaultPrompt.size()))
    return false;
  std::vector<uint8_t> body;
  return ReadEntryBody(data, used, body) == dos::kOk &&
         std::equal(body.begin(), body.end(), kDefaultPrompt.begin(), kDefaultPrompt.end());
}

}  // namespace

const char* SlotStatus(const MenuSetContents& set, const UsedSlot& used) {
  // A header that fits inside the file means the body is what runs over, hence "short". The sum is
  // made in 64 bits so that a large position cannot overflow.
  if (used.OutsideDataFile)
    return used.Slot.HeaderPosition >= 0 &&
                   int64_t{used.Slot.HeaderPosition} + kEntryHeaderSize <= set.DataSize
               ? "short"
               : "outside";
  if (used.Header.BodySize != used.Slot.BodySize) return "mismatch";
  return used.Header.Flag != 0 ? "flag" : "ok";
}

std::string BodySource(dos::File& data, const UsedSlot& used) {
  const std::string source = SourceFileName(used.Entry);
  for (const char* name : {source.c_str(), FallbackFileName(used.Entry)})
    if (name != nullptr)
      if (std::optional<std::string> existing = dos::ExistingName(name)) return Escaped(*existing);
  return IsDefaultPrompt(data, used) ? "default" : "-";
}

void WriteSlotRow(std::ostream& out, dos::File& data, const MenuSetContents& set,
                  const UsedSlot& used) {
  out << used.Entry << '\t' << BodySource(data, used) << '\t' << used.Slot.BodySize << '\t'
      << used.Slot.HeaderPosition << '\t' << SlotStatus(set, used) << '\n';
}

}  // namespace menuset
