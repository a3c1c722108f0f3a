#include "menuset/menu_set_files.h"

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/replacement_file.h"

namespace menuset {

namespace {

void PutInt32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetInt32(const uint8_t* bytes) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return value;
}

int WriteZeroSlots(dos::File& file) {
  std::array<uint8_t, kSlotCount * kIndexSlotSize> zeros{};
  return file.WriteAll(0, zeros.data(), zeros.size());
}

}  // namespace

std::array<uint8_t, kIndexSlotSize> EncodeIndexSlot(const IndexSlot& slot) {
  std::array<uint8_t, kIndexSlotSize> bytes{};
  PutInt32(&bytes[0], static_cast<uint32_t>(slot.BodySize));
  PutInt32(&bytes[4], static_cast<uint32_t>(slot.HeaderPosition));
  return bytes;
}

IndexSlot DecodeIndexSlot(const uint8_t* bytes) {
  return {static_cast<int32_t>(GetInt32(&bytes[0])), static_cast<int32_t>(GetInt32(&bytes[4]))};
}

std::array<uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header) {
  std::array<uint8_t, kEntryHeaderSize> bytes{};
  PutInt32(&bytes[0], header.Value);
  PutInt32(&bytes[4], static_cast<uint32_t>(header.BodySize));
  bytes[8] = header.Flag;
  return bytes;
}

EntryHeader DecodeEntryHeader(const uint8_t* bytes) {
  return {GetInt32(&bytes[0]), static_cast<int32_t>(GetInt32(&bytes[4])), bytes[8]};
}

void CreateMenuSetIndex(const std::string& name) {
  dos::File file;
  if (file.Create(name) != dos::kOk) return;
  WriteZeroSlots(file);
}

int CreateMissingMenuSetIndex(const std::string& name) {
  if (dos::EntryExists(name)) return dos::kFileExists;
  dos::ReplacementFile index(dos::ResolveName(name), dos::ReplacementFile::Placement::New);
  if (int status = index.Create(); status != dos::kOk) return status;
  if (int status = WriteZeroSlots(index.NewFile()); status != dos::kOk) return status;
  return index.Commit();
}

int PadMenuSetIndex(const std::string& name) {
  dos::File file;
  if (int status = file.OpenExisting(name, dos::kModeReadWrite); status != dos::kOk) return status;
  constexpr int64_t kWhole = int64_t{kSlotCount} * kIndexSlotSize;
  const int64_t length = file.LengthAtOpen();
  if (length >= kWhole) return dos::kOk;
  const std::array<uint8_t, kWhole> zeros{};
  return file.WriteAll(length, zeros.data(), static_cast<std::size_t>(kWhole - length));
}

int WriteIndexSlot(const std::string& name, int entry, int32_t bodySize, int32_t headerPosition) {
  dos::File file;
  if (int status = file.OpenExisting(name); status != dos::kOk) return status;
  auto bytes = EncodeIndexSlot({bodySize, headerPosition});
  return file.WriteAll(int64_t{kIndexSlotSize} * entry, bytes.data(), bytes.size());
}

}  // namespace menuset
