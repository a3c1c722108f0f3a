// Small menu sets for tests, built with the builder's own append and slot writes, and
// the byte changes that damage them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"
#include "platform/little_endian.h"

using MenuEntries = std::vector<std::pair<int, std::string>>;

// Appends each entry's body to NAME.DSP and points its slot at it, in the order given;
// the index is made first when missing.
inline void BuildMenuSet(const std::string& name, const MenuEntries& entries) {
  const std::string index = name + menuset::kMenuSetIndexExtension;
  const dos::Error made = menuset::CreateMissingMenuSetIndex(index);
  if (made != dos::kOk && made != dos::kFileExists) std::abort();
  for (const auto& [entry, body] : entries) {
    menuset::AppendInfo info;
    info.BodySize = static_cast<int32_t>(body.size());
    const menuset::AppendOutcome appended =
        menuset::AppendToSharedFile(info, 0, reinterpret_cast<const uint8_t*>(body.data()),
                                    name + menuset::kMenuSetDataExtension);
    // A set that could not be built would make every check on it meaningless.
    if (!appended.Written() ||
        menuset::WriteIndexSlot(index, entry, info.BodySize, info.HeaderPosition) != dos::kOk)
      std::abort();
  }
}

// Overwrites bytes of a file in place.
inline void PatchFile(const std::filesystem::path& path, std::streamoff at,
                      const std::string& bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(at);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 32-bit little-endian number as it lies in the files.
inline std::string Int32Bytes(int32_t value) {
  uint8_t bytes[4];
  PutLittleEndian(bytes, static_cast<uint32_t>(value), sizeof bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
