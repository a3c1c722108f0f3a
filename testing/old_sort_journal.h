// The exchange journal that an older version's full-screen sort wrote beside
// langfile.dat before each exchange, as a killed run of it left one: what this
// version still finishes. Its layout is the one store/exchange_journal.h reads.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/little_endian.h"
#include "platform/running_checksum.h"
#include "store/exchange_journal.h"
#include "store/object_file.h"
#include "testing/object_records.h"
#include "testing/temp_folder.h"

// The journal's bytes: the magic, the two 0-based positions, the two records as they
// were before the exchange, and the checksum of all that.
inline std::string OldJournalBytes(store::Position first, const store::LanguageObject& atFirst,
                                   store::Position second, const store::LanguageObject& atSecond) {
  constexpr std::string_view kMagic = "LFXCHG01";
  std::string bytes(kMagic);
  std::array<uint8_t, 8> positions{};
  PutLittleEndian(positions.data(), static_cast<uint32_t>(first), 4);
  PutLittleEndian(positions.data() + 4, static_cast<uint32_t>(second), 4);
  bytes.append(positions.begin(), positions.end());
  bytes += RecordBytes({atFirst, atSecond});
  RunningChecksum sum;
  sum.Add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::array<uint8_t, 8> checksum{};
  PutLittleEndian(checksum.data(), sum.Value(), 8);
  bytes.append(checksum.begin(), checksum.end());
  return bytes;
}

// Writes it beside the object file with the given permissions, as the older sort did
// under a umask.
inline void WriteOldJournal(const std::string& objectFileName, store::Position first,
                            const store::LanguageObject& atFirst, store::Position second,
                            const store::LanguageObject& atSecond, mode_t mode = 0644) {
  const std::string name = store::JournalName(objectFileName);
  WriteFileBytes(name, OldJournalBytes(first, atFirst, second, atSecond));
  chmod(name.c_str(), mode);
}
