// The real tamzorin binary run in the current folder, and a menu set read back from
// disk, for the tests of the program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menuset/import_entry.h"
#include "menuset/menu_set_files.h"
#include "platform/dos_file.h"
#include "testing/program_run.h"
#include "testing/temp_folder.h"

namespace menuset {

using RunResult = ProgramRun;
using RunSetup = ProgramSetup;

class TamzorinRun : public StartedProgram {
 public:
  explicit TamzorinRun(const RunSetup& setup)
      : StartedProgram(TAMZORIN_BINARY, "tamzorin", setup) {}
  // The question's run with input piped in.
  explicit TamzorinRun(const std::string& input, int stdoutFd = -1, int stderrFd = -1)
      : TamzorinRun(RunSetup{{}, input, -1, stdoutFd, stderrFd}) {}
};

inline RunResult RunTamzorin(const std::string& input) {
  return TamzorinRun(input).Wait();
}

inline RunResult RunTamzorinWith(const std::vector<std::string>& arguments,
                                 const std::string& input = "") {
  return TamzorinRun(RunSetup{arguments, input}).Wait();
}

// The banner and the question of a run without arguments, byte for byte as the
// program must print them.
inline const std::string& Opening() {
  static const std::string kOpening = ReadFileBytes(TAMZORIN_OPENING);
  return kOpening;
}

// The lines of a run, after the banner and the question.
inline std::string NotFoundLines(const std::string& name) {
  return "Error.  " + name + ".dsp not found.  Creating...\n" + "Error.  " + name +
         ".dsi not found.  Creating...\n";
}

inline bool IsPromptEntry(int n) {
  return n % 10 == 4 || n % 10 == 9;
}

// The import lines of entries 2-500, each followed by what more(n) gives.
inline std::string EntryLines(const std::function<std::string(int)>& more) {
  std::string lines;
  for (int n = 2; n <= 500; ++n)
    lines += "Importing entry #" + std::to_string(n) + " - from file " + std::to_string(5000 + n) +
             "\n" + more(n);
  return lines;
}

inline std::string PromptLine(int n) {
  return IsPromptEntry(n) ? "Importing entry #" + std::to_string(n) + " - Prompt\n" : "";
}

inline const std::string kDefaultPromptText(kDefaultPrompt.begin(), kDefaultPrompt.end());

// A menu set as it lies on disk.
struct MenuSet {
  explicit MenuSet(const std::string& name)
      : Data(ReadFileBytes(dos::ResolveName(name + ".DSP"))),
        Index(ReadFileBytes(dos::ResolveName(name + ".DSI"))) {}

  IndexSlot Slot(int entry) const {
    return DecodeIndexSlot(reinterpret_cast<const uint8_t*>(Index.data()) + 8 * entry);
  }
  EntryHeader HeaderAt(int32_t position) const {
    return DecodeEntryHeader(reinterpret_cast<const uint8_t*>(Data.data()) + position);
  }
  // The body of the entry that the slot points at, when the slot's size matches it.
  std::optional<std::string> Entry(int entry) const {
    IndexSlot slot = Slot(entry);
    if (slot.BodySize == 0) return std::nullopt;
    if (slot.HeaderPosition < 0 || slot.HeaderPosition + 9 + slot.BodySize > ssize(Data))
      return "(slot past the end)";
    EntryHeader header = HeaderAt(slot.HeaderPosition);
    if (header.BodySize != slot.BodySize || header.Flag != 0 || header.Value != 0)
      return "(header does not match)";
    return Data.substr(slot.HeaderPosition + 9, slot.BodySize);
  }
  // Every body in file order; nothing when the headers do not lead to the exact end.
  std::optional<std::vector<std::string>> Walk() const {
    std::vector<std::string> bodies;
    int64_t position = 0;
    while (position + 9 <= ssize(Data)) {
      EntryHeader header = HeaderAt(static_cast<int32_t>(position));
      if (header.BodySize < 0 || position + 9 + header.BodySize > ssize(Data)) return std::nullopt;
      bodies.push_back(Data.substr(position + 9, header.BodySize));
      position += 9 + header.BodySize;
    }
    if (position != ssize(Data)) return std::nullopt;
    return bodies;
  }

  std::string Data;
  std::string Index;
};

}  // namespace menuset
