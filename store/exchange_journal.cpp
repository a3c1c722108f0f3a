#include "store/exchange_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "platform/dos_errors.h"
#include "platform/escaped_text.h"
#include "platform/folder.h"
#include "platform/held_notices.h"
#include "platform/journal_frame.h"
#include "platform/little_endian.h"
#include "platform/named_file.h"
#include "platform/system_calls.h"

namespace store {

namespace {

constexpr std::string_view kMagic = "LFXCHG01";
constexpr std::size_t kPositionsAt = kJournalMagicSize;
constexpr std::size_t kFirstAt = 16;
constexpr std::size_t kSecondAt = kFirstAt + kObjectSize;

using JournalBytes = std::array<uint8_t, kJournalSize>;

struct Exchange {
  int32_t First = 0, Second = 0;
  LanguageObject AtFirst, AtSecond;  // before the exchange
};

enum class JournalKind {
  Empty,  // made, and killed before its first write
  Torn,   // not a whole journal: what it holds cannot be told
  Whole,
};

struct JournalRead {
  dos::Error Error = dos::kOk;  // it could not be opened or read: nothing is known
  JournalKind Kind = JournalKind::Empty;
};

// Reads the journal found at its name; one swapped for another file meanwhile counts
// as unread.
JournalRead ReadJournal(const std::string& name, const struct stat& found, Exchange& exchange) {
  JournalRead read;
  JournalBytes bytes;
  dos::File file;
  std::size_t done = 0;
  int64_t length = 0;
  struct stat opened;
  if ((read.Error = file.OpenExisting(name, dos::kModeRead)) != dos::kOk) return read;
  if (dos::g_systemCalls.Fstat(file.Descriptor(), &opened) != 0 || opened.st_dev != found.st_dev ||
      opened.st_ino != found.st_ino) {
    read.Error = dos::kChangedMeanwhile;
    return read;
  }
  if ((read.Error = file.Length(length)) != dos::kOk || length == 0) return read;
  read.Kind = JournalKind::Torn;
  if (length != int64_t{kJournalSize}) return read;
  if ((read.Error = file.ReadAt(0, bytes.data(), kJournalSize, done)) != dos::kOk) return read;
  if (done != kJournalSize || !IsSealedJournalFrame(bytes, kMagic)) return read;
  read.Kind = JournalKind::Whole;
  exchange.First = static_cast<int32_t>(GetLittleEndian(&bytes[kPositionsAt], 4));
  exchange.Second = static_cast<int32_t>(GetLittleEndian(&bytes[kPositionsAt + 4], 4));
  std::copy_n(bytes.begin() + kFirstAt, kObjectSize, exchange.AtFirst.Bytes.begin());
  std::copy_n(bytes.begin() + kSecondAt, kObjectSize, exchange.AtSecond.Bytes.begin());
  return read;
}

// A journal is trusted only as one our sort could have made: a regular file of one
// link, of the effective user, root, or the object file's owner. Anything else may be
// another account's plant, to make us write its bytes into the file: why not, or null.
const char* NotOurs(const struct stat& found, const std::string& objectFileName) {
  if (!S_ISREG(found.st_mode)) return "not a regular file";
  if (found.st_nlink != 1) return "has more than one link";
  struct stat file;
  const bool fileOwner =
      dos::g_systemCalls.FstatAt(AT_FDCWD, objectFileName.c_str(), &file, 0) == 0 &&
      file.st_uid == found.st_uid;
  if (found.st_uid != geteuid() && found.st_uid != 0 && !fileOwner)
    return "belongs to another account";
  return nullptr;
}

// What a record can hold while an exchange writes over it: each byte either the old
// record's or the new one's.
bool IsMixOf(const LanguageObject& found, const LanguageObject& a, const LanguageObject& b) {
  for (std::size_t i = 0; i < kObjectSize; ++i)
    if (found.Bytes[i] != a.Bytes[i] && found.Bytes[i] != b.Bytes[i]) return false;
  return true;
}

dos::Error ReadRecordAt(dos::File& file, int32_t position, LanguageObject& object) {
  std::size_t done = 0;
  const int64_t at = int64_t{position} * int64_t{kObjectSize};
  if (dos::Error code = file.ReadAt(at, object.Bytes.data(), kObjectSize, done)) return code;
  return done == kObjectSize ? dos::kOk : dos::kDiskReadError;
}

dos::Error WriteRecordAt(dos::File& file, int32_t position, const LanguageObject& object) {
  return file.WriteAll(int64_t{position} * int64_t{kObjectSize}, object.Bytes.data(), kObjectSize);
}

// True when the file's records at the positions can be the exchange, before, during
// or after it.
bool MatchesFile(dos::File& file, const Exchange& exchange) {
  int64_t length = 0;
  LanguageObject first, second;
  return file.Length(length) == dos::kOk && exchange.First >= 0 &&
         exchange.First < exchange.Second &&
         exchange.Second < length / static_cast<int64_t>(kObjectSize) &&
         ReadRecordAt(file, exchange.First, first) == dos::kOk &&
         ReadRecordAt(file, exchange.Second, second) == dos::kOk &&
         IsMixOf(first, exchange.AtFirst, exchange.AtSecond) &&
         IsMixOf(second, exchange.AtFirst, exchange.AtSecond);
}

// Renamed to the first free NAME.kept-N, never over a file of that name, and told.
dos::Error SetAside(const std::string& journal) {
  std::string kept;
  for (int n = 1;; ++n) {
    kept = journal + ".kept-" + std::to_string(n);
    if (dos::g_systemCalls.RenameAt2(AT_FDCWD, journal.c_str(), AT_FDCWD, kept.c_str(),
                                     RENAME_NOREPLACE) == 0)
      break;
    // A file system that cannot rename without replacing: a look first has to do.
    if (errno == EINVAL && !dos::EntryExists(kept) &&
        dos::g_systemCalls.RenameAt(AT_FDCWD, journal.c_str(), AT_FDCWD, kept.c_str()) == 0)
      break;
    if (errno != EEXIST && errno != EINVAL) return dos::FromErrno(errno);
  }
  dos::Tell("langfiler: " + Escaped(journal) +
            ": may hold records that the file does not; kept as " + Escaped(kept));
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
  if (dos::g_systemCalls.FstatAt(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(info.st_mode) && dos::FollowTrustedLinks(path, followed) == dos::kOk) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(followed, error);
    if (!error) path = real.string();
  }
  return path + "-journal";
}

dos::Error FinishExchange(const std::string& objectFileName, dos::File& held) {
  const std::string journal = JournalName(objectFileName);
  struct stat found;
  Exchange exchange;
  JournalRead read;
  if (dos::g_systemCalls.FstatAt(AT_FDCWD, journal.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return dos::kOk;
    read.Error = dos::FromErrno(errno);
  } else if (const char* why = NotOurs(found, objectFileName)) {
    dos::Tell("langfiler: " + Escaped(journal) + ": " + why + "; left alone");
    return dos::kOk;
  } else {
    read = ReadJournal(journal, found, exchange);
  }
  if (read.Error != dos::kOk) {
    dos::Tell("langfiler: " + Escaped(journal) +
              ": cannot be read: " + dos::ErrorMessage(read.Error) + "; " +
              Escaped(dos::OwnNameOf(objectFileName)) + " is not changed until it can be");
    return dos::kUnreadJournal;
  }
  if (read.Kind == JournalKind::Torn) return SetAside(journal);
  if (read.Kind == JournalKind::Whole) {
    if (!MatchesFile(held, exchange)) return SetAside(journal);
    dos::Error code = WriteRecordAt(held, exchange.First, exchange.AtSecond);
    if (dos::Error second = WriteRecordAt(held, exchange.Second, exchange.AtFirst);
        code == dos::kOk)
      code = second;
    // On the disk before the journal goes: a power cut must not leave neither.
    if (code == dos::kOk) code = held.SyncData();
    if (code != dos::kOk) return code;
  }
  static_cast<void>(dos::RemoveFile(journal));
  // A journal back after a power cut is finished again: nothing is undone by a failure.
  static_cast<void>(dos::SyncFolderOf(journal));
  return dos::kOk;
}

}  // namespace store
