// The exchange journal: what an older version's sort was about to exchange, kept
// beside the object file so that a later run could finish an exchange that a killed
// sort left half done. This version's sort works on a copy and makes none; the ones
// older runs left are still finished.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_errors.h"
#include "store/language_object.h"
#include "store/object_file.h"

// The object file's name as it is on disk with "-journal" after it, in its folder:
// "langfile.dat-journal" for "langfile.dat".
std::string JournalName(const std::string& objectFileName);

// Journal layout: 8 bytes "LFXCHG01", the two 0-based positions as 32-bit
// little-endian numbers, the two records as they are before the exchange, and a
// 64-bit FNV-1a checksum of all that (platform/running_checksum.h).
inline constexpr std::size_t kJournalSize = 8 + 4 + 4 + 2 * kObjectSize + 8;

// Finishes a journalled exchange: both records are written to their places after the
// exchange, which is right whether or not the exchange had begun, put on the disk, and
// only then is the journal removed. A journal that is torn, or whose records are not
// those at its positions, is kept aside as NAME.kept-N and told. Only the two records
// the journal names are read. A journal of another account (see the trust rule in
// the .cpp), a link or no regular file is left alone and told. The caller holds the
// object file's lock.
// 0 when nothing was to be done or it was done; kUnreadJournal, told with the reason,
// when the journal cannot be opened or read: it stays, and the file must not be
// written; otherwise the failing step's code, and the journal stays.
dos::Error CompleteExchangeUnderLock(const std::string& objectFileName);

// The same for a program that is about to open the object file: takes the lock
// without waiting; a journal whose file another process holds (a sort still running)
// is left alone and gives 0.
dos::Error CompleteJournalledExchange(const std::string& objectFileName);
