/*
 * Reads an object file in order through one descriptor, in blocks or all at once. Each way of
 * opening ends in Measure, which fixes the length and record count that later reads rely on;
 * records added afterwards are not seen. Next and ReadAll share the place reached, while
 * ReadTrailingPiece leaves it alone.
 */
#include "store/record_reader.h"

#include <algorithm>
#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/system_calls.h"
#include "store/write_lock.h"

namespace store {

dos::Error RecordReader::Open(const std::string& name) {
  if (dos::Error code = file_.OpenExisting(name, dos::kModeRead)) return code;
  return Measure();
}

dos::Error RecordReader::OpenHeld(const dos::File& held) {
  // Locks of the flock and OFD kinds belong to the open file, not to one descriptor, so closing
  // this copy does not drop the lock while held stays open.
  const int fd = dos::g_systemCalls.Duplicate(held.Descriptor());
  if (fd < 0) return dos::FromErrno(errno);
  file_ = dos::File(fd);
  return Measure();
}

dos::Error RecordReader::Measure() {
  if (dos::Error code = file_.Length(length_)) return code;
  count_ = length_ / static_cast<int64_t>(kObjectSize);
  next_ = 0;
  return count_ > kMostRecords ? dos::kTooManyRecords : dos::kOk;
}

dos::Error RecordReader::OpenCurrent(const std::string& name) {
  // A file that cannot be written is read as it is.
  static_cast<void>(CompleteJournalledExchange(name));
  return Open(name);
}

dos::Error RecordReader::ReadRecords(int64_t first, LanguageObject* into, std::size_t n) {
  const std::size_t bytes = n * kObjectSize;
  std::size_t done = 0;
  if (bytes == 0) return dos::kOk;  // also a reader never opened: a missing file
  if (dos::Error code = file_.ReadAt(first * static_cast<int64_t>(kObjectSize), into, bytes, done))
    return code;
  // Reads stay within the measured count, so a short one means the file has shrunk since it was
  // opened.
  return done == bytes ? dos::kOk : dos::kDiskReadError;
}

dos::Error RecordReader::Next(std::span<const LanguageObject>& records) {
  // A file of 600 records comes as 256, 256 and 88, then as an empty span that marks the end.
  const auto n = static_cast<std::size_t>(
      std::min<int64_t>(count_ - next_, static_cast<int64_t>(kRecordsAtOnce)));
  buffer_.resize(n);
  if (dos::Error code = ReadRecords(next_, buffer_.data(), n)) return code;
  next_ += static_cast<int64_t>(n);
  // The span points into buffer_, so it holds only until the following call of Next.
  records = buffer_;
  return dos::kOk;
}

dos::Error RecordReader::ReadAll(std::vector<LanguageObject>& records) {
  // Takes what Next has not yet handed out: after one block of 600 records, 344 remain.
  records.resize(static_cast<std::size_t>(count_ - next_));
  if (dos::Error code = ReadRecords(next_, records.data(), records.size())) return code;
  next_ = count_;
  return dos::kOk;
}

dos::Error RecordReader::ReadTrailingPiece(std::string& piece) {
  // For 2602 bytes the count is 2, so the piece starts at 2102 and has 500 bytes.
  const int64_t at = count_ * static_cast<int64_t>(kObjectSize);
  piece.assign(static_cast<std::size_t>(length_ - at), '\0');
  std::size_t done = 0;
  if (piece.empty()) return dos::kOk;
  if (dos::Error code = file_.ReadAt(at, piece.data(), piece.size(), done)) return code;
  return done == piece.size() ? dos::kOk : dos::kDiskReadError;
}

dos::Error ForEachRecord(RecordReader& reader,
                         const std::function<int(int64_t, const LanguageObject&)>& each) {
  // Positions are counted from 0 here, not from the reader's place, so they are right only for a
  // reader that has handed out nothing yet.
  for (int64_t position = 0;;) {
    std::span<const LanguageObject> records;
    if (dos::Error code = reader.Next(records)) return code;
    if (records.empty()) return dos::kOk;
    for (const LanguageObject& object : records)
      if (const int code = each(position++, object)) return dos::AsError(code);
  }
}

}  // namespace store
