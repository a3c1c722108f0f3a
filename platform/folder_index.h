// The names of a folder by their lower-case form, read once a run and read again only
// when the folder has changed since, so that looking many names up without regard to
// case costs one read of the folder, not one a name (a board's folder may hold
// thousands of files another account put there).
#pragma once

#include <optional>
#include <string>

namespace dos {

// The entry of the folder open at folder (a descriptor, kept open) whose name equals
// component without regard to ASCII case: the first of them in name order, so the
// choice does not depend on the folder's layout. Nothing when the folder has none or
// cannot be read.
std::optional<std::string> FindCaseBlind(int folder, const std::string& component);

// Tells the index that this program has just made the entry path (relative to folder,
// a descriptor or AT_FDCWD), so the change of the folder costs no new read.
void NoteOwnEntry(int folder, const std::string& path);

}  // namespace dos
