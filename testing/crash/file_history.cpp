/*
 * Turns traced calls into a list of changes to inodes and names, and rebuilds the folder from any
 * prefix of that list with some changes left out. The constructor passes the calls in order to
 * Follow, which keeps the table of open descriptors and hands what it finds to Add. Add applies a
 * change to now_ before storing it, so a later call is resolved against the folder as it stood at
 * that moment. After starts again from initial_ with the same Apply. Once problem_ is set, no
 * further call is read.
 */
#include "testing/crash/file_history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace crash {

namespace {

// A path without ".", "..", doubled or trailing slashes.
std::string Normal(const std::string& path) {
  // This works on the text alone and asks nothing of the file system: "/a/./b//../c/" becomes
  // "/a/c". A ".." at the top has nothing to remove and is dropped.
  std::vector<std::string> parts;
  std::stringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string normal;
  for (const std::string& p : parts) normal += "/" + p;
  return normal.empty() ? "/" : normal;
}

bool Has(const std::string& flags, const char* flag) {
  return flags.find(flag) != std::string::npos;
}

// This serves both now_, where no change is missing, and After, where earlier ones may be lost. So
// a case must cope with a name or contents that an earlier change would have made.
void Apply(FolderState& state, const Change& change) {
  auto& names = state.Names;
  switch (change.Kind) {
    case ChangeKind::Data: {
      // An unnamed file has no change for its making, so in a replay its contents may first come
      // to exist here.
      std::string& bytes = state.Contents[change.Inode];
      const std::size_t end = static_cast<std::size_t>(change.Offset) + change.Bytes.size();
      // A gap before Offset reads as zeros: 3 bytes at offset 5 in a file of 2 make it 8 long,
      // with zeros at 2 to 4. A lost earlier write shows up in the same way.
      if (bytes.size() < end) bytes.resize(end, '\0');
      bytes.replace(static_cast<std::size_t>(change.Offset), change.Bytes.size(), change.Bytes);
      break;
    }
    case ChangeKind::Truncate:
      state.Contents[change.Inode].resize(static_cast<std::size_t>(change.Offset), '\0');
      break;
    case ChangeKind::Create:
    case ChangeKind::Link:
      // A name still held, say because the unlink before this was lost, keeps its old file.
      if (!names.contains(change.Path) && !state.Folders.contains(change.Path)) {
        names[change.Path] = change.Inode;
        // The lookup alone gives a new inode empty contents and leaves existing ones as they are.
        // Key relies on a named inode having such an entry.
        state.Contents[change.Inode];
      }
      break;
    case ChangeKind::Rename: {
      auto from = names.find(change.Path);
      // When the change that made the source name was lost, there is nothing to move and the
      // target keeps what it had.
      if (from == names.end()) break;
      auto to = names.find(change.Target);
      if (change.Exchange) {
        if (to != names.end()) std::swap(from->second, to->second);
        break;
      }
      // The number is copied first because the erase ends the iterator. An inode that loses its
      // name to this keeps its contents, but Key and WriteTo go by names and so no longer show it.
      const int inode = from->second;
      names.erase(from);
      names[change.Target] = inode;
      break;
    }
    case ChangeKind::Unlink:
      names.erase(change.Path);
      break;
    case ChangeKind::MakeFolder:
      state.Folders.insert(change.Path);
      break;
    case ChangeKind::RemoveFolder:
      state.Folders.erase(change.Path);
      break;
    // These leave the folder as it is and matter only by their place among the other changes.
    case ChangeKind::FileSync:
    case ChangeKind::FolderSync:
    case ChangeKind::Output:
      break;
  }
}

std::string NameOf(const FolderState& state, int inode) {
  // The first name in sorted order wins when an inode has several.
  for (const auto& [name, named] : state.Names)
    if (named == inode) return name;
  return "an unnamed file";
}

}  // namespace

bool IsNameChange(ChangeKind kind) {
  return kind == ChangeKind::Create || kind == ChangeKind::Link || kind == ChangeKind::Rename ||
         kind == ChangeKind::Unlink || kind == ChangeKind::MakeFolder ||
         kind == ChangeKind::RemoveFolder;
}

