// The one way the command line changes an object file: under the file's lock, the
// new contents go to a new file beside the old one, which is then renamed over it,
// so a failure at any point leaves the old file as it was.
#pragma once

#include <string>

#include "store/file_contents.h"
#include "store/object_lock.h"

class LockedRewrite {
 public:
  // Refuses a read-only file (no write bit, also for root), takes the lock (waiting
  // briefly for a sort), finishes an exchange a killed sort left half done, and reads
  // the file. With mayCreate a missing file reads as empty and Commit makes it.
  // 0 or a DOS error; kSharingViolation while another program holds the lock.
  int Begin(const std::string& name, bool mayCreate, FileContents& contents);
  // Keeps the old file's permission bits, and its owner where that is allowed. A new
  // file gets the permissions the umask leaves, and kFileExists where another program
  // has made the file meanwhile.
  int Commit(const FileContents& contents);

 private:
  std::string path_;  // the name as it is on disk
  bool exists_ = false;
  ObjectFileLock lock_;
};
