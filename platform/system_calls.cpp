/*
 * Fills the table of function pointers through which the file layer makes its system calls.
 * Callers go through g_systemCalls, which starts as a copy of the constant table, so an entry
 * changed there takes effect for all later calls made through it. The wrappers add no error
 * handling: a failure comes back as the C library gives it, with the reason in errno.
 */
#include "platform/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat, renameat2

namespace dos {

namespace {

// Where the headers know no openat2, ENOSYS, as a kernel without it answers.
int OpenAt2([[maybe_unused]] int at, [[maybe_unused]] const char* path,
            [[maybe_unused]] open_how* how, [[maybe_unused]] std::size_t size) {
#ifdef SYS_openat2
  // syscall returns long; a descriptor or -1 fits in int, and errno is already set on failure.
  return static_cast<int>(syscall(SYS_openat2, at, path, how, size));
#else
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

// Open and fcntl take their last argument through "...", so they are wrapped.
constexpr SystemCalls kRealSystemCalls = {
    .Open = [](const char* path, int flags, mode_t mode) { return open(path, flags, mode); },
    .OpenAt = [](int at, const char* path, int flags,
                 mode_t mode) { return openat(at, path, flags, mode); },
    .OpenAt2 = OpenAt2,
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

// Initialised at compile time, so constructors of static objects in other files can already use it
// before main.
constinit SystemCalls g_systemCalls = kRealSystemCalls;

}  // namespace dos
