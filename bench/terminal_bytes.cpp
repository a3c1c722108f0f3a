// Bytes the terminal backend sends to the terminal, on every kind of terminal it
// draws on. The probe's bench scene: the first full 80 x 25 frame, one character typed
// into a field, and opening and closing a 45 x 11 window. The real langfiler: its first
// frame (the main menu, also at 80 x 24), a character typed into the editor, a
// Backspace and an insert in the middle of a text, Tab to the next field, the
// attribute pop-up opened and closed, and the list's next page. Each runs in a
// pseudo-terminal and the bytes between steps are counted. The small steps' targets
// are half as much again as the least bytes that show the change, and at least 16.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/object_records.h"
#include "testing/pty_session.h"
#include "testing/temp_folder.h"

using store::LanguageObject;

namespace {

struct Kind {
  const char* Name;
  std::map<std::string, std::string> Env;
  std::vector<std::string> Args;
};

const Kind kKinds[] = {
    {"xterm-256color (VGA colours, 256-colour entries)", {}, {}},
    {"xterm-256color, COLORTERM=truecolor (24-bit)", {{"COLORTERM", "truecolor"}}, {}},
    {"xterm-256color, --terminal-palette (its own 16)", {}, {"--terminal-palette"}},
    {"xterm-256color, LANG=C (repeat, line drawing)", {{"LANG", "C"}}, {}},
    {"xterm-16color", {{"TERM", "xterm-16color"}}, {}},
    {"xterm (8 colours)", {{"TERM", "xterm"}}, {}},
    {"linux (the console)", {{"TERM", "linux"}}, {}},
    {"screen (8 colours, no bce)", {{"TERM", "screen"}}, {}},
    {"tmux-256color, COLORTERM=truecolor",
     {{"TERM", "tmux-256color"}, {"COLORTERM", "truecolor"}},
     {}},
    {"vt100 (monochrome)", {{"TERM", "vt100"}, {"LANG", "C"}}, {}},
    {"xterm-256color, --mono", {}, {"--mono"}},
};

// Where a step's target holds: on every kind, or on the one of that index.
constexpr int kEveryKind = -1;
constexpr int kFirstKind = 0;
constexpr int kLocaleCKind = 3;

struct Step {
  const char* Name;
  std::size_t Target;  // 0: measured only
  int Kind;
  std::size_t LocaleCTarget = 0;  // where the C locale's kind has a target of its own
};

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
bool Report(const char* title, const std::vector<Step>& steps, const Measure& measure) {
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
      const Step& step = steps[i];
      const bool ownTarget = index == kLocaleCKind && step.LocaleCTarget > 0;
      const std::size_t target = ownTarget ? step.LocaleCTarget : step.Target;
      bool targeted = ownTarget || (target > 0 && (step.Kind == kEveryKind || step.Kind == index));
      bool met = bytes[i] <= target;
      std::printf("    %-36s %6zu bytes", step.Name, bytes[i]);
      if (targeted) std::printf("  target <= %5zu  %s", target, met ? "met" : "MISSED");
      std::printf("\n");
      if (targeted) allMet = allMet && met;
    }
  }
  return allMet;
}

}  // namespace

int main() {
  const std::vector<Step> probeSteps = {{"first full 80 x 25 frame", 12000, kFirstKind},
                                        {"one character typed into a field", 12, kEveryKind},
                                        {"open and close a 45 x 11 window", 2500, kFirstKind}};
  // The first frame's target in VGA colours is the figure before the one renderer; in
  // the C locale it is 1.5 times the least that draws it with repeats.
  const std::vector<Step> langfilerSteps = {{"first frame, the main menu", 5842, kFirstKind, 948},
                                            {"one character typed in the editor", 12, kEveryKind},
                                            {"Backspace in the middle of a text", 16, kEveryKind},
                                            {"a character inserted mid-text", 16, kEveryKind},
                                            {"Tab to the next field", 49, kEveryKind},
                                            {"the attribute pop-up opened", 337, kEveryKind},
                                            {"the attribute pop-up closed", 0, kFirstKind},
                                            {"the list's next page", 691, kEveryKind}};
  // One row up, the first frame differs from the full screen's and is only measured.
  std::vector<Step> oneRowUpSteps = langfilerSteps;
  oneRowUpSteps.front() = {"first frame, the main menu", 0, kFirstKind};
  bool met = Report("The probe's bench scene", probeSteps, ProbeScene);
  met = Report("LangFiler at 80 x 25", langfilerSteps,
               [](const Kind& kind, std::vector<std::size_t>& bytes) {
                 return LangFilerScreens(kind, bytes, 25);
               }) &&
        met;
  met = Report("LangFiler at 80 x 24, one row up", oneRowUpSteps,
               [](const Kind& kind, std::vector<std::size_t>& bytes) {
                 return LangFilerScreens(kind, bytes, 24);
               }) &&
        met;
  return met ? 0 : 1;
}
