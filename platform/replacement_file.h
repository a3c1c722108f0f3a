// A new version of a file, written beside it and renamed over it once whole: a reader
// sees the old file or the new one, never half of either, and a rewrite that fails
// leaves the old file as it was. The new file is reached only through its own
// descriptor (no name another account could swap for a link while it is written) and
// gets a name only once it is whole, so a killed rewrite leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/dos_file.h"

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
  // the file it leads to is the one replaced.
  explicit ReplacementFile(const std::string& path, Placement placement = Placement::Replace);
  ~ReplacementFile();  // removes the new file unless it was committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Makes the new, empty file in the folder of the file. Where the file system cannot
  // make a file without a name, it gets a temporary one ("NAME.new-XXXXXX") at once,
  // else at Sync. Such files of our own that a run killed before its rename left are
  // removed first: the caller holds the file's lock. 0 or the DOS error;
  // kUntrustedLink or kNotRegularFile for a name that leads where no rewrite may go.
  Error Create();
  // Where to write the new contents.
  File& NewFile() { return newFile_; }
  // Gives the new file the permissions of the file and, where the process may, its
  // owner (a file still missing: the permissions the umask leaves), puts it on disk and
  // names it beside the file. A rewrite of two files syncs both before it commits
  // either, so that the renames follow each other closely. Only a file that replaces
  // another goes to the disk first: a New file replaces nothing a power cut could cost.
  Error Sync();
  // Renames the new file, synced first if it was not, to the file's name;
  // kFileExists where a New file's name has been taken meanwhile.
  Error Commit();

 private:
  Error CreateNamed();
  Error Name();

  std::string path_;
  Placement placement_;
  std::string target_;  // the file's own name in its folder
  int folder_ = -1;
  File newFile_;
  std::string temporary_;  // the new file's name in the folder, once it has one
  bool hasOwner_ = false;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  mode_t mode_ = 0;
  bool synced_ = false;
  bool committed_ = false;
};

}  // namespace dos
