#include "store/exchange_journal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/held_notices.h"
#include "platform/little_endian.h"
#include "platform/named_file.h"
#include "platform/running_checksum.h"
#include "store/record_reader.h"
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
  Position First = 0, Second = 0;
  LanguageObject AtFirst, AtSecond;  // before the exchange
};

enum class JournalRead {
  Unreadable,  // no regular file there, or it cannot be read
  Empty,       // made, and killed before its first write
  Torn,        // not a whole journal: what it holds cannot be told
  Whole,
};

JournalRead ReadJournal(const std::string& name, Exchange& exchange) {
  JournalBytes bytes;
  dos::File file;
  std::size_t done = 0;
  int64_t length = 0;
  if (file.OpenExisting(name, dos::kModeRead) || file.Length(length))
    return JournalRead::Unreadable;
  if (length == 0) return JournalRead::Empty;
  if (length != int64_t{kJournalSize} || file.ReadAt(0, bytes.data(), kJournalSize, done) ||
      done != kJournalSize || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0 ||
      GetLittleEndian(&bytes[kChecksumAt], 8) != Checksum(bytes))
    return JournalRead::Torn;
  exchange.First = static_cast<Position>(GetLittleEndian(&bytes[kPositionsAt], 4));
  exchange.Second = static_cast<Position>(GetLittleEndian(&bytes[kPositionsAt + 4], 4));
  std::copy_n(bytes.begin() + kFirstAt, kObjectSize, exchange.AtFirst.Bytes.begin());
  std::copy_n(bytes.begin() + kSecondAt, kObjectSize, exchange.AtSecond.Bytes.begin());
  return JournalRead::Whole;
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
  return file.Count(count) == dos::kOk && exchange.First >= 0 && exchange.First < exchange.Second &&
         exchange.Second < count && file.Read(exchange.First, first) == dos::kOk &&
         file.Read(exchange.Second, second) == dos::kOk &&
         IsMixOf(first, exchange.AtFirst, exchange.AtSecond) &&
         IsMixOf(second, exchange.AtFirst, exchange.AtSecond);
}

// True when both records of the journal are somewhere in the file, so that dropping
// it loses nothing.
bool FileHolds(const std::string& objectFileName, const Exchange& exchange) {
  RecordReader reader;
  bool first = false, second = false;
  if (reader.Open(objectFileName) != dos::kOk) return false;
  const int code = ForEachRecord(reader, [&](int64_t, const LanguageObject& object) {
    first = first || object == exchange.AtFirst;
    second = second || object == exchange.AtSecond;
    return first && second ? 1 : 0;
  });
  return code == 1;
}

// Renamed to the first free NAME.kept-N, never over a file of that name, and told.
dos::Error SetAside(const std::string& journal) {
  std::string kept;
  for (int n = 1;; ++n) {
    kept = journal + ".kept-" + std::to_string(n);
    if (renameat2(AT_FDCWD, journal.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) break;
    // A file system that cannot rename without replacing: a look first has to do.
    if (errno == EINVAL && !dos::EntryExists(kept) &&
        std::rename(journal.c_str(), kept.c_str()) == 0)
      break;
    if (errno != EEXIST && errno != EINVAL) return dos::FromErrno(errno);
  }
  dos::Tell("langfiler: " + Escaped(journal) + ": holds records that the file does not; kept as " +
            Escaped(kept));
  return dos::kOk;
}

}  // namespace

// A link's own name would give a journal that a run through the file's real name, or
// through another link, never finds. Only a link the file layer would follow counts:
// another account's link must not name a journal beside a file of the caller's.
std::string JournalName(const std::string& objectFileName) {
  std::string path = dos::ResolveName(objectFileName);
  struct stat info;
  std::string followed;
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
      dos::FollowTrustedLinks(path, followed) == dos::kOk) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(followed, error);
    if (!error) path = real.string();
  }
  return path + "-journal";
}

ExchangeJournal::ExchangeJournal(const std::string& objectFileName)
    : name_(JournalName(objectFileName)) {
  std::copy(kMagic.begin(), kMagic.end(), bytes_.begin());
}

int ExchangeJournal::Write(Position first, const LanguageObject& atFirst, Position second,
                           const LanguageObject& atSecond) {
  if (!file_.IsOpen())
    if (dos::Error code = CreateJournal()) return code;
  PutLittleEndian(&bytes_[kPositionsAt], static_cast<uint32_t>(first), 4);
  PutLittleEndian(&bytes_[kPositionsAt + 4], static_cast<uint32_t>(second), 4);
  std::copy(atFirst.Bytes.begin(), atFirst.Bytes.end(), bytes_.begin() + kFirstAt);
  std::copy(atSecond.Bytes.begin(), atSecond.Bytes.end(), bytes_.begin() + kSecondAt);
  PutLittleEndian(&bytes_[kChecksumAt], Checksum(bytes_), 8);
  return file_.WriteAll(0, bytes_.data(), kJournalSize);
}

// Never through a link, and a stale journal goes only when it is a regular file: a
// FIFO or a link at its name refuses the sort instead.
dos::Error ExchangeJournal::CreateJournal() {
  dos::Error code = file_.CreateNew(name_);
  if (code == dos::kFileExists && (code = dos::RemoveFile(name_)) == dos::kOk)
    code = file_.CreateNew(name_);
  return code;
}

void ExchangeJournal::Remove() {
  if (!file_.IsOpen()) return;
  file_.Close();
  // A journal left behind describes an exchange already done: the next open finds
  // the records as it would leave them.
  static_cast<void>(dos::RemoveFile(name_));
}

dos::Error CompleteExchangeUnderLock(const std::string& objectFileName) {
  const std::string journal = JournalName(objectFileName);
  if (!dos::EntryExists(journal)) return dos::kOk;
  Exchange exchange;
  ObjectFile file(objectFileName);
  if (const int code = file.Open()) return dos::AsError(code);
  const JournalRead read = ReadJournal(journal, exchange);
  const bool matches = read == JournalRead::Whole && MatchesFile(file, exchange);
  if (matches) {
    int code = file.Write(exchange.First, exchange.AtSecond);
    if (int second = file.Write(exchange.Second, exchange.AtFirst); code == dos::kOk) code = second;
    if (code != dos::kOk) return dos::AsError(code);
  }
  file.Close();
  // A journal of another exchange, or of another file, may hold the only copy of a
  // record: it goes only when the file has both of its records.
  if (read == JournalRead::Torn ||
      (read == JournalRead::Whole && !matches && !FileHolds(objectFileName, exchange)))
    return SetAside(journal);
  static_cast<void>(dos::RemoveFile(journal));  // as in Remove()
  return dos::kOk;
}

dos::Error CompleteJournalledExchange(const std::string& objectFileName) {
  if (!dos::EntryExists(JournalName(objectFileName))) return dos::kOk;
  ObjectFileLock lock;
  const dos::Error code = LockForWrite(objectFileName, lock, 0);
  return code == dos::kSharingViolation ? dos::kOk : code;
}
