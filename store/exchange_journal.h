// The exchange journal: what a sort is about to exchange, kept beside the object file
// so that the next LangFiler can finish an exchange that a killed process left half
// done.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/dos_file.h"
#include "store/language_object.h"
#include "store/object_file.h"

// The object file's name as it is on disk with "-journal" after it, in its folder:
// "langfile.dat-journal" for "langfile.dat".
std::string JournalName(const std::string& objectFileName);

// Journal layout: 8 bytes "LFXCHG01", the two 0-based positions as 32-bit
// little-endian numbers, the two records as they are before the exchange, and a
// 64-bit FNV-1a checksum of all that.
inline constexpr std::size_t kJournalSize = 8 + 4 + 4 + 2 * kObjectSize + 8;

// Written by the sort, which holds the object file's lock, before each exchange: one
// write and no flush to disk, so it guards against the process dying, not against
// the machine losing power.
class ExchangeJournal {
 public:
  explicit ExchangeJournal(const std::string& objectFileName);

  // The records at first and second before they change places. The journal is made
  // at the first exchange. A DOS error number.
  int Write(Position first, const LanguageObject& atFirst, Position second,
            const LanguageObject& atSecond);
  // Removes the journal when there is one.
  void Remove();
  // Leaves it for the next open to finish: after an exchange that could not be undone.
  void Keep() { file_.Close(); }

 private:
  dos::Error CreateJournal();

  std::string name_;
  dos::File file_;
  std::array<uint8_t, kJournalSize> bytes_{};
};

// Finishes a journalled exchange: both records are written to their places after the
// exchange, which is right whether or not the exchange had begun. A journal that is
// torn (bad checksum), or whose records are not those at its positions, belongs to no
// exchange of this file and is dropped. The caller holds the object file's lock.
// 0 when nothing was to be done or it was done; otherwise the failing step's code and
// the journal stays.
dos::Error CompleteExchangeUnderLock(const std::string& objectFileName);

// The same for a program that is about to open the object file: takes the lock
// without waiting; a journal whose file another process holds (a sort still running)
// is left alone and gives 0.
dos::Error CompleteJournalledExchange(const std::string& objectFileName);
