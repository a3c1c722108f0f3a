#include "manager/sort_objects.h"

#include <string>

#include "manager/sort_key.h"
#include "platform/dos_errors.h"
#include "platform/run_error.h"
#include "platform/signal_hold.h"
#include "store/exchange_journal.h"
#include "store/object_lock.h"

namespace {

SortResult Ended(SortResult::Outcome outcome, int code) {
  SortResult result;
  result.outcome = outcome;
  result.code = code;
  return result;
}

SortResult Failure(SortResult result, int code, std::string_view step) {
  result.outcome = SortResult::Outcome::Failed;
  result.code = code;
  result.step = step;
  return result;
}

// The loop of the sort; the file is open and locked.
SortResult SortOpenFile(ObjectFile& file, uint8_t sortOrder, ExchangeJournal& journal,
                        const std::function<void(int32_t)>& counted) {
  SortResult result;
  if (int code = file.Count(result.count)) return Failure(result, code, "SortObjects");
  const int32_t n = result.count;
  if (counted) counted(n);
  LanguageObject a;
  LanguageObject b;
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (int32_t i = gap + 1; i <= n; ++i) {
      for (int32_t j = i - gap; j > 0; j -= gap) {
        int32_t k = j + gap;
        if (int code = ReadPair(file, j, k, a, b)) return Failure(result, code, "ReadPair");
        if (!KeyGreater(SortKey(a, sortOrder), SortKey(b, sortOrder))) break;
        if (int code = journal.Write(j - 1, a, k - 1, b))
          return Failure(result, code, "WriteJournal");
        bool restored = false;
        if (int code = WritePair(file, j, k, b, a, restored)) {
          if (!restored) journal.Keep();
          return Failure(result, code, "WritePair");
        }
      }
    }
  }
  return result;
}

}  // namespace

int ReadPair(ObjectFile& file, int32_t j, int32_t k, LanguageObject& a, LanguageObject& b) {
  if (int code = file.Read(j - 1, a)) return code;
  return file.Read(k - 1, b);
}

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

SortResult SortObjectFile(ObjectFile& file, uint8_t sortOrder,
                          const std::function<void(int32_t)>& counted) {
  dos::SignalHold hangUp(dos::HeldSignals::HangUp);  // the sort reads no keys: it runs out
  ObjectFileLock lock;
  if (int code = lock.Acquire(file.Name(), kLockWaitMilliseconds))
    return Ended(lock.HeldElsewhere() ? SortResult::Outcome::InUse : SortResult::Outcome::NotOpened,
                 code);
  if (int code = file.Open()) return Ended(SortResult::Outcome::NotOpened, code);
  if (int code = CompleteExchangeUnderLock(file.Name())) {
    file.Close();
    return Failure({}, code, "SortObjects");
  }
  ExchangeJournal journal(file.Name());
  SortResult result = SortOpenFile(file, sortOrder, journal, counted);
  journal.Remove();
  file.Close();
  return result;
}

void SortObjects(Kit& kit, uint8_t sortOrder, ObjectFile& file) {
  dos::SignalHold hangUp(dos::HeldSignals::HangUp);  // until the report, if there is one
  SortResult result = SortObjectFile(file, sortOrder, [&kit](int32_t n) {
    std::string message = " ";  // appended in steps: g++ 12 warns wrongly on " " + text
    message += NumberToText(n);
    message += " records sorted ";
    kit.WriteAt(30, 20, 15, 1, message);
  });
  if (result.outcome == SortResult::Outcome::InUse) {
    // The file as it is spelled on disk, which --file may have chosen.
    const std::string onDisk = dos::ResolveName(file.Name());
    std::string message = " ";
    message += onDisk.substr(onDisk.find_last_of('/') + 1);
    message += " is in use ";
    kit.WriteAt(30, 20, 15, 1, message);
  }
  if (result.outcome == SortResult::Outcome::Failed) dos::RunError(result.code, result.step);
}

void SortObjects(Kit& kit, uint8_t sortOrder) {
  ObjectFile file(kObjectFileName);
  SortObjects(kit, sortOrder, file);
}
