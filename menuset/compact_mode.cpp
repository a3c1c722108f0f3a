#include "menuset/compact_mode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "menuset/compaction_journal.h"
#include "menuset/error_line.h"
#include "menuset/file_pieces.h"
#include "menuset/menu_set_reader.h"
#include "menuset/shared_append.h"
#include "menuset/verify_mode.h"
#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/folder_refusal.h"
#include "platform/number_text.h"
#include "platform/replacement_file.h"
#include "platform/signal_hold.h"

namespace menuset {

namespace {

struct NewSet {
  int64_t DataSize = 0;
  RunningChecksum DataChecksum;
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
      int64_t to = result.DataSize;
      if (dos::Error status = ForEachPiece(data, used.Slot.HeaderPosition, length,
                                           [&](const uint8_t* piece, std::size_t size) {
                                             result.DataChecksum.Add(piece, size);
                                             const dos::Error written =
                                                 newData.WriteAll(to, piece, size);
                                             to += static_cast<int64_t>(size);
                                             return written;
                                           });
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
// Owner and permissions come from the data file read, whatever is at its name by now.
dos::Error StartReplacement(dos::ReplacementFile& replacement, const dos::File& data) {
  if (dos::Error status = replacement.Create(data); status != dos::kOk) return status;
  return replacement.NewFile().LockExclusive();
}

enum class Stage {
  Unchanged,   // the failure came before the journal: the old set stands
  Journalled,  // the journal is written: the next run finishes the switch or drops it
  DataSwitched,
  Done,  // both in place, but the folder's sync after the last rename failed
};

struct Failure {
  std::string File;
  dos::Error Status = dos::kOk;
  Stage Reached = Stage::Unchanged;
  dos::Error FolderError = dos::kOk;  // Done's: why the folder could not be synced
};

// The new data file is written unnamed, the journal put in place, then the data file
// and the index each renamed into place: the journal lets the next run finish a
// switch that a kill cut between the two renames.
std::optional<Failure> Rewrite(const MenuSetContents& set, dos::File& data, int64_t& newSize) {
  dos::ReplacementFile dataReplacement(dos::ResolveName(set.DataName));
  NewSet result;
  dos::Error status = StartReplacement(dataReplacement, data);
  if (status == dos::kOk) status = WriteNewData(set, data, dataReplacement.NewFile(), result);
  const CompactionJournal journal{result.DataSize, result.DataChecksum.Value(), result.IndexBytes};
  if (status == dos::kOk) status = WriteCompactionJournal(set.DataName, data, journal);
  if (status != dos::kOk) return Failure{set.DataName, status};
  // A data file in place whose folder did not sync is synced with the index's rename.
  if (status = dataReplacement.Commit(); status != dos::kOk && status != dos::kFolderNotSynced)
    return Failure{set.DataName, status, Stage::Journalled};
  dos::Error folderError = dos::kOk;
  status = SwitchIndex(set.DataName, set.IndexName, journal, folderError);
  if (status != dos::kOk && status != dos::kFolderNotSynced)
    return Failure{set.IndexName, status, Stage::DataSwitched};
  newSize = result.DataSize;
  if (status == dos::kFolderNotSynced)
    return Failure{set.IndexName, status, Stage::Done, folderError};
  return std::nullopt;
}

const char* WhatIsLeft(Stage reached) {
  switch (reached) {
    case Stage::Unchanged:
      return "; the menu set is unchanged\n";
    case Stage::Journalled:
      return "; the next run of tamzorin on the set finishes the compaction or undoes it\n";
    case Stage::DataSwitched:
      return "; the data file is compacted, its index not yet: the next run of tamzorin on "
             "the set puts it in place\n";
    case Stage::Done:
      return "; do not run it again\n";
  }
  return "\n";
}

// Before the journal the set's files are held open for writing: a refusal then is
// the folder's, which takes no new file.
std::string FailureText(const Failure& failure) {
  if (failure.Reached == Stage::Unchanged) return dos::NewFileFailure(failure.File, failure.Status);
  return Escaped(failure.File) + ": " +
         (failure.Reached == Stage::Done ? dos::FolderNotSyncedMessage(failure.FolderError)
                                         : dos::ErrorMessage(failure.Status));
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
  // A signal never comes between the two renames; only a kill can, and the journal
  // covers that.
  dos::SignalHold held(dos::HeldSignals::Ending);
  dos::File data;
  std::optional<MenuSetContents> set = ReadMenuSet(name, dos::kModeExclusive, data, err);
  if (!set || !SoundOrRefused(*set, "compacted", err) || !IndexWritable(*set, err)) return 1;
  int64_t newSize = 0;
  const std::optional<Failure> failure = Rewrite(*set, data, newSize);
  if (!failure || failure->Reached == Stage::Done)
    out << Escaped(set->DataName) << ": " << Bytes(set->DataSize - newSize) << " reclaimed, "
        << Bytes(newSize) << " left\n";
  if (!failure) return 0;
  ErrorLine(err) << FailureText(*failure) << WhatIsLeft(failure->Reached);
  return failure->Reached == Stage::Done ? kDoneFolderNotSynced : 1;
}

}  // namespace menuset
