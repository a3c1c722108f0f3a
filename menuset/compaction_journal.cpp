#include "menuset/compaction_journal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string_view>

#include "menuset/error_line.h"
#include "menuset/file_pieces.h"
#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/escaped_text.h"
#include "platform/little_endian.h"
#include "platform/replacement_file.h"

namespace menuset {

namespace {

// Layout: 8 bytes "TZCOMP01", the new data file's length and checksum (64 bits each,
// little-endian), the 4008 bytes of the new index, and the checksum of all that.
constexpr std::string_view kMagic = "TZCOMP01";
constexpr std::size_t kLengthAt = 8;
constexpr std::size_t kDataChecksumAt = 16;
constexpr std::size_t kIndexAt = 24;
constexpr std::size_t kChecksumAt = kIndexAt + kIndexSize;
constexpr std::size_t kJournalSize = kChecksumAt + 8;

using JournalBytes = std::array<uint8_t, kJournalSize>;

// A compaction's journal is there only for its last steps, the two renames; a run that
// meets the data file held then waits for them to end.
constexpr std::chrono::milliseconds kSwitchWait{3000};

uint64_t Checksum(const JournalBytes& bytes) {
  RunningChecksum sum;
  sum.Add(bytes.data(), kChecksumAt);
  return sum.Value();
}

JournalBytes Encode(const CompactionJournal& journal) {
  JournalBytes bytes{};
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
  PutLittleEndian(&bytes[kLengthAt], static_cast<uint64_t>(journal.DataLength), 8);
  PutLittleEndian(&bytes[kDataChecksumAt], journal.DataChecksum, 8);
  std::copy_n(journal.IndexBytes.begin(),
              std::min(std::size_t{kIndexSize}, journal.IndexBytes.size()),
              bytes.begin() + kIndexAt);
  PutLittleEndian(&bytes[kChecksumAt], Checksum(bytes), 8);
  return bytes;
}

// False for a journal that is torn, or not one of ours.
bool Decode(const JournalBytes& bytes, CompactionJournal& journal) {
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0 ||
      GetLittleEndian(&bytes[kChecksumAt], 8) != Checksum(bytes))
    return false;
  journal.DataLength = static_cast<int64_t>(GetLittleEndian(&bytes[kLengthAt], 8));
  if (journal.DataLength < 0) return false;
  journal.DataChecksum = GetLittleEndian(&bytes[kDataChecksumAt], 8);
  journal.IndexBytes.assign(bytes.begin() + kIndexAt, bytes.begin() + kChecksumAt);
  return true;
}

// 0 with valid telling whether the journal is whole and ours; else the open's error.
dos::Error ReadJournal(const std::string& path, CompactionJournal& journal, bool& valid) {
  dos::File file;
  if (dos::Error status = file.OpenExisting(path, dos::kModeRead)) return status;
  JournalBytes bytes;
  int64_t length = 0;
  std::size_t done = 0;
  valid = file.Length(length) == dos::kOk && length == int64_t{kJournalSize} &&
          file.ReadAt(0, bytes.data(), kJournalSize, done) == dos::kOk && done == kJournalSize &&
          Decode(bytes, journal);
  return dos::kOk;
}

// Whether the data file begins with the bytes the journal's index was made for:
// appends after the switch leave that so, and the old data file is not so.
dos::Error DataMatches(dos::File& data, const CompactionJournal& journal, bool& matches) {
  int64_t length = 0;
  if (dos::Error status = data.Length(length)) return status;
  matches = false;
  if (length < journal.DataLength) return dos::kOk;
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

dos::Error WriteCompactionJournal(const std::string& dataName, const CompactionJournal& journal) {
  const JournalBytes bytes = Encode(journal);
  dos::ReplacementFile file(CompactionJournalName(dataName));
  if (dos::Error status = file.Create()) return status;
  if (dos::Error status = file.NewFile().WriteAll(0, bytes.data(), bytes.size())) return status;
  return file.Commit();
}

dos::Error SwitchIndex(const std::string& dataName, const std::string& indexName,
                       const CompactionJournal& journal) {
  dos::ReplacementFile index(dos::ResolveName(indexName));
  if (dos::Error status = index.Create()) return status;
  if (dos::Error status =
          index.NewFile().WriteAll(0, journal.IndexBytes.data(), journal.IndexBytes.size()))
    return status;
  if (dos::Error status = index.Commit()) return status;
  return dos::RemoveFile(CompactionJournalName(dataName));
}

dos::Error FinishCompaction(const std::string& dataName, const std::string& indexName) {
  const std::string journalName = CompactionJournalName(dataName);
  if (!dos::EntryExists(journalName)) return dos::kOk;
  dos::File held;
  if (dos::Error status =
          OpenWaiting(held, dataName, dos::kModeExclusive, DeadlineAfter(kSwitchWait)))
    return status;
  CompactionJournal journal;
  bool valid = false;
  // Another run may have finished it while this one waited for the data file.
  if (dos::Error status = ReadJournal(journalName, journal, valid))
    return status == dos::kFileNotFound ? dos::kOk : status;
  bool matches = false;
  if (valid)
    if (dos::Error status = DataMatches(held, journal, matches)) return status;
  if (matches) return SwitchIndex(dataName, indexName, journal);
  return dos::RemoveFile(journalName);
}

bool CompactionFinished(const std::string& name, std::ostream& err) {
  const std::string dataName = name + kMenuSetDataExtension;
  const dos::Error status = FinishCompaction(dataName, name + kMenuSetIndexExtension);
  if (status == dos::kOk) return true;
  ErrorLine(err) << Escaped(CompactionJournalName(dataName))
                 << ": the switch of a compaction is not finished: " << dos::ErrorMessage(status)
                 << '\n';
  return false;
}

}  // namespace menuset
