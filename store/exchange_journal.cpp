#include "store/exchange_journal.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/dos_errors.h"
#include "platform/little_endian.h"
#include "platform/running_checksum.h"
#include "store/write_lock.h"

namespace {

constexpr std::string_view kMagic = "LFXCHG01";
constexpr std::size_t kPositionsAt = 8;
constexpr std::size_t kFirstAt = 16;
constexpr std::size_t kSecondAt = kFirstAt + kObjectSize;
constexpr std::size_t kChecksumAt = kSecondAt + kObjectSize;

using JournalBytes = std::array<uint8_t, kJournalSize>;

uint64_t Checksum(const JournalBytes& bytes) {
  RunningChecksum sum;
  sum.Add(bytes.data(), kChecksumAt);
  return sum.Value();
}

struct Exchange {
  Position first = 0, second = 0;
  LanguageObject atFirst, atSecond;  // before the exchange
};

bool ReadJournal(const std::string& name, Exchange& exchange) {
  JournalBytes bytes;
  dos::File file;
  std::size_t done = 0;
  int64_t length = 0;
  if (file.OpenExisting(name, 0) || file.Length(length) || length != int64_t{kJournalSize} ||
      file.ReadAt(0, bytes.data(), kJournalSize, done) || done != kJournalSize)
    return false;
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0 ||
      GetLittleEndian(&bytes[kChecksumAt], 8) != Checksum(bytes))
    return false;
  exchange.first = static_cast<Position>(GetLittleEndian(&bytes[kPositionsAt], 4));
  exchange.second = static_cast<Position>(GetLittleEndian(&bytes[kPositionsAt + 4], 4));
  std::copy_n(bytes.begin() + kFirstAt, kObjectSize, exchange.atFirst.Bytes.begin());
  std::copy_n(bytes.begin() + kSecondAt, kObjectSize, exchange.atSecond.Bytes.begin());
  return true;
}

// What a record can hold while an exchange writes over it: each byte either the old
// record's or the new one's.
bool IsMixOf(const LanguageObject& found, const LanguageObject& a, const LanguageObject& b) {
  for (std::size_t i = 0; i < kObjectSize; ++i)
    if (found.Bytes[i] != a.Bytes[i] && found.Bytes[i] != b.Bytes[i]) return false;
  return true;
}

// True when the file's records at the positions can be the exchange, before, during
// or after it.
bool MatchesFile(ObjectFile& file, const Exchange& exchange) {
  int32_t count = 0;
  LanguageObject first, second;
  return file.Count(count) == dos::kOk && exchange.first >= 0 && exchange.first < exchange.second &&
         exchange.second < count && file.Read(exchange.first, first) == dos::kOk &&
         file.Read(exchange.second, second) == dos::kOk &&
         IsMixOf(first, exchange.atFirst, exchange.atSecond) &&
         IsMixOf(second, exchange.atFirst, exchange.atSecond);
}

}  // namespace

std::string JournalName(const std::string& objectFileName) {
  return dos::ResolveName(objectFileName) + "-journal";
}

ExchangeJournal::ExchangeJournal(const std::string& objectFileName)
    : name_(JournalName(objectFileName)) {
  std::copy(kMagic.begin(), kMagic.end(), bytes_.begin());
}

int ExchangeJournal::Write(Position first, const LanguageObject& atFirst, Position second,
                           const LanguageObject& atSecond) {
  if (!file_.IsOpen())
    if (int code = CreateJournal()) return code;
  PutLittleEndian(&bytes_[kPositionsAt], static_cast<uint32_t>(first), 4);
  PutLittleEndian(&bytes_[kPositionsAt + 4], static_cast<uint32_t>(second), 4);
  std::copy(atFirst.Bytes.begin(), atFirst.Bytes.end(), bytes_.begin() + kFirstAt);
  std::copy(atSecond.Bytes.begin(), atSecond.Bytes.end(), bytes_.begin() + kSecondAt);
  PutLittleEndian(&bytes_[kChecksumAt], Checksum(bytes_), 8);
  return file_.WriteAll(0, bytes_.data(), kJournalSize);
}

// Never through a link, and a stale journal goes only when it is a regular file: a
// FIFO or a link at its name refuses the sort instead.
int ExchangeJournal::CreateJournal() {
  int code = file_.CreateNew(name_);
  if (code == dos::kFileExists && (code = dos::RemoveFile(name_)) == dos::kOk)
    code = file_.CreateNew(name_);
  return code;
}

void ExchangeJournal::Remove() {
  if (!file_.IsOpen()) return;
  file_.Close();
  dos::RemoveFile(name_);
}

int CompleteExchangeUnderLock(const std::string& objectFileName) {
  const std::string journal = JournalName(objectFileName);
  if (!dos::EntryExists(journal)) return dos::kOk;
  Exchange exchange;
  ObjectFile file(objectFileName);
  if (int code = file.Open()) return code;
  if (ReadJournal(journal, exchange) && MatchesFile(file, exchange)) {
    int code = file.Write(exchange.first, exchange.atSecond);
    if (int second = file.Write(exchange.second, exchange.atFirst); code == dos::kOk) code = second;
    if (code != dos::kOk) return code;
  }
  file.Close();
  dos::RemoveFile(journal);
  return dos::kOk;
}

int CompleteJournalledExchange(const std::string& objectFileName) {
  if (!dos::EntryExists(JournalName(objectFileName))) return dos::kOk;
  ObjectFileLock lock;
  const int code = LockForWrite(objectFileName, lock, 0);
  return code == dos::kSharingViolation ? dos::kOk : code;
}
