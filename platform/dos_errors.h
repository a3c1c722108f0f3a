// DOS error numbers as the programs report them, plus the two record I/O codes.
#pragma once

#include <string>
#include <string_view>

namespace dos {

inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;  // another program holds the file's lock
inline constexpr int kFileExists = 80;        // "create new file" found the name taken
inline constexpr int kDiskReadError = 100;    // a read got less than asked for
inline constexpr int kDiskWriteError = 101;   // a write put less than asked for
// Refusals of a name in a folder that others may write; DOS never met these.
inline constexpr int kNotRegularFile = 210;  // a FIFO, device or socket: never waited on
inline constexpr int kUntrustedLink = 211;   // a symbolic link of another account
// Not DOS's either: what a program read is no longer in the file, another wrote there.
inline constexpr int kChangedMeanwhile = 212;
// A file of more records than a 32-bit record position reaches.
inline constexpr int kTooManyRecords = 213;

// A short English reason for a code, for messages shown to the user.
std::string_view ErrorText(int code);
// What the system said, then the code, for the command lines' messages:
// "No such file or directory (DOS error 2)".
std::string ErrorMessage(int code);

// Maps an errno value to the DOS error a DOS program would have seen.
int FromErrno(int err);

}  // namespace dos
