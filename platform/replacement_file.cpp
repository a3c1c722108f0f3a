#include "platform/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/folder_index.h"
#include "platform/named_file.h"

namespace dos {

namespace {

constexpr const char* kTemporaryMark = ".new-";
constexpr std::size_t kTemporaryLetters = 6;  // after the mark, as mkstemp's XXXXXX

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string TemporaryName(const std::string& target) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 pick{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  std::string name = target + kTemporaryMark;
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) name += kLetters[letter(pick)];
  return name;
}

// Named temporaries of ours that a rewrite of target killed before its rename left in
// the folder: only regular files that the effective user owns, so nothing another
// account made goes.
void RemoveStaleTemporaries(int folder, const std::string& target) {
  DIR* entries = fdopendir(dup(folder));
  if (entries == nullptr) return;
  const std::string prefix = target + kTemporaryMark;
  while (dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    struct stat info;
    if (name.size() != prefix.size() + kTemporaryLetters ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (S_ISREG(info.st_mode) && info.st_uid == geteuid()) unlinkat(folder, name.c_str(), 0);
  }
  closedir(entries);
}

// Links the unnamed file at fd into folder under name. The /proc way needs no
// privilege; the other needs CAP_DAC_READ_SEARCH, so it is the fallback where /proc is
// missing.
Error LinkUnnamed(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return kOk;
  if (errno == EEXIST) return kFileExists;
  if (errno == ENOENT && linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return kOk;
  return errno == EEXIST ? kFileExists : FromErrno(errno);
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& path, Placement placement)
    : path_(path), placement_(placement) {}

ReplacementFile::~ReplacementFile() {
  if (!temporary_.empty() && !committed_) unlinkat(folder_, temporary_.c_str(), 0);
  if (folder_ >= 0) close(folder_);
}

Error ReplacementFile::Create() {
  std::string resolved;
  if (Error code = FollowTrustedLinks(path_, resolved); code != kOk) return code;
  target_ = OwnNameOf(resolved);
  folder_ = open(FolderOf(resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return FromErrno(errno);
  struct stat old;
  mode_ = NewFileMode();
  if (fstatat(folder_, target_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    // A New file's name taken meanwhile is told at the commit.
    if (Error code = AdmitRegular(old); code != kOk) {
      if (placement_ == Placement::Replace) return code;
    } else {
      hasOwner_ = true;
      owner_ = old.st_uid;
      group_ = old.st_gid;
      mode_ = old.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    return FromErrno(errno);
  }
  RemoveStaleTemporaries(folder_, target_);
  int fd = openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) return CreateNamed();
  if (fd < 0) return FromErrno(errno);
  newFile_ = File(fd);
  return kOk;
}

// mkstemp's way where the file system cannot make an unnamed file.
Error ReplacementFile::CreateNamed() {
  for (;;) {
    std::string name = TemporaryName(target_);
    int fd = -1;
    Error code = CreateByName(folder_, name, 0600, fd);
    if (code == kFileExists) continue;
    if (code != kOk) return code;
    temporary_ = name;
    newFile_ = File(fd);
    return kOk;
  }
}

// Gives the unnamed new file its temporary name beside the file.
Error ReplacementFile::Name() {
  for (;;) {
    std::string name = TemporaryName(target_);
    Error code = LinkUnnamed(newFile_.Descriptor(), folder_, name);
    if (code == kFileExists) continue;
    if (code == kOk) temporary_ = name;
    return code;
  }
}

Error ReplacementFile::Sync() {
  const int fd = newFile_.Descriptor();
  if (fd < 0) return kAccessDenied;
  // The owner first: a change of owner clears the set-id bits that fchmod then puts back.
  if (hasOwner_) (void)!fchown(fd, owner_, group_);  // only root may; others keep their own
  if (fchmod(fd, mode_) != 0 || (placement_ == Placement::Replace && fsync(fd) != 0))
    return FromErrno(errno);
  if (temporary_.empty())
    if (Error code = Name(); code != kOk) return code;
  synced_ = true;
  return kOk;
}

Error ReplacementFile::Commit() {
  if (!synced_)
    if (Error code = Sync(); code != kOk) return code;
  const char* from = temporary_.c_str();
  const char* to = target_.c_str();
  // Another account that may write the folder could have put a link of its own at the
  // temporary name: that must not take the file's place.
  struct stat named, own;
  if (fstatat(folder_, from, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      fstat(newFile_.Descriptor(), &own) != 0 || named.st_dev != own.st_dev ||
      named.st_ino != own.st_ino)
    return kAccessDenied;
  if (placement_ == Placement::New) {
    // Where the file system cannot rename without replacing, a second link can: it too
    // fails on a name that is taken.
    if (renameat2(folder_, from, folder_, to, RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) return kFileExists;
      if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
      if (linkat(folder_, from, folder_, to, 0) != 0)
        return errno == EEXIST ? kFileExists : FromErrno(errno);
      unlinkat(folder_, from, 0);
    }
  } else if (renameat(folder_, from, folder_, to) != 0) {
    return FromErrno(errno);
  }
  if (placement_ == Placement::New) NoteOwnEntry(folder_, target_);
  committed_ = true;
  // The rename itself reaches the disk with the folder.
  return placement_ == Placement::New || fsync(folder_) == 0 ? kOk : FromErrno(errno);
}

}  // namespace dos
