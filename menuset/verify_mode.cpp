/*
 * Reports what is wrong with a menu set, either slot by slot for a verify run or as a refusal that
 * stops another mode before it works.
 */
#include "menuset/verify_mode.h"

#include "menuset/error_line.h"
#include "menuset/slot_table.h"
#include "platform/escaped_text.h"

namespace menuset {

int VerifyMenuSet(const std::string& name, std::ostream& out, std::ostream& err) {
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeReadDenyWrite, data, err);
  if (!set) return 1;
  // A short index doesn't end the run: the slots that were read are still checked below.
  if (!set->IndexWhole()) ErrorLine(err) << IndexProblemLine(*set) << '\n';
  for (const UsedSlot& used : set->Used)
    if (!used.Sound()) WriteSlotRow(out, data, *set, used);
  WriteSharedEntries(*set, out);
  return set->Sound() ? 0 : 1;
}

bool SoundOrRefused(const MenuSetContents& set, std::string_view done, std::ostream& err) {
  if (set.Sound()) return true;
  WriteProblems(set, err, kErrorLinePrefix);
  ErrorLine(err) << Escaped(set.DataName) << ": not " << done << ": the menu set does not verify\n";
  return false;
}

}  // namespace menuset
