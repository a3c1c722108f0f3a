// Every key the manager acts on, typed into tmux, must reach the program as its key
// code, whatever TERM and locale the pane runs under.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "testing/param_name.h"
#include "testing/temp_folder.h"
#include "testing/tmux_session.h"

namespace screenkit::curses {

namespace {

struct KeyCase {
  const char* TmuxName;
  int Code;
};

constexpr KeyCase kKeys[] = {
    {"BSpace", 8},  {"Tab", 9},    {"Enter", 13},  {"Escape", 27},   {"C-PPage", 138},
    {"M-d", 160},   {"F2", 188},   {"F10", 196},   {"Home", 199},    {"Up", 200},
    {"PPage", 201}, {"Left", 203}, {"Right", 205}, {"End", 207},     {"Down", 208},
    {"NPage", 209}, {"IC", 210},   {"DC", 211},    {"C-NPage", 246}, {"F1", 187},
    {"F12", 140},   {"BTab", 143}, {"M-q", 144},   {"y", 'y'},       {"N", 'N'},
};

class TmuxKeysTest : public ::testing::TestWithParam<TermAndLocale> {};

std::string LastKeyLine(const TmuxSession& tmux) {
  std::string screen = tmux.Screen();
  std::size_t at = screen.rfind("key #");
  return at == std::string::npos ? "" : screen.substr(at, screen.find('\n', at) - at);
}

TEST_P(TmuxKeysTest, ArriveAsTheirCodes) {
  const auto& [term, locale] = GetParam();
  TempFolder folder;
  TmuxSession tmux(TERMINAL_PROBE, folder.Path(), term, locale);
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitForText("ready")) << tmux.Screen();
  int sent = 0;
  for (const KeyCase& key : kKeys) {
    tmux.SendKeys({key.TmuxName});
    ++sent;
    // Waiting for each key keeps a lone Esc from merging with the next key.
    std::string expected = "key #" + std::to_string(sent) + ": " + std::to_string(key.Code) + "\n";
    EXPECT_TRUE(tmux.WaitForText(expected, std::chrono::seconds(2)))
        << key.TmuxName << " gave " << LastKeyLine(tmux);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TmuxKeysTest,
                         ::testing::Combine(::testing::Values("screen-256color", "tmux-256color",
                                                              "linux", "vt100"),
                                            ::testing::Values("C.UTF-8", "C")),
                         ParamName());

}  // namespace

}  // namespace screenkit::curses
