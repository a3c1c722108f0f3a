/*
 * Runs the index writers on files in a temporary folder and checks names and record layouts.
 * Expected sizes and bytes are written out as literals instead of being built from the header's
 * constants or encoders, so a change of the file format fails here even when encoder and decoder
 * still agree with each other.
 */
#include "menuset/menu_set_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "testing/temp_folder.h"

namespace menuset {
namespace {

class MenuSetFilesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees another's files.
  TempFolder folder_;
};

TEST_F(MenuSetFilesTest, AnIndexMadeOnlyWhenMissingNeverEmptiesOneThatExists) {
  ASSERT_EQ(CreateMissingMenuSetIndex("NAME.DSI"), dos::kOk);
  EXPECT_EQ(ReadFileBytes("NAME.DSI"), std::string(4008, '\0'));
  const std::string filled(4008, '\x11');  // as another run on this name left it
  WriteFileBytes("NAME.DSI", filled);
  // The lower-case spelling has to find the existing NAME.DSI; otherwise a second index would be
  // made beside it.
  EXPECT_EQ(CreateMissingMenuSetIndex("name.dsi"), dos::kFileExists);
  EXPECT_TRUE(ReadFileBytes("NAME.DSI") == filled);
}

TEST_F(MenuSetFilesTest, ASlotIsWrittenInPlaceBodySizeFirst) {
  ASSERT_EQ(CreateMissingMenuSetIndex("NAME.DSI"), dos::kOk);
  // Four different bytes in the size show any swap of byte order, and -2 shows that the sign is
  // kept.
  ASSERT_EQ(WriteIndexSlot("NAME.DSI", 500, 0x01020304, -2), dos::kOk);
  std::string expected(4000, '\0');
  expected += std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8);
  EXPECT_EQ(ReadFileBytes("NAME.DSI"), expected);
}

TEST_F(MenuSetFilesTest, ASlotPastTheEndLengthensTheIndex) {
  WriteFileBytes("NAME.DSI", "");
  ASSERT_EQ(WriteIndexSlot("name.dsi", 3, 42, 51), dos::kOk);
  // Slot 3 starts at byte 3 × 8 = 24, so the gap before it must read as zeros. The explicit length
  // 8 keeps the NUL bytes of the literal, at which the string would otherwise end.
  EXPECT_EQ(ReadFileBytes("NAME.DSI"),
            std::string(24, '\0') + std::string("\x2A\0\0\0\x33\0\0\0", 8));
}

TEST_F(MenuSetFilesTest, AMissingIndexIsNotCreatedBySlotWrites) {
  EXPECT_EQ(WriteIndexSlot("NAME.DSI", 2, 42, 0), dos::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists("NAME.DSI"));
}

TEST(MenuSetNames, ABuildReadsTheSourcesOfEntriesTwoToFiveHundredAndBothPromptFiles) {
  const std::pair<const char*, bool> cases[] = {
      {"5002", true},        {"5500", true},         {"5001", false},      {"5501", false},
      {"5002.bak", false},   {"05002", false},       {"prompt.ans", true}, {"PROMPT.ASC", true},
      {"prompt.txt", false}, {"prompt.ans~", false},
  };
  for (const auto& [name, read] : cases) EXPECT_EQ(IsBuildInput(name), read) << name;
  EXPECT_STREQ(FallbackFileName(14), "prompt.ans");
  EXPECT_STREQ(FallbackFileName(499), "prompt.asc");
  EXPECT_EQ(FallbackFileName(10), nullptr);
  EXPECT_EQ(SourceFileName(2), "5002");
}

TEST_F(MenuSetFilesTest, RecordsHaveTheirByteLayouts) {
  auto header = EncodeEntryHeader({0xA1B2C3D4, 8192, 0});
  EXPECT_EQ(std::string(header.begin(), header.end()),
            std::string("\xD4\xC3\xB2\xA1\x00\x20\x00\x00\x00", 9));
  EntryHeader back = DecodeEntryHeader(header.data());
  EXPECT_EQ(back.Value, 0xA1B2C3D4u);
  EXPECT_EQ(back.BodySize, 8192);
  // The extreme values show that the passage through uint32_t loses no bit.
  auto slot = EncodeIndexSlot({-1, 0x7FFFFFFF});
  IndexSlot decoded = DecodeIndexSlot(slot.data());
  EXPECT_EQ(decoded.BodySize, -1);
  EXPECT_EQ(decoded.HeaderPosition, 0x7FFFFFFF);
}

}  // namespace
}  // namespace menuset
