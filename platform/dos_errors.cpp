/*
 * Translates between errno values, DOS error codes and messages. A failed system call's errno
 * enters through FromErrno, and the resulting code later becomes text through ErrorText, which has
 * a phrase for each code, or ErrorMessage, which prefers the system's wording plus the number.
 */
#include "platform/dos_errors.h"

#include <cerrno>
#include <cstring>

namespace dos {

// The views refer to string literals, so they stay valid for the whole run.
std::string_view ErrorText(Error code) {
  switch (code) {
    case kOk:
      return "no error";
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kTooManyOpenFiles:
      return "too many open files";
    case kAccessDenied:
      return "access denied";
    case kSharingViolation:
      return "file in use";
    case kFileExists:
      return "file exists";
    case kDiskReadError:
      return "read error";
    case kDiskWriteError:
      return "write error (disk full?)";
    case kNotRegularFile:
      return "not a regular file (a FIFO, device or socket)";
    case kUntrustedLink:
      return "a symbolic link owned by another user, not followed";
    case kChangedMeanwhile:
      return "file changed by another program";
    case kTooManyRecords:
      return "more records than record positions reach (2147483647)";
    case kInputOutputError:
      return "input/output error";
    case kHardLinked:
      return "the file has more than one hard link, not used";
    case kFolderNotSynced:
      return "done, but the folder could not be synced";
    case kUnreadJournal:
      return "held back by an exchange journal that could not be read";
    default:
      return "file error";
  }
}

namespace {

// The system's words for the failure a code stands for.
std::string SystemWords(Error code) {
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
      return std::strerror(ENOENT);
    case kTooManyOpenFiles:
      return std::strerror(EMFILE);
    case kAccessDenied:
      return std::strerror(EACCES);
    case kSharingViolation:
      // No errno maps to this code in FromErrno, so the words are spelled out here.
      return "In use by another program";
    case kFileExists:
      return std::strerror(EEXIST);
    case kDiskReadError:
      return "Short read";
    case kDiskWriteError:
      return std::strerror(ENOSPC);
    default:
      return std::strerror(EIO);
  }
}

}  // namespace

// The test relies on numbering: refusals sit from 210 up, DOS codes below. So 101 gives the ENOSPC
// text and "(DOS error 101)", while 212 gives only its ErrorText.
std::string ErrorMessage(Error code) {
  // DOS never had the file layer's own refusals: a number would send the user to
  // DOS's tables for nothing.
  if (code >= kNotRegularFile) return std::string(ErrorText(code));
  return SystemWords(code) + " (DOS error " + std::to_string(code) + ")";
}

std::string FolderNotSyncedMessage(Error reason) {
  return std::string(ErrorText(kFolderNotSynced)) + ": " + ErrorMessage(reason);
}

Error FromErrno(int err) {
  switch (err) {
    case 0:
      return kOk;
    // ENOENT alone can't tell a missing file from a missing folder; callers such as RemoveFile
    // look at the folder to decide.
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EWOULDBLOCK:
      return kAccessDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskWriteError;
    // Kept apart from the read and write codes because errno doesn't say which step failed;
    // AsDiskError picks one where needed.
    case EIO:
      return kInputOutputError;
    // An unlisted errno still counts as a failure, never as kOk.
    default:
      return kAccessDenied;
  }
}

}  // namespace dos
