#include "menuset/compact_mode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "menuset/error_line.h"
#include "menuset/menu_set_reader.h"
#include "menuset/shared_append.h"
#include "menuset/verify_mode.h"
#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/replacement_file.h"
#include "platform/signal_hold.h"

namespace menuset {

namespace {

// Copies count bytes at from in source to the end of target, in pieces.
dos::Error CopyEntry(dos::File& source, int64_t from, int64_t count, dos::File& target,
                     int64_t to) {
  std::vector<uint8_t> piece(64 * 1024);
  for (int64_t copied = 0; copied < count;) {
    std::size_t n = static_cast<std::size_t>(std::min<int64_t>(piece.size(), count - copied));
    std::size_t done = 0;
    if (dos::Error status = source.ReadAt(from + copied, piece.data(), n, done); status != dos::kOk)
      return status;
    if (done != n) return dos::kDiskReadError;
    if (dos::Error status = target.WriteAll(to + copied, piece.data(), n); status != dos::kOk)
      return status;
    copied += static_cast<int64_t>(n);
  }
  return dos::kOk;
}

struct NewSet {
  int64_t DataSize = 0;
  std::vector<uint8_t> IndexBytes;
};

// Copies each entry that a slot points at to newData, in entry order, and gives the
// index that points at the copies.
dos::Error WriteNewData(const MenuSetContents& set, dos::File& data, dos::File& newData,
                        NewSet& result) {
  result.IndexBytes = set.IndexBytes;
  std::map<int32_t, int32_t> moved;  // slots that share one entry keep sharing it
  for (const UsedSlot& used : set.Used) {
    auto [place, isNew] =
        moved.try_emplace(used.Slot.HeaderPosition, static_cast<int32_t>(result.DataSize));
    if (isNew) {
      const int64_t length = used.EntryEnd() - used.Slot.HeaderPosition;
      // Only slots that overlap without sharing could make the copy outgrow a slot's
      // position; such a file is not written.
      if (result.DataSize + length > std::numeric_limits<int32_t>::max())
        return dos::kDiskWriteError;
      if (dos::Error status =
              CopyEntry(data, used.Slot.HeaderPosition, length, newData, result.DataSize);
          status != dos::kOk)
        return status;
      result.DataSize += length;
    }
    auto slot = EncodeIndexSlot({used.Slot.BodySize, place->second});
    std::copy(slot.begin(), slot.end(), &result.IndexBytes[used.Entry * kIndexSlotSize]);
  }
  return dos::kOk;
}

// A replacement beside the file, held like the file it replaces, so that a build
// waits for the end of the compaction also once the new file has the name.
dos::Error StartReplacement(dos::ReplacementFile& replacement) {
  if (dos::Error status = replacement.Create(); status != dos::kOk) return status;
  return replacement.NewFile().LockExclusive();
}

struct Failure {
  std::string File;
  dos::Error Status = dos::kOk;
  bool DataReplaced = false;  // the new data file is in place, its index is not
};

std::optional<Failure> Rewrite(const MenuSetContents& set, dos::File& data, int64_t& newSize) {
  dos::ReplacementFile dataReplacement(dos::ResolveName(set.DataName));
  dos::ReplacementFile indexReplacement(dos::ResolveName(set.IndexName));
  dos::File& newData = dataReplacement.NewFile();
  dos::File& newIndex = indexReplacement.NewFile();
  NewSet result;
  dos::Error status = StartReplacement(dataReplacement);
  if (status == dos::kOk) status = WriteNewData(set, data, newData, result);
  if (status == dos::kOk) status = dataReplacement.Sync();
  if (status != dos::kOk) return Failure{set.DataName, status};
  status = StartReplacement(indexReplacement);
  if (status == dos::kOk)
    status = newIndex.WriteAll(0, result.IndexBytes.data(), result.IndexBytes.size());
  if (status == dos::kOk) status = indexReplacement.Sync();
  if (status != dos::kOk) return Failure{set.IndexName, status};
  if (status = dataReplacement.Commit(); status != dos::kOk) return Failure{set.DataName, status};
  if (status = indexReplacement.Commit(); status != dos::kOk)
    return Failure{set.IndexName, status, true};
  newSize = result.DataSize;
  return std::nullopt;
}

// The index is replaced, not written in place, so a read-only one is refused here as
// writing it would be.
bool IndexWritable(const MenuSetContents& set, std::ostream& err) {
  dos::File index;
  dos::Error status = index.OpenExisting(set.IndexName, dos::kModeReadWrite);
  if (status == dos::kOk) return true;
  ErrorLine(err) << Escaped(set.IndexName) << ": " << dos::ErrorMessage(status) << '\n';
  return false;
}

}  // namespace

int CompactMenuSet(const std::string& name, std::ostream& out, std::ostream& err) {
  // Both new files are put in place or neither, and no temporary file is left behind.
  dos::SignalHold held(dos::HeldSignals::Ending);
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeExclusive, data, err);
  if (!set || !SoundOrRefused(*set, "compacted", err) || !IndexWritable(*set, err)) return 1;
  int64_t newSize = 0;
  if (std::optional<Failure> failure = Rewrite(*set, data, newSize)) {
    ErrorLine(err)
        << Escaped(failure->File) << ": " << dos::ErrorMessage(failure->Status)
        << (failure->DataReplaced
                ? "; the data file is compacted but its index is not: build the set again\n"
                : "; the menu set is unchanged\n");
    return 1;
  }
  out << Escaped(set->DataName) << ": " << set->DataSize - newSize << " bytes reclaimed, "
      << newSize << " bytes left\n";
  return 0;
}

}  // namespace menuset
