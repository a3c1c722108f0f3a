// DOS-style file services on Linux: open modes, exclusive opens, case-blind names.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos_errors.h"
#include "platform/large_files.h"

namespace dos {

// Open-mode byte: access in bits 0-2, sharing in bits 4-6.
inline constexpr uint8_t kModeRead = 0;            // read only, compatibility sharing, no lock
inline constexpr uint8_t kModeReadWrite = 2;       // compatibility sharing, no lock
inline constexpr uint8_t kModeExclusive = 18;      // read/write, deny all others
inline constexpr uint8_t kModeReadDenyWrite = 32;  // read only, shared with readers only

// The name as it exists on disk: each component is matched without regard to ASCII
// case against the entries of its folder; a component with no match keeps the
// spelling given, so a new file gets the caller's name.
std::string ResolveName(const std::string& name);

// The entry of the folder open at folder (a descriptor it takes over and closes) whose
// name equals component without regard to ASCII case; none when there is no such entry.
std::optional<std::string> FindEntryIn(int folder, const std::string& component);

// The folder a name lies in: "." for a bare name.
std::string FolderOf(const std::string& path);
// The name's last component, the entry's own name in that folder.
std::string OwnNameOf(const std::string& path);

// True when a directory entry of that name (any case, any kind) exists.
bool EntryExists(const std::string& name);

// Deletes the regular file of that name (any case); any other kind of entry is left
// alone and refused (kNotRegularFile, or kAccessDenied for a folder).
Error RemoveFile(const std::string& name);

// An open file. Move-only; closes itself if the owner forgets.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Takes over an open descriptor of a regular file.
  explicit File(int fd);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // Opens an existing file under the given mode, as the file layer opens every file
  // chosen by name (see named_file.h): a regular file only, a FIFO or device refused
  // (kNotRegularFile) and never waited on, a link followed only when it is the user's
  // or root's (else kUntrustedLink). A file with no write permission bit is refused
  // with kAccessDenied for write access, also for root. With a deny-all sharing mode
  // the open also takes flock(LOCK_EX) and a whole-file OFD write lock, and is refused
  // with kAccessDenied while another process holds either, or when the name no longer
  // leads to the file it locked (it was replaced meanwhile). With the deny-write
  // sharing mode it takes the shared locks of LockShared instead, refused likewise
  // but with kSharingViolation, which no open without a lock gives; HeldElsewhere()
  // tells such a refusal from a read-only file's. A file of more
  // than one hard link is refused (kHardLinked) unless the effective user owns it and
  // is not root.
  Error OpenExisting(const std::string& name, uint8_t mode);
  // Opens what the user named as input for reading (any case), as OpenInputByName
  // does: a regular file, a FIFO or a pipe, to be read on with ReadOn.
  Error OpenInput(const std::string& name);
  // Opens the existing file (any case) as OpenExisting does and empties it, or creates
  // it as CreateNew does; read/write.
  Error Create(const std::string& name);
  // Creates the file only when no entry of that name exists (any case), as DOS's
  // "create new file" does, so that a file another process has just made is never
  // emptied, nor one reached through a link; kFileExists otherwise.
  Error CreateNew(const std::string& name);

  // Read or write up to n bytes at byte position pos; done receives the count moved.
  // A short transfer is not an error here: the caller decides what it means.
  Error ReadAt(int64_t pos, void* buffer, std::size_t n, std::size_t& done);
  Error WriteAt(int64_t pos, const void* buffer, std::size_t n, std::size_t& done);
  // Reads up to n bytes on from where the last read ended, the way through a pipe;
  // done receives the count, less than n only at the end.
  Error ReadOn(void* buffer, std::size_t n, std::size_t& done);
  // Writes all n bytes at pos: a transfer that stops short is kDiskWriteError.
  Error WriteAll(int64_t pos, const void* buffer, std::size_t n);
  // Writes head, then body right after it, in one call where the system takes both
  // whole, so that nothing needs copying them together first; as WriteAll otherwise.
  Error WriteAll(int64_t pos, const void* head, std::size_t headSize, const void* body,
                 std::size_t bodySize);
  Error Length(int64_t& length);
  // The length when it was opened (for an exclusive open: once it was locked), which
  // saves asking again where nothing can have changed it.
  int64_t LengthAtOpen() const { return lengthAtOpen_; }
  // True when the last OpenExisting was refused for a lock another process holds (or a
  // file renamed over the name meanwhile), not for the file itself.
  bool HeldElsewhere() const { return heldElsewhere_; }
  // Cuts the file to length bytes, as after a failed append.
  Error CutTo(int64_t length);
  void Close();

  // One try at the locks of an exclusive open on the open file: flock(LOCK_EX) and a
  // whole-file OFD write lock; kAccessDenied, holding neither, while another process
  // holds either. Closing the file lets go of both.
  Error LockExclusive();
  // The same one try for a reader: flock(LOCK_SH) and a whole-file OFD read lock, so
  // that readers share the file while no writer may hold it; kAccessDenied, holding
  // neither, while another process holds either lock for writing.
  Error LockShared();
  // Puts what was written on disk (fdatasync), so that a power cut cannot take it
  // once the program has said it is done.
  Error SyncData();
  // True when name (any case) still leads to this open file, and not to one renamed
  // over it since it was opened.
  bool IsNamedBy(const std::string& name) const;

 private:
  // Checks and takes what the one fstat of an open tells; 0 or the refusal.
  Error Admit(bool writing);

  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int64_t lengthAtOpen_ = 0;
  bool heldElsewhere_ = false;
};

}  // namespace dos
