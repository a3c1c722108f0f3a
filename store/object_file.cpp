/*
 * Turns record positions into byte offsets in one file and wraps single reads and writes in an
 * open, act and close sequence. The member steps work on whatever Open or Adopt put in place, so
 * one of them must come first. WriteObject goes through WriteOpenObject, so a caller with its own
 * open file gets the same sync and the same undoing of a failed append.
 */
#include "store/object_file.h"

#include <limits>

#include "platform/dos_errors.h"
#include "platform/folder.h"
#include "store/write_lock.h"

namespace store {

namespace {

// Widened to 64 bits because offsets outgrow positions: record 3,000,000 starts at byte
// 3,153,000,000, past the int32_t range.
int64_t Offset(Position position) {
  return static_cast<int64_t>(position) * kObjectSize;
}

}  // namespace

ObjectFile::ObjectFile(std::string name) : name_(std::move(name)) {}

int ObjectFile::Open() {
  return file_.OpenExisting(name_, dos::kModeReadWrite);
}

void ObjectFile::Close() {
  file_.Close();
}

int ObjectFile::Count(int32_t& count) {
  int64_t length = 0;
  if (int code = file_.Length(length)) return code;
  // The division drops a trailing piece: 2602 bytes give 2 records, with 500 bytes left over.
  const int64_t whole = length / static_cast<int64_t>(kObjectSize);
  if (whole > std::numeric_limits<int32_t>::max()) return dos::kTooManyRecords;
  count = static_cast<int32_t>(whole);
  return dos::kOk;
}

int ObjectFile::Read(Position position, LanguageObject& object) {
  std::size_t done = 0;
  if (position < 0) return dos::kDiskReadError;
  if (int code = file_.ReadAt(Offset(position), object.Bytes.data(), kObjectSize, done))
    return code;
  // A read that meets the end of the file is not an error to ReadAt; only the byte count shows
  // that the record is incomplete.
  return done == kObjectSize ? dos::kOk : dos::kDiskReadError;
}

int ObjectFile::Write(Position position, const LanguageObject& object) {
  if (position < 0) return dos::kDiskWriteError;
  return file_.WriteAll(Offset(position), object.Bytes.data(), kObjectSize);
}

int ObjectFile::Length(int64_t& length) {
  return file_.Length(length);
}

int ObjectFile::CutTo(int64_t length) {
  return file_.CutTo(length);
}

int ObjectFile::SyncData() {
  return file_.SyncData();
}

void EnsureObjectFile(ObjectFile& file) {
  // Neither failure is reported: the one-step operations then fail silently.
  if (dos::EntryExists(file.Name())) {
    static_cast<void>(CompleteJournalledExchange(file.Name()));
    return;
  }
  dos::File created;
  // A failed folder sync is kept in the file object, so that WriteObjectLocked can repeat it
  // before it saves a record.
  if (created.CreateNew(file.Name()) == dos::kOk)
    file.SetNameUnsynced(dos::SyncFolderOf(dos::ResolveName(file.Name())) != dos::kOk);
}

int32_t RecordCount(ObjectFile& file) {
  int32_t count = 0;
  if (file.Open() != dos::kOk) return 0;
  if (file.Count(count) != dos::kOk) count = 0;
  file.Close();
  return count;
}

int ReadObject(ObjectFile& file, Position position, LanguageObject& object) {
  if (int code = file.Open()) return code;
  int code = file.Read(position, object);
  file.Close();
  return code;
}

int WriteObject(ObjectFile& file, Position position, const LanguageObject& object) {
  if (int code = file.Open()) return code;
  const int code = WriteOpenObject(file, position, object);
  file.Close();
  return code;
}

int WriteOpenObject(ObjectFile& file, Position position, const LanguageObject& object) {
  // The length must be taken before the write, as it is the only mark of where an append began. A
  // failed overwrite inside the file leaves the length as it was, so nothing is cut.
  int64_t before = 0, after = 0;
  int code = file.Length(before);
  if (code == dos::kOk) code = file.Write(position, object);
  if (code == dos::kOk) code = file.SyncData();
  // The write's own failure is the one told; a cut that fails too leaves the piece.
  if (code != dos::kOk && file.Length(after) == dos::kOk && after > before)
    static_cast<void>(file.CutTo(before));
  return code;
}

}  // namespace store
