// Built menu sets with arbitrary damage, read back by the modes that look into a set. Whatever
// the files hold, reading must not fail on a set whose files exist; a slot called
// sound must lead to a whole entry whose header matches; a preview may hold no escape
// sequence but its own colour changes; and compacting a sound set must keep every
// body and leave a sound set of one copy of each entry.
#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/preview_check.h"
#include "menuset/compact_mode.h"
#include "menuset/menu_set_reader.h"
#include "testing/menu_sets.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxEntries = 12;
constexpr std::size_t kMaxBodySize = 600;
constexpr int kMaxPatches = 6;

void Damage(FuzzedDataProvider& provider, const std::string& file) {
  const auto size = static_cast<std::streamoff>(fs::file_size(file));
  if (size == 0) return;
  const auto at = provider.ConsumeIntegralInRange<std::streamoff>(0, size - 1);
  PatchFile(file, at, provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(1, 8)));
}

std::map<int, std::vector<uint8_t>> SoundBodies(const menuset::MenuSetContents& set,
                                                dos::File& data) {
  std::map<int, std::vector<uint8_t>> bodies;
  for (const menuset::UsedSlot& used : set.Used) {
    if (!used.Sound()) continue;
    Require(used.EntryEnd() <= set.DataSize, "a sound slot runs past the data file");
    std::vector<uint8_t> body;
    Require(menuset::ReadEntryBody(data, used, body) == 0, "a sound slot's body cannot be read");
    bodies[used.Entry] = body;
  }
  return bodies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ScratchFolder();
  fs::remove("SET.DSP");
  fs::remove("SET.DSI");
  FuzzedDataProvider provider(data, size);
  MenuEntries entries;
  const int count = provider.ConsumeIntegralInRange(1, kMaxEntries);
  for (int i = 0; i < count; ++i) {
    const int entry = provider.ConsumeIntegralInRange(0, menuset::kLastEntryNumber);
    std::string body = provider.ConsumeBytesAsString(
        provider.ConsumeIntegralInRange<std::size_t>(1, kMaxBodySize));
    if (body.empty()) body = "x";
    entries.emplace_back(entry, body);
  }
  BuildMenuSet("SET", entries);
  const int patches = provider.ConsumeIntegralInRange(0, kMaxPatches);
  for (int i = 0; i < patches; ++i)
    Damage(provider, provider.ConsumeBool() ? "SET.DSP" : "SET.DSI");
  if (provider.ConsumeBool())
    fs::resize_file("SET.DSP",
                    provider.ConsumeIntegralInRange<uintmax_t>(0, fs::file_size("SET.DSP")));

  std::ostringstream err;
  dos::File file;
  std::optional<menuset::MenuSetContents> set =
      menuset::ReadMenuSet("SET", dos::kModeRead, file, err);
  Require(set.has_value(), "a set whose files exist could not be read");
  Require(set->UnreferencedBytes() >= 0 && set->UnreferencedBytes() <= set->DataSize,
          "more unreferenced bytes than the data file holds");
  const auto bodies = SoundBodies(*set, file);
  for (const auto& [entry, body] : bodies) {
    std::ostringstream shown;
    menuset::PreviewAnsi(body, static_cast<int64_t>(body.size()), {}, shown);
    CheckPreview(shown.str());
  }
  file.Close();

  std::ostringstream out;
  const int compacted = menuset::CompactMenuSet("SET", out, err);
  Require((compacted == 0) == set->Sound(), "compact refused a sound set or took an unsound one");
  if (compacted != 0) return 0;
  std::optional<menuset::MenuSetContents> after =
      menuset::ReadMenuSet("SET", dos::kModeRead, file, err);
  Require(after && after->Sound(), "a compacted set does not verify");
  std::map<int32_t, int64_t> copies;  // one copy of each entry that slots point at
  for (const menuset::UsedSlot& used : set->Used)
    copies[used.Slot.HeaderPosition] = used.EntryEnd() - used.Slot.HeaderPosition;
  int64_t expected = 0;
  for (const auto& [position, length] : copies) expected += length;
  Require(after->DataSize == expected, "the compacted data file is not one copy of each entry");
  Require(SoundBodies(*after, file) == bodies, "compacting changed a body");
  return 0;
}
