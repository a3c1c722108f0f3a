/*
 * Feeds byte strings to a KeyDecoder and compares the events that come out. The tables run through
 * Decode, which ends the input with Timeout, empties the queue and folds each event into one int.
 * Events with a place and the wait times are checked on Feed, NextKey and Delay directly, because
 * Decode drops the cell and forces the timeout.
 */
#include "screenkit/curses/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "screenkit/key_codes.h"

namespace screenkit::curses {

namespace {

// A typed character above ASCII, in code page 437, as Decode lists it; kForeign for
// one the code page lacks.
constexpr int Typed(int cp437) {
  // Key codes fit in one byte, so the offset of 1000 keeps characters and keys apart in one list:
  // a typed ä is 1132, while the right button stays 132.
  return 1000 + cp437;
}
// Character 0 still makes an event, unlike key code 0, which Emit swallows, so the list holds 1000
// instead of being empty.
constexpr int kForeign = Typed(0);

// The decoder comes by reference and keeps its last mouse cell between calls, so a case that must
// start afresh needs a new one.
std::vector<int> Decode(KeyDecoder& decoder, std::string_view bytes, bool byteByByte = false) {
  // One byte per Feed makes the decoder hold every unfinished prefix; a branch that consumed a
  // sequence too early would give other codes here than with the bytes fed whole.
  if (byteByByte)
    for (char c : bytes) decoder.Feed(std::string_view(&c, 1));
  else
    decoder.Feed(bytes);
  // Must come after the last byte and before the queue is read: a lone Esc stays held until now,
  // and an earlier call would break up a sequence still arriving.
  decoder.Timeout();
  std::vector<int> codes;
  // NextKey takes the front of the queue without looking whether there is one, so HasKey has to
  // guard each call.
  while (decoder.HasKey()) {
    const KeyEvent event = decoder.NextKey();
    codes.push_back(event.IsCharacter() ? Typed(event.Char) : event.Code);
  }
  return codes;
}

struct Case {
  const char* Name;
  // A view made from a plain literal ends at its first NUL, so the NUL case gives its length
  // explicitly.
  std::string_view Bytes;
  // In order of arrival; an empty list means the bytes are used up without an event. For example,
  // CSI 1;2P has modifier 2, so bits 1, Shift: F1's scan code 84 and 128 make 212.
  std::vector<int> Codes;
};

// What xterm, screen, tmux and the Linux console send, and the codes they must give.
const Case kCases[] = {
    {"letter", "a", {'a'}},
    {"CR is Enter", "\r", {key::kEnter}},
    {"LF is Enter", "\n", {key::kEnter}},
    {"DEL is Backspace", "\x7f", {key::kBackspace}},
    {"BS is Backspace", "\b", {key::kBackspace}},
    {"Tab", "\t", {key::kTab}},
    {"Ctrl-A", "\x01", {1}},
    {"NUL skipped", std::string_view("\0", 1), {}},
    {"lone Esc", "\x1b", {key::kEsc}},
    {"Esc Esc", "\x1b\x1b", {key::kEsc, key::kEsc}},
    {"Alt-D",
     "\x1b"
     "d",
     {key::kAltD}},
    {"Alt-Shift-D",
     "\x1b"
     "D",
     {key::kAltD}},
    {"Alt-Q", "\x1bq", {144}},
    {"Alt-M", "\x1bm", {178}},
    {"Alt-1",
     "\x1b"
     "1",
     {248}},
    {"Alt-= has scan 131", "\x1b=", {137}},
    {"Alt-O alone", "\x1bO", {152}},
    {"Esc, then a key with no Alt meaning", "\x1b,", {key::kEsc, ','}},
    {"Esc, then Enter", "\x1b\r", {key::kEsc, key::kEnter}},
    {"Esc, then Space", "\x1b ", {key::kEsc, key::kSpace}},
    {"Esc, then a lone [", "\x1b[", {key::kEsc, '['}},
    {"Esc, then a typed letter", "\x1b\xc3\xa4", {key::kEsc, Typed(132)}},
    {"F1 SS3", "\x1bOP", {key::kF1}},
    {"F2 SS3", "\x1bOQ", {key::kF2}},
    {"F5", "\x1b[15~", {191}},
    {"F10", "\x1b[21~", {key::kF10}},
    {"F11", "\x1b[23~", {139}},
    {"F12", "\x1b[24~", {140}},
    {"Shift-F1 xterm", "\x1b[1;2P", {212}},
    {"Ctrl-F2 xterm", "\x1b[1;5Q", {223}},
    {"Alt-F10", "\x1b[21;3~", {241}},
    {"Shift-F12", "\x1b[24;2~", {142}},
    {"F1 Linux console", "\x1b[[A", {key::kF1}},
    {"F5 Linux console", "\x1b[[E", {191}},
    {"Shift-F3 Linux console", "\x1b[25~", {214}},
    {"Up normal mode", "\x1b[A", {key::kUp}},
    {"Up application mode", "\x1bOA", {key::kUp}},
    {"Down", "\x1b[B", {key::kDown}},
    {"Right", "\x1bOC", {key::kRight}},
    {"Left", "\x1b[D", {key::kLeft}},
    {"Home xterm", "\x1b[H", {key::kHome}},
    {"Home xterm SS3", "\x1bOH", {key::kHome}},
    {"Home screen", "\x1b[1~", {key::kHome}},
    {"Home rxvt", "\x1b[7~", {key::kHome}},
    {"End xterm", "\x1bOF", {key::kEnd}},
    {"End screen", "\x1b[4~", {key::kEnd}},
    {"PgUp", "\x1b[5~", {key::kPgUp}},
    {"PgDn", "\x1b[6~", {key::kPgDn}},
    {"Ins", "\x1b[2~", {key::kIns}},
    {"Del", "\x1b[3~", {key::kDel}},
    {"Ctrl-PgUp", "\x1b[5;5~", {key::kCtrlPgUp}},
    {"Ctrl-PgDn", "\x1b[6;5~", {key::kCtrlPgDn}},
    {"Ctrl-Left", "\x1b[1;5D", {243}},
    {"Ctrl-Right", "\x1b[1;5C", {244}},
    {"Ctrl-Home", "\x1b[1;5H", {247}},
    {"Ctrl-End", "\x1b[1;5F", {245}},
    {"Shift-Up is Up", "\x1b[1;2A", {key::kUp}},
    {"Ctrl-Up has no code", "\x1b[1;5A", {}},
    {"Alt-PgUp has no code", "\x1b[5;3~", {}},
    {"Shift-Tab", "\x1b[Z", {143}},
    {"keypad Enter", "\x1bOM", {key::kEnter}},
    {"keypad 7", "\x1bOw", {'7'}},
    {"cursor report skipped", "\x1b[24;80R", {}},
    {"private CSI skipped", "\x1b[?1;2c", {}},
    {"unknown tilde skipped", "\x1b[200~x", {'x'}},
    {"cut CSI then a key", "\x1b[\x1b[A", {key::kUp}},
    // Letters whose code page 437 codes are key codes: the right button, Tab's
    // neighbours, F10 and the double-line corner are typed, never keys.
    {"a typed letter", "\xc3\xa9", {Typed(130)}},
    {"\u00e4 is no right button", "\xc3\xa4", {Typed(132)}},
    {"\u00fc is no mouse move", "\xc3\xbc", {Typed(129)}},
    {"\u00c7 is no mouse move", "\xc3\x87", {Typed(128)}},
    {"\u2500 is no F10", "\xe2\x94\x80", {Typed(196)}},
    {"\u255d is no F2", "\xe2\x95\x9d", {Typed(188)}},
    {"UTF-8 without a CP437 code", "\xe2\x82\xac", {kForeign}},
    {"stray continuation byte",
     "\x80"
     "a",
     {'a'}},
    {"keys in a row", "ab\x1b[A\r", {'a', 'b', key::kUp, key::kEnter}},
    {"SGR left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", {key::kLeftButton}},
    {"SGR right press", "\x1b[<2;10;5M", {key::kRightButton}},
    {"SGR middle press skipped", "\x1b[<1;10;5M", {}},
    {"SGR wheel", "\x1b[<64;3;3M\x1b[<65;3;3M", {key::kMouseUp, key::kMouseDown}},
    {"X10 left press", "\x1b[M +%", {key::kLeftButton}},
    {"X10 release skipped", "\x1b[M#+%", {}},
    {"motion gives nothing", "\x1b[<35;10;10M\x1b[<35;10;9M\x1b[<35;11;9M", {}},
    {"a drag is its click", "\x1b[<0;5;5M\x1b[<32;5;4M", {key::kLeftButton}},
};

// With the movement codes asked for, each change of cell is a movement.
const Case kMotionCases[] = {
    {"motion by cells",
     "\x1b[<35;10;10M\x1b[<35;10;9M\x1b[<35;10;11M\x1b[<35;9;11M\x1b[<35;10;11M\x1b[<35;10;11M",
     {key::kMouseUp, key::kMouseDown, key::kMouseLeft, key::kMouseRight}},
    {"diagonal motion", "\x1b[<35;5;5M\x1b[<35;6;6M", {key::kMouseDown, key::kMouseRight}},
    {"drag moves", "\x1b[<0;5;5M\x1b[<32;5;4M", {key::kLeftButton, key::kMouseUp}},
};

// Both ways of feeding must agree. Esc Esc shows why: fed whole, the first Esc is given at once
// because no Alt key matches the second; fed in bytes, the first waits for the second. Either way
// the last Esc needs the timeout.
TEST(KeyDecoder, DecodesTerminalSequences) {
  for (const Case& c : kCases) {
    KeyDecoder whole;
    EXPECT_EQ(Decode(whole, c.Bytes), c.Codes) << c.Name;
    KeyDecoder split;
    EXPECT_EQ(Decode(split, c.Bytes, true), c.Codes) << c.Name << ", byte by byte";
  }
}

// In the first case the opening report only sets the cell, the move from row 9 to row 11 gives one
// Down and not two, and the repeated last cell gives nothing. A diagonal step gives its vertical
// code before the horizontal one.
TEST(KeyDecoder, GivesMouseMovementOnlyWhenAskedFor) {
  for (const Case& c : kMotionCases) {
    // A shared decoder would compare a case's first report with the previous case's last cell: 5,5
    // after 10,11 would add an Up and a Left.
    KeyDecoder decoder(true, {}, true);
    EXPECT_EQ(Decode(decoder, c.Bytes), c.Codes) << c.Name;
  }
}

TEST(KeyDecoder, ClicksCarryTheirCell) {
  KeyDecoder decoder;
  // The X10 report carries its numbers as characters 32 higher: space is button 0, the exclamation
  // mark column 1 and the double quote row 2.
  decoder.Feed("\x1b[<0;12;7M\x1b[<0;12;7m\x1b[<2;3;4M\x1b[M !\"\x1b[<64;9;9M");
  const KeyEvent expected[] = {KeyEvent::Click(key::kLeftButton, 12, 7),
                               KeyEvent::Click(key::kRightButton, 3, 4),
                               KeyEvent::Click(key::kLeftButton, 1, 2),
                               KeyEvent::Key(key::kMouseUp)};  // the wheel has no place
  for (const KeyEvent& event : expected) {
    // An assertion that ends the test, since NextKey on an empty queue would be undefined
    // behaviour.
    ASSERT_TRUE(decoder.HasKey());
    EXPECT_EQ(decoder.NextKey(), event);
  }
  // Four events from five reports: the release of the left button must add none.
  EXPECT_FALSE(decoder.HasKey());
}

TEST(KeyDecoder, HoldsEscOnlyUntilTheDelay) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.HasKey());
  // Up to two held bytes count as a possible lone Esc, so the short delay would still apply after
  // the '[' below; the third byte switches to the long one.
  EXPECT_EQ(decoder.Delay(), std::chrono::milliseconds(50));
  decoder.Feed("[");
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("5");
  EXPECT_GT(decoder.Delay(), std::chrono::milliseconds(50));  // a sequence has begun
  decoder.Feed("~");
  // The final '~' completes the sequence inside Feed, with no Timeout needed.
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.NextKey(), KeyEvent::Key(key::kPgUp));
  EXPECT_EQ(decoder.Delay(), std::chrono::milliseconds(0));
}

