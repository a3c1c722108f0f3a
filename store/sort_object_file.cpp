#include "store/sort_object_file.h"

#include "platform/dos_errors.h"
#include "platform/signal_hold.h"
#include "store/exchange_journal.h"
#include "store/sort_key.h"
#include "store/write_lock.h"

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
// as record j, then second as record k. Ending signals wait until both are written.
// When a write fails both records are put back as they were (both tried); restored
// tells whether that worked.
int WritePair(ObjectFile& file, int32_t j, int32_t k, const LanguageObject& first,
              const LanguageObject& second, bool& restored) {
  dos::SignalHold hold(dos::HeldSignals::Ending);
  int code = file.Write(j - 1, first);
  if (code == dos::kOk) code = file.Write(k - 1, second);
  if (code != dos::kOk) {
    int back = file.Write(j - 1, second);
    int forth = file.Write(k - 1, first);
    restored = back == dos::kOk && forth == dos::kOk;
  }
  return code;
}

// The loop of the sort; the file is open and locked.
SortResult SortOpenFile(ObjectFile& file, uint8_t sortOrder, ExchangeJournal& journal,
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
        if (int code = ReadPair(file, j, k, a, b))
          return Failure(result, dos::AsDiskError(code, dos::kDiskReadError), "ReadPair");
        if (!KeyGreater(SortKeyView(a, sortOrder), SortKeyView(b, sortOrder))) break;
        if (int code = journal.Write(j - 1, a, k - 1, b))
          return Failure(result, code, "WriteJournal");
        bool restored = false;
        if (int code = WritePair(file, j, k, b, a, restored)) {
          if (!restored) journal.Keep();
          return Failure(result, dos::AsDiskError(code, dos::kDiskWriteError), "WritePair");
        }
      }
    }
  }
  return result;
}

}  // namespace

SortResult SortObjectFile(ObjectFile& file, uint8_t sortOrder,
                          const std::function<void(int32_t)>& counted) {
  dos::SignalHold hangUp(dos::HeldSignals::HangUp);  // the sort reads no keys: it runs out
  ObjectFileLock lock;
  if (int code = LockForWrite(file.Name(), lock)) {
    if (code == dos::kSharingViolation) return Ended(SortResult::Outcome::InUse, code);
    if (!lock.IsHeld()) return Ended(SortResult::Outcome::NotOpened, code);
    return Failure({}, code, "SortObjects");
  }
  if (int code = file.Open()) return Ended(SortResult::Outcome::NotOpened, code);
  ExchangeJournal journal(file.Name());
  SortResult result = SortOpenFile(file, sortOrder, journal, counted);
  journal.Remove();
  file.Close();
  return result;
}
