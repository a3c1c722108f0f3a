/*
 * Names the files of a menu set, turns its two record kinds into little-endian bytes and back, and
 * makes, pads or patches the index. The records are packed field by field at fixed offsets, so
 * neither struct padding nor the host's byte order reaches the disk. The index functions keep no
 * state and open the file by name on each call; WriteIndexSlot does not create a missing index, so
 * CreateMissingMenuSetIndex has to come first.
 */
#include "menuset/menu_set_files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "menuset/shared_append.h"
#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/escaped_text.h"
#include "platform/little_endian.h"
#include "platform/replacement_file.h"
#include "platform/system_calls.h"

namespace menuset {

namespace {

// Zero slots from byte from to the index's whole size.
dos::Error WriteZeroSlots(dos::File& file, int64_t from = 0) {
  const std::array<uint8_t, kIndexSize> zeros{};
  // from must not exceed kIndexSize: the difference would turn negative and the cast would make it
  // a huge count. PadMenuSetIndex tests the length before it calls.
  return file.WriteAll(from, zeros.data(), static_cast<std::size_t>(kIndexSize - from));
}

}  // namespace

MenuSetNameFault CheckMenuSetName(const std::string& name) {
  if (name.find('\0') != std::string::npos) return MenuSetNameFault::HoldsNul;
  // The extension counts towards the limit, so the name itself may have at most kFileNameLimit - 4
  // bytes.
  if ((name + kMenuSetDataExtension).size() > kFileNameLimit) return MenuSetNameFault::TooLong;
  return MenuSetNameFault::None;
}

std::string MenuSetNameFaultText(const std::string& name, MenuSetNameFault fault) {
  switch (fault) {
    case MenuSetNameFault::HoldsNul:
      return "the menu file name holds a NUL byte";
    case MenuSetNameFault::TooLong:
      return "the menu file name is too long: " + Escaped(name + kMenuSetDataExtension) +
             " must be at most " + std::to_string(kFileNameLimit) + " characters";
    case MenuSetNameFault::None:
      break;
  }
  return "";
}

std::string SourceFileName(int entry) {
  return std::to_string(kSourceNumberBase + entry);
}

const char* FallbackFileName(int entry) {
  if (entry % 10 == 4) return "prompt.ans";
  if (entry % 10 == 9) return "prompt.asc";
  return nullptr;
}

bool IsBuildInput(const std::string& name) {
  // Both fallback files: entries 4 and 9 ask for each.
  for (int entry : {4, 9})
    if (strcasecmp(name.c_str(), FallbackFileName(entry)) == 0) return true;
  // Exactly four digits keep stoi within 0 to 9999 and rule out spellings such as 05002, which
  // SourceFileName never yields.
  if (name.size() != 4 || !std::all_of(name.begin(), name.end(), ::isdigit)) return false;
  const int entry = std::stoi(name) - kSourceNumberBase;
  return entry >= kFirstImportedEntry && entry <= kLastEntryNumber;
}

std::array<uint8_t, kIndexSlotSize> EncodeIndexSlot(const IndexSlot& slot) {
  std::array<uint8_t, kIndexSlotSize> bytes{};
  // The casts keep the bit pattern, so a negative field survives the round trip: -2 is stored as
  // FE FF FF FF and decodes to -2 again.
  PutLittleEndian(&bytes[0], static_cast<uint32_t>(slot.BodySize), 4);
  PutLittleEndian(&bytes[4], static_cast<uint32_t>(slot.HeaderPosition), 4);
  return bytes;
}

IndexSlot DecodeIndexSlot(const uint8_t* bytes) {
  return {static_cast<int32_t>(GetLittleEndian(&bytes[0], 4)),
          static_cast<int32_t>(GetLittleEndian(&bytes[4], 4))};
}

std::array<uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header) {
  std::array<uint8_t, kEntryHeaderSize> bytes{};
  PutLittleEndian(&bytes[0], header.Value, 4);
  PutLittleEndian(&bytes[4], static_cast<uint32_t>(header.BodySize), 4);
  bytes[8] = header.Flag;
  return bytes;
}

EntryHeader DecodeEntryHeader(const uint8_t* bytes) {
  return {static_cast<uint32_t>(GetLittleEndian(&bytes[0], 4)),
          static_cast<int32_t>(GetLittleEndian(&bytes[4], 4)), bytes[8]};
}

dos::Error CreateMissingMenuSetIndex(const std::string& name) {
  const std::string resolved = dos::ResolveName(name);
  struct stat entry;
  // Links are not followed, so even a link that points nowhere counts as an existing name.
  if (dos::g_systemCalls.FstatAt(AT_FDCWD, resolved.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0)
    return dos::kFileExists;
  dos::ReplacementFile index(resolved, dos::ReplacementFile::Placement::New);
  if (dos::Error status = index.Create(); status != dos::kOk) return status;
  if (dos::Error status = WriteZeroSlots(index.NewFile()); status != dos::kOk) return status;
  return index.Commit();
}

dos::Error PadMenuSetIndex(const std::string& name) {
  dos::File file;
  if (dos::Error status = file.OpenExisting(name, dos::kModeReadWrite); status != dos::kOk)
    return status;
  const int64_t length = file.LengthAtOpen();
  // Padding starts at the old end, which may fall inside a slot: an index of 4003 bytes gets 5
  // zero bytes, and slot 500 keeps the 3 it had. A longer index is left as it is.
  return length >= kIndexSize ? dos::kOk : WriteZeroSlots(file, length);
}

dos::Error WriteIndexSlot(const std::string& name, int entry, int32_t bodySize,
                          int32_t headerPosition) {
  dos::File file;
  if (dos::Error status = file.OpenExisting(name, dos::kModeReadWrite); status != dos::kOk)
    return status;
  auto bytes = EncodeIndexSlot({bodySize, headerPosition});
  // The caller keeps entry within 0-500; 500 goes to byte 4000, the last slot.
  return file.WriteAll(int64_t{kIndexSlotSize} * entry, bytes.data(), bytes.size());
}

}  // namespace menuset
