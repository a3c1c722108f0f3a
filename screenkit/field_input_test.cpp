#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenkit/kit.h"
#include "testing/screen_text.h"
#include "testing/scripted_terminal.h"

namespace {

using namespace key;

const ToneEvent kBeep{500, 50};
constexpr uint8_t kFieldAttr = Attribute(15, 0);

// The manager's field settings, with a visible pad character.
FieldSettings ManagerFields(bool escEndsEdit = true) {
  FieldSettings fields;
  fields.PadChar = '.';
  fields.EscEndsEdit = escEndsEdit;
  fields.FieldExitKeys = {9, 13, 128, 129, 132, 133, 138, 188, 196, 200, 201, 208, 209, 246};
  return fields;
}

// A field edited from a table's case: a kit of its own with the keys queued.
struct ScriptedField {
  ScriptedField(const std::vector<uint8_t>& keys, bool escEndsEdit) {
    kit.Fields = ManagerFields(escEndsEdit);
    for (uint8_t code : keys) script.Push(code);
  }
  // Every key taken, the last one lastKey, after beeps beeps.
  void ExpectEnded(uint8_t lastKey, int beeps) const {
    EXPECT_EQ(kit.LastKey, lastKey);
    EXPECT_EQ(script.Tones(), std::vector<ToneEvent>(beeps, kBeep));
    EXPECT_EQ(script.KeysLeft(), 0u);
  }
  ScriptedTerminal script;
  Kit kit{script};
};

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit.FillArea(1, 1, 80, 25, 15, 1, 177);
    kit.Fields = ManagerFields();
  }

  void Push(const std::vector<uint8_t>& keys) {
    for (uint8_t code : keys) terminal.Push(code);
  }

  ScriptedTerminal terminal;
  Kit kit{terminal};
};

struct TextCase {
  const char* Name;
  std::string Text;
  int Width;
  std::vector<uint8_t> Keys;
  std::string Result;
  uint8_t LastKey;
  int Beeps = 0;
  bool EscEndsEdit = true;
};

TEST(TextField, Editing) {
  const TextCase cases[] = {
      {"typing appends at the end", "abc", 10, {'d', 'e', Enter}, "abcde", Enter},
      {"overwrite at start", "abcdef", 10, {Home, 'X', 'Y', Enter}, "XYcdef", Enter},
      {"insert after Ins", "abcdef", 10, {Home, Ins, 'X', 'Y', Enter}, "XYabcdef", Enter},
      {"Ins toggles back", "abcd", 10, {Home, Ins, Ins, 'X', Enter}, "Xbcd", Enter},
      {"cut to the width", "abcdefghij", 5, {Enter}, "abcde", Enter},
      {"full field refuses", "abcde", 5, {'x', Enter}, "abcde", Enter, 1},
      {"full field refuses in insert", "abcde", 5, {Home, Ins, 'x', Enter}, "abcde", Enter, 1},
      {"overwrite the last cell of a full field",
       "abcde",
       5,
       {Left, 'x', 'y', Enter},
       "abcdx",
       Enter,
       1},
      {"alt-d clears", "abc", 10, {AltD, 'z', Enter}, "z", Enter},
      {"del at the cursor", "abcdef", 10, {Home, Right, Del, Enter}, "acdef", Enter},
      {"del at the end does nothing", "abc", 10, {Del, Enter}, "abc", Enter},
      {"backspace deletes left", "abc", 10, {Backspace, Enter}, "ab", Enter},
      {"backspace at the start does nothing", "abc", 10, {Home, Backspace, Enter}, "abc", Enter},
      {"left and right", "abc", 10, {Left, Left, Left, Left, Right, 'X', Enter}, "aXc", Enter},
      {"end", "abc", 10, {Home, End, 'd', Enter}, "abcd", Enter},
      {"trailing blanks are kept", "", 10, {'a', 'b', ' ', ' ', Enter}, "ab  ", Enter},
      {"exit key stores", "abc", 10, {'d', F2}, "abcd", F2},
      {"mouse exit key stores", "abc", 10, {'d', MouseUp}, "abcd", MouseUp},
      {"esc drops the edit", "abc", 10, {'z', 'z', Esc}, "abc", Esc},
      {"esc keeps a text longer than the field", "abcdefghij", 5, {Esc}, "abcdefghij", Esc},
      {"esc refused without EscEndsEdit", "abc", 10, {'d', Esc, Enter}, "abcd", Enter, 1, false},
      {"other keys refused", "abc", 10, {F1, 1, 7, 127, 250, Enter}, "abc", Enter, 5},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptedField field(c.Keys, c.EscEndsEdit);
    std::string text = c.Text;
    field.kit.EditTextField(30, 10, c.Width, "", 0, text);
    EXPECT_EQ(text, c.Result);
    field.ExpectEnded(c.LastKey, c.Beeps);
  }
}

