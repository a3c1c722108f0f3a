// What a traced run did to the files of one folder, as changes on inodes and names,
// and the folder as it is after any subset of those changes.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testing/crash/system_calls.h"

namespace crash {

enum class ChangeKind {
  Data,        // bytes written at Offset
  Truncate,    // the size set to Offset
  FileSync,    // fsync or fdatasync of Inode
  FolderSync,  // fsync of the folder Path
  Create,      // Path made for the new Inode
  Link,        // Path made for Inode
  Rename,      // Path to Target (RENAME_EXCHANGE swaps them)
  Unlink,      // Path removed
  MakeFolder,
  RemoveFolder,
  Output,  // the run wrote to its terminal, pipe or standard stream
};

struct Change {
  ChangeKind Kind;
  int Inode = -1;
  int64_t Offset = 0;
  std::string Bytes;
  std::string Path, Target;  // relative to the folder
  bool Exchange = false;
  bool Replaces = false;  // a rename over a name that held another file
  std::string Call;       // the call it came from, for the report
};

// A name change, which lives in a folder; the rest is an inode's.
bool IsNameChange(ChangeKind kind);
// The folder a name change is made in ("" for the top).
std::string FolderOf(const Change& change);

// Files by relative name, each with the inode it names; inode contents.
struct FolderState {
  std::map<std::string, int> Names;
  std::set<std::string> Folders;
  std::map<int, std::string> Contents;

  // The state written out under root, which must be empty; hard links kept.
  void WriteTo(const std::string& root) const;
  // The same bytes and links: what two states are compared by.
  std::string Key() const;
};

// Reads the files under root (regular files and folders only).
FolderState ReadFolder(const std::string& root);

class FileHistory {
 public:
  // The changes that calls made under root (an absolute path), starting from initial.
  FileHistory(const std::string& root, const FolderState& initial,
              const std::vector<SystemCall>& calls);

  const std::vector<Change>& Changes() const { return changes_; }
  // A call the history cannot follow, or "" when it followed them all.
  const std::string& Problem() const { return problem_; }

  // The folder after the first count changes, less those marked lost.
  FolderState After(std::size_t count, const std::vector<bool>& lost) const;
  const FolderState& Initial() const { return initial_; }

 private:
  struct OpenFile;
  void Follow(const SystemCall& call);
  void FollowOpen(const SystemCall& call);
  void FollowWrite(const SystemCall& call);
  void FollowCopy(const SystemCall& call);
  void FollowRename(const SystemCall& call);
  void FollowLink(const SystemCall& call);
  void Add(Change change);
  void AddData(int inode, int64_t offset, std::string bytes, const std::string& call);
  std::string NamedPath(const SystemCall& call, std::size_t index, std::size_t plainIndex) const;
  OpenFile* FileAt(const SystemCall& call, std::size_t index);
  std::string Relative(const std::string& path) const;  // "/.." when outside root
  std::string PathAt(const std::string& folderArgument, const std::string& nameArgument) const;
  int NewInode();

  struct OpenFile {
    int Inode = -1;          // -1 for a folder or a file outside root
    std::string FolderPath;  // a folder under root
    bool Outside = false;
    bool Append = false;
    int64_t Offset = 0;
  };

  std::string root_;
  FolderState initial_;
  FolderState now_;  // as the run goes, every change kept
  std::map<int, OpenFile> open_;
  std::vector<Change> changes_;
  std::string problem_;
  int nextInode_ = 0;
};

}  // namespace crash
