// The floor of a Tamzorin build in a shared folder: the least a builder does for a
// folder of sources that all open (no fallback files), with Tamzorin's locks and
// writes and the shared-folder checks (O_NOFOLLOW and O_NONBLOCK, one fstat an open
// that for the data file also gives its end, one stat that the data file's name still
// names the locked file), and the syncs that keep a reported build through a power
// cut (each entry's data before its slot, the index at the end, a new set's files and
// their folder). Plain libc, so it costs what the calls cost. Its set is byte for
// byte Tamzorin's.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int OpenRegular(const char* name, struct stat* info) {
  int fd = open(name, kOpenFlags);
  if (fd >= 0 && (fstat(fd, info) != 0 || !S_ISREG(info->st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

void Put32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// True when it made the file.
bool MakeIfMissing(const char* name, std::size_t zeros) {
  struct stat info;
  int fd = OpenRegular(name, &info);
  const bool made = fd < 0;
  if (made) {
    fd = open(name, kOpenFlags | O_CREAT | O_EXCL, 0666);
    static const unsigned char kZeros[4008] = {};
    if (fd >= 0 && zeros > 0 && pwrite(fd, kZeros, zeros, 0) != static_cast<ssize_t>(zeros))
      std::fputs("index not written\n", stderr);
  }
  if (fd >= 0) close(fd);
  return made;
}

void Sync(const char* name, int flags) {
  int fd = open(name, flags | O_CLOEXEC);
  if (fd >= 0 && fsync(fd) != 0) std::fputs("not synced\n", stderr);
  if (fd >= 0) close(fd);
}

bool AppendEntry(const char* data, const unsigned char* body, int32_t size, int32_t& position) {
  struct stat info, named;
  int fd = open(data, kOpenFlags);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  bool ok = flock(fd, LOCK_EX | LOCK_NB) == 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0 &&
            fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && stat(data, &named) == 0 &&
            named.st_ino == info.st_ino && named.st_dev == info.st_dev;
  static unsigned char entry[9 + 8192];
  if (ok) {
    Put32(entry, 0);
    Put32(entry + 4, static_cast<uint32_t>(size));
    entry[8] = 0;
    std::memcpy(entry + 9, body, static_cast<std::size_t>(size));
    position = static_cast<int32_t>(info.st_size);
    ok = pwrite(fd, entry, 9 + static_cast<std::size_t>(size), info.st_size) == 9 + size &&
         fdatasync(fd) == 0;
  }
  close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char data[256], index[256];
  std::snprintf(data, sizeof data, "%s.DSP", argv[1]);
  std::snprintf(index, sizeof index, "%s.DSI", argv[1]);
  const bool made = MakeIfMissing(data, 0) | MakeIfMissing(index, 4008);
  static unsigned char body[8192];
  for (int n = 2; n <= 500; ++n) {
    std::printf("Importing entry #%d - from file %d\n", n, 5000 + n);
    char source[16];
    std::snprintf(source, sizeof source, "%d", 5000 + n);
    struct stat info;
    int fd = OpenRegular(source, &info);
    if (fd < 0) continue;
    const std::size_t want = info.st_size < 8192 ? static_cast<std::size_t>(info.st_size) : 8192;
    const ssize_t got = want > 0 ? pread(fd, body, want, 0) : 0;
    close(fd);
    int32_t position = 0;
    if (got <= 0 || !AppendEntry(data, body, static_cast<int32_t>(got), position)) continue;
    unsigned char slot[8];
    Put32(slot, static_cast<uint32_t>(got));
    Put32(slot + 4, static_cast<uint32_t>(position));
    fd = OpenRegular(index, &info);
    if (fd >= 0) {
      if (pwrite(fd, slot, 8, 8 * n) != 8) std::fputs("slot not written\n", stderr);
      close(fd);
    }
  }
  Sync(index, O_RDWR);
  if (made) {
    Sync(data, O_RDWR);
    Sync(".", O_RDONLY | O_DIRECTORY);
  }
  return 0;
}
