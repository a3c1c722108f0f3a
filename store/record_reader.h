// Reading an object file a few hundred records at a time, so that a reader's memory
// stays small whatever the size of the file.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "store/language_object.h"
#include "store/object_file.h"

namespace store {

// Records a buffer holds: about a quarter of a megabyte.
inline constexpr std::size_t kRecordsAtOnce = 256;
// Every record of a file must have a Position.
inline constexpr int64_t kMostRecords = std::numeric_limits<Position>::max();

class RecordReader {
 public:
  // Opens without asking for write access, so a read-only file can be read. For a
  // caller that needs no whole exchange. 0 or a DOS error; kTooManyRecords for a file
  // with records past the last Position, here and in OpenHeld.
  dos::Error Open(const std::string& name);
  // Reads the file a caller holds locked, through a descriptor of its own on the same
  // open file, so that what is read is the file locked.
  dos::Error OpenHeld(const dos::File& held);
  // For a reader that holds no lock: first finishes an exchange that a killed sort left
  // half done, as the full screen's list does, so no record is read twice or missed.
  dos::Error OpenCurrent(const std::string& name);

  // Whole records in the file when it was opened; a trailing piece is not counted.
  int64_t Count() const { return count_; }

  // The next records, at most kRecordsAtOnce; empty after the last.
  dos::Error Next(std::span<const LanguageObject>& records);
  // Every record at once, for work that needs them all.
  dos::Error ReadAll(std::vector<LanguageObject>& records);
  // The bytes after the last whole record: fewer than a record.
  dos::Error ReadTrailingPiece(std::string& piece);

 private:
  dos::Error Measure();
  dos::Error ReadRecords(int64_t first, LanguageObject* into, std::size_t n);

  dos::File file_;
  int64_t length_ = 0;
  int64_t count_ = 0;
  int64_t next_ = 0;
  std::vector<LanguageObject> buffer_;
};

// Hands every record, from the first, to each with its position, until each gives a code
// other than 0; that code, or the read's error, or 0 at the end.
dos::Error ForEachRecord(RecordReader& reader,
                         const std::function<int(int64_t, const LanguageObject&)>& each);

}  // namespace store
