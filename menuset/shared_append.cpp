#include "menuset/shared_append.h"

#include <cstdio>
#include <limits>
#include <thread>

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

// Header and body go out in one write; a write that fails part-way is cut off again
// while the file is still held, so the file stays a sequence of whole entries.
AppendOutcome WriteEntry(dos::File& file, AppendInfo& info, uint32_t value, const uint8_t* body) {
  // The exclusive open looked at the file once it held it: nobody has grown it since.
  const int64_t length = file.LengthAtOpen();
  if (!WithinSlotReach(length, info.BodySize)) return {dos::kOk, true};
  auto header = EncodeEntryHeader({value, info.BodySize, 0});
  if (dos::Error status = file.WriteAll(length, header.data(), header.size(), body,
                                        static_cast<std::size_t>(info.BodySize));
      status != dos::kOk) {
    // Cut back, the file is as it was; a cut that fails leaves a torn entry that no
    // slot points at, which a compaction drops.
    static_cast<void>(file.CutTo(length));
    return {status};
  }
  // A slot may point at the entry only once a power cut can no longer take it.
  if (dos::Error status = file.SyncData(); status != dos::kOk) {
    static_cast<void>(file.CutTo(length));
    return {status};
  }
  info.HeaderPosition = static_cast<int32_t>(length);
  return {dos::kOk};
}

// The answer of an open in mode while another program holds the file.
dos::Error BusyAnswer(uint8_t mode) {
  return mode == dos::kModeExclusive ? dos::kAccessDenied : dos::kSharingViolation;
}

dos::Error OpenWithRetries(dos::File& file, const std::string& name, uint8_t mode, int retries) {
  dos::Error status = file.OpenExisting(name, mode);
  for (int done = 0; status == BusyAnswer(mode) && done < retries; ++done)
    status = file.OpenExisting(name, mode);
  return status;
}

// A file missing at the first attempt is made and opened again. Made only if still
// missing: another program may have made it and appended to it meanwhile. A file that
// could not be made is then still missing, not busy.
dos::Error OpenForAppend(dos::File& file, const std::string& name, BusyDeadline deadline) {
  dos::Error status = OpenWaiting(file, name, dos::kModeExclusive, deadline);
  if (status != dos::kFileNotFound) return status;
  static_cast<void>(file.CreateNew(name));  // its failure shows in the next open
  file.Close();
  return OpenWaiting(file, name, dos::kModeExclusive, deadline);
}

}  // namespace

BusyDeadline DeadlineAfter(std::chrono::milliseconds wait) {
  return std::chrono::steady_clock::now() + wait;
}

dos::Error OpenShared(dos::File& file, const std::string& name, uint8_t mode) {
  return OpenWithRetries(file, name, mode, kOpenSharedRetries);
}

std::string ExclusiveOpenFailureReason(dos::Error status) {
  return status == dos::kAccessDenied ? "in use by another program, or read-only (DOS error 5)"
                                      : dos::ErrorMessage(status);
}

dos::Error OpenWaiting(dos::File& file, const std::string& name, uint8_t mode,
                       BusyDeadline deadline) {
  using Clock = std::chrono::steady_clock;
  dos::Error status = OpenShared(file, name, mode);
  for (Clock::time_point now = Clock::now(); status == BusyAnswer(mode) && now < deadline;
       now = Clock::now()) {
    std::this_thread::sleep_for(std::min<Clock::duration>(kBusyPause, deadline - now));
    status = OpenWithRetries(file, name, mode, 0);
  }
  return status;
}

AppendOutcome AppendToSharedFile(AppendInfo& info, uint32_t value, const uint8_t* body,
                                 const std::string& name, BusyDeadline deadline,
                                 const std::function<void()>& whileHeld, std::ostream& out) {
  const std::string cutName = name.substr(0, kFileNameLimit);
  dos::File file;
  const dos::Error status = OpenForAppend(file, cutName, deadline);
  if (status == dos::kAccessDenied) out << "File Busy: " << cutName << '\n';
  if (status != dos::kOk) return {status};
  const AppendOutcome outcome = WriteEntry(file, info, value, body);
  if (outcome.Written() && whileHeld) whileHeld();
  return outcome;
}

}  // namespace menuset
