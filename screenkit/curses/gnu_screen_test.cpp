// Inside GNU screen (run in tmux), a lone Esc must reach the program at once. Screen
// holds Esc back for as long as the program has any mouse reporting on, waiting for
// the rest of a mouse report, so there the mouse stays off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "testing/param_name.h"
#include "testing/temp_folder.h"
#include "testing/tmux_session.h"

namespace screenkit::curses {

namespace {

using namespace std::chrono_literals;

class GnuScreenTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Runs command (shell words) in GNU screen with Debian's default of altscreen off,
  // inside tmux.
  std::unique_ptr<TmuxSession> InScreen(const std::string& command) {
    // A socket folder of its own; no detaching, so that screen ends with the tmux pane.
    std::filesystem::path sockets = folder_.Path() / "sockets";
    std::filesystem::create_directories(sockets);
    chmod(sockets.c_str(), 0700);
    WriteFileBytes(folder_.Path() / "screenrc", "autodetach off\nstartup_message off\n");
    std::filesystem::path script = folder_.Path() / "in-screen.sh";
    WriteFileBytes(script, "#!/bin/sh\nSCREENDIR='" + sockets.string() + "' exec screen -c '" +
                               (folder_.Path() / "screenrc").string() + "' -T '" + GetParam() +
                               "' " + command + "\n");
    chmod(script.c_str(), 0700);
    return std::make_unique<TmuxSession>(script.string(), folder_.Path(), "tmux-256color",
                                         "C.UTF-8");
  }
  TempFolder folder_;
};

TEST_P(GnuScreenTest, LoneEscActsAtOnce) {
  if (std::system("command -v screen >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GNU screen is not installed";
  std::unique_ptr<TmuxSession> session = InScreen("'" TERMINAL_PROBE "'");
  TmuxSession& tmux = *session;
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitForText("ready")) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("key #1: 27\n", 2s)) << tmux.Screen();  // no further key
  tmux.SendKeys({"a"});
  EXPECT_TRUE(tmux.WaitForText("key #2: 97\n", 2s)) << tmux.Screen();  // not Alt-A
  tmux.SendKeys({"C-x"});
  EXPECT_EQ(tmux.WaitExit(), 0);
}

// Screen without altscreen ignores the alternate screen: the program's last screen
// must not stay behind in the window once it has ended.
TEST_P(GnuScreenTest, LeavingLeavesNothingOfTheProgramsScreen) {
  if (std::system("command -v screen >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GNU screen is not installed";
  std::unique_ptr<TmuxSession> session = InScreen(
      "sh -c \"'" TERMINAL_PROBE "' --cells 10,5,7,4D41524B; echo the program ended; sleep 3\"");
  TmuxSession& tmux = *session;
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitForText("ready")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText("MARK")) << tmux.Screen();
  tmux.SendKeys({"C-x"});
  ASSERT_TRUE(tmux.WaitForText("the program ended")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("MARK"), std::string::npos) << tmux.Screen();
}

INSTANTIATE_TEST_SUITE_P(InnerTerminals, GnuScreenTest,
                         ::testing::Values("screen.xterm-256color", "screen-256color"),
                         ParamName());

}  // namespace

}  // namespace screenkit::curses
