/*
 * Loads a built set into a MenuSetContents and puts what is wrong with it into words. ReadMenuSet
 * checks the name, gives CompactionFinished its turn, opens the data file and only then reads the
 * index, checking each used slot against the data size. A bad slot does not fail the read: it
 * stays in Used with its findings, which the text functions report. The data file remains open in
 * the caller's dos::File, and the body readers need that same file together with a UsedSlot from
 * this read.
 */
#include "menuset/menu_set_reader.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "menuset/compaction_journal.h"
#include "menuset/error_line.h"
#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/number_text.h"

namespace menuset {

namespace {

// The name is taken as the question would take it.
bool NameUsable(const std::string& name, std::ostream& err) {
  const MenuSetNameFault fault = CheckMenuSetName(name);
  if (fault != MenuSetNameFault::None) ErrorLine(err) << MenuSetNameFaultText(name, fault) << '\n';
  return fault == MenuSetNameFault::None;
}

// A reader waits this long for a writer to be done with the set: a build holds it
// for each entry in turn, a compaction for its whole copy.
constexpr std::chrono::milliseconds kReaderWait{10000};

std::string OpenFailureReason(dos::Error status, uint8_t mode) {
  return mode == dos::kModeExclusive ? ExclusiveOpenFailureReason(status)
                                     : dos::ErrorMessage(status);
}

dos::Error ReadIndex(const std::string& indexName, MenuSetContents& set) {
  dos::File index;
  if (dos::Error status = index.OpenExisting(indexName, dos::kModeRead); status != dos::kOk)
    return status;
  if (dos::Error status = index.Length(set.IndexSize); status != dos::kOk) return status;
  // An overlong index is cut to its 501 slots, while IndexSize keeps the real length so that
  // IndexWhole still notices.
  set.IndexBytes.resize(static_cast<std::size_t>(std::min(set.IndexSize, int64_t{kIndexSize})));
  std::size_t done = 0;
  dos::Error status = index.ReadAt(0, set.IndexBytes.data(), set.IndexBytes.size(), done);
  // The file may have shrunk since its length was taken; without this test the zeros from resize
  // would pass for empty slots.
  if (status == dos::kOk && done != set.IndexBytes.size()) status = dos::kDiskReadError;
  return status;
}

bool LiesInside(const IndexSlot& slot, int64_t dataSize) {
  // The first cast makes the whole sum 64-bit, so a position near the int32_t limit cannot
  // overflow it. An entry may end exactly at the end of the file: position 0 with a body of 42
  // needs 0 + 9 + 42 = 51 bytes and fits a file of 51.
  return slot.HeaderPosition >= 0 && slot.BodySize > 0 &&
         int64_t{slot.HeaderPosition} + kEntryHeaderSize + slot.BodySize <= dataSize;
}

UsedSlot CheckSlot(dos::File& data, int64_t dataSize, int entry, const IndexSlot& slot) {
  // The slot starts out marked as outside, and the mark is cleared only once the header has been
  // read whole. A failed or short read is therefore reported as outside too, with Header left at
  // its zeros.
  UsedSlot used{entry, slot, true, {}};
  if (!LiesInside(slot, dataSize)) return used;
  uint8_t bytes[kEntryHeaderSize];
  std::size_t done = 0;
  if (data.ReadAt(slot.HeaderPosition, bytes, sizeof bytes, done) != dos::kOk ||
      done != sizeof bytes)
    return used;
  used.OutsideDataFile = false;
  used.Header = DecodeEntryHeader(bytes);
  return used;
}

}  // namespace

bool MenuSetContents::Sound() const {
  // Slots that share one entry do not count against the set here; only WriteSharedEntries tells of
  // them.
  return IndexWhole() &&
         std::all_of(Used.begin(), Used.end(), [](const UsedSlot& used) { return used.Sound(); });
}

int64_t MenuSetContents::UnreferencedBytes() const {
  // The sorted spans are swept once, with reached as the furthest end so far, so bytes in
  // overlapping or shared entries count once. With 100 bytes and spans 0-51 and 40-60, the first
  // adds 51, the second is cut to 51-60 and adds 9, and 40 bytes remain.
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const UsedSlot& used : Used)
    if (!used.OutsideDataFile) spans.emplace_back(used.Slot.HeaderPosition, used.EntryEnd());
  std::sort(spans.begin(), spans.end());
  int64_t covered = 0;
  int64_t reached = 0;
  for (auto [start, end] : spans) {
    start = std::max(start, reached);
    if (end > start) covered += end - start;
    reached = std::max(reached, end);
  }
  return DataSize - covered;
}

// The pointer leads into Used, so it holds only while this object lives and Used is unchanged. An
// entry whose slot is empty gives nullptr.
const UsedSlot* MenuSetContents::Find(int entry) const {
  auto found = std::find_if(Used.begin(), Used.end(),
                            [entry](const UsedSlot& used) { return used.Entry == entry; });
  return found == Used.end() ? nullptr : &*found;
}

std::string SlotState(const UsedSlot& used) {
  // This must come first: Header was not read for such a slot, and comparing its zeros would
  // report a size the file never held.
  if (used.OutsideDataFile) return "outside the data file";
  std::string state;
  if (used.Header.BodySize != used.Slot.BodySize)
    state = "header size differs: the header says " + std::to_string(used.Header.BodySize);
  if (used.Header.Flag != 0)
    state += (state.empty() ? "" : ", ") + std::string("flag not 0: ") +
             std::to_string(used.Header.Flag);
  return state.empty() ? "ok" : state;
}

