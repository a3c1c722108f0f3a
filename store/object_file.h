// Access to langfile.dat: the record steps and the one-step operations.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_file.h"
#include "store/language_object.h"

namespace store {

// 0-based record position.
using Position = int32_t;

// The built-in name: the editor's "langfile.DAT" and the list's "langfile.dat" are one
// file, made in lower case when missing and found in any case.
inline constexpr const char* kObjectFileName = "langfile.dat";

// A file of LanguageObject records. Each step returns 0 or a failure code: a DOS
// error number, 100 for a short read, 101 for a short write. The steps are virtual
// so that tests can count and fail them.
class ObjectFile {
 public:
  // The name as the command line resolved it (dos::ResolveName): the file is made under
  // that spelling when missing.
  explicit ObjectFile(std::string name);
  virtual ~ObjectFile() = default;

  const std::string& Name() const { return name_; }

  // Opens the existing file for reading and writing.
  [[nodiscard]] virtual int Open();
  // Works on an open file instead, until Close: a copy that is to replace the named one,
  // or the descriptor that holds the named one's lock.
  void Adopt(dos::File open) { file_ = std::move(open); }
  virtual void Close();
  // Whole records in the open file; a trailing piece is not counted.
  [[nodiscard]] virtual int Count(int32_t& count);
  // Reads 1051 bytes at position × 1051; bytes read before a short end stay in object.
  [[nodiscard]] virtual int Read(Position position, LanguageObject& object);
  [[nodiscard]] virtual int Write(Position position, const LanguageObject& object);
  // The open file's length in bytes, and cutting it back to one: what undoes a failed
  // append.
  [[nodiscard]] int Length(int64_t& length);
  [[nodiscard]] int CutTo(int64_t length);
  // Puts the open file's writes on the disk.
  [[nodiscard]] int SyncData();
  // True while the file EnsureObjectFile made may not yet be named on the disk (its
  // folder's sync failed): a record written into it could be lost with it.
  bool NameUnsynced() const { return nameUnsynced_; }
  void SetNameUnsynced(bool unsynced) { nameUnsynced_ = unsynced; }

 private:
  std::string name_;
  dos::File file_;
  bool nameUnsynced_ = false;
};

// One-step operations: each opens the file, acts and closes it. They never show
// anything; the result only tells the caller whether the step worked.
// Creates the file empty, its name on the disk, when no entry of that name exists in
// any case; a failure is ignored (a failed sync of its name is kept for the first
// write, see NameUnsynced). An existing file first has an exchange that a killed
// sort left half done finished, so that what is read next holds every record once.
void EnsureObjectFile(ObjectFile& file);
// 0 when the file cannot be opened.
int32_t RecordCount(ObjectFile& file);
[[nodiscard]] int ReadObject(ObjectFile& file, Position position, LanguageObject& object);
// A failed write that made the file longer (an append on a full disk) is cut back,
// so no piece of a record is left at the end. A write is on the disk when it returns.
[[nodiscard]] int WriteObject(ObjectFile& file, Position position, const LanguageObject& object);
// The same on a file the caller has open, and keeps open.
[[nodiscard]] int WriteOpenObject(ObjectFile& file, Position position,
                                  const LanguageObject& object);

}  // namespace store
