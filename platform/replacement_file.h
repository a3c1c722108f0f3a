// A new version of a file, written beside it under a temporary name and renamed over
// it once whole: a reader sees the old file or the new one, never half of either, and
// a rewrite that fails leaves the old file as it was.
#pragma once

#include <string>

namespace dos {

class ReplacementFile {
 public:
  // path: the file to be replaced, as it exists on disk (see ResolveName). A link is
  // followed, so that the file it leads to is the one replaced.
  explicit ReplacementFile(const std::string& path);
  ~ReplacementFile();  // removes the temporary file unless it was committed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Makes the empty temporary file beside the file, with its permissions and, where
  // the process may, its owner. 0 or the DOS error.
  int Create();
  // Where to write the new contents (open it with File::OpenExisting).
  const std::string& TemporaryPath() const { return temporary_; }
  // Puts the temporary file's contents on disk. A rewrite of two files syncs both
  // before it commits either, so that the renames follow each other closely.
  int Sync();
  // Renames the temporary file, synced first if it was not, over the file.
  int Commit();

 private:
  std::string target_;
  std::string temporary_;
  bool synced_ = false;
  bool committed_ = false;
};

}  // namespace dos
