// The one way the command line changes an object file: under the file's lock, the
// new contents go record by record to a new file beside the old one, which is then
// renamed over it, so a failure at any point leaves the old file as it was.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "platform/replacement_file.h"
#include "store/object_lock.h"
#include "store/record_reader.h"

namespace store {

class LockedRewrite {
 public:
  LockedRewrite();
  ~LockedRewrite();

  // Refuses a read-only file (no write bit, also for root), takes the lock (waiting
  // briefly for a sort), finishes an exchange a killed sort left half done, and opens
  // the file for Old(). With mayCreate a missing file reads as empty and Commit makes
  // it. name is already resolved (dos::ResolveName). 0 or a DOS error;
  // kSharingViolation while another program holds the lock.
  [[nodiscard]] int Begin(const std::string& name, bool mayCreate);
  // The file as it was, to copy from; no records when it was missing.
  RecordReader& Old() { return old_; }

  // The new file's contents, in order: records, then at most one trailing piece.
  [[nodiscard]] int Write(const LanguageObject& object);
  [[nodiscard]] int WritePiece(std::string_view bytes);
  // The old file's records that keep(position, record) keeps, then its trailing piece.
  [[nodiscard]] int CopyOldRecords(const std::function<bool(int64_t, const LanguageObject&)>& keep);
  [[nodiscard]] int CopyOldPiece();
  // The new file with everything written so far, on a descriptor of file's own, for a
  // caller that changes it in place before Commit. 0 or a DOS error.
  [[nodiscard]] int WrittenFile(dos::File& file);
  // False when Begin failed before it held the lock: nothing was looked at.
  bool LockHeld() const { return lock_.IsHeld(); }
  // Keeps the permission bits of the file locked and read (never set-id bits), and its
  // owner where that is allowed. A new
  // file gets the permissions the umask leaves, and kFileExists where another program
  // has made the file meanwhile. Nothing written is a file of no records.
  // kFolderNotSynced when the new file is in place and only the folder's sync failed,
  // for the reason FolderSyncError() gives.
  [[nodiscard]] int Commit();
  dos::Error FolderSyncError() const { return folderSyncError_; }

  // The file's name as it is on disk, and whether the last step failed in making the
  // new file beside it: then the folder, not the file, refused.
  const std::string& Path() const { return path_; }
  bool NewFileRefused() const { return newFileRefused_; }

 private:
  [[nodiscard]] int Flush();

  std::string path_;  // the name as it is on disk
  bool exists_ = false;
  ObjectFileLock lock_;
  RecordReader old_;
  std::unique_ptr<dos::ReplacementFile> replacement_;
  bool newFileRefused_ = false;
  int64_t written_ = 0;  // bytes in the new file
  std::vector<uint8_t> pending_;
  dos::Error folderSyncError_ = dos::kOk;
};

}  // namespace store
