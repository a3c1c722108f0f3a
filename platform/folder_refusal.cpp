/*
 * Words a failure to make a new file, blaming the folder by its absolute path for an access denial
 * and the file by its given name for other codes.
 */
#include "platform/folder_refusal.h"

#include <climits>
#include <cstdlib>

#include "platform/dos_file.h"
#include "platform/escaped_text.h"

namespace dos {

std::string FolderRefusal(const std::string& path, Error code) {
  std::string folder = FolderOf(path);
  char absolute[PATH_MAX];
  // A folder that realpath cannot resolve is named as given.
  if (realpath(folder.c_str(), absolute) != nullptr) folder = absolute;
  return "cannot write in the folder " + Escaped(folder) + ": " + ErrorMessage(code);
}

std::string NewFileFailure(const std::string& path, Error code) {
  return IsFolderRefusal(code) ? FolderRefusal(path, code)
                               : Escaped(path) + ": " + ErrorMessage(code);
}

}  // namespace dos
