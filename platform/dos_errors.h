// DOS error numbers as the programs report them, plus the two record I/O codes.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// What a file step came to, numbered as DOS numbers it; a code prints, and ends a
// program, as that number. It turns into an int where one is wanted, never back (an
// errno comes in through FromErrno), and a step's answer cannot be dropped unseen.
// clang-format 14 misreads an attribute on an enum.
// clang-format off
enum [[nodiscard]] Error : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kSharingViolation = 32,  // another program holds the file's lock
  kFileExists = 80,        // "create new file" found the name taken
  kDiskReadError = 100,    // a read got less than asked for
  kDiskWriteError = 101,   // a write put less than asked for
  // From here on the file layer's own refusals, which DOS never had (messages show
  // them without a number). Of a name in a folder that others may write:
  kNotRegularFile = 210,  // a FIFO, device or socket: never waited on
  kUntrustedLink = 211,   // a symbolic link of another account
  // What a program read is no longer in the file: another wrote there.
  kChangedMeanwhile = 212,
  // A file of more records than a 32-bit record position reaches.
  kTooManyRecords = 213,
  // The system's EIO: the disk or its link failed, whatever the step was.
  kInputOutputError = 214,
  // A name with more than one hard link, in a folder others may write.
  kHardLinked = 215,
  // Not a failure: the change is in place, only the folder holding it could not be
  // synced, so a power cut may still undo it; the change must not be made again.
  kFolderNotSynced = 216,
  // An exchange journal beside the file could not be read: the file is not written
  // until it can be, since the journal may hold the only copy of a record.
  kUnreadJournal = 217,
};
// clang-format on

// What a record's read or write that failed as kInputOutputError counts as where only
// DOS's numbers are told (a run-time error): diskError, the disk read or write error.
constexpr Error AsDiskError(Error code, Error diskError) {
  return code == kInputOutputError ? diskError : code;
}

// A short English reason for a code, for messages shown to the user.
std::string_view ErrorText(Error code);
// For the command lines' messages: what the system said, then the DOS number, as
// "No such file or directory (DOS error 2)"; for a refusal of the file layer's own,
// which DOS never had, its reason alone.
std::string ErrorMessage(Error code);
// For a change in place whose folder could not be synced for reason: "done, but the
// folder could not be synced: " and the reason's ErrorMessage.
std::string FolderNotSyncedMessage(Error reason);

// Maps an errno value to the DOS error a DOS program would have seen.
Error FromErrno(int err);

}  // namespace dos
