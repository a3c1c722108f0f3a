// The states a power cut may leave a folder in, after any change of a traced run, under
// two rules of what has reached the disk by then.
//
// Ordered (ext4 with data=ordered, approximately):
//  - Name changes (create, link, rename, unlink, folders) and size changes (truncate)
//    reach the disk in program order, as a prefix: the journal commits in order. Every
//    one before the last fsync or fdatasync of any file or folder is on disk, as that
//    sync commits the journal.
//  - A file's written bytes are on disk when a later fsync or fdatasync of that file
//    came before the cut, or when a later rename of that file over another one is on
//    disk (auto_da_alloc flushes them with it). Otherwise any of them may be lost.
// Folder sync (weaker, as some file systems and disks give):
//  - A name change lasts only when a later fsync of its folder came before the cut;
//    any other may be lost, each on its own.
//  - A file's written bytes and size changes last only when a later fsync or
//    fdatasync of that file came before the cut.
//
// "Any of them may be lost" is bounded so that a run stays short: every change kept,
// every one lost, the first j kept in order for each j, each single one lost; the
// name choices are tried with every data change kept and with every one lost. Long
// runs are cut at a bounded number of points, always after each name change and sync,
// and every j and single loss is sampled evenly when there are many.
#pragma once

#include <string>
#include <vector>

#include "testing/crash/file_history.h"

namespace crash {

enum class Rule { Ordered, FolderSync };

struct CrashState {
  std::size_t Count = 0;   // changes made before the cut
  std::vector<bool> Lost;  // of those, the ones the disk does not hold
  std::string Description;
};

std::vector<CrashState> CrashStates(const FileHistory& history, Rule rule,
                                    std::size_t acknowledgedAt);

const char* RuleName(Rule rule);

}  // namespace crash
