// Bytes the terminal backend sends to the terminal, on every kind of terminal it
// draws on. The probe's bench scene: the first full 80 x 25 frame, one character typed
// into a field, and opening and closing a 45 x 11 window. The real langfiler: its first
// frame (the main menu, also at 80 x 24), a character typed into the editor, a
// Backspace and an insert in the middle of a text, Tab to the next field, the
// attribute pop-up opened and closed, and the list's next page. Each runs in a
// pseudo-terminal and the bytes between steps are counted. A small step's target is
// half as much again as the least bytes that show its change on that kind of
// terminal (least_bytes.h), and at least 16.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/least_bytes.h"
#include "testing/object_records.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::LanguageObject;
using terminal::ColourDepth;

namespace {

struct Kind {
  const char* Name;
  std::map<std::string, std::string> Env;
  std::vector<std::string> Args;
  ColourDepth Depth;  // the depth the program draws at there
};

const Kind kKinds[] = {
    {"xterm-256color (VGA colours, 256-colour entries)", {}, {}, ColourDepth::Palette256},
    {"xterm-256color, COLORTERM=truecolor (24-bit)",
     {{"COLORTERM", "truecolor"}},
     {},
     ColourDepth::Direct},
    {"xterm-256color, --terminal-palette (its own 16)",
     {},
     {"--terminal-palette"},
     ColourDepth::Sixteen},
    {"xterm-256color, LANG=C (repeat, line drawing)", {{"LANG", "C"}}, {}, ColourDepth::Palette256},
    {"xterm-16color", {{"TERM", "xterm-16color"}}, {}, ColourDepth::Sixteen},
    {"xterm (8 colours)", {{"TERM", "xterm"}}, {}, ColourDepth::Eight},
    {"linux (the console)", {{"TERM", "linux"}}, {}, ColourDepth::Eight},
    {"screen (8 colours, no bce)", {{"TERM", "screen"}}, {}, ColourDepth::Eight},
    {"tmux-256color, COLORTERM=truecolor",
     {{"TERM", "tmux-256color"}, {"COLORTERM", "truecolor"}},
     {},
     ColourDepth::Direct},
    {"vt100 (monochrome)", {{"TERM", "vt100"}, {"LANG", "C"}}, {}, ColourDepth::Mono},
    {"xterm-256color, --mono", {}, {"--mono"}, ColourDepth::Mono},
};

// What the kind's terminfo entry can do, at the depth drawn and in its locale.
TerminalKind TerminalKindOf(const Kind& kind, int firstRow) {
  auto setting = [&](const char* name, const char* otherwise) {
    auto found = kind.Env.find(name);
    return found == kind.Env.end() ? std::string(otherwise) : found->second;
  };
  const std::optional<terminal::TerminalCaps> caps =
      terminal::TerminalCapsOf(setting("TERM", "xterm-256color"));
  return {caps.value_or(terminal::TerminalCaps{}), kind.Depth, setting("LANG", "") != "C",
          firstRow};
}

// The cells each small step changes on the record editor, and where the cursor goes.
// The field's text is "xEngyish" at column 31 of row 10 (after the Backspace and the
// insert), 30 cells wide; the next field is below it. The focused field is white on
// black, the others white on blue.
constexpr uint8_t kFocused = 0x0F;
constexpr uint8_t kField = 0x1F;
constexpr uint8_t kMarker = 0x10;  // the pop-up's marks of the flags set, black on blue

const Change kBackspace = {{{35, 10, "ish ", kFocused}}, 36, 10, kFocused, 35, 10};
const Change kInsert = {{{35, 10, "yish", kFocused}}, 35, 10, kFocused, 36, 10};

// Tab leaves the field for the one below: its 30 cells go blue, the next field's 30
// go black. On screen (8 colours, no bce, no rep): 4 bytes back to the field's start
// (CUB 5, as five backspaces cost 5), "\e[44m" 5, the text 8, its 22 blanks written
// out, as an erase there fills with the terminal's own colours, not blue (22); a line
// feed and CUB 30 to the next field (6), "\e[40m" 5, its 30 blanks (30) and CUB 30
// back to the cursor's place (5): 85. Where bce holds the 22 and 30 blanks are ECH of
// 5 each, and the moves shorter by the 22 cells not passed (LF and CUB 8): 37 with
// 16 colours, 47 where the two colours cost 10 bytes each in the 256-colour palette.
const Change kTab = {
    {{31, 10, "xEngyish" + std::string(22, ' '), kField}, {31, 11, std::string(30, ' '), kFocused}},
    36,
    10,
    kFocused,
    31,
    11};

// The pop-up over the form: its title and the flags' names, then the marks, then the
// cursor on the first flag. Only the cells that differ from the form beneath; the
// cursor's place before is taken as not known, so the first move is absolute.
const Change kPopUp = {{{27, 7, "Language Object Attributes", kField},
                        {34, 8, std::string(12, ' '), kField},
                        {19, 10, " 8-bit ASCII     ", kField},
                        {38, 10, "NAPLPS", kField},
                        {20, 11, "ANSI  ", kField},
                        {38, 11, "RIPScrip", kField},
                        {20, 12, "Avatar ", kField},
                        {38, 12, "IEMSI", kField},
                        {20, 13, "VT52     ", kField},
                        {38, 13, "Atari" + std::string(17, ' '), kField},
                        {20, 14, "VT100   ", kField},
                        {38, 14, "[EXIT]", kField},
                        {36, 10, "\u25a0 ", kMarker},
                        {18, 11, "\u25a0 ", kMarker},
                        {36, 11, "\u25a0", kMarker},
                        {18, 12, "\u25a0 ", kMarker},
                        {36, 12, "\u25a0", kMarker},
                        {18, 13, "\u25a0 ", kMarker},
                        {30, 13, "      \u25a0 ", kMarker},
                        {18, 14, "\u25a0 ", kMarker},
                        {18, 10, "N", kFocused}},
                       0,
                       0,
                       kFocused,
                       18,
                       10};

// The list's next page: the numbers of ten rows, Object 10 to 19 where 0 to 9 were,
// in two columns (where 1 was, only the second digit is new); the cursor stays home.
Change NextPage() {
  Change page{{}, 1, 1, kField, 1, 1};
  for (int row = 0; row < 10; ++row) {
    const std::string number = "1" + std::to_string(row);
    for (int column : {22, 53})
      page.Runs.push_back(row == 1 ? Run{column + 1, 8 + row, "1", kField}
                                   : Run{column, 8 + row, number, kField});
  }
  return page;
}

// Where a step's target holds: on every kind, or on the one of that index.
constexpr int kEveryKind = -1;
constexpr int kFirstKind = 0;
constexpr int kLocaleCKind = 3;

struct Step {
  const char* Name;
  std::size_t Target;  // 0: measured only
  int Kind;
  std::size_t LocaleCTarget = 0;  // where the C locale's kind has a target of its own
  const Change* Least = nullptr;  // the target of every kind from the least bytes of this
};

std::size_t LeastOf(const Step& step, int kind, int firstRow) {
  return step.Least == nullptr ? 0
                               : LeastBytes(*step.Least, TerminalKindOf(kKinds[kind], firstRow));
}

std::size_t TargetOf(const Step& step, int kind, int firstRow) {
  if (step.Least != nullptr)
    return std::max<std::size_t>(16, LeastOf(step, kind, firstRow) * 3 / 2);
  if (kind == kLocaleCKind && step.LocaleCTarget > 0) return step.LocaleCTarget;
  return step.Kind == kEveryKind || step.Kind == kind ? step.Target : 0;
}

// Bytes written from mark until the output has been quiet a while.
std::size_t BytesSince(PtySession& pty, std::size_t& mark) {
  pty.Settle(std::chrono::milliseconds(200));
  std::size_t count = pty.Output().size() - mark;
  mark = pty.Output().size();
  return count;
}

// Sends a key (by name, or as bytes) and counts the bytes it costs once text shows.
std::size_t Cost(PtySession& pty, std::size_t& mark, const std::string& key, const char* shows) {
  if (key.size() > 1 && key[0] != '\x1b')
    pty.SendKey(key);
  else
    pty.Send(key);
  if (shows != nullptr && !pty.WaitForText(shows))
    std::fprintf(stderr, "terminal_bytes: \"%s\" did not show\n", shows);
  return BytesSince(pty, mark);
}

void End(PtySession& pty, const std::string& keys) {
  pty.Send(keys);
  int status = 0;
  pty.WaitExit(status);
}

using Measure = std::function<bool(const Kind&, std::vector<std::size_t>&)>;

bool ProbeScene(const Kind& kind, std::vector<std::size_t>& bytes) {
  std::vector<std::string> argv = {TERMINAL_PROBE, "--scene", "bench"};
  argv.insert(argv.end(), kind.Args.begin(), kind.Args.end());
  PtySession pty(argv, "/tmp", kind.Env);
  if (!pty.Start() || !pty.WaitForText(" Quit")) return false;
  std::size_t mark = 0;
  bytes.push_back(BytesSince(pty, mark));
  bytes.push_back(Cost(pty, mark, "x", nullptr));
  std::size_t window = Cost(pty, mark, "F2", "A window of 45 x 11");
  bytes.push_back(window + Cost(pty, mark, "F3", nullptr));
  End(pty, "\x18");
  return true;
}

bool LangFilerScreens(const Kind& kind, std::vector<std::size_t>& bytes, int rows) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "terminal_bytes.XXXXXX";
  std::string name = folder.string();
  if (mkdtemp(name.data()) == nullptr) return false;
  std::vector<std::string> argv = {LANGFILER_BINARY};
  argv.insert(argv.end(), kind.Args.begin(), kind.Args.end());
  bool shown = false;
  {
    PtySession pty(argv, name, kind.Env, 80, rows);
    if (pty.Start() && pty.WaitForText("selects desired option.")) {
      std::size_t mark = 0;
      bytes.push_back(BytesSince(pty, mark));
      Cost(pty, mark, "Enter", "Record # 0/0");
      bytes.push_back(Cost(pty, mark, "x", nullptr));
      pty.Send("English");
      BytesSince(pty, mark);
      for (int left = 0; left < 3; ++left) Cost(pty, mark, "Left", nullptr);
      bytes.push_back(Cost(pty, mark, "Backspace", nullptr));
      Cost(pty, mark, "Ins", nullptr);  // insert, not overwrite
      bytes.push_back(Cost(pty, mark, "y", nullptr));
      Cost(pty, mark, "Ins", nullptr);
      bytes.push_back(Cost(pty, mark, "Tab", nullptr));
      for (int field = 0; field < 2; ++field) Cost(pty, mark, "Tab", nullptr);
      bytes.push_back(Cost(pty, mark, "Tab", "Language Object Attributes"));
      bytes.push_back(Cost(pty, mark, "\x1b", nullptr));
      Cost(pty, mark, "\x1b", "selects desired option.");
      End(pty, "\x1b\r");
      shown = true;
    }
  }
  std::vector<LanguageObject> records;
  for (int position = 0; position < 25; ++position) records.push_back(NumberedObject(position));
  {
    std::filesystem::remove(name + "/langfile.dat");
    WriteFileBytes(name + "/langfile.dat", RecordBytes(records));
    PtySession pty(argv, name, kind.Env, 80, rows);
    if (shown && pty.Start() && pty.WaitForText("selects desired option.")) {
      std::size_t mark = 0;
      BytesSince(pty, mark);
      Cost(pty, mark, "l", "Object 9");
      bytes.push_back(Cost(pty, mark, "x", "Object 19"));
      End(pty, "\x1b\x1bq");
    }
  }
  std::filesystem::remove_all(name);
  return shown;
}

