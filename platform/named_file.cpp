#include "platform/named_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"

namespace dos {

namespace {

// As many links as the kernel itself follows in one name.
constexpr int kMostLinks = 40;

bool IsTrustedOwner(uid_t owner) {
  return owner == 0 || owner == geteuid();
}

// The name the link at path leads to, relative to the same place as path. The link is
// held by its own descriptor, so the owner checked is the owner of the target read.
Error ReadTrustedLink(int link, const std::string& path, std::string& next) {
  struct stat info;
  if (fstat(link, &info) != 0) return FromErrno(errno);
  // Too many links on the way to path's folder, not at path itself.
  if (!S_ISLNK(info.st_mode)) return kPathNotFound;
  if (!IsTrustedOwner(info.st_uid)) return kUntrustedLink;
  char target[PATH_MAX];
  ssize_t size = readlinkat(link, "", target, sizeof target);
  if (size < 0) return FromErrno(errno);
  if (size == 0 || static_cast<std::size_t>(size) == sizeof target) return kPathNotFound;
  next.assign(target, static_cast<std::size_t>(size));
  if (next[0] != '/' && path.find('/') != std::string::npos) next = FolderOf(path) + "/" + next;
  return kOk;
}

// Steps path on to where the link at it leads; 0, or why not.
Error StepThroughLink(std::string& path) {
  int link = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (link < 0) return errno == ENOENT ? kFileNotFound : FromErrno(errno);
  std::string next;
  Error code = ReadTrustedLink(link, path, next);
  close(link);
  if (code == kOk) path = next;
  return code;
}

constexpr int kNoWait = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

Error OpenError(int err) {
  // ENXIO: a socket, a FIFO opened for writing alone, a device with nothing behind it.
  return err == ENXIO ? kNotRegularFile : err == ENOENT ? kFileNotFound : FromErrno(err);
}

// The kernel's own links in /proc, where /dev/stdin and a shell's <(...) lead, stand
// for an open descriptor and may name no file (a pipe's reads "pipe:[N]"). Nobody can
// plant one there, so such a link, when the user's or root's, is followed by the
// kernel, from its folder's descriptor. False, with nothing opened, outside /proc.
bool OpenProcLink(const std::string& path, int access, int& fd, Error& code) {
  const int folder = open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;  // the step through the link tells why
  struct statfs system;
  const bool inProc = fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
  if (inProc) {
    const std::string base = OwnNameOf(path);
    struct stat info;
    if (fstatat(folder, base.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      code = OpenError(errno);
    else if (!IsTrustedOwner(info.st_uid))
      code = kUntrustedLink;
    else
      code = (fd = openat(folder, base.c_str(), access | kNoWait)) >= 0 ? kOk : OpenError(errno);
  }
  close(folder);
  return inProc;
}

// A FIFO opened without waiting reads as ended until a writer comes: wait for one, as a
// blocking open would (a pipe whose writer has gone is ready at once), then read as usual.
Error AwaitWriter(int fd) {
  pollfd ready{fd, POLLIN, 0};
  while (poll(&ready, 1, -1) < 0)
    if (errno != EINTR) return FromErrno(errno);
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? kOk : FromErrno(errno);
}

Error AdmitInput(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return FromErrno(errno);
  return S_ISFIFO(info.st_mode) ? AwaitWriter(fd) : AdmitRegular(info);
}

}  // namespace

// O_NONBLOCK stays on: only regular files pass the open, and on them it changes no
// read, write or lock (open(2)), so clearing it would be one call more an open.
Error OpenByName(const std::string& path, int access, int& fd) {
  std::string current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    fd = open(current.c_str(), access | O_NOFOLLOW | kNoWait);
    if (fd >= 0) return kOk;
    if (errno != ELOOP) return OpenError(errno);
    if (Error code = kOk; OpenProcLink(current, access, fd, code)) return code;
    if (Error code = StepThroughLink(current); code != kOk) return code;
  }
  return kPathNotFound;
}

Error OpenInputByName(const std::string& path, int& fd) {
  if (Error code = OpenByName(path, O_RDONLY, fd); code != kOk) return code;
  Error code = AdmitInput(fd);
  if (code != kOk) {
    close(fd);
    fd = -1;
  }
  return code;
}

Error AdmitRegular(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return kOk;
  return S_ISDIR(info.st_mode) ? kAccessDenied : kNotRegularFile;
}

Error FollowTrustedLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info;
    if (lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return kOk;
    if (Error code = StepThroughLink(resolved); code == kFileNotFound)
      return kOk;  // gone meanwhile: the name itself is the place
    else if (code != kOk)
      return code;
  }
  return kPathNotFound;
}

Error CreateByName(int folder, const std::string& path, mode_t mode, int& fd) {
  fd = openat(folder, path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0) return kOk;
  return errno == EEXIST ? kFileExists : errno == ENOENT ? kPathNotFound : FromErrno(errno);
}

Error SyncFolderOf(const std::string& path) {
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return FromErrno(errno);
  const Error code = fsync(folder) == 0 ? kOk : FromErrno(errno);
  close(folder);
  return code;
}

}  // namespace dos
