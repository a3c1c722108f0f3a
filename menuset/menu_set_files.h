// The two files of a menu set: NAME.DSP (MenuSetData) holds the entries one after
// another, each an EntryHeader and its body; NAME.DSI (MenuSetIndex) holds one
// IndexSlot per entry number 0-500 saying where the entry lies and how long it is.
// Every number is little-endian; neither file has a header of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos_errors.h"

namespace menuset {

inline constexpr int16_t kFirstImportedEntry = 2;
inline constexpr int kLastEntryNumber = 500;
inline constexpr int kSlotCount = kLastEntryNumber + 1;
inline constexpr int kIndexSlotSize = 8;
// A whole NAME.DSI: every slot, nothing after.
inline constexpr int kIndexSize = kSlotCount * kIndexSlotSize;
inline constexpr int kEntryHeaderSize = 9;

inline constexpr const char* kMenuSetDataExtension = ".DSP";
inline constexpr const char* kMenuSetIndexExtension = ".DSI";

enum class MenuSetNameFault { None, HoldsNul, TooLong };

// A name that holds a NUL, or whose NAME.DSP runs past the characters the file
// operations use, would name another file.
MenuSetNameFault CheckMenuSetName(const std::string& name);
// The fault as a sentence without its closing stop, for each caller to end as it says it.
std::string MenuSetNameFaultText(const std::string& name, MenuSetNameFault fault);

inline constexpr int kSourceNumberBase = 5000;

// The source file an entry is built from: 5000 + entry.
std::string SourceFileName(int entry);
// The file a prompt entry (a number ending in 4 or 9) falls back on; nullptr for others.
const char* FallbackFileName(int entry);
// Whether a build reads the file of that name: a source of entries 2-500 or a
// fallback file, matched without regard to case.
bool IsBuildInput(const std::string& name);

// A slot whose BodySize is 0 holds no entry; HeaderPosition 0 is a valid place.
struct IndexSlot {
  int32_t BodySize = 0;
  int32_t HeaderPosition = 0;
};

struct EntryHeader {
  uint32_t Value = 0;
  int32_t BodySize = 0;
  uint8_t Flag = 0;
};

std::array<uint8_t, kIndexSlotSize> EncodeIndexSlot(const IndexSlot& slot);
IndexSlot DecodeIndexSlot(const uint8_t* bytes);
std::array<uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header);
EntryHeader DecodeEntryHeader(const uint8_t* bytes);

// Creates the index with its 501 zero slots only when no file of that name exists, so
// that an index another run has just made is never emptied (then kFileExists). The
// index gets its name only once it is whole: a run killed meanwhile leaves none.
dos::Error CreateMissingMenuSetIndex(const std::string& name);

// Lengthens an index shorter than 501 slots (as a run killed while making it left it,
// or another tool) with zero slots; what it holds stays. The caller holds the data
// file, under which every slot is written. 0 or the DOS error.
dos::Error PadMenuSetIndex(const std::string& name);

// Writes one slot in place (byte 8 × entry) in the default open mode, which takes no
// lock; a slot past the end lengthens the file. 0, or the DOS error that stopped
// it (101 for a short write).
dos::Error WriteIndexSlot(const std::string& name, int entry, int32_t bodySize,
                          int32_t headerPosition);

}  // namespace menuset
