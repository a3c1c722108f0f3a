// Every system call the file layer makes on files and folders, in one table that a
// test may fill with its own (a full disk, a failing sync, a lock held elsewhere, a
// kill at a given call), as the product itself never does. Each call costs one
// indirect jump more than a direct one.
#pragma once

#include <dirent.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/vfs.h>

#include <cstddef>

struct flock;

namespace dos {

// Each entry answers as the call of its name does: -1 (or null) and errno on failure.
struct SystemCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  int (*OpenAt)(int at, const char* path, int flags, mode_t mode);
  int (*OpenAt2)(int at, const char* path, open_how* how, std::size_t size);
  int (*Close)(int fd);
  // fcntl(F_DUPFD_CLOEXEC): a second descriptor of the same open file.
  int (*Duplicate)(int fd);
  // fcntl(F_GETFL) and fcntl(F_SETFL).
  int (*GetFlags)(int fd);
  int (*SetFlags)(int fd, int flags);
  ssize_t (*Read)(int fd, void* buffer, std::size_t count);
  ssize_t (*Pread)(int fd, void* buffer, std::size_t count, off_t position);
  ssize_t (*Pwrite)(int fd, const void* buffer, std::size_t count, off_t position);
  ssize_t (*Pwritev)(int fd, const iovec* pieces, int count, off_t position);
  int (*Ftruncate)(int fd, off_t length);
  int (*Fsync)(int fd);
  int (*Fdatasync)(int fd);
  int (*Flock)(int fd, int operation);
  // fcntl(F_OFD_SETLK) and the like, on a byte range.
  int (*LockRange)(int fd, int command, struct flock* range);
  int (*LinkAt)(int fromAt, const char* from, int toAt, const char* to, int flags);
  int (*RenameAt)(int fromAt, const char* from, int toAt, const char* to);
  int (*RenameAt2)(int fromAt, const char* from, int toAt, const char* to, unsigned flags);
  int (*UnlinkAt)(int at, const char* path, int flags);
  int (*MkdirAt)(int at, const char* path, mode_t mode);
  int (*Fchmod)(int fd, mode_t mode);
  int (*Fchown)(int fd, uid_t owner, gid_t group);
  int (*Fstat)(int fd, struct stat* info);
  // Also stat and lstat, at AT_FDCWD.
  int (*FstatAt)(int at, const char* path, struct stat* info, int flags);
  int (*Fstatfs)(int fd, struct statfs* info);
  ssize_t (*ReadLinkAt)(int at, const char* path, char* bytes, std::size_t size);
  DIR* (*FdOpenDir)(int fd);
  dirent* (*ReadDir)(DIR* listing);
  int (*CloseDir)(DIR* listing);
};

// The system's own calls.
extern const SystemCalls kRealSystemCalls;

// The calls the file layer makes: the real ones, unless a test has put others in.
extern SystemCalls g_systemCalls;

}  // namespace dos
