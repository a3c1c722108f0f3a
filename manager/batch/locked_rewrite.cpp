#include "manager/batch/locked_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dos_errors.h"
#include "store/exchange_journal.h"

namespace {

bool IsReadOnly(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

int WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? dos::FromErrno(errno) : dos::kDiskWriteError;
    done += static_cast<std::size_t>(put);
  }
  return dos::kOk;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The rename is only lasting once the folder is on the disk as well.
void SyncFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A file that was missing must not replace one that another program has made in the
// meantime; where the file system cannot tell, a plain rename has to do.
bool Place(const std::string& temporary, const std::string& path, bool replacing) {
  if (!replacing &&
      renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (!replacing && errno != EINVAL) return false;
  return rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int LockedRewrite::Begin(const std::string& name, bool mayCreate, FileContents& contents) {
  path_ = dos::ResolveName(name);
  std::error_code error;
  if (std::filesystem::is_symlink(path_, error))
    path_ = std::filesystem::canonical(path_, error).string();
  exists_ = stat(path_.c_str(), &original_) == 0;
  if (!exists_) {
    contents = {};
    return mayCreate && errno == ENOENT ? dos::kOk : dos::FromErrno(errno);
  }
  if (!S_ISREG(original_.st_mode) || IsReadOnly(original_)) return dos::kAccessDenied;
  if (int code = lock_.Acquire(path_, kLockWaitMilliseconds))
    return lock_.HeldElsewhere() ? dos::kSharingViolation : code;
  if (int code = CompleteExchangeUnderLock(path_)) return code;
  return LoadContents(path_, contents);
}

int LockedRewrite::Commit(const FileContents& contents) {
  std::string temporary = path_ + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return dos::FromErrno(errno);
  int code = WriteAll(fd, FileBytes(contents));
  const mode_t mode = exists_ ? original_.st_mode & 07777 : NewFileMode();
  // The owner first: a change of owner clears the set-id bits that fchmod then puts back.
  if (exists_) (void)!fchown(fd, original_.st_uid, original_.st_gid);  // where allowed
  if (code == dos::kOk && fchmod(fd, mode) != 0) code = dos::FromErrno(errno);
  if (code == dos::kOk && fsync(fd) != 0) code = dos::FromErrno(errno);
  if (close(fd) != 0 && code == dos::kOk) code = dos::FromErrno(errno);
  if (code == dos::kOk && !Place(temporary, path_, exists_))
    code = errno == EEXIST ? dos::kFileExists : dos::FromErrno(errno);
  if (code != dos::kOk) unlink(temporary.c_str());
  if (code == dos::kOk) SyncFolder(path_);
  lock_.Release();
  return code;
}
