#include "menuset/compaction_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <string_view>

#include "menuset/error_line.h"
#include "menuset/file_pieces.h"
#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/escaped_text.h"
#include "platform/folder.h"
#include "platform/journal_frame.h"
#include "platform/little_endian.h"
#include "platform/replacement_file.h"
#include "platform/system_calls.h"

namespace menuset {

namespace {

// Layout: 8 bytes "TZCOMP01", the new data file's length and checksum (64 bits each,
// little-endian), the 4008 bytes of the new index, and the checksum of all that.
constexpr std::string_view kMagic = "TZCOMP01";
constexpr std::size_t kLengthAt = kJournalMagicSize;
constexpr std::size_t kDataChecksumAt = 16;
constexpr std::size_t kIndexAt = 24;
constexpr std::size_t kChecksumAt = kIndexAt + kIndexSize;
constexpr std::size_t kJournalSize = kChecksumAt + kJournalChecksumSize;

using JournalBytes = std::array<uint8_t, kJournalSize>;

// A compaction's journal is there only for its last steps, the two renames; a run that
// meets the data file held then waits for them to end.
constexpr std::chrono::milliseconds kSwitchWait{3000};

JournalBytes Encode(const CompactionJournal& journal) {
  JournalBytes bytes{};
  PutLittleEndian(&bytes[kLengthAt], static_cast<uint64_t>(journal.DataLength), 8);
  PutLittleEndian(&bytes[kDataChecksumAt], journal.DataChecksum, 8);
  std::copy_n(journal.IndexBytes.begin(),
              std::min(std::size_t{kIndexSize}, journal.IndexBytes.size()),
              bytes.begin() + kIndexAt);
  SealJournalFrame(bytes, kMagic);
  return bytes;
}

// False for a journal that is torn, or not one of ours.
bool Decode(const JournalBytes& bytes, CompactionJournal& journal) {
  if (!IsSealedJournalFrame(bytes, kMagic)) return false;
  journal.DataLength = static_cast<int64_t>(GetLittleEndian(&bytes[kLengthAt], 8));
  if (journal.DataLength < 0) return false;
  journal.DataChecksum = GetLittleEndian(&bytes[kDataChecksumAt], 8);
  journal.IndexBytes.assign(bytes.begin() + kIndexAt, bytes.begin() + kChecksumAt);
  return true;
}

// Why a journal is not to be trusted, or nothing: ours is a regular file with one link,
// made by the effective user, root or the owner of the data file it belongs to. Another
// account that may write the folder could otherwise plant one to switch the set.
std::optional<std::string> NotOurs(const dos::File& journal, const dos::File& data) {
  struct stat own, of;
  if (dos::g_systemCalls.Fstat(journal.Descriptor(), &own) != 0 ||
      dos::g_systemCalls.Fstat(data.Descriptor(), &of) != 0)
    return dos::ErrorMessage(dos::FromErrno(errno));
  if (own.st_nlink != 1) return std::to_string(own.st_nlink) + " links to one file";
  if (own.st_uid != geteuid() && own.st_uid != 0 && own.st_uid != of.st_uid)
    return "made by user " + std::to_string(own.st_uid) + ", not by the set's owner";
  return std::nullopt;
}

// The spans the journal's index points at, in place order, each once: a compaction
// writes them one after another from byte 0, so they end at its data length.
bool IndexTilesData(const CompactionJournal& journal, std::vector<IndexSlot>& entries) {
  std::map<int32_t, int32_t> spans;
  for (std::size_t at = 0; at + kIndexSlotSize <= journal.IndexBytes.size(); at += kIndexSlotSize) {
    const IndexSlot slot = DecodeIndexSlot(&journal.IndexBytes[at]);
    if (slot.BodySize == 0) continue;
    auto [span, isNew] = spans.try_emplace(slot.HeaderPosition, slot.BodySize);
    if (slot.BodySize < 0 || span->second != slot.BodySize) return false;
  }
  int64_t reached = 0;
  for (auto [position, bodySize] : spans) {
    if (position != reached) return false;
    entries.push_back({bodySize, position});
    reached += kEntryHeaderSize + int64_t{bodySize};
  }
  return reached == journal.DataLength;
}

// 0 with valid telling whether the journal is whole and fits its own index, or with
// notOurs saying why it is not ours; else the error of its open or read.
dos::Error ReadJournal(const std::string& path, const dos::File& data, CompactionJournal& journal,
                       bool& valid, std::optional<std::string>& notOurs) {
  dos::File file;
  if (dos::Error status = file.OpenExisting(path, dos::kModeRead)) {
    if (status == dos::kUntrustedLink || status == dos::kNotRegularFile ||
        status == dos::kHardLinked)
      notOurs = dos::ErrorMessage(status);
    return notOurs ? dos::kOk : status;
  }
  if ((notOurs = NotOurs(file, data))) return dos::kOk;
  valid = false;
  if (file.LengthAtOpen() != int64_t{kJournalSize}) return dos::kOk;
  JournalBytes bytes;
  std::size_t done = 0;
  // A read that fails says nothing of the journal, which may be the only copy of the
  // new index: it is kept for a run that can read it.
  if (dos::Error status = file.ReadAt(0, bytes.data(), kJournalSize, done)) return status;
  valid = done == kJournalSize && Decode(bytes, journal);
  return dos::kOk;
}

// Each entry the journal's index points at has its header in the data file.
dos::Error HeadersMatch(dos::File& data, const std::vector<IndexSlot>& entries, bool& matches) {
  matches = true;
  for (const IndexSlot& entry : entries) {
    uint8_t bytes[kEntryHeaderSize];
    std::size_t done = 0;
    if (dos::Error status = data.ReadAt(entry.HeaderPosition, bytes, sizeof bytes, done))
      return status;
    const EntryHeader header = DecodeEntryHeader(bytes);
    if (done != sizeof bytes || header.BodySize != entry.BodySize || header.Flag != 0) {
      matches = false;
      return dos::kOk;
    }
  }
  return dos::kOk;
}

// Whether the data file begins with the bytes the journal's index was made for:
// appends after the switch leave that so, and the old data file is not so. No more is
// read than the entries of the journal's index hold, and none of it unless each of
// their headers is in place.
dos::Error DataMatches(dos::File& data, const CompactionJournal& journal, bool& matches) {
  matches = false;
  std::vector<IndexSlot> entries;
  if (!IndexTilesData(journal, entries)) return dos::kOk;
  int64_t length = 0;
  if (dos::Error status = data.Length(length)) return status;
  if (length < journal.DataLength) return dos::kOk;
  if (dos::Error status = HeadersMatch(data, entries, matches); status != dos::kOk || !matches)
    return status;
  RunningChecksum sum;
  if (dos::Error status =
          ForEachPiece(data, 0, journal.DataLength, [&sum](const uint8_t* piece, std::size_t size) {
            sum.Add(piece, size);
            return dos::kOk;
          }))
    return status;
  matches = sum.Value() == journal.DataChecksum;
  return dos::kOk;
}

}  // namespace

std::string CompactionJournalName(const std::string& dataName) {
  return dos::ResolveName(dos::ResolveName(dataName) + "-journal");
}

dos::Error WriteCompactionJournal(const std::string& dataName, const dos::File& data,
                                  const CompactionJournal& journal) {
  const JournalBytes bytes = Encode(journal);
  dos::ReplacementFile file(CompactionJournalName(dataName));
  if (dos::Error status = file.Create(data)) return status;
  if (dos::Error status = file.NewFile().WriteAll(0, bytes.data(), bytes.size())) return status;
  // Its name reaches the disk with the folder's next sync, before the index's rename.
  const dos::Error status = file.Commit();
  return status == dos::kFolderNotSynced ? dos::kOk : status;
}

dos::Error SwitchIndex(const std::string& dataName, const std::string& indexName,
                       const CompactionJournal& journal) {
  dos::ReplacementFile index(dos::ResolveName(indexName));
  if (dos::Error status = index.Create()) return status;
  if (dos::Error status =
          index.NewFile().WriteAll(0, journal.IndexBytes.data(), journal.IndexBytes.size()))
    return status;
  // The journal goes only once the index's rename is on disk: with it gone first, a
  // power cut could leave the new data file beside the old index and nothing to mend it.
  if (dos::Error status = index.Commit()) return status;
  const std::string journalName = CompactionJournalName(dataName);
  if (dos::Error status = dos::RemoveFile(journalName)) return status;
  // A journal that came back after a power cut would put this index over the slots of
  // every build since.
  if (dos::SyncFolderOf(journalName) != dos::kOk) return dos::kFolderNotSynced;
  return dos::kOk;
}

dos::Error FinishCompaction(const std::string& dataName, const std::string& indexName,
                            std::optional<std::string>& notOurs) {
  const std::string journalName = CompactionJournalName(dataName);
  if (!dos::EntryExists(journalName)) return dos::kOk;
  dos::File held;
  if (dos::Error status =
          dos::OpenWhenFree(held, dataName, dos::kModeExclusive, dos::DeadlineAfter(kSwitchWait))
              .Code)
    return status;
  CompactionJournal journal;
  bool valid = false;
  // Another run may have finished it while this one waited for the data file.
  if (dos::Error status = ReadJournal(journalName, held, journal, valid, notOurs))
    return status == dos::kFileNotFound ? dos::kOk : status;
  if (notOurs) return dos::kOk;
  bool matches = false;
  if (valid)
    if (dos::Error status = DataMatches(held, journal, matches)) return status;
  if (!matches) {
    // Killed before its data file's rename: the copy named beside the set goes too.
    dos::RemoveStaleReplacementsOf(dataName);
    return dos::RemoveFile(journalName);
  }
  // Not synced, the journal may come back, or stays: it would put its index over the
  // slots of anything written on the set meanwhile.
  return SwitchIndex(dataName, indexName, journal);
}

bool CompactionFinished(const std::string& name, std::ostream& err) {
  const std::string dataName = name + kMenuSetDataExtension;
  std::optional<std::string> notOurs;
  const dos::Error status = FinishCompaction(dataName, name + kMenuSetIndexExtension, notOurs);
  if (notOurs)
    ErrorLine(err) << Escaped(CompactionJournalName(dataName))
                   << ": not a journal of this program's, left alone: " << *notOurs << '\n';
  if (status == dos::kOk) return true;
  ErrorLine(err) << Escaped(CompactionJournalName(dataName))
                 << ": the switch of a compaction is not finished: "
                 << (status == dos::kFolderNotSynced ? "the folder could not be synced"
                                                     : dos::ErrorMessage(status))
                 << '\n';
  return false;
}

}  // namespace menuset
