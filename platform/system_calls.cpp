#include "platform/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>  // renameat, renameat2

namespace dos {

// Open and fcntl take their last argument through "...", so they are wrapped.
constexpr SystemCalls kRealSystemCalls = {
    .Open = [](const char* path, int flags, mode_t mode) { return open(path, flags, mode); },
    .OpenAt = [](int at, const char* path, int flags,
                 mode_t mode) { return openat(at, path, flags, mode); },
    .OpenAt2 =
        [](int at, const char* path, open_how* how, std::size_t size) {
          return static_cast<int>(syscall(SYS_openat2, at, path, how, size));
        },
    .Close = close,
    .Duplicate = [](int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); },
    .GetFlags = [](int fd) { return fcntl(fd, F_GETFL); },
    .SetFlags = [](int fd, int flags) { return fcntl(fd, F_SETFL, flags); },
    .Read = read,
    .Pread = pread,
    .Pwrite = pwrite,
    .Pwritev = pwritev,
    .Ftruncate = ftruncate,
    .Fsync = fsync,
    .Fdatasync = fdatasync,
    .Flock = flock,
    .LockRange = [](int fd, int command, struct flock* range) { return fcntl(fd, command, range); },
    .LinkAt = linkat,
    .RenameAt = renameat,
    .RenameAt2 = renameat2,
    .UnlinkAt = unlinkat,
    .MkdirAt = mkdirat,
    .Fchmod = fchmod,
    .Fchown = fchown,
    .Fstat = fstat,
    .FstatAt = fstatat,
    .Fstatfs = fstatfs,
    .ReadLinkAt = readlinkat,
    .FdOpenDir = fdopendir,
    .ReadDir = readdir,
    .CloseDir = closedir,
};

constinit SystemCalls g_systemCalls = kRealSystemCalls;

}  // namespace dos
