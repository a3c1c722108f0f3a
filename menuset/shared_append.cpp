#include "menuset/shared_append.h"

#include <cstdio>
#include <limits>
#include <utility>

#include "menuset/menu_set_files.h"
#include "platform/dos_errors.h"

namespace menuset {

namespace {

// An entry at position with bodySize bytes after its header; its start and its end
// must both be positions that a slot's signed 32 bits can hold.
bool WithinSlotReach(int64_t position, int32_t bodySize) {
  constexpr int64_t kLast = std::numeric_limits<int32_t>::max();
  return position <= kLast && position + kEntryHeaderSize + bodySize <= kLast;
}

AppendOutcome Refused(dos::Error error, bool heldElsewhere = false) {
  AppendOutcome outcome;
  outcome.End = AppendOutcome::Ending::Refused;
  outcome.Error = error;
  outcome.HeldElsewhere = heldElsewhere;
  return outcome;
}

// Header and body go out in one write; a write that fails part-way is cut off again
// while the file is still held, so the file stays a sequence of whole entries.
AppendOutcome WriteEntry(dos::File& file, AppendInfo& info, uint32_t value, const uint8_t* body) {
  // The exclusive open looked at the file once it held it: nobody has grown it since.
  const int64_t length = file.LengthAtOpen();
  if (!WithinSlotReach(length, info.BodySize)) {
    AppendOutcome beyond;
    beyond.End = AppendOutcome::Ending::BeyondSlotReach;
    return beyond;
  }
  auto header = EncodeEntryHeader({value, info.BodySize, 0});
  if (dos::Error status = file.WriteAll(length, header.data(), header.size(), body,
                                        static_cast<std::size_t>(info.BodySize));
      status != dos::kOk) {
    // Cut back, the file is as it was; a cut that fails leaves a torn entry that no
    // slot points at, which a compaction drops.
    static_cast<void>(file.CutTo(length));
    return Refused(status);
  }
  // A slot may point at the entry only once a power cut can no longer take it.
  if (dos::Error status = file.SyncData(); status != dos::kOk) {
    static_cast<void>(file.CutTo(length));
    return Refused(status);
  }
  info.HeaderPosition = static_cast<int32_t>(length);
  return {};
}

// A file missing at the first attempt is made and opened again. Made only if still
// missing: another program may have made it and appended to it meanwhile. A file that
// could not be made is then still missing, not busy.
dos::LockedOpen OpenForAppend(dos::File& file, const std::string& name, BusyDeadline deadline) {
  const dos::LockedOpen open = dos::OpenWhenFree(file, name, dos::kModeExclusive, deadline);
  if (open.Code != dos::kFileNotFound) return open;
  static_cast<void>(file.CreateNew(name));  // its failure shows in the next open
  file.Close();
  return dos::OpenWhenFree(file, name, dos::kModeExclusive, deadline);
}

}  // namespace

AppendOutcome AppendToSharedFile(AppendInfo& info, uint32_t value, const uint8_t* body,
                                 const std::string& name, BusyDeadline deadline,
                                 std::ostream& out) {
  const std::string cutName = FileOperationName(name);
  dos::File file;
  const dos::LockedOpen open = OpenForAppend(file, cutName, deadline);
  // The line of old, also for a file that cannot be opened for writing.
  if (open.Code == dos::kAccessDenied) out << "File Busy: " << cutName << '\n';
  if (open.Code != dos::kOk) return Refused(open.Code, open.HeldElsewhere);
  AppendOutcome outcome = WriteEntry(file, info, value, body);
  if (outcome.Written()) outcome.Held = std::move(file);
  return outcome;
}

}  // namespace menuset
