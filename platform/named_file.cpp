#include "platform/named_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/folder_index.h"
#include "platform/system_calls.h"

namespace dos {

namespace {

// As many links as the kernel itself follows in one name.
constexpr int kMostLinks = 40;

bool IsTrustedOwner(uid_t owner) {
  return owner == 0 || owner == geteuid();
}

// Where the link held by its own descriptor leads, when its owner is to be trusted:
// the owner checked is the owner of the target read. A link of more than one name may
// be root's own, linked in by another account where any account may link to anything.
Error TrustedTarget(int link, const struct stat& info, std::string& target) {
  if (!IsTrustedOwner(info.st_uid)) return kUntrustedLink;
  if (Error code = AdmitLinks(info); code != kOk) return code;
  char bytes[PATH_MAX];
  const ssize_t size = g_systemCalls.ReadLinkAt(link, "", bytes, sizeof bytes);
  if (size < 0) return FromErrno(errno);
  if (size == 0 || static_cast<std::size_t>(size) == sizeof bytes) return kPathNotFound;
  target.assign(bytes, static_cast<std::size_t>(size));
  return kOk;
}

// The name the link at path leads to, relative to the same place as path.
Error ReadTrustedLink(int link, const std::string& path, std::string& next) {
  struct stat info;
  if (g_systemCalls.Fstat(link, &info) != 0) return FromErrno(errno);
  // Too many links on the way to path's folder, not at path itself.
  if (!S_ISLNK(info.st_mode)) return kPathNotFound;
  if (Error code = TrustedTarget(link, info, next); code != kOk) return code;
  if (next[0] != '/' && path.find('/') != std::string::npos) next = FolderOf(path) + "/" + next;
  return kOk;
}

// Steps path on to where the link at it leads; 0, or why not.
Error StepThroughLink(std::string& path) {
  int link = g_systemCalls.Open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
  if (link < 0) return errno == ENOENT ? kFileNotFound : FromErrno(errno);
  std::string next;
  Error code = ReadTrustedLink(link, path, next);
  g_systemCalls.Close(link);
  if (code == kOk) path = next;
  return code;
}

constexpr int kNoWait = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

Error OpenError(int err) {
  // ENXIO: a socket, a FIFO opened for writing alone, a device with nothing behind it.
  return err == ENXIO ? kNotRegularFile : err == ENOENT ? kFileNotFound : FromErrno(err);
}

// A FIFO opened without waiting reads as ended until a writer comes: wait for one, as a
// blocking open would (a pipe whose writer has gone is ready at once), then read as usual.
Error AwaitWriter(int fd) {
  pollfd ready{fd, POLLIN, 0};
  while (poll(&ready, 1, -1) < 0)
    if (errno != EINTR) return FromErrno(errno);
  const int flags = g_systemCalls.GetFlags(fd);
  return flags >= 0 && g_systemCalls.SetFlags(fd, flags & ~O_NONBLOCK) == 0 ? kOk
                                                                            : FromErrno(errno);
}

Error AdmitInput(int fd) {
  struct stat info;
  if (g_systemCalls.Fstat(fd, &info) != 0) return FromErrno(errno);
  if (S_ISFIFO(info.st_mode)) return AwaitWriter(fd);
  if (Error code = AdmitRegular(info); code != kOk) return code;
  return AdmitLinks(info);
}

// What an open that follows no link answers at one: ELOOP, or for a folder ENOTDIR.
bool MayBeLink(int err, int access) {
  return err == ELOOP || (err == ENOTDIR && (access & O_DIRECTORY) != 0);
}

// One part of a name, opened without following it: a folder to go on in, or a link
// to read. The descriptor is O_PATH, good only for the next step.
Error OpenPart(int at, const std::string& part, int& fd) {
  fd = g_systemCalls.OpenAt(at, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd >= 0) return kOk;
  // A missing part answers as openat2 does for the whole name, so that the caller
  // looks for it in any case and then tells a missing file from a missing folder.
  return errno == ENOENT ? kFileNotFound : errno == ENOTDIR ? kPathNotFound : FromErrno(errno);
}

// The parts of path still to walk, the next one last.
void PushParts(const std::string& path, std::vector<std::string>& parts) {
  std::vector<std::string> ahead;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) ahead.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  parts.insert(parts.end(), ahead.rbegin(), ahead.rend());
}

// A walk through a name one part at a time, each folder held by its descriptor, so
// that a link is judged by its own owner wherever on the path it lies.
class PathWalk {
 public:
  explicit PathWalk(const std::string& path) {
    if (!path.empty() && path[0] == '/')
      at_ = g_systemCalls.Open("/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    PushParts(path, parts_);
    if (parts_.empty()) parts_.push_back(".");
  }
  ~PathWalk() { Hold(-1); }
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;

  Error Open(int access, int& fd) {
    for (int links = 0; links <= kMostLinks;) {
      const std::string part = parts_.back();
      parts_.pop_back();
      if (parts_.empty()) {
        fd = g_systemCalls.OpenAt(at_, part.c_str(), access | O_NOFOLLOW | kNoWait, 0);
        if (fd >= 0) return kOk;
        if (!MayBeLink(errno, access)) return OpenError(errno);
        if (Error code = kOk; OpenProcLink(part, access, fd, code)) return code;
      }
      int step = -1;
      if (Error code = OpenPart(at_, part, step); code != kOk) return code;
      struct stat info;
      if (g_systemCalls.Fstat(step, &info) != 0) {
        g_systemCalls.Close(step);
        return FromErrno(errno);
      }
      if (S_ISDIR(info.st_mode)) {
        Hold(step);
        continue;
      }
      const Error code = S_ISLNK(info.st_mode) ? Follow(step, info) : kPathNotFound;
      g_systemCalls.Close(step);
      if (code != kOk) return code;
      ++links;
    }
    return kPathNotFound;
  }

 private:
  void Hold(int folder) {
    if (at_ >= 0) g_systemCalls.Close(at_);
    at_ = folder;
  }

  // Puts the parts the trusted link at link leads to in its place.
  Error Follow(int link, const struct stat& info) {
    std::string next;
    if (Error code = TrustedTarget(link, info, next); code != kOk) return code;
    if (next[0] == '/') {
      Hold(g_systemCalls.Open("/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
      if (at_ < 0) return FromErrno(errno);
    }
    PushParts(next, parts_);
    return kOk;
  }

  // The kernel's own links in /proc stand for an open descriptor and may name no file;
  // see OpenProcLink.
  bool OpenProcLink(const std::string& part, int access, int& fd, Error& code) const {
    struct statfs system;
    if (g_systemCalls.Fstatfs(at_, &system) != 0 || system.f_type != PROC_SUPER_MAGIC) return false;
    struct stat info;
    if (g_systemCalls.FstatAt(at_, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      code = OpenError(errno);
    else if (!IsTrustedOwner(info.st_uid))
      code = kUntrustedLink;
    else
      code = (fd = g_systemCalls.OpenAt(at_, part.c_str(), access | kNoWait, 0)) >= 0
                 ? kOk
                 : OpenError(errno);
    return true;
  }

  int at_ = AT_FDCWD;
  std::vector<std::string> parts_;
};

// The whole name at once where it holds no link at all, as nearly every name does.
bool OpenWithoutLinks(const std::string& path, int access, int& fd) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = static_cast<uint64_t>(access | O_NOFOLLOW | kNoWait);
  how.resolve = RESOLVE_NO_SYMLINKS;
  fd = g_systemCalls.OpenAt2(AT_FDCWD, path.c_str(), &how, sizeof how);
  // ENOSYS, EPERM: a kernel or a filter without openat2.
  return fd >= 0 ||
         (!MayBeLink(errno, access) && errno != ENOSYS && errno != EPERM && errno != EINVAL);
#else
  return false;
#endif
}

}  // namespace

// O_NONBLOCK stays on: only regular files pass the open, and on them it changes no
// read, write or lock (open(2)), so clearing it would be one call more an open.
Error OpenByName(const std::string& path, int access, int& fd) {
  if (path.empty()) return kFileNotFound;
  if (OpenWithoutLinks(path, access, fd)) return fd >= 0 ? kOk : OpenError(errno);
  return PathWalk(path).Open(access, fd);
}

Error OpenInputByName(const std::string& path, int& fd) {
  if (Error code = OpenByName(path, O_RDONLY, fd); code != kOk) return code;
  Error code = AdmitInput(fd);
  if (code != kOk) {
    g_systemCalls.Close(fd);
    fd = -1;
  }
  return code;
}

Error AdmitRegular(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return kOk;
  return S_ISDIR(info.st_mode) ? kAccessDenied : kNotRegularFile;
}

Error AdmitLinks(const struct stat& info) {
  // Only a second name asks whose the file is: a build opens three files an entry.
  if (info.st_nlink <= 1) return kOk;
  const uid_t self = geteuid();
  return info.st_uid == self && self != 0 ? kOk : kHardLinked;
}

Error FollowTrustedLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat info;
    if (g_systemCalls.FstatAt(AT_FDCWD, resolved.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode))
      return kOk;
    if (Error code = StepThroughLink(resolved); code == kFileNotFound)
      return kOk;  // gone meanwhile: the name itself is the place
    else if (code != kOk)
      return code;
  }
  return kPathNotFound;
}

Error CreateByName(int folder, const std::string& path, mode_t mode, int& fd) {
  fd = g_systemCalls.OpenAt(folder, path.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0) NoteOwnEntry(folder, path);
  if (fd >= 0) return kOk;
  return errno == EEXIST ? kFileExists : errno == ENOENT ? kPathNotFound : FromErrno(errno);
}

}  // namespace dos
