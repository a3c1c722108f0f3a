#include "platform/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/named_file.h"
#include "platform/system_calls.h"

namespace dos {

namespace {

constexpr int kFolderAccess = O_RDONLY | O_DIRECTORY;

Error FolderError(Error code) {
  // Something that is no folder on the way, or at the end.
  return code == kFileNotFound ? kPathNotFound : code;
}

}  // namespace

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) g_systemCalls.Close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) g_systemCalls.Close(fd_);
}

Error Folder::Open(const std::string& path) {
  *this = Folder();
  int fd = -1;
  if (Error code = OpenByName(ResolveName(path), kFolderAccess, fd); code != kOk)
    return FolderError(code);
  fd_ = fd;
  return kOk;
}

Error Folder::OpenMaking(const std::string& path) {
  std::string resolved = ResolveName(path);
  while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  Folder parent;
  if (Error code = parent.Open(FolderOf(resolved)); code != kOk) return code;
  const std::string own = OwnNameOf(resolved);
  if (g_systemCalls.MkdirAt(parent.fd_, own.c_str(), 0777) != 0 && errno != EEXIST)
    return FromErrno(errno);
  // The part just made (or found) is opened from its parent, by the same rule.
  *this = Folder();
  const int fd =
      g_systemCalls.OpenAt(parent.fd_, own.c_str(), kFolderAccess | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd >= 0) {
    fd_ = fd;
    return kOk;
  }
  // A link there (ELOOP, or ENOTDIR for a folder) is followed only when it is to be
  // trusted; anything else that is no folder is told as such by the walk.
  if (errno != ELOOP && errno != ENOTDIR) return FromErrno(errno);
  return Open(resolved);
}

Folder Folder::Copy() const {
  return Folder(fd_ < 0 ? -1 : g_systemCalls.Duplicate(fd_));
}

std::string Folder::EntryName(const std::string& name) const {
  struct stat info;
  if (g_systemCalls.FstatAt(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
    return name;
  const int listing = g_systemCalls.OpenAt(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  return listing < 0 ? name : FindEntryIn(listing, name).value_or(name);
}

bool Folder::HasEntry(const std::string& name) const {
  struct stat info;
  return !name.empty() &&
         g_systemCalls.FstatAt(fd_, EntryName(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

Error Folder::CreateFile(const std::string& name, mode_t mode, File& file) const {
  int fd = -1;
  if (Error code = CreateByName(fd_, name, mode, fd); code != kOk) return code;
  file = File(fd);
  return kOk;
}

Error Folder::Sync() const {
  return g_systemCalls.Fsync(fd_) == 0 ? kOk : FromErrno(errno);
}

Error SyncFolderOf(const std::string& path) {
  Folder folder;
  if (Error code = folder.Open(FolderOf(path)); code != kOk) return code;
  return folder.Sync();
}

}  // namespace dos
