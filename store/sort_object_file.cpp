#include "store/sort_object_file.h"

#include <string>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/escaped_text.h"
#include "platform/held_notices.h"
#include "platform/signal_hold.h"
#include "store/locked_rewrite.h"
#include "store/shell_sort.h"
#include "store/sort_key.h"

namespace store {

namespace {

SortResult Ended(SortResult::Outcome outcome, int code) {
  SortResult result;
  result.Ending = outcome;
  result.Code = code;
  return result;
}

// diskError: the DOS number an input/output error of the step counts as.
SortResult Failure(SortResult result, int code, std::string_view step,
                   dos::Error diskError = dos::kDiskWriteError) {
  result.Ending = SortResult::Outcome::Failed;
  result.Code = dos::AsDiskError(code, diskError);
  result.Reason = code;
  result.Step = step;
  return result;
}

// The sort's steps on the copy that file works on, as the Shell sort takes them.
class FileSteps {
 public:
  FileSteps(ObjectFile& file, uint8_t sortOrder) : file_(file), sortOrder_(sortOrder) {}

  // Reads record j into a, then record k into b.
  int ReadPair(int64_t j, int64_t k, bool& greater) {
    step_ = "ReadPair";
    diskError_ = dos::kDiskReadError;
    if (int code = file_.Read(static_cast<Position>(j), a_)) return code;
    if (int code = file_.Read(static_cast<Position>(k), b_)) return code;
    greater = KeyGreater(SortKeyView(a_, sortOrder_), SortKeyView(b_, sortOrder_));
    return dos::kOk;
  }
  // The pair just read, exchanged: b as record j, then a as record k.
  int WritePair(int64_t j, int64_t k) {
    step_ = "WritePair";
    diskError_ = dos::kDiskWriteError;
    if (int code = file_.Write(static_cast<Position>(j), b_)) return code;
    return file_.Write(static_cast<Position>(k), a_);
  }
  std::string_view Step() const { return step_; }
  dos::Error DiskError() const { return diskError_; }

 private:
  ObjectFile& file_;
  uint8_t sortOrder_;
  LanguageObject a_, b_;  // the two records in memory
  std::string_view step_;
  dos::Error diskError_ = dos::kDiskReadError;
};

SortResult SortOpenFile(ObjectFile& file, uint8_t sortOrder,
                        const std::function<void(int32_t)>& counted) {
  SortResult result;
  if (int code = file.Count(result.Count))
    return Failure(result, code, "SortObjects", dos::kDiskReadError);
  if (counted) counted(result.Count);
  FileSteps steps(file, sortOrder);
  const int code = ShellSort(
      result.Count,
      [&steps](int64_t j, int64_t k, bool& greater) { return steps.ReadPair(j, k, greater); },
      [&steps](int64_t j, int64_t k) { return steps.WritePair(j, k); });
  return code == dos::kOk ? result : Failure(result, code, steps.Step(), steps.DiskError());
}

// Copies the whole file, records and trailing piece, into the rewrite's new file and
// lets file work on that copy.
int CopyForSort(LockedRewrite& rewrite, ObjectFile& file) {
  if (int code = rewrite.CopyOldRecords([](int64_t, const LanguageObject&) { return true; }))
    return code;
  dos::File copy;
  if (int code = rewrite.CopyOldPiece()) return code;
  if (int code = rewrite.WrittenFile(copy)) return code;
  file.Adopt(std::move(copy));
  return dos::kOk;
}

}  // namespace

SortResult SortObjectFile(ObjectFile& file, uint8_t sortOrder,
                          const std::function<void(int32_t)>& counted) {
  dos::SignalHold hangUp(dos::HeldSignals::HangUp);  // the sort reads no keys: it runs out
  LockedRewrite rewrite;
  if (int code = rewrite.Begin(dos::ResolveName(file.Name()), false)) {
    if (code == dos::kSharingViolation) return Ended(SortResult::Outcome::InUse, code);
    if (!rewrite.LockHeld() || code == dos::kUnreadJournal)
      return Ended(SortResult::Outcome::NotOpened, code);
    return Failure({}, code, "SortObjects", dos::kDiskReadError);
  }
  if (int code = CopyForSort(rewrite, file)) return Failure({}, code, "CopyObjectFile");
  SortResult result = SortOpenFile(file, sortOrder, counted);
  file.Close();
  if (result.Ending != SortResult::Outcome::Sorted) return result;
  const int code = rewrite.Commit();
  if (code == dos::kFolderNotSynced)  // sorted and in place: only a power cut could undo it
    dos::Tell("langfiler: " + Escaped(rewrite.Path()) + ": " +
              std::string(dos::ErrorText(dos::kFolderNotSynced)) + ": " +
              dos::ErrorMessage(rewrite.FolderSyncError()));
  else if (code != dos::kOk)
    return Failure(result, code, "ReplaceObjectFile");
  return result;
}

}  // namespace store
