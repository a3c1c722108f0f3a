/*
 * Prints one row a used slot from what ReadMenuSet found, with the data file still open for
 * WriteSlotRow; when the set cannot be read, ReadMenuSet has already told why on err.
 */
#include "menuset/list_mode.h"

#include "menuset/error_line.h"
#include "menuset/menu_set_reader.h"
#include "menuset/slot_table.h"
#include "platform/escaped_text.h"
#include "platform/number_text.h"

namespace menuset {

int ListMenuSet(const std::string& name, bool totals, std::ostream& out, std::ostream& err) {
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeReadDenyWrite, data, err);
  if (!set) return 1;
  for (const UsedSlot& used : set->Used) WriteSlotRow(out, data, *set, used);
  if (totals)
    out << Escaped(set->DataName) << ": " << Bytes(set->DataSize) << ", "
        << set->UnreferencedBytes() << " of them in no entry that a slot points at\n";
  // An index of the wrong size still gets its rows and exit code 0.
  if (!set->IndexWhole()) ErrorLine(err) << IndexProblemLine(*set) << '\n';
  return 0;
}

}  // namespace menuset
