// Inside GNU screen (run in tmux), a lone Esc must reach the program at once. Screen
// holds Esc back for as long as the program has any mouse reporting on, waiting for
// the rest of a mouse report, so there the mouse stays off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "testing/param_name.h"
#include "testing/temp_folder.h"
#include "testing/tmux_session.h"

namespace {

using namespace std::chrono_literals;

class GnuScreenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GnuScreenTest, LoneEscActsAtOnce) {
  if (std::system("command -v screen >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GNU screen is not installed";
  TempFolder folder;
  // A socket folder of its own; no detaching, so that screen ends with the tmux pane.
  std::filesystem::path sockets = folder.Path() / "sockets";
  std::filesystem::create_directory(sockets);
  chmod(sockets.c_str(), 0700);
  WriteFileBytes(folder.Path() / "screenrc", "autodetach off\nstartup_message off\n");
  std::filesystem::path script = folder.Path() / "in-screen.sh";
  WriteFileBytes(script, "#!/bin/sh\nSCREENDIR='" + sockets.string() + "' exec screen -c '" +
                             (folder.Path() / "screenrc").string() + "' -T '" + GetParam() +
                             "' '" TERMINAL_PROBE "'\n");
  chmod(script.c_str(), 0700);

  TmuxSession tmux(script.string(), folder.Path(), "tmux-256color", "C.UTF-8");
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitForText("ready")) << tmux.Screen();
  tmux.SendKeys({"Escape"});
  EXPECT_TRUE(tmux.WaitForText("key #1: 27\n", 2s)) << tmux.Screen();  // no further key
  tmux.SendKeys({"a"});
  EXPECT_TRUE(tmux.WaitForText("key #2: 97\n", 2s)) << tmux.Screen();  // not Alt-A
  tmux.SendKeys({"C-x"});
  EXPECT_EQ(tmux.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(InnerTerminals, GnuScreenTest,
                         ::testing::Values("screen.xterm-256color", "screen-256color"),
                         ParamName());

}  // namespace