// Measures each kind; false when a target was missed or a program did not start.
// firstRow: the screen's row on the terminal's first.
bool Report(const char* title, const std::vector<Step>& steps, const Measure& measure,
            int firstRow = 1) {
  std::printf("%s\n", title);
  bool allMet = true;
  for (int index = 0; index < static_cast<int>(std::size(kKinds)); ++index) {
    const Kind& kind = kKinds[index];
    std::vector<std::size_t> bytes;
    if (!measure(kind, bytes) || bytes.size() != steps.size()) {
      std::fprintf(stderr, "terminal_bytes: %s did not get through\n", kind.Name);
      return false;
    }
    std::printf("  %s\n", kind.Name);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::size_t target = TargetOf(steps[i], index, firstRow);
      const bool targeted = target > 0;
      const bool met = bytes[i] <= target;
      std::printf("    %-36s %6zu bytes", steps[i].Name, bytes[i]);
      if (targeted) std::printf("  target <= %5zu  %-6s", target, met ? "met" : "MISSED");
      if (const std::size_t least = LeastOf(steps[i], index, firstRow))
        std::printf("  least %5zu", least);
      std::printf("\n");
      if (targeted) allMet = allMet && met;
    }
  }
  return allMet;
}

}  // namespace

int main() {
  const Change nextPage = NextPage();
  const std::vector<Step> probeSteps = {{"first full 80 x 25 frame", 12000, kFirstKind},
                                        {"one character typed into a field", 12, kEveryKind},
                                        {"open and close a 45 x 11 window", 2500, kFirstKind}};
  // The first frame's target in VGA colours is the figure before the one renderer; in
  // the C locale it is 1.5 times the least that draws it with repeats.
  const std::vector<Step> langfilerSteps = {
      {"first frame, the main menu", 5842, kFirstKind, 948},
      {"one character typed in the editor", 12, kEveryKind},
      {"Backspace in the middle of a text", 0, kEveryKind, 0, &kBackspace},
      {"a character inserted mid-text", 0, kEveryKind, 0, &kInsert},
      {"Tab to the next field", 0, kEveryKind, 0, &kTab},
      {"the attribute pop-up opened", 0, kEveryKind, 0, &kPopUp},
      {"the attribute pop-up closed", 0, kFirstKind},
      {"the list's next page", 0, kEveryKind, 0, &nextPage}};
  // One row up, the first frame differs from the full screen's and is only measured.
  std::vector<Step> oneRowUpSteps = langfilerSteps;
  oneRowUpSteps.front() = {"first frame, the main menu", 0, kFirstKind};
  bool met = Report("The probe's bench scene", probeSteps, ProbeScene);
  met = Report("LangFiler at 80 x 25", langfilerSteps,
               [](const Kind& kind, std::vector<std::size_t>& bytes) {
                 return LangFilerScreens(kind, bytes, 25);
               }) &&
        met;
  met = Report(
            "LangFiler at 80 x 24, one row up", oneRowUpSteps,
            [](const Kind& kind, std::vector<std::size_t>& bytes) {
              return LangFilerScreens(kind, bytes, 24);
            },
            2) &&
        met;
  return met ? 0 : 1;
}