// A rename counts for the folder it moves into: "a/x" to "b/y" gives "b".
std::string FolderOf(const Change& change) {
  const std::string& path = change.Kind == ChangeKind::Rename ? change.Target : change.Path;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

void FolderState::WriteTo(const std::string& root) const {
  for (const std::string& folder : Folders)
    std::filesystem::create_directories(std::filesystem::path(root) / folder);
  // Holds the first path written for each inode, so that its later names become hard links to that
  // path and not separate files.
  std::map<int, std::string> written;
  for (const auto& [name, inode] : Names) {
    const std::string path = root + "/" + name;
    auto first = written.find(inode);
    if (first != written.end()) {
      // If the link cannot be made, the name gets its own copy of the bytes below.
      if (link(first->second.c_str(), path.c_str()) == 0) continue;
    }
    auto bytes = Contents.find(inode);
    std::ofstream(path, std::ios::binary) << (bytes == Contents.end() ? "" : bytes->second);
    written.emplace(inode, path);
  }
}

std::string FolderState::Key() const {
  std::string key;
  for (const std::string& folder : Folders) key += "D" + folder + '\0';
  // Inode numbers differ between a replay and ReadFolder, so an inode is told by its first name in
  // sorted order. If a and b share a file, both carry "a"; if not, b carries "b", even when the
  // bytes are equal.
  std::map<int, std::string> firstName;
  for (const auto& [name, inode] : Names) {
    auto [first, made] = firstName.emplace(inode, name);
    auto bytes = Contents.find(inode);
    // The size stands before the bytes, so contents that hold a zero or look like another entry
    // cannot be read as one.
    key += "F" + name + '\0' + first->second + '\0' + std::to_string(bytes->second.size()) + '\0' +
           bytes->second;
  }
  return key;
}

FolderState ReadFolder(const std::string& root) {
  FolderState state;
  std::map<ino_t, int> inodes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = std::filesystem::relative(entry.path(), root).string();
    struct stat info {};
    // lstat does not follow symbolic links, so a link is neither a folder nor a regular file here
    // and is left out.
    if (lstat(entry.path().c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      state.Folders.insert(name);
    } else if (S_ISREG(info.st_mode)) {
      // Numbers count up from 0 as files are met. A second hard link finds its inode already
      // there, takes the same number and is not read again.
      auto [at, made] = inodes.emplace(info.st_ino, static_cast<int>(inodes.size()));
      state.Names[name] = at->second;
      if (made) {
        std::ifstream in(entry.path(), std::ios::binary);
        state.Contents[at->second].assign(std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>());
      }
    }
  }
  return state;
}

FileHistory::FileHistory(const std::string& root, const FolderState& initial,
                         const std::vector<SystemCall>& calls)
    : root_(Normal(root)), initial_(initial), now_(initial) {
  // New inodes are numbered above the initial ones: with 0 and 4 in use the next is 5, and with
  // none it is 0.
  for (const auto& [inode, bytes] : initial.Contents) nextInode_ = std::max(nextInode_, inode + 1);
  for (const SystemCall& call : calls) {
    Follow(call);
    // Calls after a problem would be resolved against a folder that no longer matches the run.
    if (!problem_.empty()) break;
  }
}

FolderState FileHistory::After(std::size_t count, const std::vector<bool>& lost) const {
  FolderState state = initial_;
  // Changes past the end of lost are kept, so {} loses none, and a count beyond the list means the
  // whole list.
  for (std::size_t i = 0; i < count && i < changes_.size(); ++i)
    if (i >= lost.size() || !lost[i]) Apply(state, changes_[i]);
  return state;
}

int FileHistory::NewInode() {
  // The contents exist from the start in now_, but no change is recorded here; that is left to the
  // caller.
  now_.Contents[nextInode_];
  return nextInode_++;
}

std::string FileHistory::Relative(const std::string& path) const {
  // A name without a folder is taken in the run's folder, where every run starts.
  const std::string normal = Normal(path.empty() || path[0] == '/' ? path : root_ + "/" + path);
  if (normal == root_) return "";
  // The slash is part of the test, so with the root "/board" the path "/board2/x" is outside. The
  // "/.." below cannot clash with a name inside, as those have no leading slash.
  if (normal.rfind(root_ + "/", 0) == 0) return normal.substr(root_.size() + 1);
  return "/..";
}

std::string FileHistory::PathAt(const std::string& folderArgument,
                                const std::string& nameArgument) const {
  const std::string name = DecodedString(nameArgument);
  // An absolute name ignores the folder argument, as the system does. Otherwise "3</board>" with
  // "NAME" gives "/board/NAME", which is "NAME" under that root.
  if (!name.empty() && name[0] == '/') return Relative(name);
  std::optional<Descriptor> folder = DecodedDescriptor(folderArgument);
  return folder ? Relative(folder->Path + "/" + name) : "/..";
}

void FileHistory::Add(Change change) {
  // Callers build their description before this step and so see the names from before the change;
  // the fallback below sees those from after it.
  Apply(now_, change);
  if (change.Call.empty()) change.Call = NameOf(now_, change.Inode);
  changes_.push_back(std::move(change));
}

// The path a call names: for an *at call the folder descriptor at index and the name
// after it, else the name at plainIndex.
std::string FileHistory::NamedPath(const SystemCall& call, std::size_t index,
                                   std::size_t plainIndex) const {
  const auto& a = call.Arguments;
  // "creat" holds the letters "at" but takes no folder descriptor. For a rename target, index 2
  // reads arguments 2 and 3 of renameat, while plainIndex 1 reads the second argument of rename.
  const bool at = call.Name.find("at") != std::string::npos && call.Name != "creat";
  if (at) return index + 1 < a.size() ? PathAt(a[index], a[index + 1]) : "/..";
  return plainIndex < a.size() ? Relative(DecodedString(a[plainIndex])) : "/..";
}

FileHistory::OpenFile* FileHistory::FileAt(const SystemCall& call, std::size_t index) {
  if (index >= call.Arguments.size()) return nullptr;
  // The number is read from text such as "4</board/x>", where atoi stops at the bracket. Folders
  // and files outside have Inode -1 and give null.
  auto at = open_.find(std::atoi(call.Arguments[index].c_str()));
  return at == open_.end() || at->second.Inode < 0 ? nullptr : &at->second;
}

void FileHistory::Follow(const SystemCall& call) {
  const std::string& name = call.Name;
  const auto& a = call.Arguments;
  // A failed call changed nothing.
  if (call.Result < 0 || a.empty()) return;
  const int fd = std::atoi(a[0].c_str());
  if (name == "openat" || name == "openat2" || name == "open" || name == "creat") {
    FollowOpen(call);
  } else if (name == "close") {
    open_.erase(fd);
  } else if (name == "dup" || name == "dup2" || name == "dup3" ||
             (name == "fcntl" && a.size() > 1 && a[1].rfind("F_DUPFD", 0) == 0)) {
    if (auto from = open_.find(fd); from != open_.end())
      open_[static_cast<int>(call.Result)] = from->second;
  } else if (name == "lseek") {
    // The result of lseek is the new offset from the start, so the kind of seek need not be looked
    // at.
    if (OpenFile* f = FileAt(call, 0)) f->Offset = call.Result;
  } else if (name == "read" || name == "readv") {
    // Reading moves the offset from which a later write on the same descriptor starts.
    if (OpenFile* f = FileAt(call, 0)) f->Offset += call.Result;
  } else if (name == "write" || name == "writev" || name == "pwrite64" || name == "pwritev") {
    FollowWrite(call);
  } else if (name == "copy_file_range" || name == "sendfile") {
    FollowCopy(call);
  } else if (name == "ftruncate") {
    if (OpenFile* f = FileAt(call, 0); f && a.size() > 1)
      Add({ChangeKind::Truncate, f->Inode, DecodedNumber(a[1]).value_or(0), "", "", "", false,
           false, "truncate of " + NameOf(now_, f->Inode) + " to " + a[1]});
  } else if (name == "fsync" || name == "fdatasync") {
    // FileAt would give null for a folder, whose sync must be recorded too, so the table is
    // searched directly.
    auto opened = open_.find(fd);
    if (opened == open_.end() || opened->second.Outside) return;
    const OpenFile& f = opened->second;
    if (f.Inode >= 0)
      Add({ChangeKind::FileSync, f.Inode, 0, "", "", "", false, false,
           name + " of " + NameOf(now_, f.Inode)});
    else
      Add({ChangeKind::FolderSync, -1, 0, "", f.FolderPath, "", false, false,
           name + " of the folder " + (f.FolderPath.empty() ? std::string(".") : f.FolderPath)});
  } else if (name == "rename" || name == "renameat" || name == "renameat2") {
    FollowRename(call);
  } else if (name == "link" || name == "linkat") {
    FollowLink(call);
  } else if (name == "unlink" || name == "unlinkat" || name == "rmdir") {
    const std::string path = NamedPath(call, 0, 0);
    // unlinkat removes a folder when its third argument says so; plain unlink has no such
    // argument.
    const bool folder = name == "rmdir" || (a.size() > 2 && Has(a[2], "AT_REMOVEDIR"));
    if (path != "/..")
      Add({folder ? ChangeKind::RemoveFolder : ChangeKind::Unlink, -1, 0, "", path, "", false,
           false, (folder ? "remove the folder " : "unlink ") + path});
  } else if (name == "mkdir" || name == "mkdirat") {
    const std::string path = NamedPath(call, 0, 0);
    if (path != "/..")
      Add({ChangeKind::MakeFolder, -1, 0, "", path, "", false, false, "make the folder " + path});
  }
}

void FileHistory::FollowOpen(const SystemCall& call) {
  const auto& a = call.Arguments;
  const bool at = call.Name.rfind("openat", 0) == 0;
  if (a.size() < (at ? 3u : 2u)) return;
  const std::string path = NamedPath(call, 0, 0);
  // The flags are the third argument of openat and the second of open. creat has none and acts as
  // if given these two.
  const std::string flags = call.Name == "creat" ? "O_CREAT|O_TRUNC" : a[at ? 2 : 1];
  OpenFile opened;
  opened.Append = Has(flags, "O_APPEND");
  if (path == "/..") {
    // The order of these cases matters. The path given with O_TMPFILE is a folder, so that flag
    // must be tested before the path is looked up, or the new file would be taken for the folder.
    opened.Outside = true;
  } else if (Has(flags, "O_TMPFILE")) {
    opened.Inode = NewInode();
  } else if (auto named = now_.Names.find(path); named != now_.Names.end()) {
    opened.Inode = named->second;
    // Cutting a file that is already empty changes nothing and is not recorded.
    if (Has(flags, "O_TRUNC") && !now_.Contents[opened.Inode].empty())
      Add({ChangeKind::Truncate, opened.Inode, 0, "", "", "", false, false, "truncate of " + path});
  } else if (path.empty() || now_.Folders.contains(path)) {
    opened.FolderPath = path;
  } else if (Has(flags, "O_CREAT")) {
    opened.Inode = NewInode();
    Add({ChangeKind::Create, opened.Inode, 0, "", path, "", false, false, "create " + path});
  } else {
    // The open succeeded without O_CREAT, so the file exists although now_ has no such name, and
    // the replay has to stop.
    problem_ = "an open of " + path + ", which the history does not hold";
    return;
  }
  // The result is the descriptor number, and an earlier entry under it is replaced.
  open_[static_cast<int>(call.Result)] = opened;
}

void FileHistory::FollowWrite(const SystemCall& call) {
  const auto& a = call.Arguments;
  auto opened = open_.find(std::atoi(a[0].c_str()));
  if (opened == open_.end() || opened->second.Outside) {
    // Only what reaches the user counts as telling them, not a file elsewhere.
    std::optional<Descriptor> fd = DecodedDescriptor(a[0]);
    const bool stream =
        std::atoi(a[0].c_str()) <= 2 ||
        (fd && (fd->Path.rfind("/dev/", 0) == 0 || fd->Path.rfind("pipe:", 0) == 0));
    if (stream) Add({ChangeKind::Output, -1, 0, "", "", "", false, false, "output"});
    return;
  }
  OpenFile& f = opened->second;
  if (f.Inode < 0 || a.size() < 2) return;
  std::string bytes = call.Name.back() == 'v' ? DecodedVector(a[1]) : DecodedString(a[1]);
  // The result may be less than was asked for: if 2 of 3 bytes were written, only the first 2 are
  // kept.
  bytes.resize(static_cast<std::size_t>(call.Result));
  int64_t offset = f.Offset;
  if (call.Name[0] == 'p') {
    // The offset is the last argument of both pwrite64 and pwritev, and these calls leave the
    // descriptor's own offset alone.
    offset = DecodedNumber(a.back()).value_or(0);
  } else {
    // Appending ignores the offset and writes at the present end: 3 bytes added to a file of 10 go
    // to 10, and the offset becomes 13.
    if (f.Append) offset = static_cast<int64_t>(now_.Contents[f.Inode].size());
    f.Offset = offset + call.Result;
  }
  AddData(f.Inode, offset, std::move(bytes), call.Name);
}

void FileHistory::FollowCopy(const SystemCall& call) {
  const auto& a = call.Arguments;
  const bool copy = call.Name == "copy_file_range";
  // copy_file_range names the source first, sendfile the destination.
  OpenFile* in = FileAt(call, copy ? 0 : 1);
  OpenFile* out = FileAt(call, copy ? 2 : 0);
  if (!out || a.size() < 4) return;
  if (!in) {
    // The log does not show the bytes copied. They are taken from now_, which has none for this
    // source.
    problem_ = call.Name + " from a file outside the folder";
    return;
  }
  // A NULL offset means the descriptor's own, which then moves on by the result; an offset that is
  // given leaves the descriptor's where it was.
  std::optional<int64_t> inAt = DecodedNumber(a[copy ? 1 : 2]);
  std::optional<int64_t> outAt = copy ? DecodedNumber(a[3]) : std::nullopt;
  const int64_t from = inAt.value_or(in->Offset), to = outAt.value_or(out->Offset);
  const std::string& source = now_.Contents[in->Inode];
  std::string bytes;
  // substr throws when it starts past the end, hence the test.
  if (from < static_cast<int64_t>(source.size()))
    bytes = source.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(call.Result));
  if (!inAt) in->Offset += call.Result;
  if (!outAt) out->Offset += call.Result;
  AddData(out->Inode, to, std::move(bytes), call.Name);
}

