#include "store/locked_rewrite.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/replacement_file.h"
#include "store/write_lock.h"

int LockedRewrite::Begin(const std::string& name, bool mayCreate, FileContents& contents) {
  path_ = dos::ResolveName(name);
  struct stat info;
  exists_ = stat(path_.c_str(), &info) == 0;
  if (!exists_) {
    contents = {};
    return mayCreate && errno == ENOENT ? dos::kOk : dos::FromErrno(errno);
  }
  // The lock's exclusive open refuses a read-only file, also for root, and what is no
  // regular file or lies behind another account's link.
  if (int code = LockForWrite(path_, lock_)) return code;
  return LoadContents(path_, contents);
}

int LockedRewrite::Commit(const FileContents& contents) {
  // A file that was missing must not replace one another program has made meanwhile.
  dos::ReplacementFile replacement(path_, exists_ ? dos::ReplacementFile::Placement::Replace
                                                  : dos::ReplacementFile::Placement::New);
  int code = replacement.Create();
  if (code == dos::kOk) {
    const std::string bytes = FileBytes(contents);
    code = replacement.NewFile().WriteAll(0, bytes.data(), bytes.size());
  }
  if (code == dos::kOk) code = replacement.Commit();
  lock_.Release();
  return code;
}
