#include "platform/folder_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "platform/named_file.h"
#include "testing/temp_folder.h"

namespace {

class FolderIndexTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

std::optional<std::string> Find(const std::string& folder, const std::string& name) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> found = dos::FindCaseBlind(fd, name);
  close(fd);
  return found;
}

// Changes made by another program, one after the other at once, are each seen by the
// next lookup: the index never answers from a folder that has changed.
TEST_F(FolderIndexTest, ChangesMadeByOthersAreSeenAtOnce) {
  struct Step {
    const char* What;
    std::function<void()> Change;
    std::optional<std::string> Found;  // for "menu.dsp"
  } steps[] = {
      {"nothing yet", [] {}, std::nullopt},
      {"made", [] { WriteFileBytes("Menu.DSP", "x"); }, "Menu.DSP"},
      {"renamed", [] { std::rename("Menu.DSP", "MENU.dsp"); }, "MENU.dsp"},
      {"a second case", [] { WriteFileBytes("MENU.DSP", "y"); }, "MENU.DSP"},  // name order
      {"both removed", [] { unlink("MENU.DSP"), unlink("MENU.dsp"); }, std::nullopt},
  };
  for (const Step& step : steps) {
    step.Change();
    EXPECT_EQ(Find(".", "menu.dsp"), step.Found) << step.What;
  }
  EXPECT_EQ(Find("no-such-folder", "menu.dsp"), std::nullopt);
}

// Once the index has settled, the program's own new entry is added to it, and the same
// folder found by another spelling of its path shares the index.
TEST_F(FolderIndexTest, OwnEntriesAreFoundInASettledIndex) {
  WriteFileBytes("Old.Txt", "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past the clock's ticks
  ASSERT_EQ(Find(".", "old.txt"), "Old.Txt");
  for (const char* made : {"NEW.TXT", "Second.Txt"}) {
    int fd = -1;
    ASSERT_EQ(dos::CreateByName(AT_FDCWD, made, 0644, fd), dos::kOk);
    close(fd);
  }
  EXPECT_EQ(Find(folder_.Path().string(), "new.txt"), "NEW.TXT");
  EXPECT_EQ(Find(".", "SECOND.TXT"), "Second.Txt");
  EXPECT_EQ(Find(".", "old.txt"), "Old.Txt");
}

}  // namespace