std::string SlotProblemLine(const MenuSetContents& set, const UsedSlot& used) {
  return Escaped(set.IndexName) + ": entry " + std::to_string(used.Entry) + " (" +
         SourceFileName(used.Entry) + "): " + SlotState(used);
}

std::string IndexProblemLine(const MenuSetContents& set) {
  if (set.IndexWhole()) return "";
  return Escaped(set.IndexName) + ": " + Bytes(set.IndexSize) + ", not the " +
         std::to_string(kIndexSize) + " of " + std::to_string(kSlotCount) + " slots";
}

void WriteProblems(const MenuSetContents& set, std::ostream& out, const char* prefix) {
  if (!set.IndexWhole()) out << prefix << IndexProblemLine(set) << '\n';
  for (const UsedSlot& used : set.Used)
    if (!used.Sound()) out << prefix << SlotProblemLine(set, used) << '\n';
}

void WriteSharedEntries(const MenuSetContents& set, std::ostream& out, const char* prefix) {
  // Position alone decides what is shared, even where the slots give different sizes. The map puts
  // the lines in order of position, and the numbers within a line follow entry order because Used
  // does.
  std::map<int32_t, std::vector<int>> sharing;  // entries by header position
  for (const UsedSlot& used : set.Used)
    if (!used.OutsideDataFile) sharing[used.Slot.HeaderPosition].push_back(used.Entry);
  for (const auto& [position, entries] : sharing) {
    if (entries.size() < 2) continue;
    std::string numbers, files;
    for (int entry : entries) {
      numbers += (numbers.empty() ? "" : ", ") + std::to_string(entry);
      files += (files.empty() ? "" : ", ") + SourceFileName(entry);
    }
    out << prefix << Escaped(set.IndexName) << ": entries " << numbers << " (" << files
        << ") share the entry at byte " << position << " of " << Escaped(set.DataName) << '\n';
  }
}

std::optional<MenuSetContents> ReadMenuSet(const std::string& name, uint8_t dataMode,
                                           dos::File& data, std::ostream& err) {
  if (!NameUsable(name, err)) return std::nullopt;
  // A set that cannot be finished is still read as it is, and tells what is wrong.
  CompactionFinished(name, err);
  MenuSetContents set;
  set.DataName = name + kMenuSetDataExtension;
  set.IndexName = name + kMenuSetIndexExtension;
  // While NAME.DSP is shared with readers only, no compaction can change the pair: it
  // holds the old data file and its new one from before the journal until the index
  // is switched too, so a reader that waited for it then opens the new pair.
  dos::Error status =
      dos::OpenWhenFree(
          data, set.DataName, dataMode,
          dataMode == dos::kModeReadDenyWrite ? dos::DeadlineAfter(kReaderWait) : BusyDeadline{})
          .Code;
  // The length comes from the open file, not from its name, so the bounds checks apply to the very
  // file the headers are read from.
  if (status == dos::kOk) status = data.Length(set.DataSize);
  if (status != dos::kOk) {
    ErrorLine(err) << Escaped(set.DataName) << ": " << OpenFailureReason(status, dataMode) << '\n';
    return std::nullopt;
  }
  if (status = ReadIndex(set.IndexName, set); status != dos::kOk) {
    ErrorLine(err) << Escaped(set.IndexName) << ": " << dos::ErrorMessage(status) << '\n';
    return std::nullopt;
  }
  // A partial slot at the end is skipped: 4003 bytes give slots 0 to 499, and the last 3 bytes are
  // not decoded.
  for (std::size_t k = 0; (k + 1) * kIndexSlotSize <= set.IndexBytes.size(); ++k) {
    IndexSlot slot = DecodeIndexSlot(&set.IndexBytes[k * kIndexSlotSize]);
    // A negative size counts as used as well; LiesInside then rejects it, so the slot is reported
    // instead of passing for empty.
    if (slot.BodySize != 0)
      set.Used.push_back(CheckSlot(data, set.DataSize, static_cast<int>(k), slot));
  }
  return set;
}

dos::Error ReadEntryBody(dos::File& data, const UsedSlot& used, std::vector<uint8_t>& body) {
  // BodySize must be positive, as it is when OutsideDataFile is false; a negative one would become
  // a huge count in the cast. The whole body is held in memory, so large entries are better read
  // piece by piece through ReadEntryPart.
  return ReadEntryPart(data, used, 0, static_cast<std::size_t>(used.Slot.BodySize), body);
}

dos::Error ReadEntryPart(dos::File& data, const UsedSlot& used, int64_t from, std::size_t count,
                         std::vector<uint8_t>& bytes) {
  // The caller keeps from + count within the body, since a larger count would run on into the
  // bytes behind the entry.
  bytes.resize(count);
  std::size_t done = 0;
  dos::Error status = data.ReadAt(int64_t{used.Slot.HeaderPosition} + kEntryHeaderSize + from,
                                  bytes.data(), bytes.size(), done);
  // A short read becomes an error, so bytes is completely filled whenever kOk is returned.
  return status == dos::kOk && done != bytes.size() ? dos::kDiskReadError : status;
}

}  // namespace menuset
