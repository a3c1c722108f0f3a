// Entries far larger than a build makes, in a sparse data file that costs the board
// account next to nothing: the real tamzorin binary copies them in pieces under a
// memory limit smaller than one body, and says when slots share one entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "menuset/menu_set_files.h"
#include "testing/address_limit.h"
#include "testing/menu_sets.h"
#include "testing/program_run.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kBodySize = 64 << 20;

// Under an address-space limit below one body's size.
ProgramRun TamzorinWithLittleMemory(const std::vector<std::string>& arguments) {
  return RunWithAddressLimit(40000000, TAMZORIN_BINARY, arguments);
}

TEST(LargeEntriesTest, SlotsSharingOneLargeEntryAreCopiedInPiecesAndTold) {
  if (kAddressLimitUnusable) GTEST_SKIP() << kAddressLimitSkip;
  TempFolder folder;
  const auto header = EncodeEntryHeader({0, kBodySize, 0});
  WriteFileBytes("NAME.DSP", std::string(header.begin(), header.end()));
  fs::resize_file("NAME.DSP", kEntryHeaderSize + std::uintmax_t{kBodySize});
  WriteFileBytes("NAME.DSI", std::string(kIndexSize, '\0'));
  for (int entry : {2, 3}) PatchFile("NAME.DSI", entry * kIndexSlotSize, Int32Bytes(kBodySize));

  const ProgramRun extracted = TamzorinWithLittleMemory({"--extract", "NAME", "--into", "out"});
  EXPECT_EQ(extracted.ExitCode, 0) << extracted.Err;
  EXPECT_NE(extracted.Err.find("tamzorin: NAME.DSI: entries 2, 3 (5002, 5003) share the entry "
                               "at byte 0 of NAME.DSP\n"),
            std::string::npos)
      << extracted.Err;
  for (const char* file : {"out/5002", "out/5003"}) EXPECT_EQ(fs::file_size(file), kBodySize);

  const ProgramRun verified = TamzorinWithLittleMemory({"--verify", "NAME"});
  EXPECT_EQ(verified.ExitCode, 0) << verified.Err;
  EXPECT_NE(verified.Out.find("share the entry at byte 0"), std::string::npos);

  const ProgramRun shown = TamzorinWithLittleMemory({"--show", "NAME", "3"});
  EXPECT_EQ(shown.ExitCode, 0) << shown.Err;
  EXPECT_EQ(shown.Out.size(), std::size_t{kBodySize});
}

}  // namespace
}  // namespace menuset