void FileHistory::AddData(int inode, int64_t offset, std::string bytes, const std::string& call) {
  // The text is made first because it needs the size of bytes, which are moved away in the next
  // step.
  const std::string what = call + " of " + std::to_string(bytes.size()) + " bytes at " +
                           std::to_string(offset) + " to " + NameOf(now_, inode);
  Add({ChangeKind::Data, inode, offset, std::move(bytes), "", "", false, false, what});
}

void FileHistory::FollowRename(const SystemCall& call) {
  const auto& a = call.Arguments;
  const bool at = call.Name != "rename";
  const std::string from = NamedPath(call, 0, 0), to = NamedPath(call, 2, 1);
  if (from == "/.." || to == "/..") return;
  Change change{
      ChangeKind::Rename, -1, 0, "", from, to, false, false, "rename " + from + " to " + to};
  change.Exchange = at && a.size() > 4 && Has(a[4], "RENAME_EXCHANGE");
  auto source = now_.Names.find(from), target = now_.Names.find(to);
  // This must be worked out before Add, after which the source name is gone from now_. Two names
  // of the same inode do not count as replacing.
  change.Replaces =
      source != now_.Names.end() && target != now_.Names.end() && source->second != target->second;
  if (source != now_.Names.end()) change.Inode = source->second;
  Add(change);
}

