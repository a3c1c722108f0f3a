#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"

namespace dos {

namespace {

std::string FollowLinks(const std::string& path) {
  std::error_code error;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target.string();
}

// The rename itself reaches the disk with the folder.
int SyncFolderOf(const std::string& path) {
  int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  int status = fsync(fd) == 0 ? kOk : FromErrno(errno);
  close(fd);
  return status;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The owner first: a change of owner clears the set-id bits that fchmod then puts back.
int TakeOwnerAndMode(int fd, const std::string& target) {
  struct stat old;
  mode_t mode = NewFileMode();
  if (stat(target.c_str(), &old) == 0) {
    (void)!fchown(fd, old.st_uid, old.st_gid);  // only root may; others keep their own
    mode = old.st_mode & 07777;
  }
  return fchmod(fd, mode) == 0 ? kOk : FromErrno(errno);
}

// Where the file system cannot rename without replacing, a plain rename has to do.
int Place(const std::string& temporary, const std::string& target,
          ReplacementFile::Placement placement) {
  if (placement == ReplacementFile::Placement::New) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return kOk;
    if (errno == EEXIST) return kFileExists;
    if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
  }
  return std::rename(temporary.c_str(), target.c_str()) == 0 ? kOk : FromErrno(errno);
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& path, Placement placement)
    : target_(FollowLinks(path)), placement_(placement) {}

ReplacementFile::~ReplacementFile() {
  if (!temporary_.empty() && !committed_) std::remove(temporary_.c_str());
}

int ReplacementFile::Create() {
  std::string pattern = target_ + ".new-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return FromErrno(errno);
  temporary_ = pattern;
  close(fd);
  return kOk;
}

int ReplacementFile::Sync() {
  int fd = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  int status = TakeOwnerAndMode(fd, target_);
  if (status == kOk && fsync(fd) != 0) status = FromErrno(errno);
  close(fd);
  synced_ = status == kOk;
  return status;
}

int ReplacementFile::Commit() {
  if (!synced_)
    if (int status = Sync(); status != kOk) return status;
  if (int status = Place(temporary_, target_, placement_); status != kOk) return status;
  committed_ = true;
  return SyncFolderOf(target_);
}

}  // namespace dos
