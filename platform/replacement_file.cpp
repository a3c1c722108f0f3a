#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dos_errors.h"

namespace dos {

namespace {

std::string FollowLinks(const std::string& path) {
  std::error_code error;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target.string();
}

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

int SyncPath(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  int status = fsync(fd) == 0 ? kOk : FromErrno(errno);
  close(fd);
  return status;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& path) : target_(FollowLinks(path)) {}

ReplacementFile::~ReplacementFile() {
  if (!temporary_.empty() && !committed_) std::remove(temporary_.c_str());
}

int ReplacementFile::Create() {
  std::string pattern = target_ + ".new-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return FromErrno(errno);
  temporary_ = pattern;
  struct stat old;
  if (stat(target_.c_str(), &old) == 0) {
    (void)!fchown(fd, old.st_uid, old.st_gid);  // only root may; others keep their own
    fchmod(fd, old.st_mode & 07777);
  }
  close(fd);
  return kOk;
}

int ReplacementFile::Sync() {
  int status = SyncPath(temporary_, O_RDONLY);
  synced_ = status == kOk;
  return status;
}

int ReplacementFile::Commit() {
  if (!synced_)
    if (int status = Sync(); status != kOk) return status;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return FromErrno(errno);
  committed_ = true;
  // The rename itself reaches the disk with the folder.
  return SyncPath(FolderOf(target_), O_RDONLY | O_DIRECTORY);
}

}  // namespace dos
