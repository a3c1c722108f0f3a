#include "platform/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/folder_index.h"
#include "platform/named_file.h"
#include "platform/system_calls.h"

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

// Links the unnamed file at fd into folder under name. The /proc way needs no
// privilege; the other needs CAP_DAC_READ_SEARCH, so it is the fallback where /proc is
// missing.
Error LinkUnnamed(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (g_systemCalls.LinkAt(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return kOk;
  if (errno == EEXIST) return kFileExists;
  if (errno == ENOENT && g_systemCalls.LinkAt(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
    return kOk;
  return errno == EEXIST ? kFileExists : FromErrno(errno);
}

// A file system that keeps no Unix owners or modes (FAT, where files carried over from
// DOS may live, or one behind FUSE) answers a change of them so; the rewrite goes on.
bool KeepsNoUnixModes(int fd, int err) {
  if (err != ENOSYS && err != EPERM && err != EOPNOTSUPP) return false;
  constexpr long kExfat = 0x2011BAB0;
  constexpr long kFuse = 0x65735546;
  struct statfs system;
  if (g_systemCalls.Fstatfs(fd, &system) != 0) return false;
  const long type = static_cast<long>(system.f_type);
  return type == MSDOS_SUPER_MAGIC || type == kExfat || type == kFuse;
}

}  // namespace

void RemoveStaleReplacements(const Folder& folder, const std::string& target) {
  DIR* entries = g_systemCalls.FdOpenDir(g_systemCalls.Duplicate(folder.Descriptor()));
  if (entries == nullptr) return;
  const std::string prefix = target + kTemporaryMark;
  while (dirent* entry = g_systemCalls.ReadDir(entries)) {
    const std::string name = entry->d_name;
    struct stat info;
    if (name.size() != prefix.size() + kTemporaryLetters ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        g_systemCalls.FstatAt(folder.Descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (S_ISREG(info.st_mode) && info.st_uid == geteuid())
      g_systemCalls.UnlinkAt(folder.Descriptor(), name.c_str(), 0);
  }
  g_systemCalls.CloseDir(entries);
}

void RemoveStaleReplacementsOf(const std::string& path) {
  std::string resolved;
  Folder folder;
  if (FollowTrustedLinks(path, resolved) == kOk && folder.Open(FolderOf(resolved)) == kOk)
    RemoveStaleReplacements(folder, OwnNameOf(resolved));
}

ReplacementFile::ReplacementFile(const std::string& path, Placement placement)
    : path_(path), placement_(placement) {}

ReplacementFile::ReplacementFile(const Folder& folder, const std::string& name, Placement placement)
    : placement_(placement), target_(name), folder_(folder.Copy()) {}

ReplacementFile::~ReplacementFile() {
  if (!temporary_.empty() && !committed_)
    g_systemCalls.UnlinkAt(folder_.Descriptor(), temporary_.c_str(), 0);
}

// The folder and the file's own name in it.
Error ReplacementFile::Start() {
  mode_ = NewFileMode();
  if (path_.empty()) return folder_.IsOpen() ? kOk : kTooManyOpenFiles;
  std::string resolved;
  if (Error code = FollowTrustedLinks(path_, resolved); code != kOk) return code;
  target_ = OwnNameOf(resolved);
  return folder_.Open(FolderOf(resolved));
}

void ReplacementFile::TakeOwnerAndMode(const struct stat& info) {
  hasOwner_ = true;
  owner_ = info.st_uid;
  group_ = info.st_gid;
  // Set-id and sticky bits would make the new bytes a program run as the old owner.
  mode_ = info.st_mode & 0777;
}

Error ReplacementFile::Create() {
  if (Error code = Start(); code != kOk) return code;
  struct stat old;
  if (g_systemCalls.FstatAt(folder_.Descriptor(), target_.c_str(), &old, AT_SYMLINK_NOFOLLOW) ==
      0) {
    // In a folder the caller holds, a link at the name is an entry like any other: the
    // rename replaces the link itself, never what it leads to. A New file's name taken
    // meanwhile is told at the commit.
    const bool linkInHeldFolder = path_.empty() && S_ISLNK(old.st_mode);
    if (Error code = AdmitRegular(old); code == kOk)
      TakeOwnerAndMode(old);
    else if (placement_ == Placement::Replace && !linkInHeldFolder)
      return code;
  } else if (errno != ENOENT) {
    return FromErrno(errno);
  }
  return Make();
}

Error ReplacementFile::Create(const File& read) {
  struct stat info;
  if (g_systemCalls.Fstat(read.Descriptor(), &info) != 0) return FromErrno(errno);
  if (Error code = Start(); code != kOk) return code;
  TakeOwnerAndMode(info);
  return Make();
}

Error ReplacementFile::Make() {
  RemoveStaleReplacements(folder_, target_);
  int fd = g_systemCalls.OpenAt(folder_.Descriptor(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) return CreateNamed();
  if (fd < 0) return FromErrno(errno);
  newFile_ = File(fd);
  return kOk;
}

// mkstemp's way where the file system cannot make an unnamed file.
Error ReplacementFile::CreateNamed() {
  for (;;) {
    std::string name = TemporaryName(target_);
    Error code = folder_.CreateFile(name, 0600, newFile_);
    if (code == kFileExists) continue;
    if (code == kOk) temporary_ = name;
    return code;
  }
}

// Gives the unnamed new file its temporary name beside the file.
Error ReplacementFile::Name() {
  for (;;) {
    std::string name = TemporaryName(target_);
    Error code = LinkUnnamed(newFile_.Descriptor(), folder_.Descriptor(), name);
    if (code == kFileExists) continue;
    if (code == kOk) temporary_ = name;
    return code;
  }
}

Error ReplacementFile::Sync() {
  const int fd = newFile_.Descriptor();
  if (fd < 0) return kAccessDenied;
  // The owner first: a change of owner clears the set-id bits that fchmod then puts back.
  if (hasOwner_)
    (void)!g_systemCalls.Fchown(fd, owner_, group_);  // only root may; others keep their own
  if (g_systemCalls.Fchmod(fd, mode_) != 0 && !KeepsNoUnixModes(fd, errno)) return FromErrno(errno);
  if (g_systemCalls.Fsync(fd) != 0) return FromErrno(errno);
  // A new file unnamed so far is linked straight to its name at the commit.
  if (temporary_.empty() && placement_ == Placement::Replace)
    if (Error code = Name(); code != kOk) return code;
  synced_ = true;
  return kOk;
}

Error ReplacementFile::Commit() {
  if (!synced_)
    if (Error code = Sync(); code != kOk) return code;
  if (Error code = PutInPlace(); code != kOk) return code;
  if (placement_ == Placement::New) NoteOwnEntry(folder_.Descriptor(), target_);
  committed_ = true;
  // The new name reaches the disk with the folder.
  if (Error code = folder_.Sync(); code != kOk) {
    folderSyncError_ = code;
    return kFolderNotSynced;
  }
  return kOk;
}

Error ReplacementFile::PutInPlace() {
  const int folder = folder_.Descriptor();
  const char* to = target_.c_str();
  // The link fails on a name that is taken, as a New file's commit must.
  if (temporary_.empty()) return LinkUnnamed(newFile_.Descriptor(), folder, to);
  const char* from = temporary_.c_str();
  // Another account that may write the folder could have put a link of its own at the
  // temporary name: that must not take the file's place.
  struct stat named, own;
  if (g_systemCalls.FstatAt(folder, from, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      g_systemCalls.Fstat(newFile_.Descriptor(), &own) != 0 || named.st_dev != own.st_dev ||
      named.st_ino != own.st_ino)
    return kAccessDenied;
  if (placement_ == Placement::Replace)
    return g_systemCalls.RenameAt(folder, from, folder, to) == 0 ? kOk : FromErrno(errno);
  // Where the file system cannot rename without replacing, a second link can: it too
  // fails on a name that is taken.
  if (g_systemCalls.RenameAt2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return kOk;
  if (errno == EEXIST) return kFileExists;
  if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
  if (g_systemCalls.LinkAt(folder, from, folder, to, 0) == 0) {
    g_systemCalls.UnlinkAt(folder, from, 0);
    return kOk;
  }
  if (errno == EEXIST) return kFileExists;
  if (errno != EPERM && errno != EOPNOTSUPP) return FromErrno(errno);
  // A file system without hard links either (FAT): the name is looked at, then taken
  // by the rename, which is as near as it comes.
  struct stat taken;
  if (g_systemCalls.FstatAt(folder, to, &taken, AT_SYMLINK_NOFOLLOW) == 0) return kFileExists;
  return g_systemCalls.RenameAt(folder, from, folder, to) == 0 ? kOk : FromErrno(errno);
}

}  // namespace dos
