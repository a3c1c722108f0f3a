// A folder the programs write in, opened once and worked in by its descriptor: every
// file in it is made, replaced and renamed relative to that descriptor, so that a
// folder swapped for a link halfway through a run changes nothing the run does.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"

namespace dos {

class Folder {
 public:
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  ~Folder();

  // Opens the folder path names (any case), each part of the path by the link rule of
  // the file layer (a link only when it is the effective user's or root's). 0,
  // kPathNotFound when there is no such folder, kUntrustedLink, or the DOS error.
  Error Open(const std::string& path);
  // As Open, but a missing last part is made first (mode 0777 less the umask), as
  // mkdir makes one level; a missing parent is still kPathNotFound.
  Error OpenMaking(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // A second descriptor of the same folder, for an owner of its own; closed on failure.
  Folder Copy() const;

  // The name of the entry in the folder that equals name without regard to ASCII case
  // (an exact match first); name itself when there is none.
  std::string EntryName(const std::string& name) const;
  // True when an entry of that name (any case, any kind) is in the folder.
  bool HasEntry(const std::string& name) const;
  // Creates the file name in the folder, never through a link: 0, kFileExists when any
  // entry has the name, or the DOS error. The file's bytes and the folder are the
  // caller's to sync.
  Error CreateFile(const std::string& name, mode_t mode, File& file) const;
  // Puts the folder's entries (names made, renamed or removed) on disk.
  Error Sync() const;

 private:
  explicit Folder(int fd) : fd_(fd) {}

  int fd_ = -1;
};

// Puts the entries of the folder holding path on disk, so that a name made or removed
// there outlasts a power cut: 0, or the error of opening or syncing the folder.
Error SyncFolderOf(const std::string& path);

}  // namespace dos