TEST_F(FieldTest, TextFieldShowsTheValuePaddedWithTheCursorAtItsEnd) {
  Push({Home, Enter});
  std::string text = "abc";
  kit.EditTextField(30, 10, 6, "", 0, text);
  EXPECT_EQ(RowText(terminal.LastShown(), 10, 29, 36),
            "\xB1"
            "abc...\xB1");
  EXPECT_TRUE(RowHasAttr(terminal.LastShown(), 10, 30, 35, kFieldAttr));
  EXPECT_EQ(terminal.LastShown().Cursor.X, 30);  // after Home
  // The cells stay as drawn after the edit, the cursor as it was at the last key.
  EXPECT_EQ(RowText(kit.Screen(), 10, 30, 35), "abc...");
  EXPECT_EQ(kit.Screen().Cursor.X, 30);
}

TEST_F(FieldTest, TextFieldCursorStartsAtTheEndOrOnTheLastCell) {
  struct Case {
    std::string Text;
    int CursorX;
  };
  for (const Case& c : {Case{"", 30}, Case{"abc", 33}, Case{"abcdef", 35}, Case{"abcdefgh", 35}}) {
    ScriptedTerminal script{Enter};
    Kit fieldKit{script};
    fieldKit.Fields = ManagerFields();
    std::string text = c.Text;
    fieldKit.EditTextField(30, 10, 6, "", 0, text);
    EXPECT_EQ(script.LastShown().Cursor, (CursorState{c.CursorX, 10, CursorShape::Normal}))
        << c.Text;
  }
  Push({'a', 'b', 'c', 'd', 'e', 'f', Enter});
  std::string typed;
  kit.EditTextField(30, 10, 6, "", 0, typed);
  EXPECT_EQ(terminal.LastShown().Cursor.X, 35);
  EXPECT_EQ(RowText(terminal.LastShown(), 10, 30, 36), "abcdef\xB1");
}

TEST_F(FieldTest, PromptComesBeforeTheField) {
  kit.FillArea(1, 3, 80, 3, 14, 4, ' ');
  Push({Enter});
  std::string text = "v";
  kit.EditTextField(2, 3, 3, "Name: ", 0, text);
  EXPECT_EQ(RowText(kit.Screen(), 3, 1, 11), " Name: v.. ");
  EXPECT_TRUE(RowHasAttr(kit.Screen(), 3, 2, 7, Attribute(14, 4)));
  EXPECT_TRUE(RowHasAttr(kit.Screen(), 3, 8, 10, kFieldAttr));
}

struct YesNoCase {
  const char* Name;
  bool Flag;
  std::vector<uint8_t> Keys;
  bool Result;
  uint8_t LastKey;
  int Beeps = 0;
  bool EscEndsEdit = true;
};

TEST(YesNoField, Keys) {
  const YesNoCase cases[] = {
      {"y sets", false, {'y'}, true, 'y'},
      {"Y sets", false, {'Y'}, true, 'Y'},
      {"n clears", true, {'n'}, false, 'n'},
      {"N clears", true, {'N'}, false, 'N'},
      {"enter keeps", true, {Enter}, true, Enter},
      {"exit key keeps", false, {Down}, false, Down},
      {"esc ends", true, {Esc}, true, Esc},
      {"esc refused without EscEndsEdit", false, {Esc, Enter}, false, Enter, 1, false},
      {"other keys and Ins refused", false, {'x', ' ', Ins, F1, 'y'}, true, 'y', 4},
      {"editing keys taken without a change",
       true,
       {Left, Right, Home, End, Backspace, Del, AltD, Enter},
       true,
       Enter},
  };
  for (const YesNoCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptedField field(c.Keys, c.EscEndsEdit);
    bool flag = c.Flag;
    field.kit.EditYesNoField(18, 10, "", 0, flag);
    EXPECT_EQ(flag, c.Result);
    field.ExpectEnded(c.LastKey, c.Beeps);
  }
}

TEST_F(FieldTest, YesNoFieldShowsTheFlagWithTheCursorOnIt) {
  Push({'y'});
  bool flag = false;
  kit.EditYesNoField(18, 10, "", 0, flag);
  EXPECT_EQ(terminal.LastShown().At(18, 10), (Cell{'N', kFieldAttr}));
  EXPECT_EQ(terminal.LastShown().Cursor, (CursorState{18, 10, CursorShape::Normal}));
  EXPECT_EQ(kit.Screen().At(18, 10), (Cell{'Y', kFieldAttr}));
  EXPECT_EQ(kit.Screen().At(19, 10).Ch, 177);
}

}  // namespace
