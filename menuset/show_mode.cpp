/*
 * Prints one entry of a menu set, as its exact bytes or as a rendered preview. ShowEntry reads the
 * set through ReadMenuSet, which is also handed the data file object that the two writers then
 * read from. It looks up the entry, turns away an absent or unsound slot, and lets WriteRaw or
 * WritePreview fetch the body. Read errors come back as a status, which ShowEntry turns into a
 * line on err and a result of 1.
 */
#include "menuset/show_mode.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "menuset/error_line.h"
#include "menuset/menu_set_reader.h"
#include "menuset/sauce_record.h"
#include "platform/dos_errors.h"
#include "platform/escaped_text.h"

namespace menuset {

namespace {

// A raw body goes out in pieces, so that a slot naming 2 GiB costs no more memory.
constexpr std::size_t kRawPiece = std::size_t{64} << 10;

// With a body of 150000 bytes the pieces are 65536, 65536 and 18928. A body of size 0 reads and
// writes nothing. The status tells of reads alone: if out fails, the loop ends early and the
// result is still kOk.
dos::Error WriteRaw(dos::File& data, const UsedSlot& used, std::ostream& out) {
  std::vector<uint8_t> piece;
  const int64_t size = used.Slot.BodySize;
  for (int64_t from = 0; from < size && out; from += static_cast<int64_t>(piece.size())) {
    const auto count = static_cast<std::size_t>(std::min<int64_t>(size - from, kRawPiece));
    if (dos::Error status = ReadEntryPart(data, used, from, count, piece); status != dos::kOk)
      return status;
    out.write(reinterpret_cast<const char*>(piece.data()),
              static_cast<std::streamsize>(piece.size()));
  }
  return dos::kOk;
}

dos::Error WritePreview(dos::File& data, const UsedSlot& used, const PreviewLook& look,
                        std::ostream& out) {
  std::vector<uint8_t> start, end;
  const int64_t size = used.Slot.BodySize;
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(size), kPreviewedBytes);
  // A body longer than the preview limit is read in its first part only, so memory stays bounded
  // whatever size the slot names.
  if (dos::Error status = ReadEntryPart(data, used, 0, count, start); status != dos::kOk)
    return status;
  // A SAUCE record sits at the end, which a long body's start does not reach.
  const int64_t endCount =
      static_cast<int64_t>(count) < size ? std::min<int64_t>(size, kSauceTailSize) : 0;
  // When the start already holds the entire body, endCount is 0 and this asks for nothing;
  // otherwise the last bytes are read, which may overlap the start in a body just over the limit.
  if (dos::Error status =
          ReadEntryPart(data, used, size - endCount, static_cast<std::size_t>(endCount), end);
      status != dos::kOk)
    return status;
  PreviewAnsi(start, size, look, out, end);
  return dos::kOk;
}

}  // namespace

int ShowEntry(const std::string& name, int entry, ShowAs as, std::ostream& out, std::ostream& err,
              const PreviewLook& look) {
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeReadDenyWrite, data, err);
  if (!set) return 1;
  const UsedSlot* used = set->Find(entry);
  if (used == nullptr) {
    ErrorLine(err) << Escaped(set->IndexName) << ": entry " << entry << " ("
                   << SourceFileName(entry) << ") is not in the menu set\n";
    return 1;
  }
  // This check must come before both writers, because they take the body's size and place from the
  // slot.
  if (!used->Sound()) {
    ErrorLine(err) << SlotProblemLine(*set, *used) << '\n';
    return 1;
  }
  const dos::Error status =
      as == ShowAs::Preview ? WritePreview(data, *used, look, out) : WriteRaw(data, *used, out);
  if (status != dos::kOk) {
    ErrorLine(err) << Escaped(set->DataName) << ": " << dos::ErrorMessage(status) << '\n';
    return 1;
  }
  return 0;
}

ShowAs ShowAsForStandardOutput() {
  return isatty(STDOUT_FILENO) ? ShowAs::Preview : ShowAs::Raw;
}

}  // namespace menuset
