// The frames the writer sends against the ones curses sends for the same screens: the
// probe's scenes once in the VGA's colours and once in the terminal's own, every cell
// compared after every key.
#include "screenkit/curses/frame_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/pty_session.h"

namespace {

struct Mode {
  const char* Name;
  std::map<std::string, std::string> Env;
};

// An erased cell (curses erases runs of blanks) reads as 0, a written blank as 32.
uint32_t Shown(const PtyCell& cell) {
  return cell.Codepoint == 0 ? U' ' : cell.Codepoint;
}

std::string Differences(const PtySession& ours, const PtySession& curses) {
  std::string found;
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      PtyCell a = ours.CellAt(x, y), b = curses.CellAt(x, y);
      if (Shown(a) != Shown(b) || a.FgIndex != b.FgIndex || a.BgIndex != b.BgIndex)
        found += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  }
  if (ours.CursorColumn() != curses.CursorColumn() || ours.CursorRow() != curses.CursorRow())
    found += " cursor";
  return found;
}

}  // namespace

class FrameWriterUnder : public ::testing::TestWithParam<Mode> {};

TEST_P(FrameWriterUnder, ShowsWhatCursesShows) {
  const Mode& mode = GetParam();
  struct Step {
    const char* Key;
    const char* Shown;
  };
  struct Scene {
    std::vector<std::string> Args;
    std::vector<Step> Steps;
  };
  // The bench scene's steps are runs; the probe's key row changes a few cells apart.
  const Scene kScenes[] = {
      {{"--scene", "bench"},
       {{"", " Quit"},
        {"a", " Quit"},
        {"F2", "A window"},
        {"F3", " Quit"},
        {"b", " Quit"},
        {"F2", "A window"},
        {"F3", " Quit"}}},
      {{"--fill", "177,31", "--cells", "30,10,116,414141"},
       {{"", "ready"}, {"a", "#1: 97"}, {"b", "#2: 98"}, {"j", "#3: 106"}, {"F1", "#4: 187"}}},
  };
  for (const Scene& scene : kScenes) {
    std::vector<std::string> args = scene.Args;
    args.insert(args.begin(), TERMINAL_PROBE);
    PtySession ours(args, "/tmp", mode.Env);
    args.push_back("--terminal-palette");
    PtySession curses(args, "/tmp", mode.Env);
    ASSERT_TRUE(ours.Start() && curses.Start());
    for (const Step& step : scene.Steps) {
      std::string key = step.Key;
      for (PtySession* pty : {&ours, &curses}) {
        if (key.size() > 1)
          pty->SendKey(key);
        else
          pty->Send(key);
      }
      ASSERT_TRUE(curses.WaitForText(step.Shown)) << mode.Name;
      curses.Settle();
      ours.WaitFor([&](const PtySession& s) { return Differences(s, curses).empty(); });
      EXPECT_EQ(Differences(ours, curses), "") << mode.Name << " after " << key;
    }
  }
}

// Outside UTF-8 the reference runs under tmux's entry, which has no repeat: libvterm
// wraps a character written right after a repeat that ends next to the margin,
// which curses does there.
INSTANTIATE_TEST_SUITE_P(
    Modes, FrameWriterUnder,
    ::testing::Values(Mode{"256 colours", {}}, Mode{"24-bit", {{"COLORTERM", "truecolor"}}},
                      Mode{"256 colours without repeat", {{"TERM", "tmux-256color"}}},
                      Mode{"24-bit with erase",
                           {{"TERM", "konsole-256color"}, {"COLORTERM", "truecolor"}}},
                      Mode{"24-bit line drawing",
                           {{"TERM", "tmux-256color"}, {"COLORTERM", "24bit"}, {"LANG", "C"}}}),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::to_string(info.index); });