TEST(KeyDecoder, TerminfoSequencesWin) {
  // The Linux console's Shift-Tab is ESC Tab, and a terminal may use odd F-keys.
  KeyDecoder decoder(true, {{"\x1b\t", 143}, {"\x1b[11;9~", key::kF2}});
  // Without the added entry this would be Esc and then Tab, as Tab has no Alt code.
  EXPECT_EQ(Decode(decoder, "\x1b\t"), std::vector<int>{143});
  // The built-in table would give F1: modifier 9 leaves bits 8, which is none of Shift, Alt or
  // Ctrl, so the plain key is taken.
  EXPECT_EQ(Decode(decoder, "\x1b[11;9~"), std::vector<int>{key::kF2});
  // Shares its start with the added sequence but departs from it at the '~', so it falls through
  // to the built-in table.
  EXPECT_EQ(Decode(decoder, "\x1b[11~"), std::vector<int>{key::kF1});
}

TEST(KeyDecoder, ReadsLatin1OutsideUtf8) {
  KeyDecoder decoder(false);
  // Each byte is its own code point here; read as UTF-8, 0xE9 would open a three-byte character.
  // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
  EXPECT_EQ(Decode(decoder, "\xe9\xc7"), (std::vector<int>{Typed(130), Typed(128)}));
}

}  // namespace

}  // namespace screenkit::curses
