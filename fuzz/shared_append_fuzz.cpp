// Arbitrary bodies and names into the shared append, and arbitrary slots into an
// index. After every append the data file is walked from header to header: it must
// end exactly after the last body, each header holding the size that was appended.
// After every slot write the index must hold what was written, and nothing else.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameLength = 100;  // past the 79 characters the append uses
constexpr std::size_t kMaxBodySize = 4096;
constexpr int kMaxOperations = 32;
// Index files lie in a folder of their own, which no fuzzed name can reach.
constexpr const char* kIndexFolder = "index";
constexpr const char* kIndexName = "index/SET.DSI";

// A name in the scratch folder: no '/', no NUL, and not the folder or its parent.
std::string NameFrom(std::string raw) {
  std::erase_if(raw, [](char c) { return c == '/' || c == '\0'; });
  if (raw == "." || raw == "..") raw.insert(0, "d");
  return raw;
}

std::vector<uint8_t> FileBytes(const std::string& name) {
  const std::string bytes = ReadFileBytes(name);
  return {bytes.begin(), bytes.end()};
}

// Body sizes appended so far, by the name of the file on disk.
using AppendLog = std::map<std::string, std::vector<int32_t>>;

void CheckEntries(const std::vector<uint8_t>& file, const std::vector<int32_t>& sizes) {
  std::size_t at = 0;
  for (int32_t size : sizes) {
    Require(at + menuset::kEntryHeaderSize <= file.size(), "a header runs past the end");
    const menuset::EntryHeader header = menuset::DecodeEntryHeader(&file[at]);
    Require(header.BodySize == size, "a header's BodySize is not the size appended");
    Require(header.Flag == 0, "a header's Flag is not 0");
    at += menuset::kEntryHeaderSize + static_cast<std::size_t>(size);
  }
  Require(at == file.size(), "the data file does not end after its last body");
}

void FuzzAppend(FuzzedDataProvider& provider, AppendLog& log) {
  const std::string name = NameFrom(provider.ConsumeRandomLengthString(kMaxNameLength));
  const auto value = provider.ConsumeIntegral<uint32_t>();
  const std::vector<uint8_t> body =
      provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(0, kMaxBodySize));
  const std::string cut = menuset::FileOperationName(name);
  const std::string onDisk = dos::ResolveName(cut);
  const bool usable = !cut.empty() && !fs::is_directory(onDisk);
  const std::vector<uint8_t> before = usable ? FileBytes(onDisk) : std::vector<uint8_t>{};

  menuset::AppendInfo info;
  info.HeaderPosition = -1;
  info.BodySize = static_cast<int32_t>(body.size());
  const int status = menuset::AppendToSharedFile(info, value, body.data(), name);
  if (!usable) {
    Require(status != 0, "an append into no file told success");
    Require(info.HeaderPosition == -1, "a failed append set HeaderPosition");
    return;
  }
  Require(status == 0, "an append to a free file failed");
  const std::vector<uint8_t> after = FileBytes(onDisk);
  Require(after.size() == before.size() + menuset::kEntryHeaderSize + body.size(),
          "the file did not grow by the header and the body");
  Require(info.HeaderPosition == static_cast<int32_t>(before.size()),
          "the entry does not lie at the old end of the file");
  Require(std::equal(before.begin(), before.end(), after.begin()),
          "the append changed bytes already in the file");
  const menuset::EntryHeader header = menuset::DecodeEntryHeader(&after[before.size()]);
  Require(header.Value == value, "the header's Value is not the value handed in");
  Require(std::equal(body.begin(), body.end(),
                     after.begin() + before.size() + menuset::kEntryHeaderSize),
          "the body is not the bytes handed in");
  std::vector<int32_t>& sizes = log[onDisk];
  sizes.push_back(info.BodySize);
  CheckEntries(after, sizes);
}

void FuzzSlot(FuzzedDataProvider& provider, std::vector<uint8_t>& index) {
  const int entry = provider.ConsumeIntegralInRange(-4, menuset::kLastEntryNumber + 100);
  const auto bodySize = provider.ConsumeIntegral<int32_t>();
  const auto headerPosition = provider.ConsumeIntegral<int32_t>();
  const int status = menuset::WriteIndexSlot(kIndexName, entry, bodySize, headerPosition);
  if (entry < 0) {
    Require(status != 0, "a slot before the index's start told success");
  } else {
    Require(status == 0, "a slot write failed");
    const std::size_t at = std::size_t{menuset::kIndexSlotSize} * entry;
    index.resize(std::max(index.size(), at + menuset::kIndexSlotSize), 0);
    const auto slot = menuset::EncodeIndexSlot({bodySize, headerPosition});
    std::copy(slot.begin(), slot.end(), index.begin() + at);
  }
  Require(FileBytes(kIndexName) == index, "the index does not hold what was written");
}

void EmptyScratchFolder() {
  for (const fs::directory_entry& entry : fs::directory_iterator(ScratchFolder().Path()))
    fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ScratchFolder();
  EmptyScratchFolder();
  fs::create_directory(kIndexFolder);
  Require(menuset::CreateMissingMenuSetIndex(kIndexName) == dos::kOk, "no new index was made");
  std::vector<uint8_t> index(menuset::kIndexSize, 0);
  Require(FileBytes(kIndexName) == index, "a new index is not 501 zero slots");

  FuzzedDataProvider provider(data, size);
  AppendLog log;
  for (int op = 0; op < kMaxOperations && provider.remaining_bytes() > 0; ++op) {
    if (provider.ConsumeBool())
      FuzzAppend(provider, log);
    else
      FuzzSlot(provider, index);
  }
  return 0;
}
