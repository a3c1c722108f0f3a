// A new version of a file, written beside it and renamed over it once whole: a reader
// sees the old file or the new one, never half of either, and a rewrite that fails
// leaves the old file as it was. The new file is reached only through its own
// descriptor (no name another account could swap for a link while it is written) and
// gets a name only once it is whole, so a killed rewrite leaves nothing behind.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/dos_file.h"
#include "platform/folder.h"

namespace dos {

class ReplacementFile {
 public:
  // What the rename may find at the file's name when it puts the new file there.
  enum class Placement {
    Replace,  // the file, whatever it is by then
    New,      // nothing: a file another program has made meanwhile is never replaced
  };

  // path: the file to be replaced, as it exists on disk (see ResolveName). A link is
  // followed as the file layer's opens follow one (the user's or root's only), so that
  // the file it leads to is the one replaced; its folder is opened by the same rule.
  explicit ReplacementFile(const std::string& path, Placement placement = Placement::Replace);
  // The file name (its own name, as it is on disk) in a folder the caller holds open:
  // the entry itself is replaced, never a file a link there leads to.
  ReplacementFile(const Folder& folder, const std::string& name, Placement placement);
  ~ReplacementFile();  // removes the new file unless it was committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Makes the new, empty file in the folder of the file. Where the file system cannot
  // make a file without a name, it gets a temporary one ("NAME.new-XXXXXX") at once,
  // else, when it replaces a file, at Sync. Such files of our own that a run killed
  // before its rename left are removed first. The new file is to get the permission
  // bits and owner of the file at the name; a missing file's, the permissions the
  // umask leaves. 0 or the DOS error; kUntrustedLink or kNotRegularFile for a name
  // that leads where no rewrite may go.
  Error Create();
  // As Create, but the permission bits and owner are those of read, the file that was
  // locked and read, whatever is at the name by now.
  Error Create(const File& read);
  // Where to write the new contents.
  File& NewFile() { return newFile_; }
  // Gives the new file its permission bits (never set-id or sticky bits) and, where
  // the process may, its owner; on a file system that keeps no Unix owners or modes
  // (FAT) it goes on without them. Then puts it on disk and, when it replaces a file,
  // names it beside the file. A rewrite of two files syncs both before it commits
  // either, so that the renames follow each other closely.
  Error Sync();
  // Puts the new file, synced first if it was not, at the file's name, then syncs the
  // folder. kFileExists where a New file's name has been taken meanwhile;
  // kFolderNotSynced when the file is in place and only the folder's sync failed
  // (FolderSyncError() says why).
  Error Commit();
  Error FolderSyncError() const { return folderSyncError_; }

 private:
  Error Start();
  Error Make();
  Error CreateNamed();
  Error Name();
  Error PutInPlace();
  void TakeOwnerAndMode(const struct stat& info);

  std::string path_;  // empty for a file named in a folder the caller holds
  Placement placement_;
  std::string target_;  // the file's own name in its folder
  Folder folder_;
  File newFile_;
  std::string temporary_;  // the new file's name in the folder, once it has one
  bool hasOwner_ = false;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  mode_t mode_ = 0;
  bool synced_ = false;
  bool committed_ = false;
  Error folderSyncError_ = kOk;
};

// Removes the named new files ("NAME.new-XXXXXX") that a rewrite of name, killed
// between naming its new file and the rename, left in the folder: only regular files
// that the effective user owns, so nothing another account made goes. For every run
// that writes name, in place too; the caller holds name's lock.
void RemoveStaleReplacements(const Folder& folder, const std::string& name);
// The same for a path: its links followed by the link rule, then its folder opened.
void RemoveStaleReplacementsOf(const std::string& path);

}  // namespace dos