void FileHistory::FollowLink(const SystemCall& call) {
  const auto& a = call.Arguments;
  const bool at = call.Name == "linkat";
  if (a.size() < (at ? 4u : 2u)) return;
  const std::string source = DecodedString(a[at ? 1 : 0]);
  const std::string to = NamedPath(call, 2, 1);
  if (to == "/..") return;
  int inode = -1;
  // The source may be given as an empty name with a descriptor, as a /proc path whose last part is
  // the descriptor number ("/proc/self/fd/4" gives 4), or as a plain name. The first two reach
  // files that have no name yet.
  if (source.empty() && at && a.size() > 4 && Has(a[4], "AT_EMPTY_PATH")) {
    if (OpenFile* f = FileAt(call, 0)) inode = f->Inode;
  } else if (source.rfind("/proc/", 0) == 0 && source.find("/fd/") != std::string::npos) {
    // An unnamed file linked in through its descriptor.
    auto opened = open_.find(std::atoi(source.c_str() + source.rfind('/') + 1));
    if (opened != open_.end()) inode = opened->second.Inode;
  } else if (auto named = now_.Names.find(NamedPath(call, 0, 0)); named != now_.Names.end()) {
    inode = named->second;
  }
  // A source that was not found and a descriptor of a folder or an outside file all end here with
  // -1.
  if (inode < 0) {
    problem_ = "a link to " + to + " from a file the history does not hold";
    return;
  }
  Add({ChangeKind::Link, inode, 0, "", to, "", false, false, "link " + to});
}

}  // namespace crash
