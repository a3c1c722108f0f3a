/*
 * Runs text and Y/N fields on a scripted terminal and checks the stored value, the ending key, the
 * beeps and the cells drawn. All keys are queued before the edit starts, since the edit loops
 * until a key ends it; every script therefore needs an ending key. Tables cover what keys do to
 * the value, each case on a kit of its own, while the fixture's tests look at columns, colours and
 * the cursor. LastShown is the picture at the last key read, and the kit's own screen also has
 * what was drawn after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenkit/kit.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"

namespace screenkit {

namespace {

using namespace key;

// Must match the pitch and length that the field code sounds for a refused key, as tones are
// compared whole.
const ToneEvent kBeep{500, 50};
constexpr uint8_t kFieldAttr = Attribute(15, 0);

// The manager's field settings, with a visible pad character.
FieldSettings ManagerFields(bool escEndsEdit = true) {
  // The colours are left at their defaults, which kFieldAttr has to match. A visible pad also
  // tells padding from blanks that belong to the value.
  FieldSettings fields;
  fields.PadChar = '.';
  fields.EscEndsEdit = escEndsEdit;
  fields.FieldExitKeys = {9, 13, 128, 129, 132, 133, 138, 188, 196, 200, 201, 208, 209, 246};
  return fields;
}

// A key code or a whole event, so that a table's keys can hold both.
struct Input {
  // Both constructors are implicit on purpose, so that a braced list can mix plain codes with
  // Char(...) events.
  Input(uint8_t code) : Event(KeyEvent::Key(code)) {}
  Input(KeyEvent event) : Event(event) {}
  KeyEvent Event;
};

// A character typed above ASCII, by its code page 437 code; 0 for one it lacks.
KeyEvent Char(uint8_t cp437) {
  // The same number means different things as a key and as a character: 132 as a key is one of the
  // exit keys above, but as a character it is typed into the text.
  return KeyEvent::Character(cp437);
}

// A field edited from a table's case: a kit of its own with the keys queued.
struct ScriptedField {
  ScriptedField(const std::vector<Input>& keys, bool escEndsEdit) {
    Kit.Fields = ManagerFields(escEndsEdit);
    for (const Input& input : keys) Script.Push(input.Event);
  }
  // Every key taken, the last one lastKey, after beeps beeps.
  void ExpectEnded(uint8_t lastKey, int beeps) const {
    // Checking the keys left as well catches an edit that ended too early on a key of the same
    // code.
    EXPECT_EQ(Kit.LastKey, lastKey);
    EXPECT_EQ(Script.Tones(), std::vector<ToneEvent>(beeps, kBeep));
    EXPECT_EQ(Script.KeysLeft(), 0u);
  }
  // Declared before Kit, which is built on it: members are constructed in this order and destroyed
  // in reverse.
  ScriptedTerminal Script;
  screenkit::Kit Kit{Script};
};

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fills the screen with character 177 (\xB1) in other colours, so that a test can see where
    // the field's cells end and that its neighbours were not touched.
    kit_.FillArea(1, 1, 80, 25, 15, 1, 177);
    kit_.Fields = ManagerFields();
  }

  void Push(const std::vector<uint8_t>& keys) {
    for (uint8_t code : keys) terminal_.Push(code);
  }

  // Has to come before kit_, which is constructed from it.
  ScriptedTerminal terminal_;
  Kit kit_{terminal_};
};

struct TextCase {
  const char* Name;
  std::string Text;
  int Width;
  std::vector<Input> Keys;
  std::string Result;
  uint8_t LastKey;
  // The last two members have defaults, so a case names them only when it expects beeps or turns
  // Esc off; to turn Esc off it must give the beeps too.
  int Beeps = 0;
  bool EscEndsEdit = true;
};

TEST(TextField, Editing) {
  // Beeps count the refused keys. With 79 letters in a field of 5 the room is 80: 'b' fills it,
  // 'c' is refused at the end and 'd' is refused as an insert, so 2 beeps. In the full field
  // "abcde", Left goes back to the end's predecessor, 'x' overwrites "e", and 'y' would have to
  // grow the value, so 1 beep.
  const TextCase cases[] = {
      {"typing appends at the end", "abc", 10, {'d', 'e', kEnter}, "abcde", kEnter},
      {"overwrite at start", "abcdef", 10, {kHome, 'X', 'Y', kEnter}, "XYcdef", kEnter},
      {"insert after Ins", "abcdef", 10, {kHome, kIns, 'X', 'Y', kEnter}, "XYabcdef", kEnter},
      {"Ins toggles back", "abcd", 10, {kHome, kIns, kIns, 'X', kEnter}, "Xbcd", kEnter},
      {"a longer text keeps its whole value", "abcdefghij", 5, {kTab}, "abcdefghij", kTab},
      {"a longer text is edited whole",
       "abcdefghij",
       5,
       {kHome, 'X', kEnd, kBackspace, kEnter},
       "Xbcdefghi",
       kEnter},
      {"a longer text grows at its end", "abcdefghij", 5, {'x', kEnter}, "abcdefghijx", kEnter},
      {"a longer text takes an insert",
       "abcdefghij",
       5,
       {kHome, kIns, 'X', kEnter},
       "Xabcdefghij",
       kEnter},
      {"a longer text grows to 80 and no further",
       std::string(79, 'a'),
       5,
       {'b', 'c', kHome, kIns, 'd', kEnter},
       std::string(79, 'a') + "b",
       kEnter,
       2},
      {"a text that fills its field does not grow past it",
       "abcd",
       5,
       {'e', 'f', kEnter},
       "abcde",
       kEnter,
       1},
      {"letters above ASCII are typed, never keys",
       "",
       10,
       {Char(132), Char(129), Char(128), Char(196), Char(188), kEnter},
       "\x84\x81\x80\xC4\xBC",
       kEnter},
      {"a character code page 437 lacks beeps", "ab", 10, {Char(0), kEnter}, "ab", kEnter, 1},
      {"full field refuses", "abcde", 5, {'x', kEnter}, "abcde", kEnter, 1},
      {"full field refuses in insert", "abcde", 5, {kHome, kIns, 'x', kEnter}, "abcde", kEnter, 1},
      {"overwrite the last cell of a full field",
       "abcde",
       5,
       {kLeft, 'x', 'y', kEnter},
       "abcdx",
       kEnter,
       1},
      {"alt-d clears", "abc", 10, {kAltD, 'z', kEnter}, "z", kEnter},
      {"del at the cursor", "abcdef", 10, {kHome, kRight, kDel, kEnter}, "acdef", kEnter},
      {"del at the end does nothing", "abc", 10, {kDel, kEnter}, "abc", kEnter},
      {"backspace deletes left", "abc", 10, {kBackspace, kEnter}, "ab", kEnter},
      {"backspace at the start does nothing",
       "abc",
       10,
       {kHome, kBackspace, kEnter},
       "abc",
       kEnter},
      {"left and right",
       "abc",
       10,
       {kLeft, kLeft, kLeft, kLeft, kRight, 'X', kEnter},
       "aXc",
       kEnter},
      {"end", "abc", 10, {kHome, kEnd, 'd', kEnter}, "abcd", kEnter},
      {"trailing blanks are kept", "", 10, {'a', 'b', ' ', ' ', kEnter}, "ab  ", kEnter},
      {"exit key stores", "abc", 10, {'d', kF2}, "abcd", kF2},
      {"mouse exit key stores", "abc", 10, {'d', kMouseUp}, "abcd", kMouseUp},
      {"esc drops the edit", "abc", 10, {'z', 'z', kEsc}, "abc", kEsc},
      {"esc keeps a text longer than the field", "abcdefghij", 5, {kEsc}, "abcdefghij", kEsc},
      {"esc refused without EscEndsEdit", "abc", 10, {'d', kEsc, kEnter}, "abcd", kEnter, 1, false},
      {"other keys refused", "abc", 10, {kF1, 1, 7, 127, 250, kEnter}, "abc", kEnter, 5},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptedField field(c.Keys, c.EscEndsEdit);
    // A copy, because the edit writes its result into the string it is given while the table is
    // const.
    std::string text = c.Text;
    field.Kit.EditTextField(30, 10, c.Width, "", 0, text);
    EXPECT_EQ(text, c.Result);
    field.ExpectEnded(c.LastKey, c.Beeps);
  }
}

TEST_F(FieldTest, TextFieldShowsTheValuePaddedWithTheCursorAtItsEnd) {
  Push({kHome, kEnter});
  std::string text = "abc";
  kit_.EditTextField(30, 10, 6, "", 0, text);
  // Columns 29 and 36 lie just outside the field of 30 to 35 and must still show the fill.
  EXPECT_EQ(RowText(terminal_.LastShown(), 10, 29, 36),
            "\xB1"
            "abc...\xB1");
  EXPECT_TRUE(RowHasAttr(terminal_.LastShown(), 10, 30, 35, kFieldAttr));
  EXPECT_EQ(terminal_.LastShown().Cursor.X, 30);  // after Home
  // The cells stay as drawn after the edit, the cursor as it was at the last key.
  EXPECT_EQ(RowText(kit_.Screen(), 10, 30, 35), "abc...");
  EXPECT_EQ(kit_.Screen().Cursor.X, 30);
}

TEST_F(FieldTest, TextFieldCursorStartsAtTheEndOrOnTheLastCell) {
  struct Case {
    std::string Text;
    int CursorX;
  };
  // In a field of 6 the cursor follows the text until the field is full. After "abcdef" it would
  // be on column 36, so it shows on the last character at 35; "abcdefgh" scrolls by 2 and also
  // ends at 35.
  for (const Case& c : {Case{"", 30}, Case{"abc", 33}, Case{"abcdef", 35}, Case{"abcdefgh", 35}}) {
    ScriptedTerminal script{kEnter};
    Kit fieldKit{script};
    fieldKit.Fields = ManagerFields();
    std::string text = c.Text;
    fieldKit.EditTextField(30, 10, 6, "", 0, text);
    EXPECT_EQ(script.LastShown().Cursor, (CursorState{c.CursorX, 10, CursorShape::Normal}))
        << c.Text;
  }
  // Filling the field by typing must stop the cursor at the same cell as starting with a full one.
  Push({'a', 'b', 'c', 'd', 'e', 'f', kEnter});
  std::string typed;
  kit_.EditTextField(30, 10, 6, "", 0, typed);
  EXPECT_EQ(terminal_.LastShown().Cursor.X, 35);
  EXPECT_EQ(RowText(terminal_.LastShown(), 10, 30, 36), "abcdef\xB1");
}

TEST_F(FieldTest, TextFieldScrollsOverALongerText) {
  Push({kEnter});
  std::string text = "abcdefghij";
  kit_.EditTextField(30, 10, 5, "", 0, text);
  // The cursor's cell is the tenth character, index 9, so the view starts at 9 + 1 - 5 = 5, which
  // is "f".
  EXPECT_EQ(RowText(terminal_.LastShown(), 10, 30, 35), "fghij\xB1");  // the end, cursor on it
  EXPECT_EQ(terminal_.LastShown().Cursor.X, 34);

  // Home scrolls the view back to the first character; Right then moves the cursor within it
  // without scrolling.
  Push({kHome, kRight, kEnter});
  kit_.EditTextField(30, 10, 5, "", 0, text);
  EXPECT_EQ(RowText(terminal_.LastShown(), 10, 30, 34), "abcde");
  EXPECT_EQ(terminal_.LastShown().Cursor.X, 31);
}

TEST_F(FieldTest, ClickOnTheFieldPutsTheCursorThereAndElsewhereEndsIt) {
  // Column 32 is index 2, so 'X' overwrites "c". Column 45 is index 15, cut to the length 6, so
  // 'Y' is appended. The click on row 11 misses the field and counts as an exit key, which stores
  // the text.
  terminal_.Click(32, 10);  // on "c"
  terminal_.Push('X');
  terminal_.Click(45, 10);  // past the text: its end
  terminal_.Push('Y');
  terminal_.Click(30, 11);  // another row
  std::string text = "abcdef";
  EXPECT_EQ(kit_.EditTextField(30, 10, 20, "", 0, text), kLeftButton);
  EXPECT_EQ(text, "abXdefY");

  // Column 31 is the field's cell 1, and the view starts at 5, so the cursor goes to index 6 and
  // 'Z' replaces "g".
  terminal_.Click(31, 10);  // a field scrolled to show "fghij": on "g"
  terminal_.Push({'Z', kEnter});
  std::string scrolled = "abcdefghij";
  kit_.EditTextField(30, 10, 5, "", 0, scrolled);
  EXPECT_EQ(scrolled, "abcdefZhij");
  EXPECT_TRUE(terminal_.Tones().empty());
}

TEST_F(FieldTest, PromptComesBeforeTheField) {
  // Gives the row colours unlike the field's, to show that the prompt takes over those already
  // there. Its 6 characters fill columns 2 to 7, so the field starts at 8.
  kit_.FillArea(1, 3, 80, 3, 14, 4, ' ');
  Push({kEnter});
  std::string text = "v";
  kit_.EditTextField(2, 3, 3, "Name: ", 0, text);
  EXPECT_EQ(RowText(kit_.Screen(), 3, 1, 11), " Name: v.. ");
  EXPECT_TRUE(RowHasAttr(kit_.Screen(), 3, 2, 7, Attribute(14, 4)));
  EXPECT_TRUE(RowHasAttr(kit_.Screen(), 3, 8, 10, kFieldAttr));
}

struct YesNoCase {
  const char* Name;
  bool Flag;
  std::vector<Input> Keys;
  bool Result;
  uint8_t LastKey;
  int Beeps = 0;
  bool EscEndsEdit = true;
};

TEST(YesNoField, Keys) {
  // An ending key other than a letter must leave the flag as it was, so those cases start from the
  // value they expect. The characters 132 and 196 share their numbers with exit keys, yet have to
  // beep and not end the edit.
  const YesNoCase cases[] = {
      {"y sets", false, {'y'}, true, 'y'},
      {"Y sets", false, {'Y'}, true, 'Y'},
      {"n clears", true, {'n'}, false, 'n'},
      {"N clears", true, {'N'}, false, 'N'},
      {"enter keeps", true, {kEnter}, true, kEnter},
      {"exit key keeps", false, {kDown}, false, kDown},
      {"esc ends", true, {kEsc}, true, kEsc},
      {"esc refused without EscEndsEdit", false, {kEsc, kEnter}, false, kEnter, 1, false},
      {"other keys and Ins refused", false, {'x', ' ', kIns, kF1, 'y'}, true, 'y', 4},
      {"a letter above ASCII refused", false, {Char(132), Char(196), Char(0), 'y'}, true, 'y', 3},
      {"editing keys taken without a change",
       true,
       {kLeft, kRight, kHome, kEnd, kBackspace, kDel, kAltD, kEnter},
       true,
       kEnter},
  };
  for (const YesNoCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptedField field(c.Keys, c.EscEndsEdit);
    bool flag = c.Flag;
    field.Kit.EditYesNoField(18, 10, "", 0, flag);
    EXPECT_EQ(flag, c.Result);
    field.ExpectEnded(c.LastKey, c.Beeps);
  }
}

TEST_F(FieldTest, YesNoFieldShowsTheFlagWithTheCursorOnIt) {
  Push({'y'});
  bool flag = false;
  kit_.EditYesNoField(18, 10, "", 0, flag);
  // The last picture shown dates from before 'y' was read, so it still has N. The field is drawn
  // once more after the key, which only the kit's own screen shows yet.
  EXPECT_EQ(terminal_.LastShown().At(18, 10), (Cell{'N', kFieldAttr}));
  EXPECT_EQ(terminal_.LastShown().Cursor, (CursorState{18, 10, CursorShape::Normal}));
  EXPECT_EQ(kit_.Screen().At(18, 10), (Cell{'Y', kFieldAttr}));
  // The neighbouring cell keeps the fill: the field is one cell wide.
  EXPECT_EQ(kit_.Screen().At(19, 10).Ch, 177);
}

}  // namespace

}  // namespace screenkit
