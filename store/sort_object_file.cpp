#include "store/sort_object_file.h"

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/signal_hold.h"
#include "store/locked_rewrite.h"
#include "store/sort_key.h"

namespace {

SortResult Ended(SortResult::Outcome outcome, int code) {
  SortResult result;
  result.Ending = outcome;
  result.Code = code;
  return result;
}

SortResult Failure(SortResult result, int code, std::string_view step) {
  result.Ending = SortResult::Outcome::Failed;
  result.Code = code;
  result.Step = step;
  return result;
}

// Records are numbered from 1. Reads record j into a, then record k into b.
int ReadPair(ObjectFile& file, int32_t j, int32_t k, LanguageObject& a, LanguageObject& b) {
  if (int code = file.Read(j - 1, a)) return code;
  return file.Read(k - 1, b);
}

// The exchange of a pair read as second (record j) and first (record k): writes first
// as record j, then second as record k.
int WritePair(ObjectFile& file, int32_t j, int32_t k, const LanguageObject& first,
              const LanguageObject& second) {
  if (int code = file.Write(j - 1, first)) return code;
  return file.Write(k - 1, second);
}

// The loop of the sort, on the copy that file works on.
SortResult SortOpenFile(ObjectFile& file, uint8_t sortOrder,
                        const std::function<void(int32_t)>& counted) {
  SortResult result;
  if (int code = file.Count(result.Count)) return Failure(result, code, "SortObjects");
  const int32_t n = result.Count;
  if (counted) counted(n);
  LanguageObject a;
  LanguageObject b;
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (int32_t i = gap + 1; i <= n; ++i) {
      for (int32_t j = i - gap; j > 0; j -= gap) {
        int32_t k = j + gap;
        if (int code = ReadPair(file, j, k, a, b)) return Failure(result, code, "ReadPair");
        if (!KeyGreater(SortKeyView(a, sortOrder), SortKeyView(b, sortOrder))) break;
        if (int code = WritePair(file, j, k, b, a)) return Failure(result, code, "WritePair");
      }
    }
  }
  return result;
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
    return Failure({}, code, "SortObjects");
  }
  if (int code = CopyForSort(rewrite, file)) return Failure({}, code, "CopyObjectFile");
  SortResult result = SortOpenFile(file, sortOrder, counted);
  file.Close();
  if (result.Ending != SortResult::Outcome::Sorted) return result;
  if (int code = rewrite.Commit()) return Failure(result, code, "ReplaceObjectFile");
  return result;
}
