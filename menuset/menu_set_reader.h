// Reading a built menu set back: the slots of NAME.DSI, the headers they point at in
// NAME.DSP and the bodies behind them, each slot checked against the data file. One
// reader serves every mode that looks into a set.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "menuset/menu_set_files.h"
#include "platform/dos_file.h"

namespace menuset {

// A slot whose BodySize is not 0, and the header it points at.
struct UsedSlot {
  int Entry = 0;
  IndexSlot Slot;
  bool OutsideDataFile = false;  // header or body would lie outside NAME.DSP
  EntryHeader Header;            // read only when the entry lies inside NAME.DSP

  bool Sound() const {
    return !OutsideDataFile && Header.BodySize == Slot.BodySize && Header.Flag == 0;
  }
  int64_t EntryEnd() const {
    return int64_t{Slot.HeaderPosition} + kEntryHeaderSize + Slot.BodySize;
  }
};

struct MenuSetContents {
  std::string DataName;   // NAME.DSP as the user spells it, for messages
  std::string IndexName;  // NAME.DSI likewise
  int64_t DataSize = 0;
  int64_t IndexSize = 0;
  std::vector<uint8_t> IndexBytes;  // the slots as read, at most 501 of them
  std::vector<UsedSlot> Used;       // in entry order

  bool IndexWhole() const { return IndexSize == kIndexSize; }
  // Every used slot points at a whole entry whose header matches, in a whole index.
  bool Sound() const;
  // Bytes of NAME.DSP that lie in no entry a slot points at.
  int64_t UnreferencedBytes() const;
  const UsedSlot* Find(int entry) const;
};

// "ok", or each thing wrong with the slot, joined by ", ".
std::string SlotState(const UsedSlot& used);
// "NAME.DSI: entry 4 (5004): outside the data file".
std::string SlotProblemLine(const MenuSetContents& set, const UsedSlot& used);
// "NAME.DSI: 4000 bytes, not the 4008 of 501 slots", or empty for a whole index.
std::string IndexProblemLine(const MenuSetContents& set);
// One line for each thing wrong with the set, each after prefix; nothing for a sound
// one.
void WriteProblems(const MenuSetContents& set, std::ostream& out, const char* prefix = "");

// One line for each entry of NAME.DSP that more than one slot points at, each after
// prefix: "NAME.DSI: entries 4, 9 (5004, 5009) share the entry at byte 0 of NAME.DSP".
// A set this program builds never has one; copied out, each is written once a slot.
void WriteSharedEntries(const MenuSetContents& set, std::ostream& out, const char* prefix = "");

// Opens NAME.DSP into data under dataMode (kModeReadDenyWrite to look at one whole
// set, waiting a few seconds for a writer to be done, so that a read-only copy can be
// read and a compaction's old and new files are never mixed; kModeExclusive to hold
// it as the append does, tried once; kModeRead to take what is there) and reads the index
// and every used slot's header. Nothing, after a line on err naming the file and the reason,
// when the name is refused or a file is missing or cannot be read.
std::optional<MenuSetContents> ReadMenuSet(const std::string& name, uint8_t dataMode,
                                           dos::File& data, std::ostream& err);

// The body of an entry that lies inside the data file; 0 or the DOS error.
dos::Error ReadEntryBody(dos::File& data, const UsedSlot& used, std::vector<uint8_t>& body);
// count bytes of that body from its byte from on; 0 or the DOS error.
dos::Error ReadEntryPart(dos::File& data, const UsedSlot& used, int64_t from, std::size_t count,
                         std::vector<uint8_t>& bytes);

}  // namespace menuset
