// A compaction puts its new NAME.DSP and NAME.DSI in place by two renames. Before the
// first it records in NAME.DSP-journal the new index and which data file that index
// belongs to (its length and checksum), so that a run killed between the renames
// leaves what the next run needs to finish the switch.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/running_checksum.h"

namespace menuset {

struct CompactionJournal {
  int64_t DataLength = 0;           // of the new data file
  uint64_t DataChecksum = 0;        // RunningChecksum of its bytes
  std::vector<uint8_t> IndexBytes;  // the new index, 501 slots
};

// NAME.DSP-journal beside the data file, named after the data file as it is spelled
// on disk.
std::string CompactionJournalName(const std::string& dataName);

// Puts the journal in place whole: written under a temporary name, synced and renamed,
// with the owner and permissions of data, the data file read. 0 or the DOS error.
dos::Error WriteCompactionJournal(const std::string& dataName, const dos::File& data,
                                  const CompactionJournal& journal);

// The second half of the switch, once the new data file is in place: the journal's
// index replaces NAME.DSI, then the journal is removed and the folder synced. 0, the
// DOS error, or kFolderNotSynced when a sync of the folder failed: after the index's
// rename, with the journal kept for the next run to finish again; after the
// journal's removal, with the set whole. The journal stays on any other failure.
dos::Error SwitchIndex(const std::string& dataName, const std::string& indexName,
                       const CompactionJournal& journal);

// What every run on a set does first. Nothing without a journal. Otherwise, holding
// NAME.DSP as the append does: a journal that is not ours (another account's, a link,
// not a regular file, more than one link) is left alone, with notOurs saying why;
// when the data file in place begins with the entries the journal's index was made
// for, that index is put in place; a journal of a data file that never got its name,
// or a torn one, is removed. 0 when nothing was to be done, it was done or the journal
// is not ours; otherwise the DOS error (kAccessDenied also when another program holds
// the data file for more than a few seconds), and the journal stays. kFolderNotSynced:
// the index is in place, but a power cut may still bring the journal back, so nothing
// is to be written on the set until a run has finished it again.
dos::Error FinishCompaction(const std::string& dataName, const std::string& indexName,
                            std::optional<std::string>& notOurs);

// FinishCompaction, with a line on err for a journal left alone, and one when the
// switch could not be finished; false then.
bool CompactionFinished(const std::string& name, std::ostream& err);

}  // namespace menuset
