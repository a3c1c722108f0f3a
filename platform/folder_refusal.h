// A new file refused by its folder: the folder is to blame, not the file the user
// named, so the message names the folder.
#pragma once

#include <string>

#include "platform/dos_errors.h"

namespace dos {

// Whether a failure to make a new file beside path is the folder's: it takes no new
// file from this user.
constexpr bool IsFolderRefusal(Error code) {
  return code == kAccessDenied;
}

// "cannot write in the folder /x/y: Permission denied (DOS error 5)": the folder of
// path, made absolute and escaped, and what the system said.
std::string FolderRefusal(const std::string& path, Error code);

// What a failure to make a new file at path, or beside it, says: the folder's refusal,
// or "path: reason".
std::string NewFileFailure(const std::string& path, Error code);

}  // namespace dos
