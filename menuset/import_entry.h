// One entry of a menu set build: its body from the source file 5000 + n, the
// fallback prompt file or the built-in prompt, appended to NAME.DSP and recorded in
// NAME.DSI.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "menuset/menu_set_files.h"
#include "menuset/shared_append.h"

namespace menuset {

inline constexpr std::size_t kEntryBodyLimit = 8192;

// The body of a prompt entry that has neither a source nor a fallback file.
inline constexpr std::array<uint8_t, 42> kDefaultPrompt = {
    0x7C, 0x64, 0xC4, 0x7C, 0x77, 0xCD, 0x7C, 0x57, 0xCD, 0x7C, 0x32, 0x20, 0x40, 0x50,
    0x3D, 0x31, 0x40, 0x7C, 0x33, 0x2F, 0x7C, 0x32, 0x40, 0x54, 0x49, 0x4D, 0x45, 0x4C,
    0x45, 0x46, 0x54, 0x40, 0x20, 0x7C, 0x57, 0xCD, 0x7C, 0x77, 0xCD, 0x7C, 0x64, 0xC4};

struct BuildSettings {
  bool Quiet = false;      // no progress lines on out
  BusyDeadline BusyUntil;  // for a busy data file, the whole run's
};

// Where a build prints: its own lines on Out, failures on Err.
struct BuildOutput {
  std::ostream& Out;
  std::ostream& Err;
};

enum class BodyFrom { Nothing, Source, Fallback, DefaultPrompt };

// A file that exists but gave the entry no body.
struct UnusedFile {
  std::string Name;
  const char* Why;  // "empty" or "unreadable"
};

// What the import of one entry did, for the build's summary.
struct EntryOutcome {
  BodyFrom From = BodyFrom::Nothing;  // Nothing: no body, the entry was skipped
  std::string CutFile;                // the body's file, when it ran past the limit
  std::vector<UnusedFile> Unused;
  bool Recorded = true;  // false: it had a body that could not be appended or recorded
};

// Imports entry n of the menu set called menuSetName. A body that could not be
// appended or recorded is told on output.Err.
EntryOutcome ImportEntry(const std::string& menuSetName, int16_t n, const BuildSettings& settings,
                         const BuildOutput& output);

}  // namespace menuset
