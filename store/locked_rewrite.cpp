#include "store/locked_rewrite.h"

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/system_calls.h"
#include "store/write_lock.h"

namespace store {

namespace {

constexpr std::size_t kBytesAtOnce = kRecordsAtOnce * kObjectSize;

}  // namespace

LockedRewrite::LockedRewrite() = default;
LockedRewrite::~LockedRewrite() = default;

int LockedRewrite::Begin(const std::string& name, bool mayCreate) {
  path_ = name;
  // The lock's exclusive open refuses a read-only file, also for root, and what is no
  // regular file or lies behind another account's link on any part of its name.
  if (int code = LockAndFinishInterrupted(path_, lock_))
    return mayCreate && code == dos::kFileNotFound ? 0 : code;
  exists_ = true;
  // Read through the lock's own open file: what is read is the file locked.
  return old_.OpenHeld(lock_.Held());
}

int LockedRewrite::Flush() {
  if (!replacement_) {
    // A file that was missing must not replace one another program has made meanwhile.
    replacement_ = std::make_unique<dos::ReplacementFile>(
        path_,
        exists_ ? dos::ReplacementFile::Placement::Replace : dos::ReplacementFile::Placement::New);
    if (int code = exists_ ? replacement_->Create(lock_.Held()) : replacement_->Create()) {
      newFileRefused_ = true;
      return code;
    }
  }
  if (int code = replacement_->NewFile().WriteAll(written_, pending_.data(), pending_.size()))
    return code;
  written_ += static_cast<int64_t>(pending_.size());
  pending_.clear();
  return dos::kOk;
}

int LockedRewrite::Write(const LanguageObject& object) {
  pending_.insert(pending_.end(), object.Bytes.begin(), object.Bytes.end());
  // The limit is checked after a whole record has gone in, so one call adds at most 1051 bytes
  // beyond what was waiting.
  return pending_.size() >= kBytesAtOnce ? Flush() : dos::kOk;
}

int LockedRewrite::WritePiece(std::string_view bytes) {
  // A piece just waits in pending_; the Flush in Commit writes it.
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  return dos::kOk;
}

int LockedRewrite::CopyOldRecords(const std::function<bool(int64_t, const LanguageObject&)>& keep) {
  return ForEachRecord(old_, [&](int64_t position, const LanguageObject& object) {
    return keep(position, object) ? Write(object) : dos::kOk;
  });
}

int LockedRewrite::CopyOldPiece() {
  std::string piece;
  if (int code = old_.ReadTrailingPiece(piece)) return code;
  return WritePiece(piece);
}

int LockedRewrite::WrittenFile(dos::File& file) {
  if (int code = Flush()) return code;
  const int fd = dos::g_systemCalls.Duplicate(replacement_->NewFile().Descriptor());
  if (fd < 0) return dos::FromErrno(errno);
  file = dos::File(fd);
  return dos::kOk;
}

int LockedRewrite::Commit() {
  int code = Flush();
  if (code == dos::kOk) code = replacement_->Commit();
  if (code == dos::kFolderNotSynced) folderSyncError_ = replacement_->FolderSyncError();
  lock_.Release();
  return code;
}

}  // namespace store
