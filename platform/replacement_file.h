// A new version of a file, written beside it under a temporary name and renamed over
// it once whole: a reader sees the old file or the new one, never half of either, and
// a rewrite that fails leaves the old file as it was.
#pragma once

#include <string>

namespace dos {

class ReplacementFile {
 public:
  // What the rename may find at the file's name when it puts the new file there.
  enum class Placement {
    Replace,  // the file, whatever it is by then
    New,      // nothing: a file another program has made meanwhile is never replaced
  };

  // path: the file to be replaced, as it exists on disk (see ResolveName). A link is
  // followed, so that the file it leads to is the one replaced.
  explicit ReplacementFile(const std::string& path, Placement placement = Placement::Replace);
  ~ReplacementFile();  // removes the temporary file unless it was committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Makes the empty temporary file beside the file. 0 or the DOS error.
  int Create();
  // Where to write the new contents (open it with File::OpenExisting).
  const std::string& TemporaryPath() const { return temporary_; }
  // Gives the temporary file the permissions of the file and, where the process may,
  // its owner (a file still missing: the permissions the umask leaves), and puts it on
  // disk. A rewrite of two files syncs both before it commits either, so that the
  // renames follow each other closely.
  int Sync();
  // Renames the temporary file, synced first if it was not, to the file's name;
  // kFileExists where a New file's name has been taken meanwhile.
  int Commit();

 private:
  std::string target_;
  Placement placement_;
  std::string temporary_;
  bool synced_ = false;
  bool committed_ = false;
};

}  // namespace dos
