// The exchange journal: what an older version's sort was about to exchange, kept
// beside the object file so that a later run could finish an exchange that a killed
// sort left half done. This version's sort works on a copy and makes none; the ones
// older runs left are still finished, by whoever holds the file's lock
// (store/write_lock.h): this knows no lock and no reader.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/journal_frame.h"
#include "store/language_object.h"

namespace store {

// The object file's name as it is on disk with "-journal" after it, in its folder:
// "langfile.dat-journal" for "langfile.dat".
std::string JournalName(const std::string& objectFileName);

// Journal layout: 8 bytes "LFXCHG01", the two 0-based positions as 32-bit
// little-endian numbers, the two records as they are before the exchange, and a
// 64-bit FNV-1a checksum of all that (platform/journal_frame.h).
inline constexpr std::size_t kJournalSize =
    kJournalMagicSize + 4 + 4 + 2 * kObjectSize + kJournalChecksumSize;

// Finishes a journalled exchange: both records are written to their places after the
// exchange, which is right whether or not the exchange had begun, put on the disk, and
// only then is the journal removed. A journal that is torn, or whose records are not
// those at its positions, is kept aside as NAME.kept-N and told. Only the two records
// the journal names are read. A journal of another account (see the trust rule in
// the .cpp), a link or no regular file is left alone and told. held is the object
// file, open for reading and writing under its lock.
// 0 when nothing was to be done or it was done; kUnreadJournal, told with the reason,
// when the journal cannot be opened or read: it stays, and the file must not be
// written; otherwise the failing step's code, and the journal stays.
dos::Error FinishExchange(const std::string& objectFileName, dos::File& held);

}  // namespace store
