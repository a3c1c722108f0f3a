#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/dos_errors.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/named_file.h"
#include "platform/system_calls.h"

namespace dos {

namespace {

constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessWrite = 1;
constexpr uint8_t kSharingDenyAll = 1;
constexpr uint8_t kSharingDenyWrite = 2;

int Stat(const std::string& path, struct stat& info) {
  return g_systemCalls.FstatAt(AT_FDCWD, path.c_str(), &info, 0);
}

int Lstat(const std::string& path, struct stat& info) {
  return g_systemCalls.FstatAt(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW);
}

// The entry of folder whose name equals component without regard to ASCII case.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& component) {
  const int fd = g_systemCalls.Open(folder.empty() ? "." : folder.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  return fd < 0 ? std::nullopt : FindEntryIn(fd, component);
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return Stat(path, info) == 0 && S_ISDIR(info.st_mode);
}

// DOS tells a missing file apart from a missing folder on the way to it.
Error MissingCode(const std::string& resolved) {
  return IsFolder(FolderOf(resolved)) ? kFileNotFound : kPathNotFound;
}

// DOS read-only is "no write permission bit"; root must be refused as well.
bool IsReadOnly(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

// An exact match wins, else the first in name order (see FindCaseBlind).
std::optional<std::string> FindEntryIn(int folder, const std::string& component) {
  struct stat info;
  std::optional<std::string> found;
  if (g_systemCalls.FstatAt(folder, component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
    found = component;
  else
    found = FindCaseBlind(folder, component);
  g_systemCalls.Close(folder);
  return found;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string OwnNameOf(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

namespace {

// ResolveName, saying too whether the last component was looked up and whether it
// was found: whether the name exists is then known without another lstat.
std::string Resolve(const std::string& name, bool& checked, bool& found) {
  const bool absolute = !name.empty() && name[0] == '/';
  std::string resolved(absolute ? 1 : 0, '/');
  std::size_t start = absolute ? 1 : 0;
  bool folderExists = true;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    std::string component =
        name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::string folder = resolved;
    if (!folder.empty() && folder.back() == '/' && folder.size() > 1) folder.pop_back();
    std::string spelled = component;
    found = checked = false;
    if (folderExists && !component.empty() && component != "." && component != "..") {
      checked = true;
      struct stat info;
      std::string exact = resolved + component;
      found = Lstat(exact, info) == 0;
      if (!found) {
        if (auto entry = FindEntry(folder, component))
          spelled = *entry;
        else
          folderExists = false;
      }
      found = folderExists;
    }
    resolved += spelled;
    if (slash == std::string::npos) break;
    resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

}  // namespace

std::string ResolveName(const std::string& name) {
  bool checked = false, found = false;
  return Resolve(name, checked, found);
}

std::optional<std::string> ExistingName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  bool checked = false, found = false;
  std::string resolved = Resolve(name, checked, found);
  struct stat info;
  if (checked ? !found : Lstat(resolved, info) != 0) return std::nullopt;
  return resolved;
}

bool EntryExists(const std::string& name) {
  return ExistingName(name).has_value();
}

Error RemoveFile(const std::string& name) {
  if (name.empty()) return kFileNotFound;
  std::string resolved = ResolveName(name);
  struct stat info;
  if (Lstat(resolved, info) != 0) return errno == ENOENT ? MissingCode(resolved) : FromErrno(errno);
  if (Error code = AdmitRegular(info); code != kOk) return code;
  Folder folder;
  if (Error code = folder.Open(FolderOf(resolved)); code != kOk) return code;
  return g_systemCalls.UnlinkAt(folder.Descriptor(), OwnNameOf(resolved).c_str(), 0) == 0
             ? kOk
             : FromErrno(errno);
}

File::File(int fd) : fd_(fd) {}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      inode_(other.inode_),
      lengthAtOpen_(other.lengthAtOpen_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
    lengthAtOpen_ = other.lengthAtOpen_;
  }
  return *this;
}

File::~File() {
  Close();
}

namespace {

// Opens name by open(path): as spelled first, the usual case, where an exact match wins
// anyway; only a miss pays for the case-blind search. resolved is the name opened.
template <typename Open>
Error OpenAnyCase(const std::string& name, std::string& resolved, Open open) {
  resolved = name;
  Error code = open(resolved);
  if (code == kFileNotFound) {
    resolved = ResolveName(name);
    if (resolved != name) code = open(resolved);
    if (code == kFileNotFound) return MissingCode(resolved);
  }
  return code;
}

}  // namespace

Error File::OpenExisting(const std::string& name, uint8_t mode) {
  Close();
  heldElsewhere_ = false;
  if (name.empty()) return kFileNotFound;
  uint8_t access = mode & 7;
  int flags = access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR;
  std::string resolved;
  Error code = OpenAnyCase(name, resolved,
                           [&](const std::string& path) { return OpenByName(path, flags, fd_); });
  if (code != kOk) return code;
  // Locked before it is looked at, so that the length seen is the one the locks guard.
  const uint8_t sharing = (mode >> 4) & 7;
  const bool exclusive = sharing == kSharingDenyAll;
  const bool locking = exclusive || sharing == kSharingDenyWrite;
  const Error locked = exclusive ? LockExclusive() : locking ? LockShared() : kOk;
  code = Admit(access != kAccessRead);
  // A rewrite renames a new file over the name while it holds the old one; a lock
  // taken on the old one after that would guard nothing, so the caller opens again.
  heldElsewhere_ = code == kOk && (locked != kOk || (locking && !IsNamedBy(resolved)));
  if (heldElsewhere_) code = exclusive ? kAccessDenied : kSharingViolation;
  if (code != kOk) Close();
  return code;
}

Error File::OpenInput(const std::string& name) {
  Close();
  if (name.empty()) return kFileNotFound;
  std::string resolved;
  return OpenAnyCase(name, resolved,
                     [&](const std::string& path) { return OpenInputByName(path, fd_); });
}

Error File::Admit(bool writing) {
  struct stat info;
  if (g_systemCalls.Fstat(fd_, &info) != 0) return FromErrno(errno);
  if (Error code = AdmitRegular(info); code != kOk) return code;
  if (writing && IsReadOnly(info)) return kAccessDenied;
  if (Error code = AdmitLinks(info); code != kOk) return code;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  lengthAtOpen_ = info.st_size;
  return kOk;
}

Error File::Create(const std::string& name) {
  Close();
  if (name.empty()) return kPathNotFound;
  const std::string resolved = ResolveName(name);
  // A file made by another process between the two steps is opened on the next round.
  for (int round = 0; round < 2; ++round) {
    Error code = OpenExisting(resolved, kModeReadWrite);
    if (code == kOk) return CutTo(0);
    if (code != kFileNotFound) return code;
    if (code = CreateNew(resolved); code != kFileExists) return code;
  }
  return kFileExists;
}

Error File::CreateNew(const std::string& name) {
  Close();
  if (name.empty()) return kPathNotFound;
  const std::string resolved = ResolveName(name);
  // The folder by the link rule on each part of its name; the file never through a link.
  Folder folder;
  if (Error code = folder.Open(FolderOf(resolved)); code != kOk) return code;
  if (Error code = CreateByName(folder.Descriptor(), OwnNameOf(resolved), 0666, fd_); code != kOk)
    return code;
  if (Error code = Admit(false); code != kOk) {
    Close();
    return code;
  }
  return kOk;
}

namespace {

// Moves n bytes at pos by repeated calls of step(bytes at, count, position) (pread,
// pwrite, or a read that ignores the position), past interruptions, until all are
// moved or a call moves none.
template <typename Bytes, typename Step>
Error MoveAt(int fd, int64_t pos, Bytes* bytes, std::size_t n, std::size_t& done, Step step) {
  done = 0;
  if (fd < 0) return kAccessDenied;
  while (done < n) {
    const ssize_t moved = step(fd, bytes + done, n - done, pos + static_cast<int64_t>(done));
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return FromErrno(errno);
    if (moved == 0) break;
    done += static_cast<std::size_t>(moved);
  }
  return kOk;
}

}  // namespace

Error File::ReadAt(int64_t pos, void* buffer, std::size_t n, std::size_t& done) {
  return MoveAt(fd_, pos, static_cast<char*>(buffer), n, done, g_systemCalls.Pread);
}

Error File::ReadOn(void* buffer, std::size_t n, std::size_t& done) {
  return MoveAt(fd_, 0, static_cast<char*>(buffer), n, done,
                [](int fd, char* at, std::size_t count, int64_t) {
                  return g_systemCalls.Read(fd, at, count);
                });
}

Error File::WriteAt(int64_t pos, const void* buffer, std::size_t n, std::size_t& done) {
  return MoveAt(fd_, pos, static_cast<const char*>(buffer), n, done, g_systemCalls.Pwrite);
}

Error File::WriteAll(int64_t pos, const void* buffer, std::size_t n) {
  std::size_t done = 0;
  Error status = WriteAt(pos, buffer, n, done);
  return status == kOk && done != n ? kDiskWriteError : status;
}

Error File::WriteAll(int64_t pos, const void* head, std::size_t headSize, const void* body,
                     std::size_t bodySize) {
  if (fd_ < 0) return kAccessDenied;
  iovec pieces[2] = {{const_cast<void*>(head), headSize}, {const_cast<void*>(body), bodySize}};
  ssize_t put = -1;
  do put = g_systemCalls.Pwritev(fd_, pieces, 2, pos);
  while (put < 0 && errno == EINTR);
  if (put < 0) return FromErrno(errno);
  const auto done = static_cast<std::size_t>(put);
  if (done >= headSize)
    return WriteAll(pos + put, static_cast<const char*>(body) + (done - headSize),
                    bodySize - (done - headSize));
  if (Error code = WriteAll(pos + put, static_cast<const char*>(head) + done, headSize - done))
    return code;
  return WriteAll(pos + static_cast<int64_t>(headSize), body, bodySize);
}

Error File::Length(int64_t& length) {
  struct stat info;
  if (fd_ < 0) return kAccessDenied;
  if (g_systemCalls.Fstat(fd_, &info) != 0) return FromErrno(errno);
  length = info.st_size;
  return kOk;
}

Error File::CutTo(int64_t length) {
  if (fd_ < 0) return kAccessDenied;
  return g_systemCalls.Ftruncate(fd_, length) == 0 ? kOk : FromErrno(errno);
}

namespace {

// Both kinds of Linux advisory lock, so that programs using flock(1), lockf or fcntl
// all count as holding the file; both or neither, since holding half would keep a
// waiter for the other half waiting.
Error LockBoth(int fd, int flockMode, short fcntlType) {
  if (fd < 0) return kAccessDenied;
  if (g_systemCalls.Flock(fd, flockMode | LOCK_NB) != 0) return kAccessDenied;
  struct flock lock {};
  lock.l_type = fcntlType;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (g_systemCalls.LockRange(fd, F_OFD_SETLK, &lock) == 0) return kOk;
  g_systemCalls.Flock(fd, LOCK_UN);
  return kAccessDenied;
}

}  // namespace

Error File::LockExclusive() {
  return LockBoth(fd_, LOCK_EX, F_WRLCK);
}

Error File::LockShared() {
  return LockBoth(fd_, LOCK_SH, F_RDLCK);
}

Error File::SyncData() {
  if (fd_ < 0) return kAccessDenied;
  return g_systemCalls.Fdatasync(fd_) == 0 ? kOk : FromErrno(errno);
}

bool File::IsNamedBy(const std::string& name) const {
  struct stat named;
  if (fd_ < 0) return false;
  // One stat for a name as it is on disk; the case-blind search only for a miss.
  if (Stat(name, named) != 0 && (errno != ENOENT || Stat(ResolveName(name), named) != 0))
    return false;
  return named.st_dev == device_ && named.st_ino == inode_;
}

void File::Close() {
  if (fd_ >= 0) g_systemCalls.Close(fd_);
  fd_ = -1;
}

}  // namespace dos
