#include "menuset/list_mode.h"

#include <cstdio>

#include "menuset/menu_set_reader.h"

namespace menuset {

namespace {

std::string SlotLine(const UsedSlot& used) {
  char columns[96];
  std::snprintf(columns, sizeof columns, "entry %3d  file %s  body %6d bytes  header at %10d  ",
                used.Entry, SourceFileName(used.Entry).c_str(), used.Slot.BodySize,
                used.Slot.HeaderPosition);
  return columns + SlotState(used);
}

}  // namespace

int ListMenuSet(const std::string& name, std::ostream& out, std::ostream& err) {
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeRead, data, err);
  if (!set) return 1;
  for (const UsedSlot& used : set->Used) out << SlotLine(used) << '\n';
  out << set->DataName << ": " << set->DataSize << " bytes, " << set->UnreferencedBytes()
      << " of them in no entry that a slot points at\n";
  if (!set->IndexWhole()) out << IndexProblemLine(*set) << '\n';
  return 0;
}

}  // namespace menuset
