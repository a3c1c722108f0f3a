// The real langfiler inside tmux, as a sysop over SSH runs it: the main menu, a record
// added with F2 after Ctrl-PgDn inside a field, and quitting.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>

#include "testing/param_name.h"
#include "testing/temp_folder.h"
#include "testing/tmux_session.h"

namespace manager {

namespace {

constexpr std::size_t kRecordSize = 1051;

std::string Text(const std::string& bytes, std::size_t offset) {
  return bytes.substr(offset + 1, static_cast<unsigned char>(bytes[offset]));
}

class LangFilerInTmux : public ::testing::TestWithParam<TermAndLocale> {};

TEST_P(LangFilerInTmux, AddsARecordAndQuits) {
  const auto& [term, locale] = GetParam();
  TempFolder folder;
  TmuxSession tmux(LANGFILER_BINARY, folder.Path(), term, locale);
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitForText("Brivanta Language File Manager")) << tmux.Screen();
  for (const char* topic : {"Add/Edit Language Object", "List all Objects", "Sort By Language Name",
                            "Sort By Menu Name", "Sort By Type", "Quit"})
    EXPECT_NE(tmux.Screen().find(topic), std::string::npos) << topic;
  EXPECT_TRUE(tmux.WaitForText("keys move bar.  <Enter> selects desired option."));

  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Record # 0/0")) << tmux.Screen();
  tmux.Type("Deutsch");
  tmux.SendKeys({"Tab"});
  tmux.Type("GERMAN");
  tmux.SendKeys({"C-NPage"});  // keeps the text and enters the same field again
  tmux.Type("Y");
  ASSERT_TRUE(tmux.WaitForText("GERMANY")) << tmux.Screen();
  tmux.SendKeys({"Down"});
  tmux.Type("MENUS/DE");
  tmux.SendKeys({"F2"});
  ASSERT_TRUE(tmux.WaitForText("Record # 1/1")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Deutsch"), std::string::npos);  // the form is blank again

  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("<Enter> selects desired option.")) << tmux.Screen();
  tmux.SendKeys({"Escape"});  // the bar moves to " Quit"; Enter then ends
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitExit(), 0) << tmux.Screen();

  std::string bytes = ReadFileBytes(folder.Path() / "langfile.dat");
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(Text(bytes, 0), "Deutsch");
  EXPECT_EQ(Text(bytes, 81), "GERMANY");
  EXPECT_EQ(Text(bytes, 162), "MENUS/DE");
  EXPECT_EQ(Text(bytes, 953), "");
}

// Within tmux's escape-time, Esc and the next key reach the program together: still
// Esc (the bar goes to " Quit"), then Enter (which takes it).
TEST_P(LangFilerInTmux, EscAndEnterTogetherQuit) {
  const auto& [term, locale] = GetParam();
  TempFolder folder;
  TmuxSession tmux(LANGFILER_BINARY, folder.Path(), term, locale);
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitForText("selects desired option.")) << tmux.Screen();
  tmux.SendKeys({"Escape", "Enter"});
  EXPECT_EQ(tmux.WaitExit(), 0) << tmux.Screen();
}

INSTANTIATE_TEST_SUITE_P(Terminals, LangFilerInTmux,
                         ::testing::Values(std::make_tuple("screen-256color", "C.UTF-8"),
                                           std::make_tuple("tmux-256color", "C.UTF-8"),
                                           std::make_tuple("linux", "C"),
                                           std::make_tuple("vt100", "C")),
                         ParamName());

}  // namespace

}  // namespace manager
