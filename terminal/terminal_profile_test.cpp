/*
 * Checks the terminal profile in three ways: what the environment alone decides, which colour
 * depth follows from the capabilities and the user's choices, and which window size a real
 * descriptor gives. The first two tests run tables of cases through MakeTerminalProfile with
 * hand-made capabilities, so they need no terminfo entry. The last opens a pseudo-terminal and
 * loads installed entries.
 */
#include "terminal/terminal_profile.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>

namespace terminal {

namespace {

TerminalEnvironment OfType(const char* term) {
  TerminalEnvironment environment;
  environment.Term = term;
  return environment;
}

}  // namespace

TEST(TerminalProfile, WhatTheEnvironmentAdds) {
  struct Case {
    TerminalEnvironment Environment;
    bool DirectColour;
    TerminalKind Kind;
  };
  // Members left out of a row are false, so each row also checks that no further kind is set. The
  // third value of an environment is InsideScreen.
  const Case kCases[] = {
      {{"xterm-256color", "truecolor"}, true, {.Xterm = true, .CursorStyle = true}},
      {{"xterm-256color", "24bit"}, true, {.Xterm = true, .CursorStyle = true}},
      {{"xterm-256color", "yes"}, false, {.Xterm = true, .CursorStyle = true}},
      // GNU screen hands COLORTERM on, not the colours; its windows may say xterm.
      {{"xterm-256color", "truecolor", true},
       false,
       {.Xterm = true, .GnuScreen = true, .CursorStyle = true}},
      {{"screen.xterm-256color", ""}, false, {.GnuScreen = true, .CursorStyle = true}},
      {{"tmux-256color", "truecolor"}, true, {.CursorStyle = true}},
      {{"rxvt-unicode-256color", ""}, false, {.Rxvt = true}},
      {{"linux", ""}, false, {.LinuxConsole = true}},
      {{"vt100", "truecolor"}, true, {}},
  };
  for (const Case& c : kCases) {
    // Empty capabilities are enough, as neither the kind nor DirectColour depends on the entry.
    const TerminalProfile profile = MakeTerminalProfile(c.Environment, {});
    const TerminalKind& kind = profile.Kind;
    const std::string name = c.Environment.Term + " " + c.Environment.ColourTerm;
    EXPECT_EQ(profile.DirectColour, c.DirectColour) << name;
    EXPECT_EQ(profile.InsideScreen, c.Environment.InsideScreen) << name;
    EXPECT_EQ(kind.Xterm, c.Kind.Xterm) << name;
    EXPECT_EQ(kind.GnuScreen, c.Kind.GnuScreen) << name;
    EXPECT_EQ(kind.Rxvt, c.Kind.Rxvt) << name;
    EXPECT_EQ(kind.CursorStyle, c.Kind.CursorStyle) << name;
    EXPECT_EQ(kind.LinuxConsole, c.Kind.LinuxConsole) << name;
  }
}

TEST(TerminalProfile, DepthByTheEntryAndTheUsersChoice) {
  struct Case {
    const char* Name;
    int Colours;
    bool Ansi;     // setaf and setab
    bool PcOrder;  // setf and setb
    bool Direct;
    bool Mono;
    bool TerminalPalette;
    ColourDepth Depth;
  };
  // Rows two to four share the same capable terminal and differ in the user's choices: the
  // terminal's palette outranks direct colour, and mono outranks both.
  const Case kCases[] = {
      {"256 colours", 256, true, false, false, false, false, ColourDepth::Palette256},
      {"24-bit", 256, true, false, true, false, false, ColourDepth::Direct},
      {"its own 16", 256, true, false, true, false, true, ColourDepth::Sixteen},
      {"asked for mono", 256, true, false, true, true, false, ColourDepth::Mono},
      {"setf and setb", 8, false, true, false, false, false, ColourDepth::Eight},
      {"no way to set them", 8, false, false, false, false, false, ColourDepth::Mono},
      {"too few", 4, true, false, false, false, false, ColourDepth::Mono},
  };
  for (const Case& c : kCases) {
    TerminalCaps caps;
    caps.Colours = c.Colours;
    // DepthOf only asks whether these strings are empty, so one text can serve for foreground and
    // background alike, and in the PC's order too.
    if (c.Ansi) caps.Setaf = caps.Setab = "\x1b[3%p1%dm";
    if (c.PcOrder) caps.Setf = caps.Setb = "\x1b[3%p1%dm";
    TerminalEnvironment environment{"test", c.Direct ? "truecolor" : ""};
    EXPECT_EQ(DepthOf(MakeTerminalProfile(environment, caps), c.Mono, c.TerminalPalette), c.Depth)
        << c.Name;
  }
}

// The preview fits wide art to the window, so the size is the terminal's, not the entry's.
TEST(TerminalProfile, TheWindowOfTheTerminalOnTheDescriptor) {
  // These variables outrank the window's size in terminfo, so values inherited from the shell that
  // runs the test would hide the 132 by 43 set below.
  unsetenv("COLUMNS");
  unsetenv("LINES");
  int master = -1, slave = -1;
  winsize size{};
  // The size differs from the entry's 80 columns, so the checks can tell which of the two sources
  // was used.
  size.ws_row = 43;
  size.ws_col = 132;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const TerminalEnvironment environment = OfType("xterm-256color");
  std::optional<TerminalProfile> onWindow = LoadTerminalProfile(environment, slave);
  std::optional<TerminalProfile> entry = LoadTerminalProfile(environment, -1);
  // The window is asked for its size during the load and the profiles hold copies, so both ends
  // can go now. Closing them before the assertion also means a failure there leaves no descriptor
  // open.
  close(slave);
  close(master);
  // Both are dereferenced below, so the test has to stop here if either is missing.
  ASSERT_TRUE(onWindow && entry);
  EXPECT_EQ(onWindow->Caps.Columns, 132);
  EXPECT_EQ(onWindow->Caps.Lines, 43);
  EXPECT_EQ(entry->Caps.Columns, 80);
  EXPECT_FALSE(LoadTerminalProfile(OfType("no-such-terminal"), -1));
  EXPECT_FALSE(LoadTerminalProfile(OfType(""), -1));
}

}  // namespace terminal
