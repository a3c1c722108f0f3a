// Reaching a file chosen by name in a folder that other accounts may write (a board's
// folder, while the sysop runs as root): nothing but a regular file is opened, nothing
// is waited on, and a symbolic link, on any part of the name, is followed only when it
// belongs to the effective user or to root, as the kernel's protected_symlinks rule
// has it, so a link planted by another account never leads the program to a file of
// the caller's. Input the user
// names for reading (a document) may also be a FIFO or a pipe, as with any Unix tool.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/dos_errors.h"

namespace dos {

// Opens what path leads to with the access flags (O_RDONLY, O_WRONLY or O_RDWR),
// never waiting on it (a FIFO or a device) and following trusted links only. The
// descriptor is not yet checked: an exclusive open takes its locks first, so that the
// one fstat of the open (see AdmitRegular) also gives the length the locks guard.
// 0 and fd, kFileNotFound, kUntrustedLink, or the DOS error of the open.
Error OpenByName(const std::string& path, int access, int& fd);

// Opens for reading what the user named as a program's input, following trusted links
// only: a regular file, or a FIFO or pipe (where /dev/stdin and a shell's <(...) lead).
// A FIFO is waited on until a writer has written or gone, as a blocking open waits,
// and then read as usual. 0 and fd, kAccessDenied for a folder, kNotRegularFile for a
// device or socket, kHardLinked (see AdmitLinks), or the refusals of OpenByName.
Error OpenInputByName(const std::string& path, int& fd);

// 0 for a regular file; kAccessDenied for a folder, as DOS says; kNotRegularFile for
// a FIFO, a device or a socket.
Error AdmitRegular(const struct stat& info);

// 0 for a file of one name; kHardLinked for one of more than one hard link, which may
// be another account's name for a file of the caller's (where the system lets any
// account link to any file), unless the effective user owns it and is not root.
Error AdmitLinks(const struct stat& info);

// The name of the entry that path leads to through trusted links: path itself when it
// is no link, or leads nowhere yet. 0, or kUntrustedLink.
Error FollowTrustedLinks(const std::string& path, std::string& resolved);

// Creates a file that does not exist yet, never through a link: 0 and fd, kFileExists
// when any entry has the name, or the DOS error. folder is a descriptor or AT_FDCWD.
Error CreateByName(int folder, const std::string& path, mode_t mode, int& fd);

}  // namespace dos
