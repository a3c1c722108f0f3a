/*
 * Checks how dos::Folder, and files opened or replaced by name, behave when links and renames get
 * in the way. The link test asks a file open and a folder open for the same verdict on each path,
 * then tries the calls that create. The swap test keeps one Folder open while its name comes to
 * lead elsewhere, and the last test opens what is no folder. Relative names work because the
 * fixture's temporary folder is the current one.
 */
#include "platform/folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_errors.h"
#include "platform/dos_file.h"
#include "platform/replacement_file.h"
#include "testing/board_account.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class FolderTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// Runs Create, WriteAll and Commit in that order and returns the first code that is not kOk. With
// Placement::New a taken name is refused with kFileExists instead of being replaced.
dos::Error WriteNew(const dos::Folder& folder, const std::string& name, const std::string& bytes) {
  dos::ReplacementFile file(folder, name, dos::ReplacementFile::Placement::New);
  if (dos::Error code = file.Create(); code != dos::kOk) return code;
  if (dos::Error code = file.NewFile().WriteAll(0, bytes.data(), bytes.size()); code != dos::kOk)
    return code;
  return file.Commit();
}

// Every part of a name is judged as the last one is: a link of the user's or root's
// leads on, another account's stops the open there.
TEST_F(FolderTest, EveryPartOfAPathFollowsTheLinkRule) {
  if (!BoardAccount::Available()) GTEST_SKIP() << BoardAccount::SkipReason();
  ProtectedFiles protectedFiles;
  const std::string rootFolder = fs::path(protectedFiles.Shadow()).parent_path().string();
  BoardAccount::Owns(folder_.Path());
  fs::create_directories("sets/deep");
  WriteFileBytes("sets/deep/MAIN.DSP", "set");
  fs::create_directory_symlink("sets", "own");
  // Its target is an absolute path while that of "own" is relative, so both ways a link can lead
  // on are walked.
  fs::create_directory_symlink(folder_.Path() / "own" / "deep", "absolute");
  ASSERT_TRUE(BoardAccount::PlantLink(rootFolder, "board"));
  // Leads to the user's own link, so a refusal here can only come from who owns the first link,
  // not from where it ends.
  ASSERT_TRUE(BoardAccount::PlantLink("own", "board-own"));
  const struct {
    const char* Path;
    dos::Error Code;
  } cases[] = {
      {"own/deep/MAIN.DSP", dos::kOk},
      {"OWN/Deep/main.dsp", dos::kOk},  // any case, on every part
      {"absolute/MAIN.DSP", dos::kOk},
      {"sets/../own/deep/MAIN.DSP", dos::kOk},
      {"board/passwd", dos::kUntrustedLink},
      {"board-own/deep/MAIN.DSP", dos::kUntrustedLink},  // even where it leads to ours
      {"own/../board/passwd", dos::kUntrustedLink},
      {"sets/deep/MAIN.DSP/x", dos::kPathNotFound},
  };
  for (const auto& c : cases) {
    dos::File file;
    EXPECT_EQ(file.OpenExisting(c.Path, dos::kModeRead), c.Code) << c.Path;
    dos::Folder folder;
    // FolderOf drops the last part: "own/deep/MAIN.DSP" opens "own/deep". The last case leaves
    // "sets/deep/MAIN.DSP", a file where a folder is wanted, so both opens give kPathNotFound.
    EXPECT_EQ(folder.Open(dos::FolderOf(c.Path)), c.Code) << c.Path;
  }
  dos::File file;
  EXPECT_EQ(file.CreateNew("board/made"), dos::kUntrustedLink);
  dos::ReplacementFile replacement("board/passwd");
  EXPECT_EQ(replacement.Create(), dos::kUntrustedLink);
  dos::Folder made;
  EXPECT_EQ(made.OpenMaking("board/made"), dos::kUntrustedLink);
  EXPECT_EQ(made.OpenMaking("board"), dos::kUntrustedLink);
  EXPECT_TRUE(protectedFiles.Unchanged());
  // A create that had followed "board" would have left "made" here as a third entry.
  EXPECT_EQ(FolderEntries(rootFolder), (std::vector<std::string>{"passwd", "shadow"}));
}

// The folder is the one opened, whatever its name leads to later: a swap of the folder
// for a link halfway through a run sends no file elsewhere.
TEST_F(FolderTest, FilesAreMadeInTheFolderOpenedEvenAfterItsNameIsSwapped) {
  dos::Folder edit;
  ASSERT_EQ(edit.OpenMaking("edit/"), dos::kOk);
  ASSERT_EQ(WriteNew(edit, "5002", "first"), dos::kOk);
  fs::rename("edit", "edit.old");
  fs::create_directory("elsewhere");
  fs::create_directory_symlink("elsewhere", "edit");
  // The name "edit" now leads to "elsewhere", but the open Folder still stands for "edit.old", so
  // 5003 must land beside 5002.
  ASSERT_EQ(WriteNew(edit, "5003", "second"), dos::kOk);
  EXPECT_EQ(WriteNew(edit, "5002", "again"), dos::kFileExists);
  EXPECT_TRUE(edit.HasEntry("5003"));
  EXPECT_EQ(edit.EntryName("MAIN.dsp"), "MAIN.dsp");  // none: as given
  EXPECT_EQ(FolderEntries("edit.old"), (std::vector<std::string>{"5002", "5003"}));
  EXPECT_EQ(ReadFileBytes("edit.old/5002"), "first");
  EXPECT_TRUE(FolderEntries("elsewhere").empty());
  // A link at a name in the folder is replaced itself, never written through.
  WriteFileBytes("outside", "kept");
  // A link's relative target counts from the folder holding the link, so "../outside" is the file
  // written just above.
  fs::create_symlink("../outside", "edit.old/5004");
  dos::ReplacementFile replaced(edit, "5004", dos::ReplacementFile::Placement::Replace);
  ASSERT_EQ(replaced.Create(), dos::kOk);
  ASSERT_EQ(replaced.NewFile().WriteAll(0, "new", 3), dos::kOk);
  ASSERT_EQ(replaced.Commit(), dos::kOk);
  EXPECT_FALSE(fs::is_symlink("edit.old/5004"));
  EXPECT_EQ(ReadFileBytes("edit.old/5004"), "new");
  EXPECT_EQ(ReadFileBytes("outside"), "kept");
  dos::File made;
  ASSERT_EQ(edit.CreateFile("Menu.Txt", 0600, made), dos::kOk);
  // A name that differs only in case comes back as the folder spells it.
  EXPECT_EQ(edit.EntryName("MENU.TXT"), "Menu.Txt");
  EXPECT_EQ(edit.CreateFile("Menu.Txt", 0600, made), dos::kFileExists);
  EXPECT_EQ(edit.Sync(), dos::kOk);
}

TEST_F(FolderTest, OnlyAFolderOpensAsOne) {
  WriteFileBytes("file", "");
  fs::create_directory_symlink("missing", "dangling");
  for (const char* path : {"file", "missing", "dangling", "missing/deeper"}) {
    dos::Folder folder;
    EXPECT_EQ(folder.Open(path), dos::kPathNotFound) << path;
    // A refused open must leave the object closed, not holding a descriptor of the wrong kind.
    EXPECT_FALSE(folder.IsOpen()) << path;
  }
  dos::Folder folder;
  EXPECT_EQ(folder.OpenMaking("missing/deeper"), dos::kPathNotFound);  // one level, as mkdir
  EXPECT_EQ(folder.OpenMaking("file"), dos::kPathNotFound);
}

}  // namespace
